/*
 * Finds the exact bytes that a command's args value stands for and keeps them as a view. Read
 * tries three routes, cheapest first: a shortest-form skip on a copy of the reader, then Walk over
 * the real reader, then a parse and Marshal from a saved start. Walk recurses through containers
 * with one shared `same` flag, which only ever turns from true to false. On success each route
 * leaves the caller's reader just past the value.
 */
#include "internal/data/command_args_bytes.h"

#include <algorithm>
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
  // Length 3 gives 0xa3 and 31 gives 0xbf; 32 no longer fits the five low bits and takes 0xd9.
  if (length <= 31) return static_cast<uint8_t>(0xa0 | length);
  if (length <= 0xff) return 0xd9;
  return length <= 0xffff ? 0xda : 0xdb;
}
uint8_t BinaryCode(size_t length) {
  // Binary has no form with the length in the code, so even an empty one takes 0xc4.
  if (length <= 0xff) return 0xc4;
  return length <= 0xffff ? 0xc5 : 0xc6;
}
// `code16 + 1` is the 32-bit form, 0xdf for maps and 0xdd for arrays. A map of 2 entries gives
// 0x80 | 2 = 0x82.
uint8_t ContainerCode(int64_t length, uint8_t fix_base, uint8_t code16) {
  if (length <= 15) return static_cast<uint8_t>(fix_base | length);
  return length <= 0xffff ? code16 : static_cast<uint8_t>(code16 + 1);
}

// Walks the next value with the reads, checks and failures of
// easymsgpack::ReadValue, in its order, without building it. `same` turns
// false where writing the value back would not give its input bytes.
base::Result<> Walk(Reader& reader, bool& same) {
  // Taken before any read, so that failures below name the value's first byte.
  const size_t at = reader.offset();
  base::Result<uint8_t> peeked = reader.PeekCode();
  if (!peeked) return base::Fail(peeked.error());
  const uint8_t code = *peeked;
  if (IsMapCode(code) || IsArrayCode(code)) {
    const bool map = IsMapCode(code);
    // Lives until the last element is walked, so nested containers count against the depth limit.
    easymsgpack::NestingLevel level(reader);
    if (!level.ok()) return base::Fail(level.error());
    base::Result<int64_t> length = map ? reader.ReadMapLen() : reader.ReadArrayLen();
    if (!length) return base::Fail(length.error());
    // For de 00 01 the length is 1, the shortest code is 0x81, and `same` turns false. The walk
    // still goes on, as a later element may fail.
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
        // StringCode never gives a binary code, so a binary key always clears `same`.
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
  // Wide integers keep their width: cf with the value 1 counts as the same.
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
  // Only the reserved code 0xc1 gets this far.
  return base::Fail(reader.Mismatch("a value", code, at));
}

}  // namespace

base::Result<> CommandArgsBytes::Read(Reader& reader) {
  origin_ = reader.offset();
  // The usual value, checked by one tight pass, is viewed in the input.
  Reader rest = reader;
  // Only the copy moves here, so on false `reader` still stands at the value. The levels are
  // capped by what the reader has left.
  if (rest.SkipIfShortest(std::min(Reader::kMaxShortestLevels, Reader::kMaxDepth - reader.depth()))) {
    base::Result<std::string_view> bytes = reader.Take(rest.offset() - reader.offset());
    if (!bytes) return base::Fail(bytes.error());
    bytes_ = *bytes;
    return {};
  }
  // Walk moves `reader` to the value's end; this copy keeps the start for Take or the second
  // parse.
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
  // The string must be in its final place before it is viewed, as moving a short string can change
  // where its characters are.
  written_ = *std::move(written);
  bytes_ = written_;
  return {};
}

}  // namespace data
