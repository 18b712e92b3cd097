/*
 * Follows an iterator a few steps, saves it, and checks the bytes, the iterator read back and the
 * errors of forms that must be refused. The first three tests stop at the same place, the if at
 * 1,0,1 of SampleTree, so their positions and byte offsets depend on that tree's shape. The last
 * two write their forms key by key.
 */
#include <gtest/gtest.h>

#include "internal/commanditerator/commanditerator.h"
#include "internal/commanditerator/iterator_test_util.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

namespace commanditerator {
namespace {

using namespace itertest;  // NOLINT
using Seen = std::vector<std::string>;

// Top-level indexes: first 0, the loop 1, skipped 2, done 3, last 4. In the loop, body is 0 and
// the if 1. The end, 4, is not included.
CommandList SampleTree() {
  return {Label("first"),
          Loop(Range(1, 4, 1, false), {Label("body"), If({{Goto("done")}, {Label("other")}})}),
          Label("skipped"), Label("done"), Label("last")};
}

std::string Save(const CommandIterator& it) {
  easymsgpack::Writer writer;
  EXPECT_TRUE(it.EncodeMsgpack(writer));
  return writer.Take();
}

base::Result<CommandIterator> Load(std::string_view bytes) {
  CommandIterator it;
  easymsgpack::Reader reader(bytes);
  if (base::Result<> read = it.DecodeMsgpack(reader); !read) return base::Fail(read.error());
  return it;
}

TEST(IteratorSavedFormTest, SaveLoadContinue) {
  FakeGame game;
  base::Result<CommandIterator> it = CommandIterator::New(Tree(SampleTree()), game);
  ASSERT_TRUE(it);
  // The limit of two stops at the if. Variable 7 is 0 until the loop's first pass sets it to 1.
  EXPECT_EQ(Follow(*it, game, true, 2), (Seen{"first=0", "body=1"}));
  it->TerminateGracefully();
  const std::string bytes = Save(*it);

  base::Result<CommandIterator> loaded = Load(bytes);
  ASSERT_TRUE(loaded) << loaded.error().String();
  EXPECT_EQ(loaded->Cursor(), it->Cursor());
  // The counter is not among the saved fields, so a loaded iterator starts again from 0.
  EXPECT_EQ(loaded->Counter(), 0);
  EXPECT_TRUE(loaded->Terminating());
  EXPECT_EQ(loaded->LoopRangeStates(), it->LoopRangeStates());
  EXPECT_TRUE(SameCommands(loaded->Commands(), it->Commands()));
  EXPECT_EQ(Save(*loaded), bytes);

  // Without the flag it goes on in the saved tree: labels are found again.
  easymsgpack::Writer writer;
  base::Result<CommandIterator> again = CommandIterator::New(Tree(SampleTree()), game);
  ASSERT_TRUE(again);
  Follow(*again, game, true, 2);
  base::Result<CommandIterator> resumed = Load(Save(*again));
  ASSERT_TRUE(resumed);
  ASSERT_TRUE(resumed->Choose(0, game));  // the if's first branch: goto done
  // Choose has already followed the goto, using the label positions DecodeMsgpack recorded from
  // the tree, so Follow starts at done.
  EXPECT_EQ(Follow(*resumed, game), (Seen{"done", "last"}));
}

TEST(IteratorSavedFormTest, WireForm) {
  FakeGame game;
  base::Result<CommandIterator> it = CommandIterator::New(Tree(SampleTree()), game);
  ASSERT_TRUE(it);
  Follow(*it, game, false, 2);
  const std::string bytes = Save(*it);
  // {"indices": [1, 0, 1], ..., "loopRangeStates": {"1": {"endValue": int64 4, "currentValue": int64 1}}}
  EXPECT_EQ(bytes.substr(0, 13), std::string("\x84\xa7indices\x93\x01\x00\x01", 13));
  // The literals are split where the next character is a hex digit (1, e, c), which the escape
  // would otherwise take in.
  const std::string states = std::string("\xaf" "loopRangeStates" "\x81\xa1" "1" "\x82\xa8" "endValue" "\xd3") +
                             std::string(7, '\0') + "\x04" "\xac" "currentValue" "\xd3" + std::string(7, '\0') + "\x01";
  ASSERT_GE(bytes.size(), states.size());
  EXPECT_EQ(bytes.substr(bytes.size() - states.size()), states);
}

// Saved forms that must not load, each made from a good one.
TEST(IteratorSavedFormTest, DamagedFormsFail) {
  const std::string prefix = "commanditerator: CommandIterator.DecodeMsgpack failed: ";
  FakeGame game;
  base::Result<CommandIterator> it = CommandIterator::New(Tree(SampleTree()), game);
  ASSERT_TRUE(it);
  Follow(*it, game, false, 2);  // at 1,0,1 inside the range loop
  const std::string good = Save(*it);
  // Nine bytes of map header and key stay; the four of the array 1,0,1 are replaced. Explicit
  // lengths keep the zero bytes in the literals.
  auto withIndices = [&](std::string indices) {
    return std::string("\x84\xa7indices", 9) + indices + good.substr(13);
  };
  const std::string statesKey = "\xaf" "loopRangeStates";
  // The states come last, so cutting at their key and adding 80, an empty map, keeps the form well
  // formed.
  const std::string noStates = good.substr(0, good.find(statesKey)) + statesKey + "\x80";

  // 1,0 has an even size, so it ends on a branch instead of a command; 9 is past the five top
  // commands and 1,0,7 past the two in the loop. The entry -1 and the 65 entries fail while the
  // array is read, before the position is checked against the tree.
  const std::pair<std::string, std::string> cases[] = {
      {withIndices(std::string("\x92\x01\x00", 3)), prefix + "invalid position: 1,0"},
      {withIndices(std::string("\x91\x09", 2)), prefix + "invalid position: 9"},
      {withIndices(std::string("\x93\x02\x00\x00", 4)), prefix + "invalid position: 2,0,0"},  // a label has no branch
      {withIndices(std::string("\x93\x01\x00\x07", 4)), prefix + "invalid position: 1,0,7"},
      {withIndices(std::string("\x91\xd0\xff", 3)), prefix + "position entry -1"},
      {withIndices(std::string("\xdc\x00\x41", 3) + std::string(65, '\0')), prefix + "position of 65 entries"},
      {noStates, prefix + "no state for the running loop at 1"},
      {std::string("\x81\xa3" "odd\xc0", 6), prefix + "invalid key: odd"},
  };
  for (const auto& [bytes, error] : cases) {
    base::Result<CommandIterator> loaded = Load(bytes);
    ASSERT_FALSE(loaded) << error;
    EXPECT_EQ(loaded.error().String(), error);
  }
  // A truncated form fails with the reader's error.
  base::Result<CommandIterator> truncated = Load(good.substr(0, good.size() - 5));
  ASSERT_FALSE(truncated);
  // The cut falls inside the eight bytes of the last currentValue. rfind from 0 gives 0 only for a
  // text that starts with the prefix.
  EXPECT_EQ(truncated.error().String().rfind(prefix + "msgpack: ", 0), 0u) << truncated.error().String();

  // A failed read leaves the iterator as it was.
  CommandIterator kept = *it;
  easymsgpack::Reader reader(noStates);
  ASSERT_FALSE(kept.DecodeMsgpack(reader));
  EXPECT_EQ(kept.Cursor(), it->Cursor());
}

TEST(IteratorSavedFormTest, NilEntriesAndEndedLists) {
  // {"indices": nil, "commands": [nil, label], "terminating": nil, "loopRangeStates": nil}
  easymsgpack::Writer writer;
  // The keys come in another order than Save writes them, which the read accepts.
  writer.WriteMapHeader(4);
  writer.WriteString("loopRangeStates");
  writer.WriteNil();
  writer.WriteString("commands");
  writer.WriteArrayHeader(2);
  writer.WriteNil();
  ASSERT_TRUE(Label("x").EncodeMsgpack(writer));
  writer.WriteString("indices");
  writer.WriteNil();
  writer.WriteString("terminating");
  writer.WriteNil();
  base::Result<CommandIterator> loaded = Load(writer.bytes());
  ASSERT_TRUE(loaded) << loaded.error().String();
  EXPECT_TRUE(loaded->IsTerminated());
  ASSERT_EQ(loaded->Commands().size(), 2u);
  EXPECT_TRUE(loaded->Commands()[0].IsNull);
  FakeGame game;
  ASSERT_TRUE(loaded->Rewind(game));
  // The null command keeps index 0 in the tree, but Rewind steps over it to x.
  EXPECT_EQ(Follow(*loaded, game), (Seen{"x"}));
}

TEST(IteratorSavedFormTest, LabelTooDeepFailsTheRead) {
  CommandList inner = {Label("deep")};
  // Each turn adds a branch and a command to the label's path: 32 * 2 + 1 = 65 entries, more than
  // the 64 a position holds.
  for (int i = 0; i < 32; ++i) inner = {If({inner})};
  CommandIterator it;
  easymsgpack::Writer writer;
  // The other keys are left out, so the cursor stays at an ended list and it is recording the
  // label that fails.
  writer.WriteMapHeader(1);
  writer.WriteString("commands");
  writer.WriteArrayHeader(1);
  ASSERT_TRUE(inner[0].EncodeMsgpack(writer));
  base::Result<CommandIterator> loaded = Load(writer.bytes());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().String(),
            "commanditerator: CommandIterator.DecodeMsgpack failed: too deep indent: maximum indentation is 32");
}

}  // namespace
}  // namespace commanditerator
