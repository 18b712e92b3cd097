// UUID: the 16-byte identifier by which every player-visible text of a game
// is referred to in the project's text table. The all-zero value is the nil
// UUID and stands for no text.
//
// Forms: binary (the 16 bytes), text (36 characters, lower-case hex digits
// with hyphens after the 8th, 12th, 16th and 20th digit) and MessagePack
// (written as binary; read from binary or string holding either form).
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace easymsgpack {
class Reader;
class Writer;
}  // namespace easymsgpack

namespace data {

class UUID {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  UUID() = default;
  explicit UUID(const Bytes& bytes) : bytes_(bytes) {}

  const Bytes& bytes() const { return bytes_; }
  bool IsNil() const { return *this == UUID(); }

  // The 36-character text form.
  std::string String() const;
  std::string MarshalText() const { return String(); }
  // Parses the text form (hex digits in either case); on failure returns
  // the parser's error and leaves the value unchanged.
  base::Result<> UnmarshalText(std::string_view text);

  Bytes MarshalBinary() const { return bytes_; }
  // Takes exactly 16 bytes; any other length fails with
  // "invalid UUID (got %d bytes)".
  base::Result<> UnmarshalBinary(std::span<const std::uint8_t> bytes);

  // MessagePack binary holding the 16 bytes.
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // A byte string (binary or string, nil as empty): 0 bytes give the nil
  // UUID, 16 are taken as they are, 36 are parsed as the text form; any
  // other length fails with "data: binary length must be 36 or 16; got %d".
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
  // Its fast path for a field of a record (easymsgpack/codec.h): 16 bytes
  // of binary, as our writer writes a UUID.
  static bool ReadShortForm(easymsgpack::Reader& reader, UUID& out);

  friend auto operator<=>(const UUID&, const UUID&) = default;

 private:
  Bytes bytes_{};
};

// Parses the 36-character text form; malformed text fails with
// "data: invalid UUID length: %d" or "data: invalid UUID format".
base::Result<UUID> UUIDFromString(std::string_view text);

}  // namespace data

template <>
struct std::hash<data::UUID> {
  size_t operator()(const data::UUID& uuid) const noexcept {
    std::uint64_t high = 0, low = 0;
    for (size_t i = 0; i < 8; ++i) {
      high = (high << 8) | uuid.bytes()[i];
      low = (low << 8) | uuid.bytes()[i + 8];
    }
    const std::uint64_t h = (high * 0x9e3779b97f4a7c15ull) ^ low;
    return static_cast<size_t>(h ^ (h >> 32));
  }
};
