#include "internal/easymsgpack/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "base/format.h"
#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/hex_test_util.h"
#include "internal/easymsgpack/value.h"

namespace easymsgpack {
namespace {

using testutil::FromHex;

std::string ErrorOf(const base::Result<>& result) { return result ? "ok" : result.error().Message(); }

// Nested arrays: depth times 0x91, then nil.
std::string NestedArrays(int depth) { return std::string(static_cast<size_t>(depth), '\x91') + '\xc0'; }

// A Reader views its input: bytes kept in a variable or viewed already
// make one; a temporary string, which would end before the Reader, does not.
static_assert(std::is_constructible_v<Reader, std::string&>);
static_assert(std::is_constructible_v<Reader, const std::string&, int>);
static_assert(std::is_constructible_v<Reader, std::string_view>);
static_assert(std::is_constructible_v<Reader, const char*>);
static_assert(std::is_constructible_v<Reader, const SharedBytes&, int, size_t>);
static_assert(!std::is_constructible_v<Reader, std::string>);
static_assert(!std::is_constructible_v<Reader, const std::string&&>);
static_assert(!std::is_constructible_v<Reader, std::string, int>);
static_assert(!std::is_constructible_v<Reader, std::string, int, size_t>);
static_assert(!std::is_constructible_v<Reader, SharedBytes, int, size_t>);

TEST(ReaderTest, EveryTruncationFailsCleanly) {
  // {"s": str8 "hello", "b": bin16 "xy", "n": [uint64, float32, int16], "e": fixext4}
  const std::string full = FromHex(
      "84 a1 73 d9 05 68 65 6c 6c 6f a1 62 c5 00 02 78 79 a1 6e 93 cf 00 00 00 00 00 00 00 01 ca 3f 80 00 00 "
      "d1 ff 00 a1 65 d6 01 00 00 00 00");
  Reader whole(full);
  ASSERT_TRUE(whole.Skip());
  EXPECT_EQ(whole.remaining(), 0u);
  for (size_t n = 0; n < full.size(); ++n) {
    const std::string_view prefix = std::string_view(full).substr(0, n);
    Reader skip(prefix);
    EXPECT_FALSE(skip.Skip()) << "skip, " << n << " bytes";
    Reader raw(prefix);
    EXPECT_FALSE(raw.ReadRaw()) << "raw, " << n << " bytes";
    Value value;
    Reader dynamic(prefix);
    EXPECT_FALSE(ReadValue(dynamic, value)) << "value, " << n << " bytes";
  }
}

// Skip names the offset where the input ran out (counted from the origin):
// after the code byte for a payload or a length field that is not whole,
// after the length field for a text that is not; at the value for a count
// of pending values that the bytes left cannot hold.
TEST(ReaderTest, SkipFailuresNameTheOffset) {
  struct Case {
    const char* hex;
    size_t offset;
  };
  const Case cases[] = {
      {"", 100},          {"a3 61 62", 101},    {"ce 00 00 00", 101},       {"cb 00", 101},
      {"d8 00 01", 101},  {"d9 05 61", 102},    {"c5 00 02 78", 103},       {"c7 02 01 00", 102},
      {"92 c1", 101},     {"93 01 02", 101},    {"dc 00 03 01 02", 103},    {"de 00 01 a1 61", 105},
      {"91 92 93 c0 c0", 103}, {"81 a1 6b d2 00 00", 104}, {"db ff ff ff ff 61", 105},
  };
  for (const Case& c : cases) {
    const std::string bytes = FromHex(c.hex);
    Reader skip(bytes, 0, 100);
    EXPECT_EQ(ErrorOf(skip.Skip()), base::Sprintf("msgpack: unexpected end of input at offset %d", c.offset)) << c.hex;
  }
  const std::string reserved = FromHex("92 c0 c1");
  Reader skip(reserved, 0, 100);
  EXPECT_EQ(ErrorOf(skip.Skip()), "msgpack: expected a value, found reserved 0xc1 (0xc1) at offset 102");
}

// Known values are taken as they are noted, without passing over their
// bytes, only where one starts at the cursor; others are passed by.
TEST(ReaderTest, RawReadsTakeKnownValuesThatStartAtTheCursor) {
  // [1, "ab", [2, 3], c1 (reserved, noted as one byte), {"k": nil}]
  const std::string bytes = FromHex("95 01 a2 61 62 92 02 03 c1 81 a1 6b c0");
  const Reader::KnownValue known[] = {{2, 3}, {4, 1}, {5, 3}, {8, 1}};
  Reader reader(bytes);
  reader.set_known_values(known);
  ASSERT_EQ(*reader.ReadArrayLen(), 5);
  ASSERT_TRUE(reader.ReadInt64());
  EXPECT_EQ(*reader.ReadRaw(), FromHex("a2 61 62"));
  // {4, 1} starts inside the text: passed by.
  EXPECT_EQ(*reader.ReadRaw(), FromHex("92 02 03"));
  EXPECT_EQ(*reader.ReadShared()->view().data(), '\xc1');
  EXPECT_EQ(reader.offset(), 9u);
  EXPECT_EQ(*reader.ReadRaw(), FromHex("81 a1 6b c0"));
  EXPECT_EQ(reader.remaining(), 0u);
  // Without the notes the reserved code fails, as Skip fails on it.
  Reader plain(bytes);
  ASSERT_EQ(*plain.ReadArrayLen(), 5);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(plain.ReadRaw());
  EXPECT_FALSE(plain.ReadRaw());
}

TEST(ReaderTest, ContainerLengthsBeyondTheInputFailBeforeAllocating) {
  struct Case {
    const char* hex;
    const char* message;
  };
  const Case cases[] = {
      {"dd ff ff ff ff 00", "msgpack: array of 4294967295 elements at offset 0 exceeds the 1 bytes left"},
      {"df 7f ff ff ff 00 00", "msgpack: map of 2147483647 elements at offset 0 exceeds the 2 bytes left"},
      {"91 dc 00 03 01 02", "msgpack: array of 3 elements at offset 1 exceeds the 2 bytes left"},
      {"db ff ff ff ff 61", "msgpack: unexpected end of input at offset 5"},
  };
  for (const Case& c : cases) {
    const std::string bytes = FromHex(c.hex);
    Value value;
    Reader dynamic(bytes);
    EXPECT_EQ(ErrorOf(ReadValue(dynamic, value)), c.message) << c.hex;
    std::vector<std::vector<Value>> typed;
    EXPECT_FALSE(Unmarshal(bytes, typed)) << c.hex;
    Reader skip(bytes);
    EXPECT_FALSE(skip.Skip()) << c.hex;
  }
}

TEST(ReaderTest, NestingIsLimited) {
  const std::string ok = NestedArrays(Reader::kMaxDepth);
  const std::string too_deep = NestedArrays(Reader::kMaxDepth + 1);
  Value value;
  Reader shallow(ok);
  EXPECT_EQ(ErrorOf(ReadValue(shallow, value)), "ok");
  Reader deep(too_deep);
  EXPECT_EQ(ErrorOf(ReadValue(deep, value)), "msgpack: data nested deeper than 512 levels at offset 512");
  // Typed recursive destinations are limited the same way.
  struct Node {
    std::vector<Node> children;
    static constexpr auto MsgpackFields() { return Record<Node>("Node", Field("c", &Node::children)); }
  };
  std::string nested_records;
  for (int i = 0; i < 2 * Reader::kMaxDepth; ++i) nested_records += FromHex("81 a1 63 91");
  nested_records += FromHex("80");
  Node root;
  EXPECT_FALSE(Unmarshal(nested_records, root));
  // Skip works without recursion: any depth that the input holds.
  const std::string very_deep = NestedArrays(100000);
  Reader skip(very_deep);
  EXPECT_EQ(ErrorOf(skip.Skip()), "ok");
  EXPECT_EQ(skip.remaining(), 0u);
}

TEST(ReaderTest, CodesWithoutAValueFailCleanly) {
  struct Case {
    const char* hex;
    const char* message;
  };
  const Case cases[] = {
      {"c1", "msgpack: expected a value, found reserved 0xc1 (0xc1) at offset 0"},
      {"d4 01 00", "msgpack: unsupported extension (fixext1) at offset 0"},
      {"c7 01 05 00", "msgpack: unsupported extension (ext8) at offset 0"},
      {"81 01 02", "msgpack: expected a text map key, found positive fixint (0x01) at offset 1"},
  };
  for (const Case& c : cases) {
    const std::string bytes = FromHex(c.hex);
    Value value;
    Reader reader(bytes);
    EXPECT_EQ(ErrorOf(ReadValue(reader, value)), c.message) << c.hex;
  }
  // Skip passes over extensions (an unknown key's value may be one) but not
  // over the reserved code.
  const std::string ext = FromHex("c8 00 02 07 00 00");
  Reader skip_ext(ext);
  EXPECT_EQ(ErrorOf(skip_ext.Skip()), "ok");
  const std::string reserved = FromHex("c1");
  Reader skip_reserved(reserved);
  EXPECT_FALSE(skip_reserved.Skip());
}

TEST(ReaderTest, TextsAreBytesNotUtf8) {
  const std::string bytes = FromHex("a3 ff fe 00");
  Reader reader(bytes);
  base::Result<std::string_view> text = reader.ReadString();
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, std::string_view("\xff\xfe\x00", 3));
  // The view points into the input: no copy.
  EXPECT_EQ(text->data(), bytes.data() + 1);
}

TEST(ReaderTest, RawIsTheWholeValue) {
  const std::string bytes = FromHex("92 81 a1 61 01 c0 2a");
  Reader reader(bytes);
  base::Result<std::string_view> raw = reader.ReadRaw();
  ASSERT_TRUE(raw);
  EXPECT_EQ(*raw, std::string_view(bytes).substr(0, 6));
  EXPECT_EQ(reader.remaining(), 1u);
}

TEST(ReaderTest, MismatchesNameWhatWasFound) {
  const std::string bytes = FromHex("cb 3f f0 00 00 00 00 00 00");
  Reader as_int(bytes);
  base::Result<int64_t> number = as_int.ReadInt64();
  ASSERT_FALSE(number);
  EXPECT_EQ(number.error().Message(), "msgpack: expected an integer, found float64 (0xcb) at offset 0");
  const std::string minus_one = FromHex("ff");
  Reader as_uint(minus_one);
  base::Result<uint8_t> small = as_uint.ReadInteger<uint8_t>();
  ASSERT_FALSE(small);
  EXPECT_EQ(small.error().Message(), "msgpack: -1 at offset 0 overflows uint8");
}

// Arrays of int64 (tile layers) are read in one loop with the common forms
// inline; every form must still read as ReadInt64 reads it alone.
TEST(ReaderTest, Int64ArraysReadEveryIntegerForm) {
  // fixint 5, -1, uint8 255, uint16 256, uint32 65536, uint32 2^32-1,
  // uint64 2^64-1 (wraps), int8 -128, int16 -256, int32 -2^31, int64 2^40,
  // nil.
  const std::string bytes = FromHex(
      "9c 05 ff cc ff cd 01 00 ce 00 01 00 00 ce ff ff ff ff cf ff ff ff ff ff ff ff ff d0 80 d1 ff 00 "
      "d2 80 00 00 00 d3 00 00 01 00 00 00 00 00 c0");
  std::vector<int64_t> values;
  ASSERT_TRUE(Unmarshal(bytes, values));
  const std::vector<int64_t> expected = {5, -1, 255, 256, 65536, 4294967295, -1, -128, -256, -2147483648LL,
                                         int64_t{1} << 40, 0};
  EXPECT_EQ(values, expected);
}

TEST(ReaderTest, Int64ArrayFailuresNameTheElement) {
  struct Case {
    const char* hex;
    const char* message;
  };
  const Case cases[] = {
      // The third element's uint32 lacks its last byte.
      {"93 01 02 ce 00 00 01", "index 2: msgpack: unexpected end of input at offset 3"},
      {"93 01 cd 01", "index 1: msgpack: unexpected end of input at offset 2"},
      {"92 07 a1 78", "index 1: msgpack: expected an integer, found fixstr (0xa1) at offset 2"},
      {"92 07 cb 3f f0 00 00 00 00 00 00", "index 1: msgpack: expected an integer, found float64 (0xcb) at offset 2"},
  };
  for (const Case& c : cases) {
    std::vector<int64_t> values;
    EXPECT_EQ(ErrorOf(Unmarshal(FromHex(c.hex), values)), c.message) << c.hex;
  }
  // The elements before the failing one are kept.
  const std::string bytes = FromHex("01 02 a1 78");
  Reader reader(bytes);
  std::vector<int64_t> values;
  EXPECT_FALSE(reader.ReadInt64Elements(3, values));
  EXPECT_EQ(values, (std::vector<int64_t>{1, 2}));
}

}  // namespace
}  // namespace easymsgpack
