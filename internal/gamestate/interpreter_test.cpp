// The interpreter's tick: steps until a command waits or the list ends, the
// gate, subs inside the step, platform results, aborting, the window rule,
// the command table's errors, the pool's ids and the limits of one tick and
// of nested calls.
#include "internal/gamestate/interpreter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "internal/data/character_screen_args.h"
#include "internal/data/flow_args.h"
#include "internal/data/item_args.h"
#include "internal/data/message_args.h"
#include "internal/data/switch_permanent_args.h"
#include "internal/gamestate/command_step.h"
#include "internal/gamestate/command_table.h"
#include "internal/gamestate/interpreter_test_util.h"

namespace gamestate {
namespace {

using testutil::Command;
using testutil::SetVariableCommand;

// Gives each test a game of its own, since gtest builds a new fixture for every test: ids count
// from 1 again, and nothing is left in the set, the pool or the window calls. Tests start lists in
// it, tick it, and read the outcome from variables and calls.
class InterpreterTest : public ::testing::Test {
 protected:
  int64_t Variable(int64_t id) { return *game.Vars.VariableValue(id); }
  // Ticks until the main set is empty (at most `limit`); the number of
  // ticks it took.
  int Ticks(int limit = 100) {
    // Only the ticks made here are counted, not those a test made before. The whole set has to be
    // empty, so an interpreter left over from earlier also leads to -1.
    for (int tick = 1; tick <= limit; ++tick) {
      EXPECT_TRUE(game.Tick());
      if (game.Main.empty()) return tick;
    }
    return -1;
  }
  data::Command Wait(int64_t time, data::ValueType type = data::ValueTypeConstant) {
    return Command(data::CommandNameWait, data::CommandArgsWait{time, type});
  }
  data::Command Message() { return Command(data::CommandNameShowMessage, data::CommandArgsShowMessage{}); }
  data::Command CallCommon(int64_t id, std::string callType = "") {
    data::CommandArgsCallCommonEvent args;
    args.EventID = id;
    args.CallType = std::move(callType);
    return Command(data::CommandNameCallCommonEvent, std::move(args));
  }
  void AddCommonEvent(int64_t id, data::CommandList commands) {
    auto common = std::make_shared<data::CommonEvent>();
    common->ID = id;
    common->Commands = std::move(commands);
    game.Project.CommonEvents.push_back(std::move(common));
  }
  std::vector<std::string>& Calls() { return game.Windows.Calls; }

