/*
 * Checks Value trees by decoding hex through Unmarshal and, for most inputs, encoding them again
 * with Marshal and comparing the bytes. Other tests look at key lookup, at which allocator a
 * tree's containers carry after reads, copies and growth, and at the conversion of numbers to
 * int64.
 */
#include "internal/easymsgpack/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "internal/easymsgpack/arena.h"
#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/hex_test_util.h"

namespace easymsgpack {
namespace {

using testutil::FromHex;
using testutil::ToHex;

// Decodes one value from hex. A failed read is reported with the hex but does not stop the test:
// the caller still gets the value, possibly nil or half filled.
Value Read(std::string_view hex) {
  const std::string bytes = FromHex(hex);
  Value value;
  base::Result<> result = Unmarshal(bytes, value);
  EXPECT_TRUE(result) << hex << ": " << result.error().Message();
  return value;
}

TEST(ValueTest, NumbersKeepTheirStoredWidth) {
  struct Case {
    const char* hex;
    // The variant rather than a number, so that a case fixes the type as well as the amount.
    Value::Data expected;
  };
  const Case cases[] = {
      {"05", int8_t{5}},
      {"e0", int8_t{-32}},
      {"d0 80", int8_t{-128}},
      {"d1 80 00", int16_t{-32768}},
      {"d2 00 00 00 01", int32_t{1}},
      {"d3 00 00 00 00 00 00 00 01", int64_t{1}},
      {"cc ff", uint8_t{255}},
      {"cd 00 01", uint16_t{1}},
      {"ce ff ff ff ff", uint32_t{4294967295}},
      {"cf ff ff ff ff ff ff ff ff", uint64_t{UINT64_MAX}},
      {"ca 3f c0 00 00", 1.5f},
      {"cb 3f f8 00 00 00 00 00 00", 1.5},
      {"c0", Nil()},
      {"c3", true},
      {"a2 68 69", std::string("hi")},
      {"c4 02 00 ff", easymsgpack::Bytes{0, 255}},
  };
  for (const Case& c : cases) {
    const Value value = Read(c.hex);
    // Variants are equal only if they hold the same alternative: an int8_t of 5 differs from an
    // int16_t of 5.
    EXPECT_EQ(value.data(), c.expected) << c.hex;
    // Written back in the same form.
    base::Result<std::string> written = Marshal(value);
    ASSERT_TRUE(written);
    EXPECT_EQ(ToHex(*written), c.hex) << c.hex;
  }
}

TEST(ValueTest, MapsKeepOrderAndTheLastKeyWins) {
  // Three entries in this order: b=1, a=2, b=3.
  const Value value = Read("83 a1 62 01 a1 61 02 a1 62 03");
  const Value::Map* map = value.Get<Value::Map>();
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->size(), 3u);
  EXPECT_EQ((*map)[0].first, "b");
  EXPECT_EQ(value.Find("b")->data(), Value::Data(int8_t{3}));
  EXPECT_EQ(value.Find("z"), nullptr);
  EXPECT_EQ(Read("91 01").Find("b"), nullptr);
  // Binary keys are texts too.
  EXPECT_NE(Read("81 c4 01 6b c0").Find("k"), nullptr);
}

TEST(ValueTest, NestedTreesRoundTripByteForByte) {
  // A map of two: "args" holds nil, the int 16 256 and {"x": 2.0 as float 32}; "bin" opens a
  // binary whose two-byte length 01 00 asks for the 256 bytes appended below.
  const char* hex = "82 a4 61 72 67 73 93 c0 d1 01 00 81 a1 78 ca 40 00 00 00 a3 62 69 6e c5 01 00";
  std::string bytes = FromHex(hex) + std::string(256, '\x07');
  Value value;
  ASSERT_TRUE(Unmarshal(bytes, value));
  base::Result<std::string> written = Marshal(value);
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, bytes);
}

