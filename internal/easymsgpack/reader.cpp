#include "internal/easymsgpack/reader.h"

#include <array>
#include <bit>
#include <cstring>

namespace easymsgpack {

namespace {

template <class T>
uint64_t LoadBigEndian(const char* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  if constexpr (std::endian::native == std::endian::little) value = std::byteswap(value);
  return value;
}

// Nil or one of the integer forms.
bool IsIntegerCode(uint8_t code) {
  return code <= 0x7f || code >= 0xe0 || code == 0xc0 || (code >= 0xcc && code <= 0xd3);
}

}  // namespace

std::string_view CodeName(uint8_t code) {
  if (code <= 0x7f) return "positive fixint";
  if (code <= 0x8f) return "fixmap";
  if (code <= 0x9f) return "fixarray";
  if (code <= 0xbf) return "fixstr";
  if (code >= 0xe0) return "negative fixint";
  static constexpr std::string_view kNames[] = {
      "nil",      "reserved 0xc1", "false",    "true",    "bin8",     "bin16",    "bin32",   "ext8",
      "ext16",    "ext32",         "float32",  "float64", "uint8",    "uint16",   "uint32",  "uint64",
      "int8",     "int16",         "int32",    "int64",   "fixext1",  "fixext2",  "fixext4", "fixext8",
      "fixext16", "str8",          "str16",    "str32",   "array16",  "array32",  "map16",   "map32"};
  return kNames[code - 0xc0];
}

base::Error Reader::Truncated() const {
  return base::Errorf("msgpack: unexpected end of input at offset %d", offset());
}

base::Error Reader::Mismatch(std::string_view expected, uint8_t code, size_t at) const {
  return base::Errorf("msgpack: expected %s, found %s (0x%02x) at offset %d", expected, CodeName(code), code, at);
}

base::Error Reader::OutOfRange(Integer value, std::string_view type, size_t at) const {
  if (value.negative) {
    return base::Errorf("msgpack: %d at offset %d overflows %s", static_cast<int64_t>(value.bits), at, type);
  }
  return base::Errorf("msgpack: %d at offset %d overflows %s", value.bits, at, type);
}

base::Result<uint64_t> Reader::ReadBigEndian(size_t n) {
  if (n > remaining()) return base::Fail(Truncated());
  const char* bytes = input_.data() + pos_;
  pos_ += n;
  switch (n) {
    case 1: return ByteAt(pos_ - 1);
    case 2: return LoadBigEndian<uint16_t>(bytes);
    case 4: return LoadBigEndian<uint32_t>(bytes);
    default: return LoadBigEndian<uint64_t>(bytes);
  }
}

base::Error OutOfMemory(const Reader& reader) {
  // Both counted from the start of the file: the offset and the end of the
  // bytes being read.
  return base::Errorf("msgpack: out of memory at offset %d of %d bytes", reader.offset(),
                      reader.offset() + reader.remaining());
}

base::Error Reader::OverBudget(uint64_t count, uint64_t element_size) const {
  return base::Errorf("msgpack: %d elements of %d bytes at offset %d need more memory than a %d-byte input may take",
                      count, element_size, offset(), input_.size());
}

base::Error Reader::TooDeep() const {
  return base::Errorf("msgpack: data nested deeper than %d levels at offset %d", kMaxDepth, offset());
}

base::Result<> Reader::ReadNil() {
  base::Result<uint8_t> code = PeekCode();
  if (!code) return base::Fail(code.error());
  if (*code != 0xc0) return base::Fail(Mismatch("nil", *code, offset()));
  ++pos_;
  return {};
}

base::Result<bool> Reader::ReadBool() {
  base::Result<uint8_t> code = PeekCode();
  if (!code) return base::Fail(code.error());
  switch (*code) {
    case 0xc0:
    case 0xc2:
      ++pos_;
      return false;
    case 0xc3:
      ++pos_;
      return true;
    default:
      return base::Fail(Mismatch("a boolean", *code, offset()));
  }
}

base::Result<Reader::Integer> Reader::ReadIntegerPartsSlow() {
  if (pos_ >= input_.size()) return base::Fail(Truncated());
  const uint8_t code = ByteAt(pos_);
  if (code <= 0x7f || code == 0xc0) {
    ++pos_;
    return Integer{code == 0xc0 ? 0u : code, false};
  }
  if (code >= 0xe0) {
    ++pos_;
    return Integer{static_cast<uint64_t>(int64_t{static_cast<int8_t>(code)}), true};
  }
  if (code < 0xcc || code > 0xd3) return base::Fail(Mismatch("an integer", code, offset()));
  // 0xcc to 0xcf: uint 8 to 64; 0xd0 to 0xd3: int 8 to 64.
  const size_t size = size_t{1} << ((code - 0xcc) & 3);
  if (size >= remaining()) return base::Fail(Truncated());
  const char* payload = input_.data() + pos_ + 1;
  pos_ += 1 + size;
  uint64_t bits = 0;
  switch (size) {
    case 1: bits = static_cast<uint8_t>(payload[0]); break;
    case 2: bits = LoadBigEndian<uint16_t>(payload); break;
    case 4: bits = LoadBigEndian<uint32_t>(payload); break;
    default: bits = LoadBigEndian<uint64_t>(payload); break;
  }
  if (code < 0xd0) return Integer{bits, false};
  // Sign-extend the payload to 64 bits.
  const int shift = static_cast<int>(64 - 8 * size);
  const int64_t value = static_cast<int64_t>(bits << shift) >> shift;
  return Integer{static_cast<uint64_t>(value), value < 0};
}

base::Result<> Reader::ReadInt64Elements(int64_t length, std::vector<int64_t>& out) {
  const size_t first = out.size();
  out.resize(first + static_cast<size_t>(length));
  int64_t* elements = out.data() + first;
  // The cursor lives in locals through the loop: a store of an element
  // could otherwise change pos_ as far as the compiler knows (int64_t and
  // size_t may alias), which costs a load and a store of it per element.
  const auto* const start = reinterpret_cast<const unsigned char*>(input_.data());
  const unsigned char* const end = start + input_.size();
  const unsigned char* at = start + pos_;
  for (int64_t i = 0; i < length; ++i) {
    // Fixints and the unsigned forms of up to 32 bits whole in the input,
    // the forms of tile words, inline; everything else as ReadInt64 reads it.
    const size_t left = static_cast<size_t>(end - at);
    if (left > 0) {
      const unsigned char code = at[0];
      if (code <= 0x7f) {
        elements[i] = code;
        ++at;
        continue;
      }
      if (code == 0xce && left > 4) {
        elements[i] = static_cast<int64_t>(LoadBigEndian<uint32_t>(reinterpret_cast<const char*>(at + 1)));
        at += 5;
        continue;
      }
      if (code == 0xcd && left > 2) {
        elements[i] = static_cast<int64_t>(LoadBigEndian<uint16_t>(reinterpret_cast<const char*>(at + 1)));
        at += 3;
        continue;
      }
      if (code == 0xcc && left > 1) {
        elements[i] = at[1];
        at += 2;
        continue;
      }
    }
    pos_ = static_cast<size_t>(at - start);
    base::Result<int64_t> value = ReadInt64();
    if (!value) {
      out.resize(first + static_cast<size_t>(i));
      return base::Fail("index %d: %w", i, value.error());
    }
    elements[i] = *value;
    at = start + pos_;
  }
  pos_ = static_cast<size_t>(at - start);
  return {};
}

base::Result<double> Reader::ReadFloat64() {
  base::Result<uint8_t> code = PeekCode();
  if (!code) return base::Fail(code.error());
  if (*code == 0xca || *code == 0xcb) {
    ++pos_;
    const bool single = *code == 0xca;
    base::Result<uint64_t> bits = ReadBigEndian(single ? 4 : 8);
    if (!bits) return base::Fail(bits.error());
    if (single) return static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(*bits)));
    return std::bit_cast<double>(*bits);
  }
  if (!IsIntegerCode(*code)) return base::Fail(Mismatch("a number", *code, offset()));
  base::Result<Integer> value = ReadIntegerParts();
  if (!value) return base::Fail(value.error());
  if (value->negative) return static_cast<double>(static_cast<int64_t>(value->bits));
  return static_cast<double>(value->bits);
}