  testutil::ScriptedGameServices game;
};

TEST_F(InterpreterTest, ListThatNeverWaitsEndsInOneTickAndClosesItsWindows) {
  data::CommandArgsSetSwitch on;
  on.ID = 2;
  on.Value = true;
  // None of the three commands waits, so one tick steps through them all and also takes the
  // finished interpreter out of the set.
  game.Start({SetVariableCommand(1, "=", 5), Command(data::CommandNameSetSwitch, on),
              Command(data::CommandNameAddItem, data::CommandArgsAddItem{3})});
  EXPECT_EQ(Ticks(), 1);
  EXPECT_EQ(Variable(1), 5);
  EXPECT_TRUE(*game.Vars.SwitchValue(2));
  EXPECT_TRUE(game.Inventory.Includes(3));
  // The three keep the windows; the end of the list closes them.
  EXPECT_EQ(Calls(), std::vector<std::string>{"close 1"});
}

TEST_F(InterpreterTest, FinishesOnlyOnceItsWindowsAreNoLongerBusy) {
  Interpreter& shown = game.Start({Message()});
  ASSERT_TRUE(game.Tick());
  // The close stands before the message because the window rule is applied to a command before the
  // command runs.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"close 1", "message 1 speaker 1 picture 0   style 0 delay 1"}));
  game.Windows.Busy.insert(1);
  ASSERT_TRUE(game.Tick());  // the window no longer animates: the list ends
  EXPECT_FALSE(shown.IsTerminated());
  ASSERT_TRUE(game.Tick());
  EXPECT_FALSE(shown.IsTerminated());
  // The third call is the close at the end of the list. It is not repeated while the interpreter
  // waits for the busy window.
  EXPECT_EQ(Calls().size(), 3u);
  game.Windows.Busy.clear();
  ASSERT_TRUE(game.Tick());
  // From here `shown` must not be used: its record has left the set.
  EXPECT_TRUE(game.Main.empty());
}

TEST_F(InterpreterTest, CountdownDoesNotCountWhileTheGateIsShut) {
  game.Start({Wait(10)});
  // Two gates are shut in turn, first by the interpreter's windows and then by the pictures.
  // Neither lets the wait begin, so these ten ticks take nothing off it, and it still needs one
  // tick to start and ten to count down.
  game.Windows.Held.insert(1);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(game.Tick());
  game.Windows.Held.clear();
  game.Pictures.Proceed = false;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(game.Tick());
  game.Pictures.Proceed = true;
  // The wait of 10 counts from the first tick the gate is open.
  EXPECT_EQ(Ticks(), 11);
}

TEST_F(InterpreterTest, WaitsMoveOnInTheTickTheirTimeSays) {
  struct Case {
    std::string name;
    data::CommandList list;
    int ticks;
  };
  ASSERT_TRUE(game.Vars.SetVariableValue(9, -5));
  // A wait of n above 0 takes n + 1 ticks from its start: one sets the count and n take it down,
  // so 30 gives 31. Lengths of 0 and -5 cost no tick, and in the second case only the 10 counts,
  // which gives 11.
  const Case cases[] = {
      {"0 moves on at once", {Wait(0), SetVariableCommand(1, "+", 1)}, 1},
      {"-5 moves on at once, the next 10 still waits 10", {Wait(9, data::ValueTypeVariable), Wait(10)}, 11},
      {"30 moves on in the 30th tick after", {Wait(30)}, 31},
      // Last: it stays.
      {"the longest wait does not wrap around into none", {Wait(INT64_MAX)}, -1},
  };
  for (const Case& c : cases) {
    game.Start(c.list);
    // The limit of 40 lies above the longest wait that ends here (31), so -1 can only mean one
    // that goes on. A case after it would get -1 too, as the set would not become empty.
    EXPECT_EQ(Ticks(40), c.ticks) << c.name;
  }
  EXPECT_EQ(Variable(1), 1);
}

TEST_F(InterpreterTest, SubEndsInItsCreationTickAndTheCallerContinuesWithItsReturnValues) {
  data::CommandArgsReturn values;
  values.Values = {{data::ValueTypeConstant, 3}, {data::ValueTypeConstant, 4}};
  game.Events.push_back(testutil::EventOf(2, {{Command(data::CommandNameReturn, values)}}));
  data::CommandArgsCallEvent call;
  call.EventID = 2;
  // The values are matched to their targets by position: 3 goes to variable 5, 4 to the caller's
  // local 0. The next command copies that local to variable 7, which shows that the values are
  // stored before the caller moves on.
  call.Returns = {{"variable", 5}, {"local_variable", 0}};
  data::CommandArgsSetVariable fromLocal;
  fromLocal.ID = 7;
  fromLocal.Op = "=";
  fromLocal.ValueType = data::SetVariableValueTypeLocalVariable;
  fromLocal.Value = int64_t{0};
  game.Start({Command(data::CommandNameCallEvent, call), Command(data::CommandNameSetVariable, fromLocal)});
  EXPECT_EQ(Ticks(), 1);
  EXPECT_EQ(Variable(5), 3);
  EXPECT_EQ(Variable(7), 4);
  // The sub went back to the pool with the caller.
  EXPECT_EQ(game.Pool.Size(), 2u);
}

TEST_F(InterpreterTest, SubsRunInsideTheirSuperiorsStepToAnyDepth) {
  AddCommonEvent(1, {Wait(2), SetVariableCommand(1, "+", 1)});
  AddCommonEvent(2, {CallCommon(1), SetVariableCommand(2, "+", 1)});
  Interpreter& top = game.Start({CallCommon(2), SetVariableCommand(3, "+", 1)});
  ASSERT_TRUE(game.Tick());
  ASSERT_NE(top.Sub(), nullptr);
  ASSERT_NE(top.Sub()->Sub(), nullptr);
  EXPECT_EQ(top.Sub()->Sub()->Superior(), top.Sub());
  EXPECT_EQ(top.Sub()->Superior(), &top);
  // The first tick made both subs and started the wait of 2, so two more ticks end it. In the last
  // one both callers go on in turn, and each of the three lists adds its 1.
  EXPECT_EQ(Ticks(), 2);
  EXPECT_EQ(Variable(1) + Variable(2) + Variable(3), 3);
}

TEST_F(InterpreterTest, ReturnInsideALoopEndsTheWholeList) {
  data::CommandArgsLoop infinite;
  infinite.Type = "infinite";
  // An if without conditions holds, so the first round reaches the return. It stands in a branch
  // within a loop, yet it ends the list around both: variable 2 stays 0.
  data::CommandArgsIf always;
  game.Start({Command(data::CommandNameLoop, infinite,
                      {{SetVariableCommand(1, "+", 1),
                        Command(data::CommandNameIf, always, {{Command(data::CommandNameReturn)}})}}),
              SetVariableCommand(2, "=", 1)});
  EXPECT_EQ(Ticks(), 1);
  EXPECT_EQ(Variable(1), 1);
  EXPECT_EQ(Variable(2), 0);
}

// A save_permanent carrying branches shows where each answer leads:
// branch 0 sets variable 20 to 1, branch 1 to 2, the next command sets 21.
TEST_F(InterpreterTest, PlatformResultsBranchByTheirType) {
  struct Case {
    scene::RequestType type;
    bool succeeded;
    int64_t branch;  // variable 20 afterwards
    int64_t next;    // variable 21
  };
  // The branch follows the type in the answer, since the command is the same in each case.
  // Rewarded ads lead to the first or second branch by success; interstitial ads lead to the first
  // on success and to none on failure; a saved permanent leads to none. The next command runs in
  // each case.
  const Case cases[] = {
      {scene::RequestTypeRewardedAds, true, 1, 1},     {scene::RequestTypeRewardedAds, false, 2, 1},
      {scene::RequestTypeInterstitialAds, true, 1, 1}, {scene::RequestTypeInterstitialAds, false, 0, 1},
      {scene::RequestTypeSavePermanent, true, 0, 1},
  };
  for (const Case& c : cases) {
    // One game serves all the cases, so the values are reset first; otherwise an answer that takes
    // no branch could seem to have taken the one before.
    ASSERT_TRUE(game.Vars.SetVariableValue(20, 0));
    ASSERT_TRUE(game.Vars.SetVariableValue(21, 0));
    game.Start({Command(data::CommandNameSavePermanent, data::CommandArgsSavePermanent{1, 2},
                        {{SetVariableCommand(20, "=", 1)}, {SetVariableCommand(20, "=", 2)}}),
                SetVariableCommand(21, "=", 1)});
    ASSERT_TRUE(game.Tick());
    ASSERT_TRUE(game.Tick());  // no answer yet: it waits
    EXPECT_EQ(Variable(21), 0);
    const int64_t request = game.Manager.LastRequestID;
    game.Manager.Results[request] = {request, c.type, c.succeeded, {}, std::nullopt};
    // A single tick picks up the answer, runs the branch and finishes the list.
    EXPECT_EQ(Ticks(), 1) << c.type;
    EXPECT_EQ(Variable(20), c.branch) << c.type << " " << c.succeeded;
    EXPECT_EQ(Variable(21), c.next) << c.type;
  }
}

TEST_F(InterpreterTest, SaveProgressResultStepsAgainWithoutMoving) {
  game.Start({Command(data::CommandNameSavePermanent, data::CommandArgsSavePermanent{1, 2})});
  ASSERT_TRUE(game.Tick());
  // Request 1 gets an answer of another type than the command asked for. It ends the wait but
  // leaves the cursor where it is, so the save goes out again as request 2 and the interpreter
  // stays in the set, waiting for that.
  game.Manager.Answer(1, scene::RequestTypeSaveProgress);
  ASSERT_TRUE(game.Tick());
  // The same command runs again and sends a request of its own.
  EXPECT_EQ(game.Manager.TakeLog(), (std::vector<std::string>{"save permanent 1 2=0", "save permanent 2 2=0"}));
  EXPECT_FALSE(game.Main.empty());
}

TEST_F(InterpreterTest, AbortAbortsTheSubFirstThenClosesAtOnceAndEndsAtTheNextMove) {
  AddCommonEvent(1, {Message(), SetVariableCommand(30, "=", 1)});
  Interpreter& caller = game.Start({CallCommon(1), SetVariableCommand(31, "=", 1)});
  ASSERT_TRUE(game.Tick());
  Calls().clear();
  caller.Abort(game.Windows);
  // The calls of the first tick were cleared, so only the aborts show: 2 is the sub, 1 its caller.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"abort 2", "abort 1"}));
  // The message's check still runs; every next move ends a list.
  EXPECT_EQ(Ticks(), 1);
  EXPECT_EQ(Variable(30), 0);
  EXPECT_EQ(Variable(31), 0);
}

TEST_F(InterpreterTest, WindowsStayForAChoiceAndCloseForAWait) {
  game.Start({Message(), Command(data::CommandNameShowChoices, data::CommandArgsShowChoices{})});
  ASSERT_TRUE(game.Tick());
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Calls(), (std::vector<std::string>{"close 1", "message 1 speaker 1 picture 0   style 0 delay 1",
                                               "choices 1 of 0"}));
  // This interpreter has id 2, and the calls are cleared before its first tick. Its second close
  // is made for the wait, at the point where the choice above left the message open.
  game.Start({Message(), Wait(5)});
  Calls().clear();
  ASSERT_TRUE(game.Tick());
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Calls(), (std::vector<std::string>{"close 2", "message 2 speaker 1 picture 0   style 0 delay 1",
                                               "close 2"}));
}

