// Writer: the MessagePack wire format appended to an in-memory byte string.
// Integers, texts and container headers take their shortest form unless a
// Write call names a fixed one (WriteInt64 always takes nine bytes).
//
// Records with their own codec write themselves to a Writer:
//   base::Result<> UUID::EncodeMsgpack(easymsgpack::Writer& writer) const;
// usually through an Encoder (encoder.h) built on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace easymsgpack {

class Writer {
 public:
  void WriteNil() { out_.push_back(static_cast<char>(0xc0)); }
  void WriteBool(bool value) { out_.push_back(static_cast<char>(value ? 0xc3 : 0xc2)); }
  // Shortest form: unsigned forms for values >= 0, signed forms below.
  void WriteInt(int64_t value);
  // Shortest unsigned form.
  void WriteUint(uint64_t value);
  // Always the int 64 form: 0xd3 and eight bytes.
  void WriteInt64(int64_t value) { WriteCoded(0xd3, static_cast<uint64_t>(value), 8); }
  // The int 8 family keeps its width: fixint where it fits, else 0xd0.
  void WriteInt8(int8_t value);
  void WriteInt16(int16_t value) { WriteCoded(0xd1, static_cast<uint16_t>(value), 2); }
  void WriteInt32(int32_t value) { WriteCoded(0xd2, static_cast<uint32_t>(value), 4); }
  void WriteUint8(uint8_t value) { WriteCoded(0xcc, value, 1); }
  void WriteUint16(uint16_t value) { WriteCoded(0xcd, value, 2); }
  void WriteUint32(uint32_t value) { WriteCoded(0xce, value, 4); }
  void WriteUint64(uint64_t value) { WriteCoded(0xcf, value, 8); }
  void WriteFloat32(float value);
  void WriteFloat64(double value);
  // A string value (the bytes as they are; no UTF-8 check).
  void WriteString(std::string_view text);
  // A binary value.
  void WriteBinary(std::string_view bytes);
  void WriteArrayHeader(size_t length);
  void WriteMapHeader(size_t length);
  // Bytes that already hold complete encoded values.
  void WriteRaw(std::string_view bytes) { out_.append(bytes); }

  const std::string& bytes() const { return out_; }
  std::string Take() { return std::move(out_); }
  size_t size() const { return out_.size(); }
  // Drops everything after the first n bytes.
  void Truncate(size_t n) { out_.resize(n); }

 private:
  // One code byte followed by the low `size` bytes of `bits`, big-endian.
  void WriteCoded(uint8_t code, uint64_t bits, size_t size);
  // A header whose length picks the form: fix (up to `fix_limit`), 8-bit
  // (when code8 is not 0), 16-bit (code16) or 32-bit (code16 + 1).
  void WriteHeader(size_t length, uint8_t fix_base, size_t fix_limit, uint8_t code8, uint8_t code16);

  std::string out_;
};

}  // namespace easymsgpack
