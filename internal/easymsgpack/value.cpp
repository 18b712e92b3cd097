/*
 * Builds a Value tree from MessagePack bytes and writes such a tree back. ReadValue peeks at the
 * type code, which stays unread until a branch has chosen how to take the value; containers go to
 * ReadMap or ReadArray, and these call ReadValue again for their children. Children are made
 * inside the parent container and filled in place, so a failed read leaves the part read so far in
 * the output. WriteValue picks the form by the C++ type held, which is why the readers keep the
 * stored width.
 */
#include "internal/easymsgpack/value.h"

#include <cmath>
#include <limits>
#include <tuple>
#include <type_traits>

#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

namespace easymsgpack {

namespace {

// Strings and binaries (0xc4 to 0xc6) both count, which lets a binary serve as a map key;
// ReadValue tells the two apart again for values.
bool IsTextCode(uint8_t code) { return (code >= 0xa0 && code <= 0xbf) || (code >= 0xc4 && code <= 0xc6) || (code >= 0xd9 && code <= 0xdb); }

// The low four bits of a fixmap code are its entry count: 0x82 opens a map of two. 0xde and 0xdf
// carry the count in the bytes after them.
bool IsMapCode(uint8_t code) { return (code >= 0x80 && code <= 0x8f) || code == 0xde || code == 0xdf; }

bool IsArrayCode(uint8_t code) { return (code >= 0x90 && code <= 0x9f) || code == 0xdc || code == 0xdd; }

// ReadMap and ReadArray stay out of line: folded into ReadValue, their
// locals would make its frame several times larger for every number and
// text it reads.
[[gnu::noinline]] base::Result<> ReadMap(Reader& reader, Value& out) {
  // The level is held until this function returns, so it covers the children read below, which may
  // come back here through ReadValue.
  NestingLevel level(reader);
  if (!level.ok()) return base::Fail(level.error());
  base::Result<int64_t> length = reader.ReadMapLen();
  if (!length) return base::Fail(length.error());
  // Replaces whatever the output held. The arena goes in with the allocator now, since the reserve
  // below already allocates through it.
  Value::Map& map = out.data().emplace<Value::Map>(Value::Map::allocator_type(reader.arena()));
  if (*length <= 0) return {};
  // Charged before the reserve: a five-byte map 32 header can declare 4294967295 entries, and a
  // refusal here returns before memory for them is asked for.
  if (base::Result<> charged = reader.Charge(static_cast<uint64_t>(*length), sizeof(Value::Map::value_type));
      !charged) {
    return charged;
  }
  map.reserve(static_cast<size_t>(*length));
  for (int64_t i = 0; i < *length; ++i) {
    const size_t at = reader.offset();
    base::Result<uint8_t> code = reader.PeekCode();
    if (!code) return base::Fail(code.error());
    // Checked ahead of ReadString, so that a nil or a number as key fails with this message and
    // the offset of the key.
    if (!IsTextCode(*code)) return base::Fail(reader.Mismatch("a text map key", *code, at));
    base::Result<std::string_view> key = reader.ReadString();
    if (!key) return base::Fail(key.error());
    // Makes the pair in place, the key copied from the view and the value nil until it is read. An
    // equal key already present is not looked for: duplicates are appended.
    Value& value = map.emplace_back(std::piecewise_construct, std::forward_as_tuple(key->data(), key->size()),
                                    std::forward_as_tuple())
                       .second;
    if (base::Result<> read = ReadValue(reader, value); !read) return read;
  }
  return {};
}

[[gnu::noinline]] base::Result<> ReadArray(Reader& reader, Value& out) {
  NestingLevel level(reader);
  if (!level.ok()) return base::Fail(level.error());
  base::Result<int64_t> length = reader.ReadArrayLen();
  if (!length) return base::Fail(length.error());
  Value::Array& array = out.data().emplace<Value::Array>(Value::Array::allocator_type(reader.arena()));
  if (*length <= 0) return {};
  // The same order as in ReadMap: charge for the declared count first, then reserve.
  if (base::Result<> charged = reader.Charge(static_cast<uint64_t>(*length), sizeof(Value)); !charged) return charged;
  // Elements are made as they are read, so that a failure leaves no unread
  // element behind.
  array.reserve(static_cast<size_t>(*length));
  for (int64_t i = 0; i < *length; ++i) {
    if (base::Result<> read = ReadValue(reader, array.emplace_back()); !read) return read;
  }
  return {};
}

// Integers keep the width and signedness of their form.
base::Result<> ReadInteger(Reader& reader, uint8_t code, Value& out) {
  base::Result<Reader::Integer> value = reader.ReadIntegerParts();
  if (!value) return base::Fail(value.error());
  const uint64_t bits = value->bits;
  // The code decides the type, not the size of the number: cd 00 01 stays a uint16_t of 1. The
  // casts keep the low bits, so the 0x80 of d0 80 becomes an int8_t of -128.
  switch (code) {
    case 0xcc: out.data().emplace<uint8_t>(static_cast<uint8_t>(bits)); break;
    case 0xcd: out.data().emplace<uint16_t>(static_cast<uint16_t>(bits)); break;
    case 0xce: out.data().emplace<uint32_t>(static_cast<uint32_t>(bits)); break;
    case 0xcf: out.data().emplace<uint64_t>(bits); break;
    case 0xd1: out.data().emplace<int16_t>(static_cast<int16_t>(bits)); break;
    case 0xd2: out.data().emplace<int32_t>(static_cast<int32_t>(bits)); break;
    case 0xd3: out.data().emplace<int64_t>(static_cast<int64_t>(bits)); break;
    default: out.data().emplace<int8_t>(static_cast<int8_t>(bits)); break;  // fixints and int 8
  }
  return {};
}

}  // namespace

// Searches from the back, so the first match is the latest entry: with b=1, a=2, b=3, the key b
// gives 3. The pointer leads into the map and is lost when the map reallocates or is replaced.
const Value* Value::Find(std::string_view key) const {
  const Map* map = Get<Map>();
  if (map == nullptr) return nullptr;
  for (auto it = map->rbegin(); it != map->rend(); ++it) {
    if (it->first == key) return &it->second;
  }
  return nullptr;
}

std::pair<int64_t, bool> InterfaceToInt(const Value& value) {
  return std::visit(
      [](const auto& v) -> std::pair<int64_t, bool> {
        using T = std::decay_t<decltype(v)>;
        // Must come before the integral test, which is true for bool as well; otherwise true would
        // count as the number 1.
        if constexpr (std::is_same_v<T, bool>) {
          return {0, false};
        } else if constexpr (std::is_integral_v<T>) {
          return {static_cast<int64_t>(v), true};
        } else if constexpr (std::is_floating_point_v<T>) {
          // NaN fails both range comparisons below and would reach the cast, which is undefined
          // for it.
          if (std::isnan(v)) return {0, false};
          // 2^63 is exact in both float widths; the cast is defined below it.
          constexpr T kLimit = static_cast<T>(9223372036854775808.0);
          if (v >= kLimit) return {std::numeric_limits<int64_t>::max(), true};
          // Strictly below: -2^63 itself is the smallest int64 and goes through the cast exactly,
          // while +2^63 is already one too many.
          if (v < -kLimit) return {std::numeric_limits<int64_t>::min(), true};
          return {static_cast<int64_t>(v), true};
        } else {
          return {0, false};
        }
      },
      value.data());
}

base::Result<> ReadValue(Reader& reader, Value& out) {
  // Taken before anything is consumed, so that errors below name the start of the value.
  const size_t at = reader.offset();
  base::Result<uint8_t> peeked = reader.PeekCode();
  if (!peeked) return base::Fail(peeked.error());
  const uint8_t code = *peeked;
  // The commonest forms of arguments first: small numbers and short texts.
  if (code <= 0x7f) {
    base::Result<Reader::Integer> value = reader.ReadIntegerParts();
    if (!value) return base::Fail(value.error());
    out.data().emplace<int8_t>(static_cast<int8_t>(value->bits));
    return {};
  }
  if (code >= 0xa0 && code <= 0xbf) {
    base::Result<std::string_view> text = reader.ReadString();
    if (!text) return base::Fail(text.error());
    // Copies the characters, so the tree does not depend on the view that ReadString returned.
    out.data().emplace<std::string>(*text);
    return {};
  }
  if (IsMapCode(code)) return ReadMap(reader, out);
  if (IsArrayCode(code)) return ReadArray(reader, out);
  if (IsTextCode(code)) {
    base::Result<std::string_view> text = reader.ReadString();
    if (!text) return base::Fail(text.error());
    // Kept as Bytes rather than a string, so that WriteValue gives the value a binary form again.
    if (code >= 0xc4 && code <= 0xc6) {
      out.data().emplace<Bytes>(text->begin(), text->end());
    } else {
      out.data().emplace<std::string>(*text);
    }
    return {};
  }
  switch (code) {
    case 0xc0:
      out.data().emplace<Nil>();
      return reader.ReadNil();
    case 0xc2:
    case 0xc3: {
      base::Result<bool> flag = reader.ReadBool();
      if (!flag) return base::Fail(flag.error());
      out.data().emplace<bool>(*flag);
      return {};
    }
    case 0xca:
    case 0xcb: {
      // One call reads both widths; the code peeked earlier tells which of them was stored.
      base::Result<double> number = reader.ReadFloat64();
      if (!number) return base::Fail(number.error());
      // A float 32 widened to double narrows back exactly.
      if (code == 0xca) {
        out.data().emplace<float>(static_cast<float>(*number));
      } else {
        out.data().emplace<double>(*number);
      }
      return {};
    }
    default:
      break;
  }
  if (code <= 0x7f || code >= 0xe0 || (code >= 0xcc && code <= 0xd3)) return ReadInteger(reader, code, out);
  // The ext 8 to 32 and fixext forms. The code has only been peeked at, so the reader still stands
  // at the value when this fails.
  if ((code >= 0xc7 && code <= 0xc9) || (code >= 0xd4 && code <= 0xd8)) {
    return base::Fail("msgpack: unsupported extension (%s) at offset %d", CodeName(code), at);
  }
  // The one code left over by the branches above is 0xc1, which MessagePack assigns to no type.
  return base::Fail(reader.Mismatch("a value", code, at));
}

// The type held selects the call, not the magnitude: an int64_t of 1 is written as d3 and eight
// bytes, not as a fixint.
void WriteValue(Writer& writer, const Value& value) {
  std::visit(
      [&writer](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Nil>) {
          writer.WriteNil();
        } else if constexpr (std::is_same_v<T, bool>) {
          writer.WriteBool(v);
        } else if constexpr (std::is_same_v<T, int8_t>) {
          writer.WriteInt8(v);
        } else if constexpr (std::is_same_v<T, int16_t>) {
          writer.WriteInt16(v);
        } else if constexpr (std::is_same_v<T, int32_t>) {
          writer.WriteInt32(v);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          writer.WriteInt64(v);
        } else if constexpr (std::is_same_v<T, uint8_t>) {
          writer.WriteUint8(v);
        } else if constexpr (std::is_same_v<T, uint16_t>) {
          writer.WriteUint16(v);
        } else if constexpr (std::is_same_v<T, uint32_t>) {
          writer.WriteUint32(v);
        } else if constexpr (std::is_same_v<T, uint64_t>) {
          writer.WriteUint64(v);
        } else if constexpr (std::is_same_v<T, float>) {
          writer.WriteFloat32(v);
        } else if constexpr (std::is_same_v<T, double>) {
          writer.WriteFloat64(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          writer.WriteString(v);
        } else if constexpr (std::is_same_v<T, Bytes>) {
          writer.WriteBinary(std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
        } else if constexpr (std::is_same_v<T, Value::Array>) {
          writer.WriteArrayHeader(v.size());
          for (const Value& element : v) WriteValue(writer, element);
        } else {
          // Map is the one alternative left. Its size counts duplicate keys too, and the loop
          // writes them all in stored order, so header and entries agree.
          writer.WriteMapHeader(v.size());
          for (const auto& [key, element] : v) {
            writer.WriteString(key);
            WriteValue(writer, element);
          }
        }
      },
      value.data());
}

}  // namespace easymsgpack