TEST(CommandTableTest, WindowRuleByCommandNumber) {
  // The expected numbers are written out and not taken from the table, so a row whose rule changes
  // shows up here. They are 12 + 9 + 14 + 11 = 46 numbers; the other rows close the windows.
  std::set<int> keep;
  for (int n = 0; n <= 11; ++n) keep.insert(n);
  for (int n = 18; n <= 26; ++n) keep.insert(n);
  for (int n : {28, 35, 37, 38, 39, 40, 42, 43, 45, 52, 58, 59, 104, 105}) keep.insert(n);
  for (int n = 85; n <= 95; ++n) keep.insert(n);
  for (int n = 0; n <= 105; ++n) {
    const CommandRow* row = FindCommand(n);
    if (n == 46 || n == 53 || n == 54) {
      EXPECT_EQ(row, nullptr) << n;
      continue;
    }
    ASSERT_NE(row, nullptr) << n;
    // A row has to carry the number it is found under, which fails as soon as a row is missing or
    // out of place.
    EXPECT_EQ(row->Number, n);
    EXPECT_EQ(row->Name, data::CommandNameText(static_cast<data::CommandName>(n)));
    EXPECT_EQ(row->KeepsWindows, keep.contains(n)) << row->Name;
  }
  // One number below and one above the range 0 to 105; both give null and no row.
  EXPECT_EQ(FindCommand(-1), nullptr);
  EXPECT_EQ(FindCommand(106), nullptr);
}