// Unmarshal reads a tree's maps and arrays into the arena of its read; the
// tree keeps that arena alive after the read, copies are heap trees of
// their own, and a tree changed after its read (on any thread) grows in its
// arena without the read's lock.
TEST(ValueTest, TreesReadInAnArenaOutliveTheReadAndCopyToTheHeap) {
  // {"list": [1, {"k": "a text longer than fifteen bytes"}], "n": 2}, as
  // python3-msgpack packs it.
  const std::string hex =
      "82 a4 6c 69 73 74 92 01 81 a1 6b d9 20 61 20 74 65 78 74 20 6c 6f 6e 67 65 72 20 74 68 61 6e 20 66 69 "
      "66 74 65 65 6e 20 62 79 74 65 73 a1 6e 02";
  Value read = Read(hex);
  ASSERT_NE(read.Get<Value::Map>(), nullptr);
  // Kept to compare allocators with later; the test does not call into the arena through it.
  BlockArena* arena = read.Get<Value::Map>()->get_allocator().arena();
  EXPECT_NE(arena, nullptr);
  const Value::Array* list = read.Find("list")->Get<Value::Array>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->get_allocator().arena(), arena);
  // Memory freed since the read is reused; the tree's must not be.
  std::vector<std::string> churn(1000, std::string(64, 'x'));
  EXPECT_EQ(ToHex(*Marshal(read)), hex);

  // Copying a container asks its allocator for the one to use, and ValueAllocator answers with the
  // default: no arena, hence the heap. The nested list is copied by the same rule.
  Value copy = read;
  EXPECT_EQ(copy.Get<Value::Map>()->get_allocator().arena(), nullptr);
  EXPECT_EQ(copy.Find("list")->Get<Value::Array>()->get_allocator().arena(), nullptr);
  // Vector equality compares elements, not allocators, so a heap tree can equal an arena tree.
  EXPECT_EQ(copy, read);

  auto& entries = std::get<Value::Map>(read.data());
  // The read reserved room for the two entries it found, so these appends make the map reallocate
  // through its allocator.
  for (int i = 0; i < 100; ++i) entries.emplace_back("extra", Value(int64_t{i}));
  // The list is looked up inside the thread, after the map has grown and moved its entries. The
  // join makes the thread's changes visible to the checks that follow.
  std::thread([&] {
    auto& elements = std::get<Value::Array>(entries[0].second.data());
    for (int i = 0; i < 100; ++i) elements.emplace_back(int64_t{i});
  }).join();
  EXPECT_EQ(entries.get_allocator().arena(), arena);
  // Asked for again through Find, because the earlier `list` pointer led into the map's old block.
  // Two elements were read and 100 appended.
  EXPECT_EQ(read.Find("list")->Get<Value::Array>()->size(), 102u);
  // A hundred entries share this key, and the last one appended holds 99.
  EXPECT_EQ(*read.Find("extra"), Value(int64_t{99}));

  // Drops the arena tree; the copy must still encode to the original bytes, without the 200
  // additions made after it was taken.
  read = Value();
  EXPECT_EQ(ToHex(*Marshal(copy)), hex);
}

TEST(ValueTest, InterfaceToInt) {
  struct Case {
    const char* name;
    Value value;
    int64_t number;
    bool ok;
  };
  // Covers the integer widths, truncation toward zero, saturation at both ends and the kinds that
  // are not numbers. A uint 64 of all ones comes out as -1 and still counts as a number.
  const Case cases[] = {
      {"int8", int8_t{-5}, -5, true},
      {"int16", int16_t{300}, 300, true},
      {"int32", int32_t{-70000}, -70000, true},
      {"int64", int64_t{1} << 40, int64_t{1} << 40, true},
      {"uint8", uint8_t{200}, 200, true},
      {"uint16", uint16_t{65535}, 65535, true},
      {"uint32", uint32_t{4000000000}, 4000000000, true},
      {"uint64 above int64 wraps", uint64_t{UINT64_MAX}, -1, true},
      {"float64 3.9", 3.9, 3, true},
      {"float64 -3.9", -3.9, -3, true},
      {"float32 2.5", 2.5f, 2, true},
      {"float64 too large saturates", 1e300, std::numeric_limits<int64_t>::max(), true},
      {"float32 too small saturates", -1e30f, std::numeric_limits<int64_t>::min(), true},
      {"NaN is not a number", std::nan(""), 0, false},
      {"text", std::string("3"), 0, false},
      {"bool", true, 0, false},
      {"nil (absent)", Value(), 0, false},
      {"map", Value::Map{}, 0, false},
  };
  for (const Case& c : cases) {
    const auto [number, ok] = InterfaceToInt(c.value);
    EXPECT_EQ(number, c.number) << c.name;
    // Checked apart from the number: a result of 0 alone would not tell a failure from a real
    // zero.
    EXPECT_EQ(ok, c.ok) << c.name;
  }
}

}  // namespace
}  // namespace easymsgpack
