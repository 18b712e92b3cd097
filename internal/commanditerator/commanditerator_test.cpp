/*
 * Drives the iterator through small command trees and compares the commands it settles on, its
 * position text, its counter and its loop states with the expected ones. Start builds an iterator
 * over a tree and a fake game that supplies variables, table records and condition answers, and
 * Follow collects what is seen on the way, with an error as the last entry. Tests in which the
 * very first settling must fail call New directly, because Start reports such a failure as one of
 * the test.
 */
#include "internal/commanditerator/commanditerator.h"

#include <gtest/gtest.h>

#include "base/fatal.h"
#include "internal/commanditerator/iterator_test_util.h"

namespace commanditerator {
namespace {

using namespace itertest;  // NOLINT
using Seen = std::vector<std::string>;

// The streamed error text is evaluated only when the expectation fails, so a good result is not
// asked for its error. After a failure the caller gets an ended iterator instead of dereferencing
// the result.
CommandIterator Start(const CommandList& commands, FakeGame& game) {
  base::Result<CommandIterator> it = CommandIterator::New(Tree(commands), game);
  EXPECT_TRUE(it) << it.error().String();
  return it ? *std::move(it) : CommandIterator();
}

TEST(IteratorTest, EmptyListHasEnded) {
  FakeGame game;
  CommandIterator it = Start({}, game);
  EXPECT_TRUE(it.IsTerminated());
  // Settling on the end is itself a change of position: Adjust finds index 0 past the empty list,
  // sets the size to 0 and counts one.
  EXPECT_EQ(it.Counter(), 1);
  ASSERT_TRUE(it.Advance(game));
  EXPECT_EQ(it.Counter(), 1);  // an ended list stays as it is
}

TEST(IteratorTest, LoopThatDoesNotRunIsSkipped) {
  FakeGame game;
  // No answers are queued, and the test relies on the fake game then saying no. The loop is left
  // from its own position without its body being entered.
  CommandIterator it = Start({Loop(LoopOf("condition"), {Label("body")}), Label("message")}, game);
  EXPECT_EQ(Follow(it, game), (Seen{"message"}));
}

TEST(IteratorTest, OneMoveClimbsOutOfFinishedBranches) {
  FakeGame game;
  CommandIterator it = Start({If({{Label("outer"), If({{Label("inner")}})}}), Label("after")}, game);
  EXPECT_EQ(Follow(it, game), (Seen{"if", "outer", "if", "inner", "after"}));

  it = Start({If({{Label("outer"), If({{Label("inner")}})}}), Label("after")}, game);
  ASSERT_TRUE(it.Choose(0, game));
  ASSERT_TRUE(it.Advance(game));
  ASSERT_TRUE(it.Choose(0, game));
  // The cursor now stands at 0,0,1,0,0. Next makes it 0,0,1,0,1, past the inner list; the first
  // climb gives 0,0,2, past the outer one; the second gives 1.
  const int64_t counter = it.Counter();
  ASSERT_TRUE(it.Advance(game));  // out of both ifs at once
  EXPECT_EQ(it.Cursor().ID(), "1");
  EXPECT_EQ(it.Counter(), counter + 3);  // next, climb, climb
}

TEST(IteratorTest, RangeLoops) {
  struct Case {
    int start, end, delta;
    bool included;
    Seen body;
    int64_t after;
  };
  // The last number is what the variable holds after the loop: the first value that failed the
  // test, not the last one used. From 3 to 3 without the end the body never runs, yet 3 has been
  // stored. From 6 to 1 by -2 with the end included the stop is 0, so 6, 4 and 2 run and 0 is
  // left.
  const Case cases[] = {
      {1, 3, 1, true, {"body=1", "body=2", "body=3"}, 4},
      {1, 3, 1, false, {"body=1", "body=2"}, 3},
      {3, 3, 1, false, {}, 3},
      {3, 3, 1, true, {"body=3"}, 4},
      {6, 1, -2, true, {"body=6", "body=4", "body=2"}, 0},
      {5, 1, -1, false, {"body=5", "body=4", "body=3", "body=2"}, 1},
  };
  for (const Case& c : cases) {
    FakeGame game;
    CommandIterator it = Start({Loop(Range(c.start, c.end, c.delta, c.included), {Label("body")}), Label("after")}, game);
    Seen want = c.body;
    want.push_back("after=" + std::to_string(c.after));
    EXPECT_EQ(Follow(it, game, true), want) << c.start << ".." << c.end << " by " << c.delta;
  }
}

TEST(IteratorTest, RangeLoopErrors) {
  struct Case {
    int start, end, delta;
    std::string error;
  };
  const Case cases[] = {
      {5, 1, 1, "commanditerator: delta is positive but the start value is larger than the end value: start=5 end=1"},
      {1, 5, -1, "commanditerator: delta is negative but the start value is smaller than the end value: start=1 end=5"},
      {1, 5, 0, "commanditerator: delta should not be zero"},
  };
  for (const Case& c : cases) {
    FakeGame game;
    // The loop is the first command, so New has to start it and returns its error.
    base::Result<CommandIterator> it = CommandIterator::New(Tree({Loop(Range(c.start, c.end, c.delta, true), {})}), game);
    ASSERT_FALSE(it);
    EXPECT_EQ(it.error().String(), c.error);
  }
  // From a variable, and after a first command: the error comes with the move.
  FakeGame game;
  game.Variables[3] = 9;
  // Variable 3 holds 9, so the loop would run from 9 up to 2. Start still succeeds, because the
  // iterator settles on the first label and reaches the loop only with the next move.
  data::CommandArgsLoop fromVariable = Range(0, 2, 1, false);
  fromVariable.StartValueType = data::ValueTypeVariable;
  fromVariable.Start = 3;
  CommandIterator it = Start({Label("first"), Loop(fromVariable, {Label("body")})}, game);
  EXPECT_EQ(Follow(it, game), (Seen{"first", "error: commanditerator: delta is positive but the start value is larger "
                                          "than the end value: start=9 end=2"}));
  EXPECT_EQ(it.Cursor().ID(), "1");  // left at the loop
}

// A loop variable that cannot be stored, or a range end that cannot be read,
// fails the move instead of running the loop with a lost value.
TEST(IteratorTest, LoopValuesThatFailFailTheMove) {
  // Each case fails at another point of StartLoop: storing the start value in a variable, storing
  // it in a local variable, reading the end, and storing the id of a table's record.
  data::CommandArgsLoop badTarget = Range(1, 3, 1, false);
  badTarget.Current = -4;
  data::CommandArgsLoop badLocal = Range(1, 3, 1, false);
  badLocal.CurrentValueType = "local_variable";
  badLocal.Current = -1;
  data::CommandArgsLoop badEnd = Range(1, 3, 1, false);
  badEnd.EndValueType = data::ValueTypeArgVariable;
  badEnd.End = -2;
  data::CommandArgsLoop badTable = LoopOf("table");
  badTable.Name = "t";
  badTable.CurrentValueType = "variable";
  badTable.Current = -5;
  const std::pair<data::CommandArgsLoop, std::string> cases[] = {
      {badTarget, "stand-in: variable -4"},
      {badLocal, "stand-in: local variable -1"},
      {badEnd, "stand-in: interpreter variable -2"},
      {badTable, "stand-in: variable -5"},
  };
  for (const auto& [args, error] : cases) {
    FakeGame game;
    // The table case needs a record, since a loop over an empty table is skipped before anything
    // is stored.
    game.TableRecords["t"] = {8};
    base::Result<CommandIterator> it = CommandIterator::New(Tree({Loop(args, {Label("body")})}), game);
    ASSERT_FALSE(it) << error;
    EXPECT_EQ(it.error().String(), error);
  }

  // A local loop variable is the owning interpreter's.
  FakeGame game;
  game.TableRecords["t"] = {8, 9};
  data::CommandArgsLoop local = LoopOf("table");
  local.Name = "t";
  local.CurrentValueType = "local_variable";
  local.Current = 2;
  local.Delta = 1;
  CommandIterator it = Start({Loop(local, {Label("body")})}, game);
  // The key pairs the caller's interpreter id, 5, with local variable 2. Starting the loop stored
  // the first record's id; the advance below ends the first pass and stores the second.
  EXPECT_EQ((game.Locals[{5, 2}]), 8);
  ASSERT_TRUE(it.Advance(game));
  EXPECT_EQ((game.Locals[{5, 2}]), 9);
}

TEST(IteratorTest, TableLoops) {
  struct Case {
    int delta;
    Seen body;
  };
  // With delta 0 the loop begins at the last record, as with -1, but no second pass follows.
  const Case cases[] = {
      {1, {"body=10", "body=20", "body=30"}},
      {-1, {"body=30", "body=20", "body=10"}},
      {0, {"body=30"}},
      {5, {"body=10", "body=20", "body=30"}},  // only the sign counts
  };
  for (const Case& c : cases) {
    FakeGame game;
    game.TableRecords["enemies"] = {10, 20, 30};
    data::CommandArgsLoop args = Range(0, 0, c.delta, false);
    args.Type = "table";
    args.Name = "enemies";
    CommandIterator it = Start({Loop(args, {Label("body")})}, game);
    EXPECT_EQ(Follow(it, game, true), c.body) << c.delta;
    // The variable keeps the id of the last record visited, because the step that runs out of
    // records stores nothing. Cutting five characters removes the body= in front of the number.
    EXPECT_EQ(game.Variables[7], c.body.back().substr(5) == "10" ? 10 : std::stoi(c.body.back().substr(5)));
  }
  FakeGame game;
  game.Variables[7] = 99;
  data::CommandArgsLoop args = LoopOf("table");
  args.Name = "none";
  args.CurrentValueType = "variable";
  args.Current = 7;
  CommandIterator it = Start({Loop(args, {Label("body")}), Label("after")}, game);
  EXPECT_EQ(Follow(it, game, true), (Seen{"after=99"}));  // no records: the variable is left alone
}

TEST(IteratorTest, ConditionAndOtherLoops) {
  FakeGame game;
  // Two yes answers give two passes and the no ends the loop. The first is used up inside Start,
  // the others as each pass finishes.
  game.ConditionAnswers = {true, true, false};
  CommandIterator it = Start({Loop(LoopOf("condition"), {Label("body")}), Label("after")}, game);
  EXPECT_EQ(Follow(it, game), (Seen{"body", "body", "after"}));
  ASSERT_EQ(game.ConditionCallers.size(), 3u);  // one test a pass, for the owning interpreter
  EXPECT_EQ(game.ConditionCallers[2].InterpreterID, 5);
  EXPECT_EQ(game.ConditionCallers[2].EventID, 3);

  // A type that StartLoop does not handle leaves the loop not running, so it is stepped over like
  // one whose condition fails.
  for (const char* type : {"list", "", "forever"}) {
    it = Start({Loop(LoopOf(type), {Label("body")}), Label("after")}, game);
    EXPECT_EQ(Follow(it, game), (Seen{"after"})) << type;
  }
}

TEST(IteratorTest, BreakAndContinue) {
  FakeGame game;
  // The continue stands inside an if, so the search for the enclosing loop has to go past that if.
  // Label b is never reached, and the third continue counts to 4 and leaves the loop.
  CommandIterator it = Start(
      {Loop(Range(1, 3, 1, true), {Label("a"), If({{Continue()}}), Label("b")}), Label("after")}, game);
  EXPECT_EQ(Follow(it, game, true), (Seen{"a=1", "if", "a=2", "if", "a=3", "if", "after=4"}));

  it = Start({Loop(LoopOf("infinite"), {Label("a"), If({{Break()}}), Label("b")}), Label("after")}, game);
  EXPECT_EQ(Follow(it, game), (Seen{"a", "if", "after"}));

  const std::pair<CommandList, std::string> misplaced[] = {
      {{Break()}, "commanditerator: break command without loop"},
      {{Continue()}, "commanditerator: continue command without loop"},
      {{If({{Break()}})}, "commanditerator: break command without loop"},
  };
  for (const auto& [commands, error] : misplaced) {
    // The label in front lets Start succeed, so the error comes from a later move and ends what
    // Follow returns. In the third case the break is met only after the if has been entered.
    it = Start({Label("x"), commands[0]}, game);
    Seen seen = Follow(it, game);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "error: " + error);
  }
}

TEST(IteratorTest, BreakKeepsTheLoopStateUntilTheLoopStartsAgain) {
  FakeGame game;
  CommandIterator it = Start({Loop(Range(1, 9, 1, false), {Label("a"), Break()}), Label("after")}, game);
  // Follow is limited to one command here, but the move after it also carries out the break, so
  // the cursor already stands on the command behind the loop.
  EXPECT_EQ(Follow(it, game, false, 1), (Seen{"a"}));
  EXPECT_EQ(it.LoopRangeStates().at("0"), (LoopRangeState{9, 1}));
  EXPECT_EQ(it.Cursor().ID(), "1");
}

TEST(IteratorTest, Goto) {
  FakeGame game;
  CommandIterator it = Start({Goto("nowhere"), Label("next")}, game);
  EXPECT_EQ(Follow(it, game), (Seen{"next"}));

  // Of two labels of one name, the first in document order.
  it = Start({Goto("dup"), If({{Label("dup")}}), Label("dup")}, game);
  EXPECT_EQ(it.Cursor().ID(), "1,0,0");

  // Out of a loop: fine, its state stays behind.
  it = Start({Loop(Range(1, 5, 1, false), {Label("in"), Goto("out")}), Label("skipped"), Label("out")}, game);
  EXPECT_EQ(Follow(it, game), (Seen{"in", "out"}));
  EXPECT_TRUE(it.LoopRangeStates().contains("0"));

  // Within one loop body, and out of an if into its other branch.
  it = Start({Loop(LoopOf("infinite"), {Goto("later"), Label("skipped"), Label("later"), Break()}), Label("end")},
             game);
  EXPECT_EQ(Follow(it, game), (Seen{"later", "end"}));
  it = Start({If({{Goto("other")}, {Label("other")}})}, game);
  ASSERT_TRUE(it.Choose(0, game));
  EXPECT_EQ(it.Cursor().ID(), "0,1,0");

  // Into a loop from outside, also through an if inside the loop.
  const CommandList into[] = {
      {Goto("in"), Loop(LoopOf("infinite"), {Label("in")})},
      {Goto("in"), Loop(LoopOf("infinite"), {If({{Label("in")}})})},
      {Loop(LoopOf("infinite"), {Goto("in"), Break()}), Loop(LoopOf("infinite"), {Label("in")})},
  };
  for (const CommandList& commands : into) {
    base::Result<CommandIterator> failed = CommandIterator::New(Tree(commands), game);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().String(), "commanditerator: goto into a loop from outside is forbidden: label: in");
  }
}

