// Moves by input over a scripted game with the real passability: taps,
// key moves with the diagonal rules, replacing and ending a running move.
#include "internal/gamestate/player_move.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/data/character_screen_args.h"
#include "internal/data/flow_args.h"
#include "internal/gamestate/map_test_util.h"
#include "internal/path/path.h"

namespace gamestate {
namespace {

using testutil::ScriptedMapGame;

// The steps the program walks, as the directions of its moves and, for a
// turn, 10 + the direction.
std::vector<int64_t> Walked(const data::CommandList& program) {
  // A step of the walk is recognised by its route having Skip set; the program's other routes,
  // such as the one that turns the event, must not have it or they would be counted here. Adding
  // 10 keeps a turn apart from a move in the same direction.
  std::vector<int64_t> steps;
  for (const data::Command& command : program) {
    const auto* route = command.Name == data::CommandNameSetRoute ? command.Args->As<data::CommandArgsSetRoute>()
                                                                   : nullptr;
    if (route == nullptr || !route->Skip) continue;
    const data::Command& step = route->Commands[0];
    if (const auto* move = step.Args->As<data::CommandArgsMoveCharacter>()) steps.push_back(move->Dir);
    if (const auto* turn = step.Args->As<data::CommandArgsTurnCharacter>()) steps.push_back(10 + turn->Value);
  }
  return steps;
}

// The room is 5 by 4 free tiles. The player starts at (0, 0), which the expected routes below rely
// on.
class PlayerMoveTest : public ::testing::Test {
 protected:
  ScriptedMapGame game_{{
                            ".....",
                            ".....",
                            ".....",
                            ".....",
                        },
                        nullptr};
};

TEST_F(PlayerMoveTest, ATapOnAFreeTileStartsTheProgramOfItsRoute) {
  base::Result<bool> started = TryMovePlayerByUserInput(game_, 2, 1, true, TriggerPlayer | TriggerAction);
  ASSERT_TRUE(started);
  EXPECT_TRUE(*started);
  ASSERT_EQ(game_.programs.size(), 1u);
  // From (0, 0) to (2, 1) is two steps right and one down. The plan names no event and replaces no
  // move, so the whole program can be compared with the one built from it.
  PlayerMovePlan plan;
  plan.Route = {path::RouteCommandMoveRight, path::RouteCommandMoveRight, path::RouteCommandMoveDown};
  plan.End = {2, 1};
  plan.PlayerSpeed = data::Speed5;
  plan.OrigSpeed = data::Speed3;
  EXPECT_TRUE(data::SameCommands(game_.programs[0], PlayerMoveProgram(plan)));
  EXPECT_TRUE(game_.userMove.IsPlayerMovingByUserInput);
  EXPECT_EQ(game_.userMove.OrigSpeed, data::Speed3);
  EXPECT_EQ(game_.playerInterpreterID, 11);
  EXPECT_EQ(game_.executingEventID, 0);
  EXPECT_EQ(game_.saves, 1) << "a move's start saves the game";
}

// Each obstacle is lifted before the next is set, so every refusal has a single cause. A refusal
// is a result of false, not an error, and leaves neither a program nor a save behind.
TEST_F(PlayerMoveTest, NoMoveWithoutControlWhileAnEventRunsOrWithoutARoute) {
  game_.playerControl = false;
  EXPECT_FALSE(*TryMovePlayerByUserInput(game_, 2, 1, true, 3));
  game_.playerControl = true;
  game_.mainSequence = true;
  EXPECT_FALSE(*TryMovePlayerByUserInput(game_, 2, 1, true, 3));
  game_.mainSequence = false;
  EXPECT_FALSE(*TryMovePlayerByUserInput(game_, 9, 9, true, 3)) << "outside the room";
  EXPECT_TRUE(game_.programs.empty());
  EXPECT_EQ(game_.saves, 0);
}

TEST_F(PlayerMoveTest, ATapOnABlockedTileWithoutAnEventOnlyTurnsThePlayer) {
  struct Case {
    int64_t x, y;
    data::Dir want;
  };
  // From the player at (2, 1), the tile (1, 2) is one left and one down and turns the player down,
  // while (1, 0) and (3, 0), equally far both ways but upward, turn it sideways. For (2, 3) only
  // the vertical distance is left.
  for (const Case& c : {Case{1, 2, data::DirDown}, Case{1, 0, data::DirLeft}, Case{3, 0, data::DirRight},
                        Case{2, 3, data::DirDown}}) {
    ScriptedMapGame game({".....", ".....", ".....", "....."}, nullptr);
    game.occupants.AddEvent(1, c.x, c.y);  // blocks, but runs nothing
    game.occupants.player->TransferImmediately(2, 1);
    game.occupants.player->SetDir(data::DirRight);
    // The result tells whether a program was started, so it is false although the player has
    // turned.
    EXPECT_FALSE(*TryMovePlayerByUserInput(game, c.x, c.y, true, 3)) << c.x << ", " << c.y;
    EXPECT_EQ(game.Player().Dir(), c.want) << c.x << ", " << c.y;
    EXPECT_TRUE(game.programs.empty());
  }
}

TEST_F(PlayerMoveTest, ATapOnAnEventOnABlockedTileWalksBesideItAndCallsIt) {
  character::Character& event = game_.occupants.AddEvent(6, 3, 0);
  event.SetDir(data::DirDown);
  // The page is what makes this event one to call; the event of the test above has none, and a tap
  // on it only turns the player.
  game_.pages[6] = testutil::PageWith("action");
  ASSERT_TRUE(*TryMovePlayerByUserInput(game_, 3, 0, true, 3));
  ASSERT_EQ(game_.programs.size(), 1u);
  // The event blocks (3, 0), so the walk ends after two steps at (2, 0) and the last command faces
  // the event.
  EXPECT_EQ(Walked(game_.programs[0]), (std::vector<int64_t>{data::DirRight, data::DirRight, 10 + data::DirRight}));
  EXPECT_EQ(game_.executingEventID, 6);
  const data::CommandList& program = game_.programs[0];
  // The call is the last command but one of the program, so a change to the program's tail has to
  // be followed here.
  const auto* call = program[program.size() - 2].Args->As<data::CommandArgsCallEvent>();
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->EventID, 6);
  EXPECT_EQ(call->PageIndex, 1);
}

TEST_F(PlayerMoveTest, ANewTapReplacesTheRunningProgramAndRestoresTheSpeedFirst) {
  ASSERT_TRUE(*TryMovePlayerByUserInput(game_, 4, 0, true, 3));
  ASSERT_TRUE(game_.Player().SetSpeed(data::Speed5));  // the program's walking speed
  // The player is now in the middle of a step when the second tap arrives, so the speed is
  // restored while a move is still under way.
  game_.Player().Move(data::DirRight);
  ASSERT_TRUE(*TryMovePlayerByUserInput(game_, 0, 3, true, 3));
  EXPECT_EQ(game_.removedPrograms, 1);
  EXPECT_EQ(game_.Player().Speed(), data::Speed3) << "pending until the step ends";
  // The speed must be restored before the new move notes the original one. In the other order the
  // walking speed, Speed5, would be noted and the player would keep it after the move.
  EXPECT_EQ(game_.userMove.OrigSpeed, data::Speed3);
  EXPECT_EQ(game_.playerInterpreterID, 12);
  EXPECT_EQ(game_.saves, 1) << "no save while a move by input runs";
  ASSERT_EQ(game_.programs.size(), 2u);
  // A program that replaces no move has a SetVariable at index 2; the If there is the one extra
  // command that ReplacesRunningMove brings.
  EXPECT_EQ(game_.programs[1][2].Name, data::CommandNameIf) << "first: on a touch event already?";
}

TEST_F(PlayerMoveTest, AbortingKeepsARunningEventCallAndAnUnknownSpeed) {
  ASSERT_TRUE(*TryMovePlayerByUserInput(game_, 4, 0, true, 3));
  // While this variable is 1, an abort succeeds but removes nothing, so the event the player has
  // reached is not cut off in the middle of its call.
  game_.variables[SpecialVariableEventExecuting] = 1;
  ASSERT_TRUE(AbortPlayerInterpreter(game_));
  EXPECT_EQ(game_.removedPrograms, 0) << "the reached event is being called";
  game_.variables[SpecialVariableEventExecuting] = 0;
  ASSERT_TRUE(game_.Player().SetSpeed(data::Speed6));
  ASSERT_TRUE(AbortPlayerInterpreter(game_));
  EXPECT_EQ(game_.removedPrograms, 1);
  EXPECT_FALSE(game_.userMove.IsPlayerMovingByUserInput);
  EXPECT_EQ(game_.Player().Speed(), data::Speed3);

  // A program read back from a saved game: its original speed is not known.
  game_.programRunning = true;
  // Speed0 stands for an original speed that is not known. The program is still removed, but the
  // player stays at Speed3 instead of being set to 0.
  game_.userMove.OrigSpeed = data::Speed0;
  ASSERT_TRUE(AbortPlayerInterpreter(game_));
  EXPECT_EQ(game_.Player().Speed(), data::Speed3);
  EXPECT_EQ(game_.removedPrograms, 2);
}

TEST_F(PlayerMoveTest, ADiagonalKeyGoesAlongAFreeSideHorizontalFirst) {
  struct Case {
    std::vector<std::string> rows;
    std::vector<int64_t> want;  // the steps walked; none: no move
    const char* what;
  };
  // The player stands at (1, 1) and the key points to (2, 0). In the third case that tile is free,
  // yet the blocked side (2, 1) shortens the move to one step up; in the last, (1, 0), (2, 0) and
  // (2, 1) are all blocked.
  const std::vector<Case> cases = {
      {{"...", "...", "..."}, {data::DirUp, data::DirRight}, "all free: the diagonal tile"},
      {{"..#", "...", "..."}, {data::DirRight}, "the diagonal tile blocked: right"},
      {{"...", "..#", "..."}, {data::DirUp}, "the right side blocked: up"},
      {{".##", "..#", "..."}, {}, "all blocked: no move"},
  };
  for (const Case& c : cases) {
    ScriptedMapGame game(c.rows, nullptr);
    game.occupants.player->TransferImmediately(1, 1);
    base::Result<bool> moved = TryMovePlayerByUserInputByKey(game, data::DirUpRight, true);
    ASSERT_TRUE(moved) << c.what;
    EXPECT_EQ(*moved, !c.want.empty()) << c.what;
    // The blocked case starts no program, so there is no first one to read.
    if (!game.programs.empty()) {
      EXPECT_EQ(Walked(game.programs[0]), c.want) << c.what;
    }
  }
  ScriptedMapGame diagonal({"...", "...", "..."}, nullptr);
  // With diagonal moves allowed the same kind of key press is one step, here to (0, 2), instead of
  // two straight ones.
  diagonal.diagonal = true;
  diagonal.occupants.player->TransferImmediately(1, 1);
  ASSERT_TRUE(*TryMovePlayerByUserInputByKey(diagonal, data::DirDownLeft, true));
  EXPECT_EQ(Walked(diagonal.programs[0]), (std::vector<int64_t>{data::DirDownLeft}));
}

TEST_F(PlayerMoveTest, KeyMovesSaveAtTheStartOfANewMoveOnceInSixtyTicks) {
  ASSERT_TRUE(*TryMovePlayerByUserInputByKey(game_, data::DirRight, false));
  EXPECT_EQ(game_.saves, 0) << "a held key is no new move";
  EXPECT_EQ(game_.userMove.AutosaveByKeyForbiddenCount, 0);
  // Ended by hand, so that the next key starts a new move; while a move by input runs, nothing is
  // saved and the check would not reach the count.
  game_.userMove.IsPlayerMovingByUserInput = false;
  ASSERT_TRUE(*TryMovePlayerByUserInputByKey(game_, data::DirDown, true));
  EXPECT_EQ(game_.saves, 1);
  EXPECT_EQ(game_.userMove.AutosaveByKeyForbiddenCount, 60);
  game_.userMove.IsPlayerMovingByUserInput = false;
  // Nothing in this test counts the 60 down, so this new move still falls within the wait.
  ASSERT_TRUE(*TryMovePlayerByUserInputByKey(game_, data::DirDown, true));
  EXPECT_EQ(game_.saves, 1) << "not again within 60 ticks";
  EXPECT_FALSE(*TryMovePlayerByUserInputByKey(game_, data::DirNone, true));
}

}  // namespace
}  // namespace gamestate
