// Flow, calls and waits: if, the three call types of events and common
// events with their arguments, hints, erase_event, wait_if, memo, group and
// the commands of the player's walking program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/data/flow_args.h"
#include "internal/gamestate/interpreter_test_util.h"

namespace gamestate {
namespace {

using testutil::Command;
using testutil::SetVariableCommand;
using testutil::VariableIs;

// Each test scripts a command list, lets an interpreter of the scripted game run it for one or
// more ticks, and reads the effects back from variables, interpreters and logs. The helpers build
// the commands and RunOneTick starts and ticks in one go; a test that must touch the interpreter
// or the game between the two calls Start and Tick itself. All scripts of one test share the same
// game, so variables and events set for an earlier script still hold for a later one. Most
// commands under test are paired with a set_variable whose value shows whether the list went on.
class FlowCommandsTest : public ::testing::Test {
 protected:
  // A variable that was never set reads as 0, so an expected 0 means that no command wrote to it.
  int64_t Variable(int64_t id) { return *game.Vars.VariableValue(id); }
  // The first of the branches runs when the conditions hold and the second when they do not;
  // giving only one leaves the second case without commands.
  data::Command If(std::vector<data::Condition> conditions, std::vector<data::CommandList> branches) {
    data::CommandArgsIf args;
    args.Conditions = std::move(conditions);
    args.MatchType = "and";
    return Command(data::CommandNameIf, std::move(args), std::move(branches));
  }
  // A constant page is an index from zero. With ValueTypeVariable, page is instead the id of the
  // variable that holds the page number.
  data::Command Call(int64_t eventID, int64_t page, data::ValueType pageType = data::ValueTypeConstant,
                     std::string callType = "") {
    data::CommandArgsCallEvent args;
    args.EventID = eventID;
    args.PageIndex = page;
    args.PageIndexValueType = pageType;
    args.CallType = std::move(callType);
    return Command(data::CommandNameCallEvent, std::move(args));
  }
  // The tick's result is handed back unasserted, so a test can expect success or look at the
  // error.
  base::Result<> RunOneTick(data::CommandList commands) {
    game.Start(std::move(commands));
    return game.Tick();
  }