base::Result<std::string_view> Reader::ReadStringSlow() {
  base::Result<uint8_t> peeked = PeekCode();
  if (!peeked) return base::Fail(peeked.error());
  const uint8_t code = *peeked;
  const size_t at = offset();
  size_t length_size = 0;
  if (code >= 0xa0 && code <= 0xbf) {
    ++pos_;
    return Take(code & 0x1f);
  }
  switch (code) {
    case 0xc0:
      ++pos_;
      return std::string_view();
    case 0xd9:
    case 0xc4: length_size = 1; break;
    case 0xda:
    case 0xc5: length_size = 2; break;
    case 0xdb:
    case 0xc6: length_size = 4; break;
    default: return base::Fail(Mismatch("a string", code, at));
  }
  ++pos_;
  base::Result<uint64_t> length = ReadBigEndian(length_size);
  if (!length) return base::Fail(length.error());
  return Take(static_cast<size_t>(*length));
}

base::Result<int64_t> Reader::ReadContainerLen(uint8_t fix_base, uint8_t code16, bool map) {
  base::Result<uint8_t> peeked = PeekCode();
  if (!peeked) return base::Fail(peeked.error());
  const uint8_t code = *peeked;
  const size_t at = offset();
  uint64_t length = 0;
  if ((code & 0xf0) == fix_base) {
    ++pos_;
    length = code & 0x0f;
  } else if (code == 0xc0) {
    ++pos_;
    return -1;
  } else if (code == code16 || code == code16 + 1) {
    ++pos_;
    base::Result<uint64_t> bits = ReadBigEndian(code == code16 ? 2 : 4);
    if (!bits) return base::Fail(bits.error());
    length = *bits;
  } else {
    return base::Fail(Mismatch(map ? "a map" : "an array", code, at));
  }
  // Every element takes at least one byte: a longer count cannot be real.
  const uint64_t least_bytes = map ? length * 2 : length;
  if (least_bytes > remaining()) {
    return base::Fail("msgpack: %s of %d elements at offset %d exceeds the %d bytes left", map ? "map" : "array",
                      length, at, remaining());
  }
  return static_cast<int64_t>(length);
}

