#include "internal/hints/hints.h"

#include <gtest/gtest.h>

#include <set>

#include "internal/easymsgpack/hex_test_util.h"

namespace hints {
namespace {

using easymsgpack::testutil::FromHex;
using easymsgpack::testutil::ToHex;

// What the show-hint command does: take an unread active hint, mark it read.
int64_t ShowNext(Hints& hints) {
  const int64_t id = hints.ActiveHintID();
  if (id >= 0) hints.ReadHint(id);
  return id;
}

std::string Saved(const Hints& hints) {
  easymsgpack::Writer writer;
  EXPECT_TRUE(hints.EncodeMsgpack(writer));
  return ToHex(writer.Take());
}

base::Result<> Load(const std::string& hex, Hints& hints) {
  const std::string bytes = FromHex(hex);
  easymsgpack::Reader reader(bytes);
  return hints.DecodeMsgpack(reader);
}

TEST(HintsTest, ReadingWalksThroughEveryActiveHintBeforeRepeating) {
  Hints hints;
  for (int64_t id : {1, 2, 3}) hints.Activate(id);
  std::set<int64_t> shown;
  for (int i = 0; i < 3; ++i) shown.insert(ShowNext(hints));
  EXPECT_EQ(shown, (std::set<int64_t>{1, 2, 3}));
  // The third read turned all three back to unread.
  EXPECT_EQ(hints.State(2), HintStateActiveUnread);
  EXPECT_NE(ShowNext(hints), -1);
  EXPECT_EQ(hints.ActiveHintCount(), 3);
}

TEST(HintsTest, StateChanges) {
  Hints hints;
  hints.Activate(1);
  hints.Activate(2);
  hints.Activate(3);
  hints.ReadHint(1);
  hints.ReadHint(2);
  // Pausing the only unread hint turns the read ones back to unread.
  hints.Pause(3);
  EXPECT_EQ(hints.State(1), HintStateActiveUnread);
  EXPECT_EQ(hints.State(2), HintStateActiveUnread);
  EXPECT_EQ(hints.State(3), HintStateInactive);
  hints.Complete(2);
  EXPECT_EQ(hints.ActiveHintCount(), 1);
  hints.Activate(2);  // completed stays completed
  hints.Activate(3);  // paused can be activated again
  EXPECT_EQ(hints.State(2), HintStateCompleted);
  EXPECT_EQ(hints.State(3), HintStateActiveUnread);
  EXPECT_EQ(hints.ActiveHintCount(), 2);
  hints.Complete(1);
  hints.Complete(3);
  EXPECT_EQ(hints.ActiveHintID(), -1);
  EXPECT_EQ(hints.ActiveHintCount(), 0);
}

TEST(HintsTest, BeforeTheFirstActivationOnlyANewGameIgnoresChanges) {
  Hints fresh;
  fresh.Complete(4);
  fresh.Activate(4);
  EXPECT_EQ(fresh.State(4), HintStateActiveUnread);

  Hints loaded;
  ASSERT_TRUE(Load("81 a6 73 74 61 74 65 73 80", loaded));
  loaded.Complete(4);
  loaded.Activate(4);
  EXPECT_EQ(loaded.State(4), HintStateCompleted);
}

TEST(HintsTest, SavedForm) {
  Hints hints;
  EXPECT_EQ(Saved(hints), "81 a6 73 74 61 74 65 73 80");
  hints.Activate(300);
  hints.Activate(-2);
  hints.Activate(7);
  hints.Complete(7);
  EXPECT_EQ(Saved(hints), "81 a6 73 74 61 74 65 73 83 fe 01 07 03 cd 01 2c 01");

  // Unknown keys skipped, wide forms read, nil keeps the table.
  Hints loaded;
  ASSERT_TRUE(Load("83 a1 78 92 01 c0 a6 73 74 61 74 65 73 82 d3 00 00 00 00 00 00 00 09 cc 02 05 01 "
                   "a6 73 74 61 74 65 73 c0",
                   loaded));
  EXPECT_EQ(Saved(loaded), "81 a6 73 74 61 74 65 73 82 05 01 09 02");
  EXPECT_EQ(loaded.ActiveHintCount(), 2);

  for (const char* damaged : {"81 a6 73 74 61 74 65 73 81 a1 78 01", "81 a6 73 74 61 74 65 73 82 01 01",
                              "81 a6 73 74 61 74 65 73 91 01"}) {
    Hints h;
    base::Result<> read = Load(damaged, h);
    ASSERT_FALSE(read) << damaged;
    EXPECT_TRUE(read.error().Message().starts_with("hints: Hints.DecodeMsgpack failed: ")) << damaged;
  }
}

// A read that fails part-way leaves the hints as they were: their states,
// and in a new game the table that does not exist yet.
TEST(HintsTest, AFailedReadChangesNothing) {
  Hints hints;
  hints.Activate(4);
  const std::string before = Saved(hints);
  // "states" {5: 1} read, then a key without its value.
  ASSERT_FALSE(Load("82 a6 73 74 61 74 65 73 81 05 01 a1 78", hints));
  EXPECT_EQ(Saved(hints), before);

  Hints fresh;
  ASSERT_FALSE(Load("82 a6 73 74 61 74 65 73 80 a1 78", fresh));
  fresh.Complete(6);  // no table yet: no trace
  fresh.Activate(6);
  EXPECT_EQ(fresh.State(6), HintStateActiveUnread);
}

}  // namespace
}  // namespace hints