TEST_F(InterpreterTest, NumbersWithoutACommandAreInvalid) {
  for (const int number : {46, 53, 54, 106, -1}) {
    // Each round starts with an empty set, so the error comes from this round's command and not
    // from an interpreter that an earlier failed tick left behind.
    game.Main.clear();
    game.Start({Command(static_cast<data::CommandName>(number))});
    base::Result<> ticked = game.Tick();
    ASSERT_FALSE(ticked) << number;
    EXPECT_EQ(ticked.error().String(), "gamestate: invalid command: " + std::to_string(number));
  }
}

TEST_F(InterpreterTest, CommandsTheIteratorCarriesOutAreUnexpectedAtTheCursor) {
  Interpreter& interpreter = game.Start({});
  // The rows are run directly here, past the iterator. In a running list the iterator carries out
  // these four commands itself, so a row that is reached all the same reports an error.
  Step step(interpreter, game.Manager, game.GameServices);
  const data::Command commands[] = {Command(data::CommandNameLoop, data::CommandArgsLoop{}),
                                    Command(data::CommandNameBreak), Command(data::CommandNameContinue),
                                    Command(data::CommandNameGoto, data::CommandArgsGoto{"there"})};
  const std::string errors[] = {"gamestate: unexpected loop command", "gamestate: unexpected break command",
                                "gamestate: unexpected continue command",
                                "gamestate: unexpected goto command: there"};
  for (size_t i = 0; i < std::size(commands); ++i) {
    base::Result<Move> move = FindCommand(commands[i].Name)->Run(step, commands[i]);
    ASSERT_FALSE(move);
    EXPECT_EQ(move.error().String(), errors[i]);
  }
}