base::Result<> Reader::Skip() {
  // The forms without a length field are passed over with the cursor in
  // locals; every other form, and every form that runs past the end, goes
  // through SkipOne, which fails where and as the step-by-step read does.
  uint64_t pending = 1;
  const auto* const data = reinterpret_cast<const unsigned char*>(input_.data());
  const size_t size = input_.size();
  size_t pos = pos_;
  while (pending > 0) {
    // Each pending value takes at least one byte.
    if (pending > size - pos) {
      pos_ = pos;
      return base::Fail(Truncated());
    }
    --pending;
    const uint8_t code = data[pos];
    if (code <= 0x7f || code >= 0xe0 || code == 0xc0 || code == 0xc2 || code == 0xc3) {
      ++pos;
      continue;
    }
    if (code <= 0x8f) {
      pending += 2 * static_cast<uint64_t>(code & 0x0f);
      ++pos;
      continue;
    }
    if (code <= 0x9f) {
      pending += code & 0x0f;
      ++pos;
      continue;
    }
    const size_t payload = code <= 0xbf ? code & 0x1f : FixedPayload(code);
    if (payload != kNoFixedPayload && payload < size - pos) {
      pos += 1 + payload;
      continue;
    }
    pos_ = pos;
    if (base::Result<> skipped = SkipOne(pending); !skipped) return skipped;
    pos = pos_;
  }
  pos_ = pos;
  return {};
}