  testutil::ScriptedGameServices game;
};

// Variable 1 holds 7, so the first if sets variable 2 to 1. The second compares with 8, fails and
// sets variable 3 to 2 from its second branch. The third fails with no second branch, so variable
// 4 stays 0, and variable 5 shows that the list still goes on after it.
TEST_F(FlowCommandsTest, IfTakesTheFirstBranchOrTheSecondOrNone) {
  ASSERT_TRUE(game.Vars.SetVariableValue(1, 7));
  ASSERT_TRUE(RunOneTick({If({VariableIs(1, 7)}, {{SetVariableCommand(2, "=", 1)}, {SetVariableCommand(2, "=", 2)}}),
                          If({VariableIs(1, 8)}, {{SetVariableCommand(3, "=", 1)}, {SetVariableCommand(3, "=", 2)}}),
                          If({VariableIs(1, 8)}, {{SetVariableCommand(4, "=", 1)}}), SetVariableCommand(5, "=", 1)}));
  EXPECT_EQ(Variable(2), 1);
  EXPECT_EQ(Variable(3), 2);
  EXPECT_EQ(Variable(4), 0);
  EXPECT_EQ(Variable(5), 1);

  // An empty condition list is an error, not a condition that holds by default. The match type is
  // set so that only the conditions are lacking.
  data::CommandArgsIf noConditions;
  noConditions.MatchType = "and";
  base::Result<> failed = RunOneTick({Command(data::CommandNameIf, noConditions)});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().String(), "gamestate: meetsCondition cannot take zero condition");
}

// Event id 0 in the call means the interpreter's own event, here event 1. The constant 0 runs page
// 0; variable 1 holds 1, which is page 0 again; variable 2 holds 2, which is page 1. So variable
// 10 is counted up twice and variable 11 once.
TEST_F(FlowCommandsTest, CallEventRunsThePageOfTheOwnEventAndCountsVariablePagesFromOne) {
  // The pages add instead of assigning, so that a page run twice can be told from one run once.
  game.Events.push_back(testutil::EventOf(1, {{SetVariableCommand(10, "+", 1)}, {SetVariableCommand(11, "+", 1)}}));
  ASSERT_TRUE(game.Vars.SetVariableValue(1, 1));
  ASSERT_TRUE(game.Vars.SetVariableValue(2, 2));
  ASSERT_TRUE(RunOneTick({Call(0, 0), Call(0, 1, data::ValueTypeVariable), Call(0, 2, data::ValueTypeVariable)}));
  EXPECT_EQ(Variable(10), 2);
  EXPECT_EQ(Variable(11), 1);
  // The three called pages and the caller all ended within the single tick, so no main interpreter
  // is left.
  EXPECT_TRUE(game.Main.empty());
}

TEST_F(FlowCommandsTest, CallEventMovesOnWhereItCannotCall) {
  game.Events.push_back(testutil::EventOf(3, {{SetVariableCommand(10, "+", 1)}}));
  // An event that is not in the room.
  ASSERT_TRUE(RunOneTick({Call(4, 0), SetVariableCommand(12, "=", 1)}));
  EXPECT_EQ(Variable(12), 1);
  // An interpreter whose room is not the current one.
  game.Start({Call(3, 0), SetVariableCommand(12, "=", 2)});
  // The room changes only after Start, so the interpreter still belongs to the room it was started
  // in while the game is in another one.
  game.RoomID = 9;
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Variable(12), 2);
  // Variable 10 is written only by the page of event 3, so the 0 shows that the call from the
  // wrong room was skipped and did not run late.
  EXPECT_EQ(Variable(10), 0);
  game.RoomID = 2;
  // A page the event does not have is an error naming both.
  base::Result<> failed = RunOneTick({Call(3, 1)});
  // The constant page 1 would be the second page, and event 3 has only page 0.
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().String(), "gamestate: call_event: event 3 has no page 1");
}

// The argument takes its value from local variable 0 of the caller, which holds 42, and arrives as
// argument 2 of the called page, which copies it to variable 20. Reading the local variable in the
// called page's context would miss the 42, as it is set on the caller alone.
TEST_F(FlowCommandsTest, CallHandsTheArgumentsOverInTheCallersContext) {
  data::CommandArgsSetVariable fromArg;
  fromArg.ID = 20;
  fromArg.Op = "=";
  fromArg.ValueType = data::SetVariableValueTypeArgVariable;
  fromArg.Value = int64_t{2};
  game.Events.push_back(testutil::EventOf(3, {{Command(data::CommandNameSetVariable, fromArg)}}));
  data::CommandArgsCallEvent call;
  call.EventID = 3;
  data::CallEventArg number;
  number.ArgType = "number";
  number.ArgID = 2;
  number.ValueType = data::ValueTypeLocalVariable;
  number.Value = int64_t{0};
  call.Args = {number};
  // Start is called directly because the local variable has to be set on the interpreter before
  // its first tick.
  Interpreter& caller = game.Start({Command(data::CommandNameCallEvent, call)});
  ASSERT_TRUE(caller.SetLocalNumberVariableValue(0, 42));
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Variable(20), 42);
}

// The call in the first tick only creates the second interpreter. In the second tick the caller is
// looked at first and finds it still there, so it waits once more although the called one ends in
// that same tick. The caller goes on in the third.
TEST_F(FlowCommandsTest, BlockingMainResumesInTheTickAfterTheCalledOneEnded) {
  game.Events.push_back(testutil::EventOf(3, {{SetVariableCommand(11, "=", 1)}}));
  game.Start({Call(3, 0, data::ValueTypeConstant, "blocking_main"), SetVariableCommand(12, "=", 1)});
  ASSERT_TRUE(game.Tick());
  // The caller has id 1, so the interpreter made by the call gets id 2.
  InterpreterInterface* called = game.Find(2);
  ASSERT_NE(called, nullptr);
  EXPECT_EQ(called->PageIndex(), -1);
  EXPECT_EQ(called->EventID(), 3);
  // It stands beside the caller among the main interpreters and is not a sub of it.
  EXPECT_EQ(called->Superior(), nullptr);
  EXPECT_EQ(Variable(11), 0);
  ASSERT_TRUE(game.Tick());  // the caller waits, then the called one runs and ends
  EXPECT_EQ(Variable(11), 1);
  EXPECT_EQ(Variable(12), 0);
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Variable(12), 1);
}

