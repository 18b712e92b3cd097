/*
 * Appends MessagePack values to one growing string. The integer and header methods test the ranges
 * from the narrowest form upwards, push one-byte forms directly and leave the wider ones to
 * WriteCoded. Strings and binaries follow their header with the bytes, while array and map headers
 * write only the count, so the caller must append that many elements, or key and value pairs,
 * next.
 */
#include "internal/easymsgpack/writer.h"

#include <bit>
#include <limits>

#include "base/fatal.h"

namespace easymsgpack {


namespace {

// Lengths beyond 32 bits have no MessagePack form.
uint64_t CheckLength(size_t length) {
  if (length > 0xffffffff) base::Fatalf("msgpack: length %d does not fit a MessagePack header", length);
  return length;
}

}  // namespace

// The size is at most 8, since the buffer holds the code and eight bytes. The shift starts at the
// highest kept byte: 0x1234 with size 2 is shifted by 8, then 0, giving 12 34.
void Writer::WriteCoded(uint8_t code, uint64_t bits, size_t size) {
  char buffer[9];
  buffer[0] = static_cast<char>(code);
  for (size_t i = 0; i < size; ++i) buffer[1 + i] = static_cast<char>(bits >> (8 * (size - 1 - i)));
  out_.append(buffer, 1 + size);
}

void Writer::WriteUint(uint64_t value) {
  if (value <= 0x7f) {
    out_.push_back(static_cast<char>(value));
  } else if (value <= 0xff) {
    WriteCoded(0xcc, value, 1);
  } else if (value <= 0xffff) {
    WriteCoded(0xcd, value, 2);
  } else if (value <= 0xffffffff) {
    WriteCoded(0xce, value, 4);
  } else {
    WriteCoded(0xcf, value, 8);
  }
}

void Writer::WriteInt(int64_t value) {
  if (value >= 0) {
    WriteUint(static_cast<uint64_t>(value));
  } else if (value >= -32) {
    // The low byte of -32 to -1 is already its own one-byte form: -1 is 0xff and -32 is 0xe0.
    out_.push_back(static_cast<char>(value));
  } else if (value >= std::numeric_limits<int8_t>::min()) {
    // The cast extends the sign through 64 bits and WriteCoded keeps the low bytes, so -100
    // becomes d0 9c.
    WriteCoded(0xd0, static_cast<uint64_t>(value), 1);
  } else if (value >= std::numeric_limits<int16_t>::min()) {
    WriteCoded(0xd1, static_cast<uint64_t>(value), 2);
  } else if (value >= std::numeric_limits<int32_t>::min()) {
    WriteCoded(0xd2, static_cast<uint64_t>(value), 4);
  } else {
    WriteCoded(0xd3, static_cast<uint64_t>(value), 8);
  }
}

void Writer::WriteInt8(int8_t value) {
  // No upper test is needed, because an int8_t ends at 127, the largest one-byte positive value.
  if (value >= -32) {
    out_.push_back(static_cast<char>(value));
  } else {
    WriteCoded(0xd0, static_cast<uint8_t>(value), 1);
  }
}

void Writer::WriteFloat32(float value) { WriteCoded(0xca, std::bit_cast<uint32_t>(value), 4); }

void Writer::WriteFloat64(double value) { WriteCoded(0xcb, std::bit_cast<uint64_t>(value), 8); }

// The low bits of fix_base must be clear up to fix_limit, so that the OR stores the length: a
// five-byte string gives 0xa0 | 5 = 0xa5. With code8 at 0 the 8-bit form is skipped, so an array
// of 16 starts dc 00 10.
void Writer::WriteHeader(size_t length, uint8_t fix_base, size_t fix_limit, uint8_t code8, uint8_t code16) {
  if (length <= fix_limit) {
    out_.push_back(static_cast<char>(fix_base | length));
  } else if (code8 != 0 && length <= 0xff) {
    WriteCoded(code8, length, 1);
  } else if (length <= 0xffff) {
    WriteCoded(code16, length, 2);
  } else {
    WriteCoded(code16 + 1, CheckLength(length), 4);
  }
}

void Writer::WriteString(std::string_view text) {
  WriteHeader(text.size(), 0xa0, 31, 0xd9, 0xda);
  out_.append(text);
}

void Writer::WriteBinary(std::string_view bytes) {
  // Binary has no fix form: a length of 0 still takes bin 8.
  const size_t length = bytes.size();
  if (length <= 0xff) {
    WriteCoded(0xc4, length, 1);
  } else if (length <= 0xffff) {
    WriteCoded(0xc5, length, 2);
  } else {
    WriteCoded(0xc6, CheckLength(length), 4);
  }
  out_.append(bytes);
}

void Writer::WriteArrayHeader(size_t length) { WriteHeader(length, 0x90, 15, 0, 0xdc); }

void Writer::WriteMapHeader(size_t length) { WriteHeader(length, 0x80, 15, 0, 0xde); }

}  // namespace easymsgpack