TEST_F(InterpreterTest, NullCommandsInBranchesDoNothingAndHideNoLabel) {
  data::CommandArgsIf always;
  // The goto leaves the branch for a label in the list around it, which skips the command that
  // sets variable 1. Null commands stand before the goto, before the label and after it, so both
  // the run and the search for the label have to pass over them.
  game.Start({Command(data::CommandNameIf, always,
                      {{data::Command::Null(), Command(data::CommandNameGoto, data::CommandArgsGoto{"end"}),
                        data::Command::Null()}}),
              SetVariableCommand(1, "=", 1), data::Command::Null(),
              Command(data::CommandNameLabel, data::CommandArgsLabel{"end"}), data::Command::Null(),
              SetVariableCommand(2, "=", 1)});
  EXPECT_EQ(Ticks(), 1);
  EXPECT_EQ(Variable(1), 0);
  EXPECT_EQ(Variable(2), 1);
}

TEST_F(InterpreterTest, IDsCountUpAndRecordsAreReused) {
  EXPECT_EQ(game.Start({}).ID(), 1);
  EXPECT_EQ(game.Start({}).ID(), 2);
  EXPECT_EQ(Ticks(), 1);
  EXPECT_EQ(game.Pool.Size(), 2u);
  // The new interpreter takes its record from the pool, whose size falls from 2 to 1, but its id
  // is a fresh one: ids are counted by the game and do not stay with a record.
  Interpreter& third = game.Start({Wait(5)});
  EXPECT_EQ(third.ID(), 3);
  EXPECT_EQ(game.Pool.Size(), 1u);
  EXPECT_EQ(third.PageIndex(), 0);
  EXPECT_EQ(third.Sub(), nullptr);
}

TEST_F(InterpreterTest, NewInterpreterFailsWhenItsFirstLoopCannotStartAndTheIDStaysUsed) {
  data::CommandArgsLoop range;
  range.Type = "range";
  // The range gets no delta, so it could not move from 1 towards 3. The loop is entered while the
  // interpreter is being made, which is why the making fails and not a first tick. Id 1 is already
  // drawn by then, so the next interpreter gets 2.
  range.Start = 1;
  range.End = 3;
  base::Result<std::unique_ptr<InterpreterInterface>> made =
      game.Pool.NewInterpreter(game.Manager, game.GameServices, {1, 2, 1, 0, testutil::SharedCommands({Command(data::CommandNameLoop, range)}), nullptr, {}});
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().String(), "commanditerator: delta should not be zero");
  EXPECT_EQ(game.Start({}).ID(), 2);
}

TEST(InterpreterLimitsTest, AListThatNeverWaitsStopsAtTheStepBudgetAndGoesOnNextTick) {
  testutil::ScriptedGameServices game(InterpreterPool::Limits{100, 256});
  data::CommandArgsLoop infinite;
  infinite.Type = "infinite";
  game.Start({Command(data::CommandNameLoop, infinite, {{SetVariableCommand(1, "+", 1)}})});
  ASSERT_TRUE(game.Tick());
  // The 100 steps give exactly 100 additions, so going round the loop takes no step of its own.
  EXPECT_EQ(*game.Vars.VariableValue(1), 100);
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(*game.Vars.VariableValue(1), 200);
  // Both ticks ran into the limit, but the second adds no line: the interpreter remembers that it
  // has reported it.
  ASSERT_EQ(game.Scripted.LogLines.size(), 1u);
  EXPECT_EQ(game.Scripted.LogLines[0],
            "gamestate: interpreter 1 (map 1, room 2, event 1) took 100 steps in one tick without waiting; it goes on "
            "at the same command in the next tick");
}

TEST(InterpreterLimitsTest, PlainCallsNestAtMostTheDepthCap) {
  testutil::ScriptedGameServices game;
  auto common = std::make_shared<data::CommonEvent>();
  common->ID = 1;
  data::CommandArgsCallCommonEvent self;
  self.EventID = 1;
  common->Commands = {SetVariableCommand(1, "+", 1), Command(data::CommandNameCallCommonEvent, self)};
  game.Project.CommonEvents.push_back(common);
  game.Start({Command(data::CommandNameCallCommonEvent, self)});
  // Nothing in the chain waits, so all of it is built within this one tick. The call made by sub
  // 256 would need a 257th level, and it fails the whole tick.
  base::Result<> ticked = game.Tick();
  ASSERT_FALSE(ticked);
  EXPECT_EQ(ticked.error().String(),
            "gamestate: calls nest more than 256 levels deep (event 1 of map 1 calls without end?)");
  // The top interpreter and 256 subs below it ran.
  EXPECT_EQ(*game.Vars.VariableValue(1), 256);
}

}  // namespace
}  // namespace gamestate