// n ifs, each the only command of the branch of the one before, with a
// plain command at the bottom.
CommandList Nested(int n) {
  CommandList inner = {Make(data::CommandNameNop)};
  for (int i = 0; i < n; ++i) inner = {If({inner})};
  return inner;
}

TEST(IteratorTest, NestingLimit) {
  FakeGame game;
  CommandIterator it = Start(Nested(31), game);
  for (int i = 0; i < 31; ++i) ASSERT_TRUE(it.Choose(0, game));
  // One entry for the top list and two for each of the 31 branches: 1 + 2 * 31 = 63.
  EXPECT_EQ(it.Cursor().Size, 63);
  EXPECT_EQ(Follow(it, game), (Seen{"?"}));

  // One level deeper than a position can reach. New accepts the tree because there is no label
  // down there to record; only the 32nd Choose fails.
  it = Start(Nested(32), game);
  for (int i = 0; i < 31; ++i) ASSERT_TRUE(it.Choose(0, game));
  // A saved interpreter carries its commands: nested too deep is an error.
  base::Result<> chosen = it.Choose(0, game);
  ASSERT_FALSE(chosen);
  EXPECT_EQ(chosen.error().Message(), "commanditerator: too deep indent: maximum indentation is 32");
}

TEST(IteratorTest, TerminateGracefully) {
  FakeGame game;
  for (bool choose : {false, true}) {
    CommandIterator it = Start({If({{Label("inside")}}), Label("after")}, game);
    it.TerminateGracefully();
    EXPECT_TRUE(it.Terminating());
    EXPECT_EQ(it.Command().Name, data::CommandNameIf);
    // Either move ends the list: neither the label inside the branch nor the one after the if is
    // reached. Ending also clears the flag.
    ASSERT_TRUE(choose ? it.Choose(0, game) : it.Advance(game));
    EXPECT_TRUE(it.IsTerminated());
    EXPECT_FALSE(it.Terminating());
  }
  // A goto while terminating ends the list too.
  CommandIterator it = Start({Label("a"), Goto("a")}, game);
  it.TerminateGracefully();
  ASSERT_TRUE(it.Advance(game));
  EXPECT_TRUE(it.IsTerminated());
  // On an ended list it is not set.
  it.TerminateGracefully();
  EXPECT_FALSE(it.Terminating());
}

