/*
 * Converts UUIDs between their 16 bytes, the 36-character text and MessagePack. Parsing and
 * printing share one table of digit offsets, so both agree on where the hyphens stand. Reading
 * MessagePack picks the form by length alone, while writing produces binary only.
 */
#include "internal/data/uuid.h"

#include <algorithm>
#include <cstring>

#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

namespace data {


namespace {

// 32 hex digits and 4 hyphens.
constexpr size_t kTextLength = 36;
constexpr char kHexDigits[] = "0123456789abcdef";

// Offsets in the text form where each byte's two digits start.
constexpr std::array<size_t, 16> kByteOffsets = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

// Returns -1 for a character that is not a hex digit; callers must test for it before shifting.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

base::Result<UUID> UUIDFromString(std::string_view text) {
  // The length is checked first because the fixed indexes below rely on it.
  if (text.size() != kTextLength) return base::Fail("data: invalid UUID length: %d", text.size());
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
    return base::Fail("data: invalid UUID format");
  }
  UUID::Bytes bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexValue(text[kByteOffsets[i]]);
    const int low = HexValue(text[kByteOffsets[i] + 1]);
    if (high < 0 || low < 0) return base::Fail("data: invalid UUID format");
    // For example, the digits 'a' and 'b' give 10 << 4 | 11, which is 0xab.
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return UUID(bytes);
}

std::string UUID::String() const {
  // Filling with hyphens first means the loop only has to place digits; offsets 8, 13, 18 and 23
  // are left untouched.
  std::string text(kTextLength, '-');
  for (size_t i = 0; i < bytes_.size(); ++i) {
    text[kByteOffsets[i]] = kHexDigits[bytes_[i] >> 4];
    text[kByteOffsets[i] + 1] = kHexDigits[bytes_[i] & 0xf];
  }
  return text;
}

base::Result<> UUID::UnmarshalText(std::string_view text) {
  // Parsing into a separate value keeps this one unchanged on failure.
  base::Result<UUID> parsed = UUIDFromString(text);
  if (!parsed) return base::Fail(parsed.error());
  *this = *parsed;
  return {};
}

base::Result<> UUID::UnmarshalBinary(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != bytes_.size()) return base::Fail("invalid UUID (got %d bytes)", bytes.size());
  std::copy(bytes.begin(), bytes.end(), bytes_.begin());
  return {};
}

base::Result<> UUID::EncodeMsgpack(easymsgpack::Writer& writer) const {
  writer.WriteBinary(std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size()));
  return {};
}

bool UUID::ReadShortForm(easymsgpack::Reader& reader, UUID& out) {
  std::string_view bytes;
  // False leaves out as it was.
  if (!reader.TakeBin8(out.bytes_.size(), bytes)) return false;
  std::memcpy(out.bytes_.data(), bytes.data(), bytes.size());
  return true;
}

base::Result<> UUID::DecodeMsgpack(easymsgpack::Reader& reader) {
  base::Result<std::string_view> bytes = reader.ReadString();
  if (!bytes) return base::Fail(bytes.error());
  // The length alone decides, so a 16-character string is taken as raw bytes, not as text.
  switch (bytes->size()) {
    case 0:
      *this = UUID();
      return {};
    case 16:
      std::copy(bytes->begin(), bytes->end(), bytes_.begin());
      return {};
    case kTextLength:
      return UnmarshalText(*bytes);
    default:
      return base::Fail("data: binary length must be 36 or 16; got %d", bytes->size());
  }
}

}  // namespace data