size_t Reader::FixedPayload(uint8_t code) {
  switch (code) {
    case 0xcc: case 0xd0: return 1;
    case 0xcd: case 0xd1: case 0xd4: return 2;
    case 0xd5: return 3;
    case 0xca: case 0xce: case 0xd2: return 4;
    case 0xd6: return 5;
    case 0xcb: case 0xcf: case 0xd3: return 8;
    case 0xd7: return 9;
    case 0xd8: return 17;
    default: return kNoFixedPayload;
  }
}

base::Result<> Reader::SkipOne(uint64_t& pending) {
  const uint8_t code = ByteAt(pos_);
  const size_t at = offset();
  ++pos_;
  if (code <= 0x7f || code >= 0xe0) return {};
  if (code <= 0x8f) {
    pending += 2 * static_cast<uint64_t>(code & 0x0f);
    return {};
  }
  if (code <= 0x9f) {
    pending += code & 0x0f;
    return {};
  }
  if (code <= 0xbf) {
    if (!Take(code & 0x1f)) return base::Fail(Truncated());
    return {};
  }
  size_t payload = 0;      // fixed payload bytes
  size_t length_size = 0;  // size of a length field before a variable payload
  size_t extra = 0;        // the type byte of an extension
  switch (code) {
    case 0xc0: case 0xc2: case 0xc3: break;
    case 0xc1: return base::Fail(Mismatch("a value", code, at));
    case 0xc4: case 0xd9: length_size = 1; break;
    case 0xc5: case 0xda: length_size = 2; break;
    case 0xc6: case 0xdb: length_size = 4; break;
    case 0xc7: length_size = 1; extra = 1; break;
    case 0xc8: length_size = 2; extra = 1; break;
    case 0xc9: length_size = 4; extra = 1; break;
    case 0xdc: case 0xdd: case 0xde: case 0xdf: {
      base::Result<uint64_t> count = ReadBigEndian(code == 0xdc || code == 0xde ? 2 : 4);
      if (!count) return base::Fail(count.error());
      pending += code >= 0xde ? 2 * *count : *count;
      return {};
    }
    default: payload = FixedPayload(code); break;
  }
  if (length_size > 0) {
    base::Result<uint64_t> length = ReadBigEndian(length_size);
    if (!length) return base::Fail(length.error());
    payload = static_cast<size_t>(*length) + extra;
  }
  if (!Take(payload)) return base::Fail(Truncated());
  return {};
}


namespace {

uint64_t ShortestBigEndian(const unsigned char* bytes, size_t n) {
  uint64_t value = 0;
  for (size_t i = 0; i < n; ++i) value = value << 8 | bytes[i];
  return value;
}

}  // namespace

