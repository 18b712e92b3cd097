#include "internal/data/int_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/writer.h"

namespace data {
namespace {

constexpr int64_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();

// Lists on both sides of each limit of the narrow forms: the inline count
// and the 32-bit range of the values.
const std::vector<std::vector<int64_t>> kLists = {
    {},
    {0},
    {0, 0, 0, 0},
    {255, -255, 128, -1},
    {1, 2, 3, 4, 5},
    {1, 2, 3, 4, 5, 6},
    {kMin32, kMax32},
    {kMax32 + 1},
    {0, kMin32 - 1, 0},
    {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()},
    std::vector<int64_t>(300, 7),
    {1, 2, 3, 4, 5, kMax32 + 1},
    {kMin32, 0, 0, 0, 0, 0, kMax32},
};

bool Fits(const std::vector<int64_t>& values) {
  if (values.size() > IntList::kMaxInline) return false;
  for (const int64_t value : values) {
    if (value < kMin32 || value > kMax32) return false;
  }
  return true;
}

void ExpectValues(const IntList& list, const std::vector<int64_t>& values) {
  ASSERT_EQ(list.size(), values.size());
  EXPECT_EQ(list.empty(), values.empty());
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(list[i], values[i]) << i;
}

// Every list keeps its values through copies, moves and assignments, in
// each form; only short lists of 32-bit values lie inside the list.
TEST(IntListTest, KeepsEveryValueThroughCopiesMovesAndAssignments) {
  for (const std::vector<int64_t>& values : kLists) {
    SCOPED_TRACE(::testing::PrintToString(values));
    const IntList list(values);
    ExpectValues(list, values);
    EXPECT_EQ(list.IsInline(), Fits(values));

    IntList copy = list;
    ExpectValues(copy, values);
    EXPECT_TRUE(copy == list);
    IntList moved = std::move(copy);
    ExpectValues(moved, values);
    EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from list is empty

    IntList assigned = {9, kMax32 + 9, 9, 9, 9, 9, 9};
    assigned = moved;
    ExpectValues(assigned, values);
    assigned = std::move(moved);
    ExpectValues(assigned, values);
    IntList& self = assigned;
    assigned = self;
    ExpectValues(assigned, values);
  }
}

TEST(IntListTest, ComparesByValues) {
  EXPECT_TRUE(IntList({1, 2}) == IntList({1, 2}));
  EXPECT_FALSE(IntList({1, 2}) == IntList({1, 2, 0}));
  EXPECT_FALSE(IntList({1, 2}) == IntList({1, 3}));
  // The same values in either form.
  EXPECT_FALSE(IntList({1, kMax32 + 1}) == IntList({1, kMax32}));
  EXPECT_TRUE(IntList({1, 2, 3, 4, 5, 6}) == IntList(std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
}

// A list writes the bytes of the std::vector<int64_t> it stands for, and
// reads back from them, in every integer width.
TEST(IntListTest, ReadsAndWritesAsAVectorOfInts) {
  for (const std::vector<int64_t>& values : kLists) {
    SCOPED_TRACE(::testing::PrintToString(values));
    const base::Result<std::string> expected = easymsgpack::Marshal(values);
    ASSERT_TRUE(expected) << expected.error().String();
    const base::Result<std::string> written = easymsgpack::Marshal(IntList(values));
    ASSERT_TRUE(written) << written.error().String();
    EXPECT_EQ(*written, *expected);

    IntList read = {5, 5};
    ASSERT_TRUE(easymsgpack::Unmarshal(*expected, read));
    ExpectValues(read, values);
  }
}

// Input that a std::vector<int64_t> refuses fails with its text, nil and
// an empty array read as the empty list.
TEST(IntListTest, FailsAndReadsNilAsAVectorOfIntsDoes) {
  // A float among ints, in a list short enough to lie inside and in a
  // longer one.
  std::string float_elements[2];
  for (const int length : {2, 8}) {
    easymsgpack::Writer writer;
    writer.WriteArrayHeader(length);
    for (int i = 0; i + 1 < length; ++i) writer.WriteInt(i * 1000);
    writer.WriteFloat64(1.5);
    float_elements[length == 2 ? 0 : 1] = writer.bytes();
  }
  const std::string inputs[] = {std::string("\xc0", 1), std::string("\x90", 1), std::string("\x2a", 1),
                                std::string("\x93\x01\x02", 3), std::string("\x97\x01\x02", 3),
                                std::string("\xdd\xff\xff\xff\xff", 5), float_elements[0], float_elements[1]};
  for (const std::string& input : inputs) {
    SCOPED_TRACE(::testing::PrintToString(input));
    std::vector<int64_t> as_vector = {3};
    IntList as_list = {3};
    const base::Result<> vector_read = easymsgpack::Unmarshal(input, as_vector);
    const base::Result<> list_read = easymsgpack::Unmarshal(input, as_list);
    ASSERT_EQ(list_read.has_value(), vector_read.has_value());
    if (!vector_read) {
      EXPECT_EQ(list_read.error().String(), vector_read.error().String());
    } else {
      ExpectValues(as_list, as_vector);
    }
  }
}

}  // namespace
}  // namespace data