TEST(IteratorTest, RewindKeepsLoopStates) {
  FakeGame game;
  CommandIterator it = Start({Loop(Range(1, 2, 1, true), {Label("a"), Break()}), Label("b")}, game);
  EXPECT_EQ(Follow(it, game), (Seen{"a", "b"}));
  ASSERT_TRUE(it.IsTerminated());
  const int64_t counter = it.Counter();
  ASSERT_TRUE(it.Rewind(game));
  EXPECT_GT(it.Counter(), counter);
  // The loop at 0 is a control command, so the move after the rewind runs on into its body.
  EXPECT_EQ(it.Cursor().ID(), "0,0,0");
  // Settling after the rewind starts the loop again, which writes its state afresh: 1 to 2 with
  // the end included has the stop 3 and the current value 1.
  EXPECT_EQ(it.LoopRangeStates().at("0"), (LoopRangeState{3, 1}));
}

TEST(IteratorTest, NullCommandsDoNothing) {
  FakeGame game;
  // The nulls stand first, between and last in their lists. A last one leads off its list, and so
  // to a climb or to the end.
  CommandIterator it = Start({Null(), If({{Null(), Label("in"), Null()}}), Null(), Label("after"), Null()}, game);
  EXPECT_EQ(Follow(it, game), (Seen{"if", "in", "after"}));
  it = Start({Goto("x"), If({{Null()}}), Label("x")}, game);
  EXPECT_EQ(Follow(it, game), (Seen{"x"}));
}