bool Reader::SkipIfShortest(int levels) {
  if (levels > kMaxShortestLevels) levels = kMaxShortestLevels;
  const auto* const start = reinterpret_cast<const unsigned char*>(input_.data());
  const unsigned char* const end = start + input_.size();
  const unsigned char* at = start + pos_;
  // The payload's length of the str 8, 16, 32 or bin 8, 16, 32 `code`
  // whose length field `at` is at, passing `at` over the field; false where
  // the field runs past the end or a shorter form holds the length (bin 8
  // is the shortest binary form).
  auto length_field = [&](uint8_t code, size_t& payload) {
    const bool binary = code <= 0xc6;
    const int form = code - (binary ? 0xc4 : 0xd9);
    const size_t size = size_t{1} << form;
    if (size > static_cast<size_t>(end - at)) return false;
    payload = ShortestBigEndian(at, size);
    at += size;
    static constexpr uint64_t kShorterBounds[] = {31, 0xff, 0xffff};
    return (form == 0 && binary) || payload > kShorterBounds[form];
  };
  // The containers around the current one, innermost last; the current
  // one's count of elements left (pairs in a map) stays in locals. The value
  // itself is the one element of an outermost array.
  struct Level {
    uint64_t left;
    bool map;
  };
  std::array<Level, kMaxShortestLevels + 1> open;
  int top = 0;
  uint64_t left = 1;
  bool map = false;
  while (true) {
    if (left == 0) {
      if (top == 0) {
        pos_ = static_cast<size_t>(at - start);
        return true;
      }
      --top;
      left = open[top].left;
      map = open[top].map;
      continue;
    }
    --left;
    // A map's pair: its key, a string (a fixstr, as nearly every key is,
    // at once), then its value as any element.
    if (map) {
      if (at == end) return false;
      const uint8_t key = *at++;
      size_t length = key & 0x1f;
      if ((key & 0xe0) != 0xa0 && (key < 0xd9 || key > 0xdb || !length_field(key, length))) return false;
      // The value takes a byte too.
      if (length >= static_cast<size_t>(end - at)) return false;
      at += length;
    } else if (at == end) {
      return false;
    }
    const uint8_t code = *at++;
    // The single-byte forms and fixstr, nearly every value, first.
    if (code <= 0x7f || code >= 0xe0) continue;
    size_t payload = 0;
    if ((code & 0xe0) == 0xa0) {
      payload = code & 0x1f;
    } else if (code == 0xc0 || code == 0xc2 || code == 0xc3) {
      continue;
    } else if (code <= 0x9f || (code >= 0xdc && code <= 0xdf)) {
      const bool container_map = code <= 0x8f || code >= 0xde;
      uint64_t length = code & 0x0f;
      if (code >= 0xdc) {
        const size_t size = (code & 1) == 0 ? 2 : 4;
        if (size > static_cast<size_t>(end - at)) return false;
        length = ShortestBigEndian(at, size);
        at += size;
        if (length <= ((code & 1) == 0 ? 15 : 0xffff)) return false;
      }
      // Every element takes a byte at least.
      const uint64_t elements = container_map ? 2 * length : length;
      if (top == levels || elements > static_cast<uint64_t>(end - at)) return false;
      open[top++] = {left, map};
      left = length;
      map = container_map;
      continue;
    } else {
      const auto bytes_left = static_cast<size_t>(end - at);
      switch (code) {
        case 0xd9:
        case 0xda:
        case 0xdb:
        case 0xc4:
        case 0xc5:
        case 0xc6:
          if (!length_field(code, payload)) return false;
          break;
        case 0xca:
          // A NaN's bits may change through double.
          if (bytes_left < 4 || (ShortestBigEndian(at, 4) & 0x7fffffff) > 0x7f800000) return false;
          payload = 4;
          break;
        case 0xd0:
          // A fixint holds -32 and above.
          if (bytes_left < 1 || static_cast<int8_t>(*at) >= -32) return false;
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

base::Result<std::string_view> Reader::ReadRaw(bool* shortest) {
  const size_t start = pos_;
  if (shortest != nullptr) *shortest = false;
  while (!known_.empty() && known_.front().start < start) known_ = known_.subspan(1);
  if (!known_.empty() && known_.front().start == start && known_.front().length <= remaining()) {
    pos_ += known_.front().length;
    if (shortest != nullptr) *shortest = known_.front().shortest;
    known_ = known_.subspan(1);
    // The readers look at the next known value's first byte (is it nil?)
    // and nothing else of it: a miss of the cache each, as the values lie
    // far apart, unless it is on its way meanwhile.
    if (!known_.empty() && known_.front().start < input_.size()) {
      __builtin_prefetch(input_.data() + known_.front().start);
    }
    return input_.substr(start, pos_ - start);
  }
  if (base::Result<> skipped = Skip(); !skipped) return base::Fail(skipped.error());
  return input_.substr(start, pos_ - start);
}

base::Result<SharedBytes> Reader::ReadShared(bool* shortest) {
  base::Result<std::string_view> raw = ReadRaw(shortest);
  if (!raw) return base::Fail(raw.error());
  if (shared_ != nullptr) return shared_->Slice(*raw);
  return SharedBytes::Own(std::string(*raw));
}

base::Result<SharedBytes> Reader::TakeShared(size_t n) {
  base::Result<std::string_view> bytes = Take(n);
  if (!bytes) return base::Fail(bytes.error());
  if (shared_ != nullptr) return shared_->Slice(*bytes);
  return SharedBytes::Own(std::string(*bytes));
}

}  // namespace easymsgpack
