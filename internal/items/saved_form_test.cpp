/*
 * Checks the MessagePack form of the inventory in both directions: the exact bytes written, and
 * what a read accepts, skips or refuses. Expected and input forms are spelled in hex, with map
 * keys built by a helper and values written out by hand. Reads go into an Items whose state is
 * then looked at through its accessors or by encoding it again.
 */
#include <gtest/gtest.h>

#include "internal/easymsgpack/hex_test_util.h"
#include "internal/items/items.h"

namespace items {
namespace {

using easymsgpack::testutil::FromHex;
using easymsgpack::testutil::ToHex;

std::string Saved(const Items& items) {
  easymsgpack::Writer writer;
  EXPECT_TRUE(items.EncodeMsgpack(writer));
  return writer.Take();
}

base::Result<> Load(const std::string& hex, Items& items) {
  const std::string bytes = FromHex(hex);
  easymsgpack::Reader r(bytes);
  return items.DecodeMsgpack(r);
}

// The order is that of writing, and the expected bytes pick keys by index, so a reordering here
// changes what the tests demand.
const std::string KeyNames[] = {"items",      "activeItem", "combineItem",      "eventItem",
                             "activeGroup", "choiceWait", "choiceCancelable", "choiceSkipCommands"};

std::string Key(const std::string& key) {
  // A short MessagePack string starts with 0xa0 combined with its length, which works up to 31
  // bytes. For "items" the first byte is a5; the longest key here has 18 letters and gives b2.
  return ToHex(std::string(1, static_cast<char>(0xa0 | key.size())) + key);
}

TEST(ItemsSavedFormTest, WritesTheExactBytes) {
  Items items;
  // 88 opens a map of eight entries; 90 is an empty array, 00 the number zero and c2 false.
  EXPECT_EQ(ToHex(Saved(items)), "88 " + Key(KeyNames[0]) + " 90 " + Key(KeyNames[1]) + " 00 " + Key(KeyNames[2]) + " 00 " +
                                     Key(KeyNames[3]) + " 00 " + Key(KeyNames[4]) + " 00 " + Key(KeyNames[5]) + " c2 " +
                                     Key(KeyNames[6]) + " c2 " + Key(KeyNames[7]) + " c2");
  // The ids need different widths: 3 fits in one byte, 200 becomes cc c8, -1 is ff and 70000 takes
  // five bytes, ce 00 01 11 70.
  for (int64_t id : {3, 200, -1, 70000}) items.Add(id);
  items.Activate(200);
  items.SetCombineItem(3);
  // Numbers below -32 no longer fit the single-byte form, so -40 is written as d0 d8.
  items.SetEventItem(-40);
  items.SetActiveItemGroup(2);  // clears the selection
  // Selecting after the group change is what leaves 300 (cd 01 2c) in the saved form. The id was
  // not added, and is written all the same.
  items.Activate(300);
  items.SetChoiceMode(true, false, true);
  // Integers in the shortest form.
  EXPECT_EQ(ToHex(Saved(items)), "88 " + Key(KeyNames[0]) + " 94 03 cc c8 ff ce 00 01 11 70 " + Key(KeyNames[1]) +
                                     " cd 01 2c " + Key(KeyNames[2]) + " 03 " + Key(KeyNames[3]) + " d0 d8 " + Key(KeyNames[4]) +
                                     " 02 " + Key(KeyNames[5]) + " c3 " + Key(KeyNames[6]) + " c2 " + Key(KeyNames[7]) + " c3");
}

TEST(ItemsSavedFormTest, ReadsKnownKeysAndSkipsOthers) {
  Items items;
  // "extra": {"x": [1]} first, "activeGroup" before "items", wide integer
  // forms, and a repeated id in the owned list.
  const std::string hex = "84 " + Key("extra") + " 81 a1 78 91 01 " + Key("activeGroup") + " d3 00 00 00 00 00 00 00 01 " +
                          Key("items") + " 93 05 d1 00 06 05 " + Key("choiceWait") + " c3";
  // 84 announces four entries. The nested map under the unknown key must be skipped whole, or the
  // next key would be read from its middle.
  ASSERT_TRUE(Load(hex, items));
  EXPECT_EQ(items.OwnedIDs(), (std::vector<int64_t>{5, 6}));
  EXPECT_EQ(items.ActiveGroup(), 1);
  EXPECT_TRUE(items.ChoiceWait());
  EXPECT_FALSE(items.ChoiceCancelable());

  // nil keeps the owned list.
  ASSERT_TRUE(Load("81 " + Key("items") + " c0", items));
  EXPECT_EQ(items.OwnedIDs(), (std::vector<int64_t>{5, 6}));
}

TEST(ItemsSavedFormTest, ReadAfterListingRefreshesTheList) {
  Items items;
  auto record = std::make_shared<data::Item>();
  record->ID = 5;
  items.SetDataItems({record});
  // Counting before the read lets a list of the empty inventory form, which the read then has to
  // discard.
  EXPECT_EQ(items.ItemNum(), 0);
  ASSERT_TRUE(Load("81 " + Key("items") + " 91 05", items));
  EXPECT_EQ(items.ItemNum(), 1);
}

TEST(ItemsSavedFormTest, DamagedFormsFail) {
  // In turn: a string where a number belongs, a boolean inside the id list, a map one entry short
  // and an array one element short.
  for (const std::string& hex : {"81 " + Key("activeItem") + " a1 78", "81 " + Key("items") + " 91 c3",
                                 "82 " + Key("choiceWait") + " c3", "81 " + Key("items") + " 92 01"}) {
    Items items;
    base::Result<> read = Load(hex, items);
    ASSERT_FALSE(read) << hex;
    EXPECT_TRUE(read.error().Message().starts_with("items: Items.DecodeMsgpack failed: ")) << hex;
  }
}

// A read that fails part-way (here at the last key) leaves the inventory as
// it was.
TEST(ItemsSavedFormTest, AFailedReadChangesNothing) {
  Items items;
  items.Add(7);
  items.Activate(7);
  const std::string before = Saved(items);
  // choiceWait gets the integer 1 instead of a boolean, after two entries that are valid and
  // differ from the present state.
  const std::string hex = "83 " + Key("items") + " 91 05 " + Key("activeItem") + " 05 " + Key("choiceWait") + " 01";
  ASSERT_FALSE(Load(hex, items));
  EXPECT_EQ(ToHex(Saved(items)), ToHex(before));
  EXPECT_EQ(items.OwnedIDs(), std::vector<int64_t>{7});
}

}  // namespace
}  // namespace items