TEST(IteratorTest, LoopsWithNothingToExecuteEndWithAnError) {
  const std::string error =
      "commanditerator: loop without executable commands: no command reached in 1000000 steps";
  // Each tree keeps the iterator busy in another way: an empty body, a continue as the whole body,
  // a null beside a loop that is skipped, and a condition that stays true.
  const CommandList loops[] = {
      {Loop(LoopOf("infinite"), {})},
      {Loop(LoopOf("infinite"), {Continue()})},
      {Loop(LoopOf("infinite"), {Null(), Loop(LoopOf("list"), {Label("never")})})},
      {Loop(LoopOf("condition"), {})},
  };
  for (const CommandList& commands : loops) {
    FakeGame game;
    // Keeps the condition of the fourth tree true on every pass; a single no would end that loop
    // without an error.
    game.LaterConditionAnswer = true;
    base::Result<CommandIterator> it = CommandIterator::New(Tree(commands), game);
    ASSERT_FALSE(it);
    EXPECT_EQ(it.error().String(), error);
  }
  // A long range loop with an empty body is fine below the bound.
  FakeGame game;
  // A pass through the empty body costs one step, so this takes about 100,000 of the 1,000,000
  // allowed. The end is excluded, so the variable is left at 100000.
  CommandIterator it = Start({Loop(Range(1, 100000, 1, false), {}), Label("after")}, game);
  EXPECT_EQ(Follow(it, game, true), (Seen{"after=100000"}));
}

}  // namespace
}  // namespace commanditerator
