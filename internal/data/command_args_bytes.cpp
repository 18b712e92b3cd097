#include "internal/data/command_args_bytes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/value.h"

namespace data {

using easymsgpack::Reader;

namespace {

bool IsStringCode(uint8_t code) { return (code >= 0xa0 && code <= 0xbf) || (code >= 0xd9 && code <= 0xdb); }
bool IsBinaryCode(uint8_t code) { return code >= 0xc4 && code <= 0xc6; }
bool IsMapCode(uint8_t code) { return (code >= 0x80 && code <= 0x8f) || code == 0xde || code == 0xdf; }
bool IsArrayCode(uint8_t code) { return (code >= 0x90 && code <= 0x9f) || code == 0xdc || code == 0xdd; }

// The header codes that the writer gives a length.
uint8_t StringCode(size_t length) {
  if (length <= 31) return static_cast<uint8_t>(0xa0 | length);
  if (length <= 0xff) return 0xd9;
  return length <= 0xffff ? 0xda : 0xdb;
}
uint8_t BinaryCode(size_t length) {
  if (length <= 0xff) return 0xc4;
  return length <= 0xffff ? 0xc5 : 0xc6;
}
uint8_t ContainerCode(int64_t length, uint8_t fix_base, uint8_t code16) {
  if (length <= 15) return static_cast<uint8_t>(fix_base | length);
  return length <= 0xffff ? code16 : static_cast<uint8_t>(code16 + 1);
}

// Walks the next value with the reads, checks and failures of
// easymsgpack::ReadValue, in its order, without building it. `same` turns
// false where writing the value back would not give its input bytes.
base::Result<> Walk(Reader& reader, bool& same) {
  const size_t at = reader.offset();
  base::Result<uint8_t> peeked = reader.PeekCode();
  if (!peeked) return base::Fail(peeked.error());
  const uint8_t code = *peeked;
  if (IsMapCode(code) || IsArrayCode(code)) {
    const bool map = IsMapCode(code);
    easymsgpack::NestingLevel level(reader);
    if (!level.ok()) return base::Fail(level.error());
    base::Result<int64_t> length = map ? reader.ReadMapLen() : reader.ReadArrayLen();
    if (!length) return base::Fail(length.error());
    if (code != (map ? ContainerCode(*length, 0x80, 0xde) : ContainerCode(*length, 0x90, 0xdc))) same = false;
    for (int64_t i = 0; i < *length; ++i) {
      if (map) {
        const size_t key_at = reader.offset();
        base::Result<uint8_t> key_code = reader.PeekCode();
        if (!key_code) return base::Fail(key_code.error());
        if (!IsStringCode(*key_code) && !IsBinaryCode(*key_code)) {
          return base::Fail(reader.Mismatch("a text map key", *key_code, key_at));
        }
        base::Result<std::string_view> key = reader.ReadString();
        if (!key) return base::Fail(key.error());
        // Keys are written back as strings.
        if (*key_code != StringCode(key->size())) same = false;
      }
      if (base::Result<> walked = Walk(reader, same); !walked) return walked;
    }
    return {};
  }
  if (IsStringCode(code) || IsBinaryCode(code)) {
    base::Result<std::string_view> text = reader.ReadString();
    if (!text) return base::Fail(text.error());
    if (code != (IsBinaryCode(code) ? BinaryCode(text->size()) : StringCode(text->size()))) same = false;
    return {};
  }
  switch (code) {
    case 0xc0: return reader.ReadNil();
    case 0xc2:
    case 0xc3: {
      base::Result<bool> flag = reader.ReadBool();
      if (!flag) return base::Fail(flag.error());
      return {};
    }
    case 0xca:
    case 0xcb: {
      base::Result<double> number = reader.ReadFloat64();
      if (!number) return base::Fail(number.error());
      // A float 32 NaN may not keep its bits through double and back.
      if (code == 0xca && *number != *number) same = false;
      return {};
    }
    default: break;
  }
  if (code <= 0x7f || code >= 0xe0 || (code >= 0xcc && code <= 0xd3)) {
    base::Result<Reader::Integer> value = reader.ReadIntegerParts();
    if (!value) return base::Fail(value.error());
    // An int 8 that a fixint holds is written back as the fixint.
    if (code == 0xd0 && static_cast<int64_t>(value->bits) >= -32) same = false;
    return {};
  }
  if ((code >= 0xc7 && code <= 0xc9) || (code >= 0xd4 && code <= 0xd8)) {
    return base::Fail("msgpack: unsupported extension (%s) at offset %d", easymsgpack::CodeName(code), at);
  }
  return base::Fail(reader.Mismatch("a value", code, at));
}

// The deepest nesting that Shortest follows before it leaves the value to
// Walk: arguments nest a few levels (a route's commands).
constexpr int kShortestDepth = 32;

uint64_t BigEndian(const unsigned char* bytes, size_t n) {
  uint64_t value = 0;
  for (size_t i = 0; i < n; ++i) value = value << 8 | bytes[i];
  return value;
}

// Passes `at` over the next value of [at, end) when Walk would read it
// without a failure and leave `same` true: every form the shortest for its
// value, map keys strings (not binary), no extension or reserved code, and
// no container deeper than `levels` (the levels left to the reader, at most
// kShortestDepth). False leaves the value, whatever it holds, to Walk, which
// then gives the failure or the written-back bytes; `at` is then of no use.
// One tight loop with no results to build and no call per value: the
// arguments of every command take it, so it is what a project's read spends
// on them beside the read of the record itself.
bool Shortest(const unsigned char*& at, const unsigned char* const end, const int levels) {
  // The open containers, innermost last, each with the keys and values
  // left in it; the value itself is the one element of the outermost.
  struct Level {
    uint64_t left;
    bool map;
  };
  std::array<Level, kShortestDepth + 1> open;
  int top = 0;
  open[0] = {1, false};
  while (true) {
    Level& level = open[top];
    if (level.left == 0) {
      if (top == 0) return true;
      --top;
      continue;
    }
    --level.left;
    if (at == end) return false;
    const uint8_t code = *at++;
    // A map's elements alternate key, value: a key leaves an odd count.
    if (level.map && (level.left & 1) != 0) {
      // A fixstr, as nearly every key is, at once.
      if ((code & 0xe0) == 0xa0) {
        const size_t length = code & 0x1f;
        if (length > static_cast<size_t>(end - at)) return false;
        at += length;
        continue;
      }
      if (!IsStringCode(code)) return false;
    }
    if (code <= 0x7f || code >= 0xe0 || code == 0xc0 || code == 0xc2 || code == 0xc3) continue;
    const auto left = static_cast<size_t>(end - at);
    size_t payload = 0;
    if (code >= 0xa0 && code <= 0xbf) {
      payload = code & 0x1f;
    } else if (code <= 0x9f || (code >= 0xdc && code <= 0xdf)) {
      const bool map = code <= 0x8f || code >= 0xde;
      uint64_t length = code & 0x0f;
      if (code >= 0xdc) {
        const size_t size = (code & 1) == 0 ? 2 : 4;
        if (size > left) return false;
        length = BigEndian(at, size);
        at += size;
        if (length <= ((code & 1) == 0 ? 15 : 0xffff)) return false;
      }
      const uint64_t elements = map ? 2 * length : length;
      if (top == levels || elements > static_cast<uint64_t>(end - at)) return false;
      open[++top] = {elements, map};
      continue;
    } else {
      switch (code) {
        case 0xd9:
        case 0xda:
        case 0xdb:
        case 0xc4:
        case 0xc5:
        case 0xc6: {
          const bool binary = code <= 0xc6;
          const int form = code - (binary ? 0xc4 : 0xd9);
          const size_t size = size_t{1} << form;
          if (size > left) return false;
          payload = BigEndian(at, size);
          at += size;
          // Up to the bound of its form a length fits a shorter header;
          // bin 8 is the shortest binary form.
          static constexpr uint64_t kShorterBounds[] = {31, 0xff, 0xffff};
          if ((form > 0 || !binary) && payload <= kShorterBounds[form]) return false;
          break;
        }
        case 0xca:
          // A NaN's bits may change through double.
          if (left < 4 || (BigEndian(at, 4) & 0x7fffffff) > 0x7f800000) return false;
          payload = 4;
          break;
        case 0xd0:
          // A fixint holds -32 and above.
          if (left < 1 || static_cast<int8_t>(*at) >= -32) return false;
          payload = 1;
          break;
        case 0xcc: payload = 1; break;
        case 0xcd: case 0xd1: payload = 2; break;
        case 0xce: case 0xd2: payload = 4; break;
        case 0xcb: case 0xcf: case 0xd3: payload = 8; break;
        default: return false;
      }
    }
    if (payload > static_cast<size_t>(end - at)) return false;
    at += payload;
  }
}

}  // namespace

base::Result<> CommandArgsBytes::Read(Reader& reader) {
  origin_ = reader.offset();
  // The usual value, checked by one tight pass, is viewed in the input.
  Reader rest = reader;
  base::Result<std::string_view> all = rest.Take(rest.remaining());
  if (!all) return base::Fail(all.error());
  const auto* const first = reinterpret_cast<const unsigned char*>(all->data());
  const unsigned char* at = first;
  const int levels = std::min(kShortestDepth, Reader::kMaxDepth - reader.depth());
  if (Shortest(at, first + all->size(), levels)) {
    base::Result<std::string_view> bytes = reader.Take(static_cast<size_t>(at - first));
    if (!bytes) return base::Fail(bytes.error());
    bytes_ = *bytes;
    return {};
  }
  Reader start = reader;
  bool same = true;
  if (base::Result<> walked = Walk(reader, same); !walked) return walked;
  if (same) {
    base::Result<std::string_view> bytes = start.Take(reader.offset() - start.offset());
    if (!bytes) return base::Fail(bytes.error());
    bytes_ = *bytes;
    return {};
  }
  easymsgpack::Value value;
  if (base::Result<> read = easymsgpack::ReadValue(start, value); !read) return read;
  base::Result<std::string> written = easymsgpack::Marshal(value);
  if (!written) return base::Fail(written.error());
  written_ = *std::move(written);
  bytes_ = written_;
  return {};
}

}  // namespace data
