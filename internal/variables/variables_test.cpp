/*
 * Checks the switch, variable and self switch tables both by reading values back and by comparing
 * the encoded state byte for byte. The encoded form matters because a read can grow a table
 * without changing any answer, which the values alone would not show. Tests build their own
 * Variables and send it through one helper to get the bytes, so they depend on the exact encoding
 * and its order.
 */
#include "internal/variables/variables.h"

#include <gtest/gtest.h>

#include "internal/easymsgpack/hex_test_util.h"

namespace variables {
namespace {

using easymsgpack::testutil::ToHex;

// EXPECT_TRUE does not stop the helper, so a failed encoding is reported and the caller's
// comparison still runs.
std::string SavedForm(const Variables& v) {
  easymsgpack::Writer writer;
  EXPECT_TRUE(v.EncodeMsgpack(writer));
  return writer.Take();
}

// Only the tables that are read may grow: no self switch is touched here, so that map must stay
// empty.
TEST(VariablesTest, ReadsGrowTheTablesAndTheSavedFormShowsIt) {
  Variables v;
  EXPECT_EQ(v.SwitchValue(7).value(), false);
  EXPECT_EQ(v.VariableValue(2).value(), 0);
  // 8 switches, 3 variables, all zero.
  EXPECT_EQ(ToHex(SavedForm(v)),
            "84 a8 73 77 69 74 63 68 65 73 98 c2 c2 c2 c2 c2 c2 c2 c2 "
            "ac 73 65 6c 66 53 77 69 74 63 68 65 73 80 "
            "a9 76 61 72 69 61 62 6c 65 73 93 d3 00 00 00 00 00 00 00 00 d3 00 00 00 00 00 00 00 00 "
            "d3 00 00 00 00 00 00 00 00 "
            "a5 6c 69 73 74 73 c0");
}

TEST(VariablesTest, WritesKeepOtherEntriesAndClearEmptiesOneTable) {
  Variables v;
  ASSERT_TRUE(v.SetSwitchValue(3, true));
  ASSERT_TRUE(v.SetVariableValue(1, -5));
  // This grows the variables to 4097 entries, so the checks below also show that entry 1 survives
  // the resize.
  ASSERT_TRUE(v.SetVariableValue(ReservedID, INT64_MIN));
  EXPECT_EQ(v.SwitchValue(3).value(), true);
  EXPECT_EQ(v.SwitchValue(2).value(), false);
  EXPECT_EQ(v.VariableValue(1).value(), -5);
  EXPECT_EQ(v.VariableValue(ReservedID).value(), INT64_MIN);
  v.ClearAllVariables();
  // The read after the clear grows the table again from nothing, hence 0 and not -5.
  EXPECT_EQ(v.VariableValue(1).value(), 0);
  EXPECT_EQ(v.SwitchValue(3).value(), true);
  v.ClearAllSwitches();
  EXPECT_EQ(v.SwitchValue(3).value(), false);
}

TEST(VariablesTest, UntrustedIdsGiveErrorsAndGrowNothing) {
  const int64_t badIDs[] = {-1, INT64_MIN, MaxID, INT64_MAX};
  for (const int64_t id : badIDs) {
    // A fresh state for each id, so that growth caused by one cannot hide in the comparison for
    // the next.
    Variables v;
    const std::string empty = SavedForm(v);
    EXPECT_FALSE(v.SwitchValue(id)) << id;
    EXPECT_FALSE(v.SetSwitchValue(id, true)) << id;
    EXPECT_FALSE(v.VariableValue(id)) << id;
    base::Result<> set = v.SetVariableValue(id, 1);
    ASSERT_FALSE(set) << id;
    EXPECT_EQ(set.error().Message(), base::Sprintf("variables: the variable ID (%d) must be in [0, 1048576)", id));
    EXPECT_EQ(SavedForm(v), empty) << id;
  }
  Variables v;
  // The highest id accepted; it grows the table to its full 1048576 entries.
  EXPECT_TRUE(v.SetVariableValue(MaxID - 1, 9));
  EXPECT_EQ(v.VariableValue(MaxID - 1).value(), 9);
}

TEST(VariablesTest, SelfSwitchesAreTenFlagsPerEvent) {
  Variables v;
  // An untouched event reads false and gets its entry of ten flags.
  EXPECT_EQ(v.SelfSwitchValue(1, 2, 3, 9).value(), false);
  // Event 4 gets an entry of its own; event 3, read above, must keep its ten false flags.
  ASSERT_TRUE(v.SetSelfSwitchValue(1, 2, 4, 0, true));
  EXPECT_EQ(v.SelfSwitchValue(1, 2, 4, 0).value(), true);
  EXPECT_EQ(v.SelfSwitchValue(1, 2, 3, 0).value(), false);
  // Another map's event with the same numbers is another entry.
  EXPECT_EQ(v.SelfSwitchValue(12, 2, 4, 0).value(), false);
  const std::string tenFalse = "9a c2 c2 c2 c2 c2 c2 c2 c2 c2 c2";
  const std::string firstTrue = "9a c3 c2 c2 c2 c2 c2 c2 c2 c2 c2";
  // The map is sorted by key text, not by number: "12_2_4" comes before "1_2_3" because '2' sorts
  // before '_'.
  EXPECT_EQ(ToHex(SavedForm(v)),
            "84 a8 73 77 69 74 63 68 65 73 90 ac 73 65 6c 66 53 77 69 74 63 68 65 73 83 "
            "a6 31 32 5f 32 5f 34 " + tenFalse + " a5 31 5f 32 5f 33 " + tenFalse + " a5 31 5f 32 5f 34 " +
                firstTrue + " a9 76 61 72 69 61 62 6c 65 73 90 a5 6c 69 73 74 73 c0");
  // The nearest ids outside the range on either side.
  for (const int64_t id : {int64_t{-1}, int64_t{10}}) {
    EXPECT_FALSE(v.SelfSwitchValue(1, 2, 3, id)) << id;
    EXPECT_FALSE(v.SetSelfSwitchValue(1, 2, 3, id, true)) << id;
  }
  v.ClearAllSelfSwitches();
  EXPECT_EQ(v.SelfSwitchValue(1, 2, 4, 0).value(), false);
}

}  // namespace
}  // namespace variables
