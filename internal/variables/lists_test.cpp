/*
 * Tests the list operations of Variables through its public methods. Contents are read back with
 * Column, failures are compared by their full message through ErrorText, and SavedLists shows the
 * encoded bytes. The bytes matter where ListSize is not enough: it gives 0 for a missing, a nil
 * and an empty list, while the saved form tells them apart.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/fatal.h"
#include "internal/easymsgpack/hex_test_util.h"
#include "internal/variables/variables.h"

namespace variables {
namespace {

std::string SavedLists(const Variables& v) {
  easymsgpack::Writer writer;
  EXPECT_TRUE(v.EncodeMsgpack(writer));
  const std::string bytes = writer.Take();
  // The "lists" entry is the last one: everything after its key.
  const std::string key = "\xa5lists";
  // The key's first byte, a5, is MessagePack's header for a five-byte string. rfind takes the last
  // match, so the same bytes earlier in the output don't mislead it.
  return easymsgpack::testutil::ToHex(bytes.substr(bytes.rfind(key) + key.size()));
}

std::string ErrorText(const base::Result<>& result) { return result ? "" : result.error().Message(); }

// The list's records as the values of one key (-1 for a record without it).
std::vector<int64_t> Column(const Variables& v, int64_t list, const std::string& key) {
  std::vector<int64_t> out;
  for (int64_t i = 0; i < v.ListSize(list); ++i) out.push_back(v.ListGet(list, i, key).value_or(-1));
  return out;
}

TEST(ListsTest, InsertCreatesListsBeforeItsChecks) {
  Variables v;
  ASSERT_TRUE(v.ListPushBack(0, {{"a", 1}}));
  // List 3 is created by this very call, so its length is 0 and index 2 is refused. In the bytes
  // below, 94 opens an array of four lists and each 90 is an empty one.
  EXPECT_EQ(ErrorText(v.ListInsert(3, 2, {})),
            "variables: the list length (0) must be equal to or greater than the index (2) but not");
  // Lists 1 to 3 now exist, empty.
  EXPECT_EQ(SavedLists(v), "94 91 81 a1 61 d3 00 00 00 00 00 00 00 01 90 90 90");
  // A negative list is never grown to; it fails at the lookup instead.
  EXPECT_EQ(ErrorText(v.ListInsert(-1, 0, {})), "variables: the list -1 doesn't exist");
  EXPECT_EQ(ErrorText(v.ListInsert(0, -1, {})), "variables: the index must be equal to or greater than 0 but not: -1");
  // Inserting at the length appends; at 0 moves the others up.
  ASSERT_TRUE(v.ListInsert(0, 1, {{"a", 2}}));
  ASSERT_TRUE(v.ListInsert(0, 0, {{"a", 0}}));
  EXPECT_EQ(Column(v, 0, "a"), (std::vector<int64_t>{0, 1, 2}));
}

TEST(ListsTest, UntrustedListIndexesGrowNothing) {
  Variables v;
  EXPECT_EQ(ErrorText(v.ListInsert(MaxLists, 0, {})), "variables: the list index (65536) must be below 65536");
  EXPECT_FALSE(v.ListPushBack(INT64_MAX, {}));
  // c0 is nil: neither refused call even created the array of lists.
  EXPECT_EQ(SavedLists(v), "c0");
  // 65535 is the highest index accepted.
  EXPECT_TRUE(v.ListPushBack(MaxLists - 1, {}));
}

TEST(ListsTest, PushPopAndMissingLists) {
  Variables v;
  // Creates list 0 as well, empty, on the way to list 1.
  ASSERT_TRUE(v.ListPushBack(1, {{"x", 7}}));
  EXPECT_EQ(v.ListSize(1), 1);
  EXPECT_EQ(v.ListSize(0), 0);
  EXPECT_EQ(v.ListSize(5), 0);
  base::Result<ListRecord> popped = v.ListPopBack(1);
  ASSERT_TRUE(popped);
  EXPECT_EQ(*popped, (ListRecord{{"x", 7}}));
  EXPECT_EQ(v.ListSize(1), 0);
  // List 1 was just emptied, 9 is past the end and -1 is negative; all three give the same
  // message.
  for (const int64_t list : {int64_t{1}, int64_t{9}, int64_t{-1}}) {
    base::Result<ListRecord> empty = v.ListPopBack(list);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().Message(), base::Sprintf("variables: getting the last element of the list %d failed", list));
  }
}

TEST(ListsTest, SetGetAndDeleteChecks) {
  Variables v;
  ASSERT_TRUE(v.ListPushBack(0, {{"a", 1}}));
  ASSERT_TRUE(v.ListPushBack(0, {{"a", 2}}));
  struct Case {
    int64_t list, index;
    std::string error;
  };
  const Case cases[] = {
      {1, 0, "variables: the list 1 doesn't exist"},
      {-1, 0, "variables: the list -1 doesn't exist"},
      {0, -1, "variables: the index must be equal to or greater than 0 but not: -1"},
      {0, 2, "variables: the list length (2) must be greater than the index (2) but not"},
  };
  // ListSet and ListDelete are held to the same messages, and the column after the loop shows that
  // no refused call changed a record.
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorText(v.ListSet(c.list, c.index, "a", 9)), c.error) << c.list << "," << c.index;
    EXPECT_EQ(ErrorText(v.ListDelete(c.list, c.index)), c.error) << c.list << "," << c.index;
  }
  EXPECT_EQ(Column(v, 0, "a"), (std::vector<int64_t>{1, 2}));
  // Adds a second key to the record and leaves "a" as it was.
  ASSERT_TRUE(v.ListSet(0, 1, "b", -3));
  EXPECT_EQ(v.ListGet(0, 1, "b"), -3);
  EXPECT_EQ(v.ListGet(0, 1, "a"), 2);
  // Missing key, record or list: nothing.
  EXPECT_EQ(v.ListGet(0, 0, "b"), std::nullopt);
  EXPECT_EQ(v.ListGet(0, 2, "a"), std::nullopt);
  EXPECT_EQ(v.ListGet(0, -1, "a"), std::nullopt);
  EXPECT_EQ(v.ListGet(3, 0, "a"), std::nullopt);
  ASSERT_TRUE(v.ListDelete(0, 0));
  EXPECT_EQ(Column(v, 0, "a"), (std::vector<int64_t>{2}));
}

TEST(ListsTest, SortIsStableAndMissingKeysReadZero) {
  Variables v;
  for (const ListRecord& r : {ListRecord{{"a", 2}}, ListRecord{{"a", 1}, {"b", 5}}, ListRecord{{"b", 1}},
                              ListRecord{{"a", 1}, {"b", 6}}}) {
    ASSERT_TRUE(v.ListPushBack(0, r));
  }
  // The record without "a" sorts as 0 and comes first. The two with "a" = 1 keep their pushed
  // order, b 5 before b 6, and the one with "a" = 2 ends last; its -1 is Column's mark for a
  // missing "b".
  ASSERT_TRUE(v.ListSort(0, {{"a", "asc"}}));
  EXPECT_EQ(Column(v, 0, "b"), (std::vector<int64_t>{1, 5, 6, -1}));
  // The second key now splits the tie on "a" = 1, putting b 6 before b 5. The record without "a"
  // still counts as 0 and moves to the end, where Column shows it as -1.
  ASSERT_TRUE(v.ListSort(0, {{"a", "desc"}, {"b", "desc"}}));
  EXPECT_EQ(Column(v, 0, "a"), (std::vector<int64_t>{2, 1, 1, -1}));
  EXPECT_EQ(Column(v, 0, "b"), (std::vector<int64_t>{-1, 6, 5, 1}));
  ASSERT_TRUE(v.ListSort(7, {{"a", "asc"}}));  // a missing list: nothing, and not created
  EXPECT_EQ(v.ListSize(7), 0);
  // An unknown order, even after a known one, sorts nothing.
  base::Result<> unknown = v.ListSort(0, {{"a", "asc"}, {"b", "up"}});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().Message(), "variables: the sort order \"up\" of the key \"b\" is neither asc nor desc");
  EXPECT_EQ(Column(v, 0, "a"), (std::vector<int64_t>{2, 1, 1, -1}));
}

TEST(ListsTest, FindIndexNeedsEveryKeyPresent) {
  Variables v;
  ASSERT_TRUE(v.ListPushBack(0, {{"b", 1}}));
  ASSERT_TRUE(v.ListPushBack(0, {{"a", 0}, {"b", 1}}));
  EXPECT_EQ(v.ListFindIndex(0, {{"a", 0}}), 1);  // record 0 lacks "a": no match even for 0
  EXPECT_EQ(v.ListFindIndex(0, {{"b", 1}}), 0);
  EXPECT_EQ(v.ListFindIndex(0, {{"a", 0}, {"b", 2}}), std::nullopt);
  // No conditions match the first record of an existing list, but a missing list still gives
  // nothing.
  EXPECT_EQ(v.ListFindIndex(0, {}), 0);
  EXPECT_EQ(v.ListFindIndex(4, {}), std::nullopt);
}

TEST(ListsTest, ClearKeepsAnEmptyListAndNeverCreatesOne) {
  Variables v;
  v.ListClear(0);
  EXPECT_EQ(SavedLists(v), "c0");
  ASSERT_TRUE(v.ListPushBack(0, {{"a", 1}}));
  v.ListClear(0);
  v.ListClear(3);
  // One list, empty: clearing list 3 did not grow the array, and clearing list 0 did not remove
  // it.
  EXPECT_EQ(SavedLists(v), "91 90");
}

// A predictable shuffler: it swaps the ends inward, so three records need only swap(0, 2) and the
// middle one stays. It also notes each size it was asked for.
class ReversingShuffler : public Shuffler {
 public:
  void Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& swap) override {
    calls.push_back(n);
    for (int64_t i = 0; i < n / 2; ++i) swap(i, n - 1 - i);
  }
  std::vector<int64_t> calls;
};

TEST(ListsTest, ShuffleUsesTheGivenSource) {
  Variables v;
  for (int64_t i = 0; i < 3; ++i) ASSERT_TRUE(v.ListPushBack(0, {{"a", i}}));
  ReversingShuffler shuffler;
  v.ListShuffle(0, shuffler);
  v.ListShuffle(1, shuffler);  // missing: not called
  // A single entry of 3 shows that the missing list 1 never reached the shuffler.
  EXPECT_EQ(shuffler.calls, (std::vector<int64_t>{3}));
  EXPECT_EQ(Column(v, 0, "a"), (std::vector<int64_t>{2, 1, 0}));
}

}  // namespace
}  // namespace variables
