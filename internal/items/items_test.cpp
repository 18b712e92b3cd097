/*
 * Checks the inventory through its public calls against five project items in two groups. The
 * tests cover order and uniqueness of owned ids, clearing of the selection, filtering by group,
 * and when the last item of a group is selected again. Group 0 is active at the start of each
 * test.
 */
#include "internal/items/items.h"

#include <gtest/gtest.h>

namespace items {
namespace {

std::shared_ptr<data::Item> Record(int64_t id, int64_t group) {
  auto item = std::make_shared<data::Item>();
  item->ID = id;
  item->Group = group;
  return item;
}

// Project items 1, 2, 3 in group 0 and 5, 6 in group 1.
class ItemsTest : public ::testing::Test {
 protected:
  void SetUp() override { items.SetDataItems({Record(1, 0), Record(2, 0), Record(3, 0), Record(5, 1), Record(6, 1)}); }

  // Goes through ItemNum and ItemIDAt, so it shows the filtered list of the active group, unlike
  // OwnedIDs.
  std::vector<int64_t> Listed() {
    std::vector<int64_t> ids;
    for (int64_t i = 0; i < items.ItemNum(); ++i) ids.push_back(items.ItemIDAt(i));
    return ids;
  }

  Items items;
};

TEST_F(ItemsTest, OrderAddInsertRemove) {
  items.Add(2);
  items.Add(1);
  items.Add(2);  // owned: no change
  EXPECT_EQ(items.OwnedIDs(), (std::vector<int64_t>{2, 1}));
  items.InsertBefore(1, 3);
  EXPECT_EQ(items.OwnedIDs(), (std::vector<int64_t>{2, 3, 1}));
  items.InsertBefore(2, 1);  // already owned: keeps its place
  items.InsertBefore(9, 5);  // target not owned: nothing
  EXPECT_EQ(items.OwnedIDs(), (std::vector<int64_t>{2, 3, 1}));
  EXPECT_EQ(Listed(), (std::vector<int64_t>{2, 3, 1}));
  items.Remove(3);
  EXPECT_EQ(Listed(), (std::vector<int64_t>{2, 1}));
  EXPECT_EQ(items.ItemIDAt(5), 0);
  EXPECT_EQ(items.ItemIDAt(-1), 0);
}

TEST_F(ItemsTest, RemovingTheSelectionClearsIt) {
  items.Add(1);
  items.Activate(1);
  items.Remove(1);
  EXPECT_EQ(items.ActiveItem(), 0);
  items.Activate(2);  // selected but not owned
  items.Remove(2);
  EXPECT_EQ(items.ActiveItem(), 0);
  items.Activate(1);
  // Removing an id that is not the selected one leaves the selection alone.
  items.Remove(3);
  EXPECT_EQ(items.ActiveItem(), 1);
}

TEST_F(ItemsTest, GroupsFilterTheListAndSwitchingClearsTheSelection) {
  for (int64_t id : {5, 1, 6, 42}) items.Add(id);  // 42: unknown to the project
  // Group 0 is active, so 5 and 6 are filtered out by group and 42 for lack of a record.
  EXPECT_EQ(Listed(), (std::vector<int64_t>{1}));
  items.Activate(1);
  items.SetActiveItemGroup(0);
  EXPECT_EQ(items.ActiveItem(), 1);
  items.SetActiveItemGroup(1);
  EXPECT_EQ(items.ActiveItem(), 0);
  EXPECT_EQ(Listed(), (std::vector<int64_t>{5, 6}));
  EXPECT_TRUE(items.Includes(1));
  EXPECT_TRUE(items.Includes(42));
  // Counts the owned 5 and 6. With false, as below, ownership is ignored and all three project
  // items of group 0 count.
  EXPECT_EQ(items.ItemCount(1, true), 2);
  EXPECT_EQ(items.ItemCount(0, true), 1);
  EXPECT_EQ(items.ItemCount(0, false), 3);
  EXPECT_EQ(items.ItemCount(7, false), 0);
  EXPECT_EQ(items.Item(42), nullptr);
  ASSERT_NE(items.Item(6), nullptr);
  EXPECT_EQ(items.Item(6)->Group, 1);
}

TEST_F(ItemsTest, TheLastItemOfAGroupIsSelectedAgain) {
  items.Add(5);
  items.Add(6);
  items.SetActiveItemGroup(1);
  items.Activate(5);
  items.Deactivate();
  items.SetActiveItemGroup(0);
  items.SetActiveItemGroup(1);
  // Switching groups cleared the selection, but 5 is still remembered for group 1.
  items.SetLastItemIfNeeded();
  EXPECT_EQ(items.ActiveItem(), 5);

  // Not while something is selected.
  items.Activate(6);
  items.Activate(5);
  items.Activate(6);
  items.SetLastItemIfNeeded();
  EXPECT_EQ(items.ActiveItem(), 6);

  // Not once removed.
  items.Remove(6);
  // The remembered item is still 6, which is no longer owned; there is no fallback to 5, activated
  // earlier.
  items.SetLastItemIfNeeded();
  EXPECT_EQ(items.ActiveItem(), 0);

  // Not once its project record moved to another group.
  items.Activate(5);
  items.Deactivate();
  // Item 5 is owned and remembered for group 1 but now belongs to group 0. Item 6 is in group 1
  // but no longer owned, so the list is empty too.
  items.SetDataItems({Record(5, 0), Record(6, 1)});
  items.SetLastItemIfNeeded();
  EXPECT_EQ(items.ActiveItem(), 0);
  EXPECT_EQ(Listed(), (std::vector<int64_t>{}));
}

TEST_F(ItemsTest, AnUnknownOwnedIdIsNeverSelectedAgain) {
  items.Add(42);
  items.Activate(42);
  items.Deactivate();
  // 42 is owned and remembered, so only its missing project record prevents the selection.
  items.SetLastItemIfNeeded();
  EXPECT_EQ(items.ActiveItem(), 0);
}

}  // namespace
}  // namespace items