// The caller goes on in the same tick, while the called page waits in the parallel set for the
// next one. As the caller does not wait for the end, there is no moment to hand return variables
// back, and asking for them is an error.
TEST_F(FlowCommandsTest, NonBlockingNewRunsInTheParallelSetAndTakesNoReturnVariables) {
  game.Events.push_back(testutil::EventOf(3, {{SetVariableCommand(11, "=", 1)}}));
  ASSERT_TRUE(RunOneTick({Call(3, 0, data::ValueTypeConstant, "nonblocking_new"), SetVariableCommand(12, "=", 1)}));
  EXPECT_EQ(Variable(12), 1);
  ASSERT_EQ(game.Parallel.size(), 1u);
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Variable(11), 1);

  // The common event exists with the same default id that the call uses, so the error comes from
  // the returns and not from a failed lookup.
  game.Project.CommonEvents.push_back(std::make_shared<data::CommonEvent>());
  data::CommandArgsCallCommonEvent common;
  common.CallType = "nonblocking_new";
  common.Returns = {{"variable", 1}};
  base::Result<> failed = RunOneTick({Command(data::CommandNameCallCommonEvent, common)});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().String(), "gamestate: a non-blocking calling cannot take returning variables");
}

// A common event has no event of its own on the map, so its interpreter acts for the caller's
// event, here 6, with -1 as its page.
TEST_F(FlowCommandsTest, CallCommonEventRunsOnTheOwnEventWithoutAPage) {
  auto common = std::make_shared<data::CommonEvent>();
  common->ID = 4;
  common->Commands = {SetVariableCommand(1, "=", 1)};
  game.Project.CommonEvents.push_back(common);
  data::CommandArgsCallCommonEvent call;
  call.EventID = 4;
  call.CallType = "blocking_main";
  game.Start({Command(data::CommandNameCallCommonEvent, call)}, 6);
  ASSERT_TRUE(game.Tick());
  ASSERT_NE(game.Find(2), nullptr);
  EXPECT_EQ(game.Find(2)->EventID(), 6);
  EXPECT_EQ(game.Find(2)->PageIndex(), -1);

  // No common event with id 5 was added, and unlike a call of an event missing from the room, this
  // is an error.
  call.EventID = 5;
  base::Result<> failed = RunOneTick({Command(data::CommandNameCallCommonEvent, call)});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().String(), "invalid common event ID: 5");
}

// The character has id 1, the event that Start uses when a test names none. The set_variable
// behind erase_event must not run.
TEST_F(FlowCommandsTest, EraseEventEndsTheListAndErasesTheOwnCharacter) {
  game.Characters.emplace(1, character::NewEvent(game.Store, 1, 0, 0));
  ASSERT_TRUE(RunOneTick({Command(data::CommandNameEraseEvent), SetVariableCommand(1, "=", 1)}));
  EXPECT_TRUE(game.Characters.at(1).IsErased());
  EXPECT_EQ(Variable(1), 0);
  EXPECT_TRUE(game.Main.empty());
}

// Variable 1 is unset and reads as 0, so the condition holds for three ticks. Once it is 1, the
// next tick passes the wait and runs the following command at once.
TEST_F(FlowCommandsTest, WaitIfWaitsWhileItsConditionHolds) {
  data::CommandArgsWaitIf args;
  args.Conditions = {VariableIs(1, 0)};
  game.Start({Command(data::CommandNameWaitIf, args), SetVariableCommand(2, "=", 1)});
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Variable(2), 0);
  ASSERT_TRUE(game.Vars.SetVariableValue(1, 1));
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Variable(2), 1);
}

