/*
 * Checks CommandArgsBytes::Read against the slow route it stands in for, a parse into a Value
 * followed by Marshal. ThroughValue and ThroughBytes each start a fresh reader over the same input
 * at the same depth, and give an Outcome to compare. One test goes through a table of chosen
 * encodings and also checks whether the result views the input. The other feeds seeded random
 * values, some of them cut or damaged, through the same comparison.
 */
#include "internal/data/command_args_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/value.h"

namespace data {
namespace {


// Each pair of digits makes one byte, so "c0" gives the single byte 0xc0. An odd last digit is
// dropped.
std::string Hex(std::string_view digits) {
  std::string bytes;
  // Written as `i + 1 < size` because `size - 1` would wrap round for an empty text.
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(std::string(digits.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

// Each level is an array of one element around a nil: Nested(2) is 91 91 c0.
std::string Nested(int levels) { return std::string(static_cast<size_t>(levels), '\x91') + '\xc0'; }

// The bytes that parsing into a Value and writing it back gives, or the
// parse's failure; `depth` levels are entered first.
struct Outcome {
  std::string bytes;
  std::string error;
  // The reader's offset after a successful read. It stays 0 on failure, so where a failed read
  // stopped is not compared.
  size_t end = 0;
};

// The reader refers to `input` without copying it, so the string must outlive the reader and the
// views taken from it.
easymsgpack::Reader Entered(const std::string& input, int depth) {
  easymsgpack::Reader reader(input);
  for (int i = 0; i < depth; ++i) EXPECT_TRUE(reader.Enter());
  return reader;
}

Outcome ThroughValue(const std::string& input, int depth) {
  easymsgpack::Reader reader = Entered(input, depth);
  easymsgpack::Value value;
  if (base::Result<> read = easymsgpack::ReadValue(reader, value); !read) return {"", read.error().Message(), 0};
  return {*easymsgpack::Marshal(value), "", reader.offset()};
}

// `viewed` is set only when the read succeeds, so callers start it at false.
Outcome ThroughBytes(const std::string& input, int depth, bool& viewed) {
  easymsgpack::Reader reader = Entered(input, depth);
  CommandArgsBytes args;
  if (base::Result<> read = args.Read(reader); !read) return {"", read.error().Message(), 0};
  // A start inside the input's buffer means a view; the written-back copy lives in `args`.
  viewed = args.bytes().data() >= input.data() && args.bytes().data() < input.data() + input.size();
  // Copied out because `args`, which may own the bytes, ends with this function.
  return {std::string(args.bytes()), "", reader.offset()};
}

TEST(CommandArgsBytesTest, GivesTheBytesAndFailuresOfTheWrittenBackValue) {
  struct Case {
    std::string name;
    std::string input;
    // Levels entered before the read. At kMaxDepth - 2, Nested(2) still fits and Nested(3) fails.
    int depth = 0;
    bool from_input = false;  // the shortest forms: no copy is made
  };
  // The expected bytes are not listed, since ThroughValue works them out. For example de 00 01 a1
  // 61 c2 comes back as 81 a1 61 c2, one byte of header in place of three. The typed integers are
  // viewed although smaller forms exist, because a Value keeps their width. For inputs that fail,
  // `from_input` is left false and is not looked at.
  const std::vector<Case> cases = {
      {"shortest forms", Hex("84a178cd0100a17992d0807fa17ac4020102a3616263cb3ff0000000000000"), 0, true},
      {"negative and typed integers", Hex("94e0d1fffed3ffffffffffffffffcf0000000000000001"), 0, true},
      {"float 32 that keeps its bits", Hex("92ca3f800000cac0000000"), 0, true},
      {"trailing bytes are not read", Hex("81a161c3c0c0"), 0, true},
      {"nil", Hex("c0"), 0, true},
      {"map 16 of one entry", Hex("de0001a161c2"), 0, false},
      {"array 32 of two elements", Hex("dd000000020102"), 0, false},
      {"str 8 of a short text", Hex("81a174d90378797a"), 0, false},
      {"str 16 of a short key", Hex("81da000161c0"), 0, false},
      {"binary key", Hex("81c40161c0"), 0, false},
      {"bin 16 of a short value", Hex("c5000101"), 0, false},
      {"int 8 that a fixint holds", Hex("92d005d0e0"), 0, false},
      {"float 32 signalling NaN", Hex("ca7fa00000"), 0, false},
      {"integer key", Hex("8101c0"), 0, false},
      {"extension", Hex("82a161c0a162d40102"), 0, false},
      {"reserved code", Hex("91c1"), 0, false},
      {"truncated text", Hex("81a161a36162"), 0, false},
      {"truncated integer", Hex("cd01"), 0, false},
      {"map longer than its bytes", Hex("8fa161"), 0, false},
      {"empty input", "", 0, false},
      {"nested to the limit", Nested(easymsgpack::Reader::kMaxDepth), 0, true},
      {"nested beyond the limit", Nested(easymsgpack::Reader::kMaxDepth + 1), 0, false},
      {"nested beyond the limit from the reader's depth", Nested(3), easymsgpack::Reader::kMaxDepth - 2, false},
      {"str 8 of 32 bytes", "\xd9\x20" + std::string(32, 'x'), 0, true},
      {"str 16 of 256 bytes", "\xda\x01\x00" + std::string(256, 'x'), 0, true},
      {"str 16 of 255 bytes", "\xda\x00\xff" + std::string(255, 'x'), 0, false},
      {"array 16 of 16 elements", "\xdc\x00\x10" + std::string(16, '\x01'), 0, true},
      {"array 16 of 15 elements", "\xdc\x00\x0f" + std::string(15, '\x01'), 0, false},
      {"int 8 below the fixints", Hex("92d0dfd080"), 0, true},
      {"int 8 of -32", Hex("d0e0"), 0, false},
      {"float 32 quiet NaN", Hex("ca7fc00000"), 0, false},
      {"float 32 infinity", Hex("ca7f800000"), 0, true},
      {"str 8 key", Hex("81d903616263c0"), 0, false},
      {"truncated str 8 header", Hex("91d9"), 0, false},
      {"truncated array 16 header", Hex("dc00"), 0, false},
      {"map 16 longer than its bytes", Hex("de0010a161c0"), 0, false},
      {"nested past the tight pass's depth", Nested(40), 0, true},
      {"nested to the limit from the reader's depth", Nested(2), easymsgpack::Reader::kMaxDepth - 2, true},
  };
  for (const Case& c : cases) {
    const Outcome want = ThroughValue(c.input, c.depth);
    bool viewed = false;
    const Outcome got = ThroughBytes(c.input, c.depth, viewed);
    EXPECT_EQ(got.error, want.error) << c.name;
    EXPECT_EQ(got.bytes, want.bytes) << c.name;
    EXPECT_EQ(got.end, want.end) << c.name;
    // A failed read has no bytes, so whether they were viewed means nothing.
    if (want.error.empty()) {
      EXPECT_EQ(viewed, c.from_input) << c.name;
    }
  }
}

// Values of every form, short and long headers, keys of every kind, and
// cut or damaged copies: the view of the input and the written-back value
// must agree on every one.
class ArbitraryValues {
 public:
  // The seed fixes the sequence, so a failing case number can be reached again by running the same
  // build.
  explicit ArbitraryValues(uint32_t seed) : random_(seed) {}

  // Of six picks, one cuts the value at a random length, possibly to nothing, one overwrites a
  // single byte, and four leave it whole. Containers nest at most four deep.
  std::string Next() {
    std::string out;
    Value(out, 4);
    switch (Pick(6)) {
      case 0: out.resize(Pick(out.size() + 1)); break;
      case 1: if (!out.empty()) out[Pick(out.size())] = static_cast<char>(Pick(256)); break;
      default: break;
    }
    return out;
  }

 private:
  // Gives 0 to n - 1. `n` must be at least 1, as 0 would wrap round to the largest size_t.
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
  void Bytes(std::string& out, size_t n) {
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<char>(Pick(256)));
  }
  // Writes the low `size` bytes, highest first: 258 in two bytes is 01 02. The test comes before
  // the decrement takes effect in the body, so the unsigned index ends at 0 without wrapping into
  // a further round.
  void BigEndian(std::string& out, uint64_t value, size_t size) {
    for (size_t i = size; i-- > 0;) out.push_back(static_cast<char>(value >> (8 * i)));
  }
  // A length that is short or just around a header's bound.
  size_t Length() {
    static constexpr size_t kLengths[] = {0, 1, 2, 3, 15, 16, 31, 32};
    return kLengths[Pick(std::size(kLengths))];
  }
  // Forms 0, 1 and 2 take a length of 1, 2 and 4 bytes, and form 3 counts as 2. A text of 3 with
  // form 1 becomes da 00 03, longer than needed, while a text of 32 with form 0 becomes d9 20, the
  // shortest.
  void Text(std::string& out, bool binary) {
    const size_t length = Length();
    const size_t form = Pick(4);
    if (binary) {
      out.push_back(static_cast<char>(0xc4 + std::min<size_t>(form, 2)));
      BigEndian(out, length, size_t{1} << std::min<size_t>(form, 2));
    } else if (form == 0 && length <= 31) {
      out.push_back(static_cast<char>(0xa0 | length));
    } else {
      out.push_back(static_cast<char>(0xd9 + std::min<size_t>(form, 2)));
      BigEndian(out, length, size_t{1} << std::min<size_t>(form, 2));
    }
    for (size_t i = 0; i < length; ++i) out.push_back(static_cast<char>('a' + Pick(26)));
  }
  void Container(std::string& out, bool map, int levels) {
    // Lengths 31 and 32 become 17, which limits the size of nested values and still passes the
    // bound of 15 for the one-byte header.
    const size_t length = std::min<size_t>(Length(), 17);
    const size_t form = Pick(3);
    if (form == 0 && length <= 15) {
      out.push_back(static_cast<char>((map ? 0x80 : 0x90) | length));
    } else {
      const bool wide = form == 2;
      out.push_back(static_cast<char>((map ? 0xde : 0xdc) + (wide ? 1 : 0)));
      BigEndian(out, length, wide ? 4 : 2);
    }
    for (size_t i = 0; i < length; ++i) {
      if (map) {
        // Of eight keys, one is binary, which clears the view, one is the integer 1, which fails
        // the read, and six are text.
        switch (Pick(8)) {
          case 0: Text(out, true); break;
          case 1: out.push_back('\x01'); break;
          default: Text(out, false); break;
        }
      }
      Value(out, levels - 1);
    }
  }
  void Value(std::string& out, int levels) {
    // Cases 10 and 11 reach the container branch. With no levels left only 0 to 9 are drawn, which
    // ends the recursion.
    switch (Pick(levels > 0 ? 12 : 10)) {
      case 0: out.push_back(static_cast<char>(Pick(256) < 128 ? Pick(128) : 0xe0 + Pick(32))); break;
      case 1: out.push_back(static_cast<char>(0xc0 + Pick(4))); break;
      case 2: {
        const size_t code = 0xcc + Pick(8);
        out.push_back(static_cast<char>(code));
        // The codes run through 1, 2, 4 and 8 bytes twice, unsigned then signed. For 0xd1, (5 & 3)
        // = 1 gives 2 bytes.
        Bytes(out, size_t{1} << ((code - 0xcc) & 3));
        break;
      }
      // Int 8 gets a case of its own because it is the one integer code whose value decides
      // between view and copy: -32 to 127 is rewritten as a fixint.
      case 3:
        out.push_back('\xd0');
        out.push_back(static_cast<char>(Pick(256)));
        break;
      case 4: {
        // Float 32: NaNs, infinities and ordinary numbers.
        static constexpr uint32_t kBits[] = {0x7fc00000, 0x7fa00000, 0xffc00001, 0x7f800000, 0x3f800000};
        out.push_back('\xca');
        // Half the draws come from the table, since random bits would seldom give an infinity or a
        // chosen NaN.
        BigEndian(out, Pick(2) == 0 ? kBits[Pick(std::size(kBits))] : Pick(uint64_t{1} << 32), 4);
        break;
      }
      case 5: out.push_back('\xcb'); Bytes(out, 8); break;
      case 6: Text(out, false); break;
      case 7: Text(out, true); break;
      case 8: {
        // Extensions.
        static constexpr uint8_t kCodes[] = {0xd4, 0xd5, 0xd6, 0xc7};
        out.push_back(static_cast<char>(kCodes[Pick(std::size(kCodes))]));
        // The payload need not match the code's length, because reading fails at the code itself.
        Bytes(out, 3);
        break;
      }
      case 9: out.push_back(Pick(4) == 0 ? '\xc1' : '\xc0'); break;
      default: Container(out, Pick(2) == 0, levels); break;
    }
  }

  // Every choice draws from this one engine, so adding or reordering a Pick changes all later
  // values.
  std::mt19937 random_;
};

TEST(CommandArgsBytesTest, ArbitraryValuesGiveTheBytesAndFailuresOfTheWrittenBackValue) {
  ArbitraryValues values(31);
  int viewed_count = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string input = values.Next();
    // The second depth leaves room for two more levels, so deeper values must fail alike on both
    // routes.
    for (int depth : {0, easymsgpack::Reader::kMaxDepth - 2}) {
      const Outcome want = ThroughValue(input, depth);
      bool viewed = false;
      const Outcome got = ThroughBytes(input, depth, viewed);
      // ASSERT stops at the first difference, and the case number and depth tell which input it
      // was.
      ASSERT_EQ(got.error, want.error) << "case " << i << " depth " << depth;
      ASSERT_EQ(got.bytes, want.bytes) << "case " << i << " depth " << depth;
      ASSERT_EQ(got.end, want.end) << "case " << i << " depth " << depth;
      if (viewed) ++viewed_count;
    }
  }
  // The values must reach the view as well as the written-back copy.
  EXPECT_GT(viewed_count, 1000);
}

}  // namespace
}  // namespace data