// With no active hint the analytics get -1 and the list simply goes on. With one, its commands run
// in the same tick and its state becomes read.
TEST_F(FlowCommandsTest, ShowHintRunsTheActiveHintAndTellsTheAnalytics) {
  ASSERT_TRUE(RunOneTick({Command(data::CommandNameShowHint), SetVariableCommand(1, "=", 1)}));
  EXPECT_EQ(Variable(1), 1);
  EXPECT_EQ(game.Manager.TakeLog(), std::vector<std::string>{"analytics show_hint -1"});
  EXPECT_EQ(game.HintStates.ActiveHintCount(), 0);

  auto hint = std::make_shared<data::Hint>();
  hint->ID = 3;
  hint->Commands = {SetVariableCommand(2, "=", 1)};
  game.Project.Hints.push_back(hint);
  game.HintStates.Activate(3);
  // Hint 5 is active too but has no data in the project; the expected log and state show that hint
  // 3 is the one taken.
  game.HintStates.Activate(5);
  game.Start({Command(data::CommandNameShowHint)}, 7);
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Variable(2), 1);
  EXPECT_EQ(game.HintStates.State(3), hints::HintStateActiveRead);
  EXPECT_EQ(game.Manager.TakeLog(), std::vector<std::string>{"analytics show_hint 3"});
  EXPECT_TRUE(game.Main.empty());
}

// The first memo does not ask for the log and leaves no line. The second has its variable
// reference replaced before it is written, so with variable 3 at 12 the line reads "gold 12".
TEST_F(FlowCommandsTest, MemoWritesItsTextToTheLogOnlyWhenAsked) {
  ASSERT_TRUE(game.Vars.SetVariableValue(3, 12));
  ASSERT_TRUE(RunOneTick({Command(data::CommandNameMemo, data::CommandArgsMemo{"quiet", false}),
                          Command(data::CommandNameMemo, data::CommandArgsMemo{"gold \\v[3]", true})}));
  EXPECT_EQ(game.Scripted.LogLines, std::vector<std::string>{"gold 12"});
}

// The branch is entered without a condition, and the list goes on behind the group in the same
// tick.
TEST_F(FlowCommandsTest, GroupEntersItsBranch) {
  ASSERT_TRUE(RunOneTick({Command(data::CommandNameGroup, data::CommandArgsGroup{"g"}, {{SetVariableCommand(1, "=", 3)}}),
                          SetVariableCommand(2, "=", 4)}));
  EXPECT_EQ(Variable(1), 3);
  EXPECT_EQ(Variable(2), 4);
}

// With no event on the player's tile, exec_event_here only asks for one and moves on.
TEST_F(FlowCommandsTest, PlayerProgramCommands) {
  game.PlayerMovingByInput = true;
  ASSERT_TRUE(RunOneTick({Command(data::CommandNameFinishPlayerMovingByUserInput),
                          Command(data::CommandNameExecEventHere), SetVariableCommand(1, "=", 1)}));
  EXPECT_FALSE(game.PlayerMovingByInput);
  EXPECT_EQ(Variable(1), 1);
  EXPECT_EQ(game.MapCalls, std::vector<std::string>{"event at player 1"});

  // The event on the player's tile runs its page as a sub of the program.
  game.Characters.emplace(8, character::NewEvent(game.Store, 8, 0, 0));
  auto page = std::make_shared<data::Page>();
  // The wait keeps the page from ending within the tick; otherwise the sub would be gone before it
  // could be looked at.
  page->Commands = {Command(data::CommandNameWait, data::CommandArgsWait{5})};
  game.AtPlayer = TileEvent{&game.Characters.at(8), {page, 2}};
  Interpreter& program = game.Start({Command(data::CommandNameExecEventHere)}, -1);
  ASSERT_TRUE(game.Tick());
  ASSERT_NE(program.Sub(), nullptr);
  // The sub carries the id and the page index of the event on the tile, not the -1 of the program
  // that started it.
  EXPECT_EQ(program.Sub()->EventID(), 8);
  EXPECT_EQ(program.Sub()->PageIndex(), 2);
}

}  // namespace
}  // namespace gamestate
