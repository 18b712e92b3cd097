// Moves of every kind over a scripted room, tick by tick as the game runs
// them: the interpreter's Update of the move, then the characters' Update.
#include "internal/movecharacterstate/movecharacterstate.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "internal/data/character_screen_args.h"
#include "internal/movecharacterstate/testing_game.h"

namespace movecharacterstate {
namespace {

using testing::ScriptedGame;

// Tests of the other kinds leave dir at its default, as their direction comes from the game when
// New runs: a random draw, the player's tile or the mover's own facing.
data::CommandArgsMoveCharacter Args(std::string_view type, int64_t distance, data::Dir dir = data::DirUp) {
  data::CommandArgsMoveCharacter args;
  args.Type = type;
  args.Distance = distance;
  args.Dir = dir;
  return args;
}

// x and y are tile coordinates for a constant but ids of game variables for ValueTypeVariable:
// Target(10, 11, data::ValueTypeVariable) heads for the tile (variables[10], variables[11]). The
// distance of 0 does not end such a move in its first tick, as it does with "direction".
data::CommandArgsMoveCharacter Target(int64_t x, int64_t y, data::ValueType type = data::ValueTypeConstant) {
  data::CommandArgsMoveCharacter args = Args("target", 0);
  args.X = x;
  args.Y = y;
  args.ValueType = type;
  return args;
}

// What happened in the ticks of a move.
struct Outcome {
  std::vector<int> StepTicks;       // ticks in which a step began
  std::vector<int> ConflictTicks;   // ticks that reported a blocked tile
  int EndTick = 0;                  // the tick in which IsTerminated first held; 0: never
};

// Plays at most the given number of ticks and stops at the first in which the move is terminated.
// Numbering starts at 1 in each call, so a move carried on by a second call reports ticks counted
// from that call. Only the mover is updated, not the other characters.
Outcome Ticks(ScriptedGame& game, State& move, int64_t eventID, int ticks) {
  Outcome run;
  for (int tick = 1; tick <= ticks; ++tick) {
    character::Character* c = game.Character(game.mapID, game.roomID, eventID);
    // Sampled before the move's Update, since a step counts as begun when IsMoving turns from
    // false to true during it; a step still running from an earlier tick is not listed again.
    const bool wasMoving = c != nullptr && c->IsMoving();
    EXPECT_TRUE(move.Update(game, 1)) << "tick " << tick;
    if (c != nullptr && !wasMoving && c->IsMoving()) run.StepTicks.push_back(tick);
    // Recorded ahead of the termination check, so that a move that gives up on a blocked tile
    // still shows the conflict of its last tick.
    if (move.ConflictingPosition().Conflicting) run.ConflictTicks.push_back(tick);
    if (move.IsTerminated(game)) {
      run.EndTick = tick;
      break;
    }
    // At speed 4 eight of these calls finish a step: one begun in tick 1 is over after tick 8, the
    // move counts it in tick 9, and the next begins in tick 10.
    if (c != nullptr) c->Update();
  }
  return run;
}

class MoveTest : public ::testing::Test {
 protected:
  // The reference is to the game's own character, so it shows what a move does to it later; it
  // must not be used once that id is removed.
  character::Character& Event(int64_t id, int64_t x, int64_t y, data::Speed speed = data::Speed4) {
    character::Character& c = game_.Add(character::NewEvent(game_.store, id, x, y));
    EXPECT_TRUE(c.SetSpeed(speed));
    return c;
  }
  // A failure of New is recorded without stopping the test, which goes on with an empty State
  // because the failed result holds none to dereference.
  State Move(int64_t eventID, const data::CommandArgsMoveCharacter& args, bool routeSkip = false) {
    base::Result<State> move = New(game_, game_.mapID, game_.roomID, eventID, args, routeSkip);
    EXPECT_TRUE(move) << (move ? "" : move.error().Message());
    return move ? *move : State();
  }

  ScriptedGame game_{{
      ".....",
      ".....",
      ".....",
      ".....",
      ".....",
  }};
};

TEST_F(MoveTest, TwoStepsUpAtSpeedFourBeginInTicksOneAndTenAndEndInTickEighteen) {
  character::Character& c = Event(1, 2, 4);
  State move = Move(1, Args("direction", 2, data::DirUp));
  const Outcome run = Ticks(game_, move, 1, 40);
  EXPECT_EQ(run.StepTicks, (std::vector<int>{1, 10}));
  // The second step takes ticks 10 to 17; tick 18 counts it, and with no distance left the move
  // ends there.
  EXPECT_EQ(run.EndTick, 18);
  EXPECT_EQ(c.Position(), (character::Point{2, 2}));
  EXPECT_EQ(c.Dir(), data::DirUp);
}

TEST_F(MoveTest, ADistanceOfZeroEndsInTheFirstTickWithoutTurning) {
  character::Character& c = Event(1, 2, 2);
  State move = Move(1, Args("direction", 0, data::DirDown));
  EXPECT_EQ(Ticks(game_, move, 1, 5).EndTick, 1);
  // The event faces up from the start, so a turn towards DirDown would show here.
  EXPECT_EQ(c.Dir(), data::DirUp);
  EXPECT_FALSE(c.IsMoving());
}

TEST_F(MoveTest, DiagonalDirectionsStepDiagonally) {
  character::Character& c = Event(1, 0, 0, data::Speed7);
  State move = Move(1, Args("direction", 2, data::DirDownRight));
  Ticks(game_, move, 1, 20);
  // A diagonal step changes both coordinates and uses up one of the distance, so two of them lead
  // from (0, 0) to (2, 2).
  EXPECT_EQ(c.Position(), (character::Point{2, 2}));
}

TEST_F(MoveTest, ARandomDirectionIsDrawnOnceAndRetriedWhenBlocked) {
  character::Character& c = Event(1, 2, 2);
  game_.SetTile(3, 2, '#');
  game_.randoms = {1};  // right
  State move = Move(1, Args("random", 2));
  const Outcome blocked = Ticks(game_, move, 1, 3);
  EXPECT_EQ(blocked.ConflictTicks, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(c.Dir(), data::DirRight) << "turned towards the wall";
  // The three blocked ticks used up none of the distance: the same State still makes both steps,
  // from (2, 2) to (4, 2).
  game_.SetTile(3, 2, '.');
  Ticks(game_, move, 1, 40);
  EXPECT_EQ(game_.randomCalls, 1);
  EXPECT_EQ(c.Position(), (character::Point{4, 2}));
}

TEST_F(MoveTest, TowardAndAgainstKeepTheDirectionOfTheStart) {
  character::Character& player = game_.Add(character::NewPlayer(game_.store, 4, 1));
  character::Character& c = Event(1, 1, 1, data::Speed7);
  // The player is at dx = 3, dy = 0 at this moment, so New settles on right, and two steps end on
  // (3, 1) wherever the player goes afterwards.
  State toward = Move(1, Args("toward", 2));
  player.TransferImmediately(0, 4);  // the player walks away meanwhile
  Ticks(game_, toward, 1, 20);
  EXPECT_EQ(c.Position(), (character::Point{3, 1}));

  character::Character& other = Event(2, 2, 3, data::Speed7);
  // Seen from (2, 3) the player on (0, 4) is at dx = -2, dy = 1; the wider axis wins and gives
  // left, which "against" reverses.
  State against = Move(2, Args("against", 1));  // the player is left: away is right
  Ticks(game_, against, 2, 20);
  EXPECT_EQ(other.Position(), (character::Point{3, 3}));
}

TEST_F(MoveTest, TowardFromThePlayersOwnTileEndsAtOnceWithoutMovingOrTurning) {
  game_.Add(character::NewPlayer(game_.store, 2, 2));
  character::Character& c = Event(1, 2, 2);
  c.SetThrough(true);
  for (const char* type : {"toward", "against"}) {
    State move = Move(1, Args(type, 3));
    // On a shared tile DirToCharacter answers DirNone. The move must then end in its first tick,
    // not fail as a "direction" move with DirNone does.
    EXPECT_EQ(Ticks(game_, move, 1, 5).EndTick, 1) << type;
    EXPECT_EQ(c.Position(), (character::Point{2, 2}));
    EXPECT_EQ(c.Dir(), data::DirUp);
  }
}

TEST_F(MoveTest, ForwardAndBackwardFollowTheFacing) {
  character::Character& c = Event(1, 2, 2, data::Speed7);
  c.SetDir(data::DirLeft);
  State forward = Move(1, Args("forward", 1));
  Ticks(game_, forward, 1, 10);
  EXPECT_EQ(c.Position(), (character::Point{1, 2}));
  // The facing is still left, so backward means right. It is settled once in New: the first step
  // turns the character right, and the second must not be reversed by that.
  State backward = Move(1, Args("backward", 2));
  Ticks(game_, backward, 1, 10);
  EXPECT_EQ(c.Position(), (character::Point{3, 2}));
  EXPECT_EQ(c.Dir(), data::DirRight);
}

TEST_F(MoveTest, ABlockedStepWithRouteSkipTurnsReportsOnceAndEnds) {
  character::Character& c = Event(1, 2, 2);
  Event(2, 2, 1);  // in the way
  State move = Move(1, Args("direction", 3, data::DirUp), true);
  // Turned away after the move is made, since the event faces up by default and the check of DirUp
  // below would otherwise hold without a turn.
  c.SetDir(data::DirDown);
  const Outcome run = Ticks(game_, move, 1, 10);
  EXPECT_EQ(run.ConflictTicks, (std::vector<int>{1}));
  EXPECT_EQ(run.EndTick, 1);
  EXPECT_EQ(c.Dir(), data::DirUp);
  EXPECT_EQ(c.Position(), (character::Point{2, 2}));
}

TEST_F(MoveTest, ABlockedStepOnThePlayersTileReportsItEveryTickUntilTheWayClears) {
  character::Character& player = game_.Add(character::NewPlayer(game_.store, 3, 2));
  character::Character& c = Event(1, 2, 2, data::Speed7);
  State move = Move(1, Args("direction", 1, data::DirRight));
  const Outcome blocked = Ticks(game_, move, 1, 4);
  EXPECT_EQ(blocked.ConflictTicks, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(move.ConflictingPosition().X, 3);
  EXPECT_EQ(move.ConflictingPosition().Y, 2);
  EXPECT_EQ(blocked.EndTick, 0);
  // Frees (3, 2) while the move is still waiting; the same State then makes its step without being
  // started again.
  player.TransferImmediately(0, 0);
  EXPECT_GT(Ticks(game_, move, 1, 5).EndTick, 0);
  EXPECT_EQ(c.Position(), (character::Point{3, 2}));
}

TEST_F(MoveTest, ATargetMoveWalksItsRouteStepByStepAndEndsOnTheTarget) {
  character::Character& c = Event(1, 0, 0);
  game_.SetTile(1, 0, '#');
  State move = Move(1, Target(2, 1));
  const Outcome run = Ticks(game_, move, 1, 80);
  EXPECT_EQ(c.Position(), (character::Point{2, 1}));
  EXPECT_EQ(run.StepTicks, (std::vector<int>{1, 10, 19})) << "down, right, right, one tick at rest between";
  EXPECT_EQ(run.EndTick, 27);
}

TEST_F(MoveTest, ATargetInVariablesIsFollowedAsItChanges) {
  character::Character& c = Event(1, 0, 0, data::Speed7);
  game_.variables = {{10, 3}, {11, 0}};
  State move = Move(1, Target(10, 11, data::ValueTypeVariable));
  Ticks(game_, move, 1, 3);
  // The ids are resolved again while the move runs, so the new y of 4 replaces the 0 it set out
  // with and the route bends to (3, 4).
  game_.variables[11] = 4;
  const Outcome run = Ticks(game_, move, 1, 60);
  EXPECT_GT(run.EndTick, 0);
  EXPECT_EQ(c.Position(), (character::Point{3, 4}));
}

TEST_F(MoveTest, ATargetOntoTheOwnTileEndsAtOnce) {
  Event(1, 3, 3);
  for (bool skip : {false, true}) {
    // Standing on the target counts as arrival, not as a missing route, so the move that would
    // wait for a way ends as well.
    State move = Move(1, Target(3, 3), skip);
    EXPECT_EQ(Ticks(game_, move, 1, 3).EndTick, 1) << skip;
  }
}

TEST_F(MoveTest, AnUnreachableTargetEndsWithRouteSkipAndElseWaitsForAWay) {
  character::Character& c = Event(1, 0, 0, data::Speed7);
  game_.SetTile(4, 4, '#');
  State skipping = Move(1, Target(4, 4), true);
  EXPECT_EQ(Ticks(game_, skipping, 1, 3).EndTick, 1);

  State waiting = Move(1, Target(4, 4));
  EXPECT_EQ(Ticks(game_, waiting, 1, 10).EndTick, 0);
  EXPECT_EQ(c.Position(), (character::Point{0, 0}));
  // A waiting move keeps searching, so opening the tile is enough for it to find its route.
  game_.SetTile(4, 4, '.');
  EXPECT_GT(Ticks(game_, waiting, 1, 60).EndTick, 0);
  EXPECT_EQ(c.Position(), (character::Point{4, 4}));
}

TEST_F(MoveTest, ATargetPlannedThroughCharactersStillStepsOnlyWhereTheWayIsFree) {
  character::Character& c = Event(1, 0, 0);
  Event(2, 1, 0);
  data::CommandArgsMoveCharacter args = Target(2, 0);
  // The search now passes through the event on (1, 0), but the step itself is tested with
  // characters in the way. It is blocked there in each tick and, without the route skip, goes on
  // waiting.
  args.IgnoreCharacters = true;
  State move = Move(1, args);
  const Outcome run = Ticks(game_, move, 1, 4);
  EXPECT_EQ(run.ConflictTicks, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(c.Position(), (character::Point{0, 0}));
}

TEST_F(MoveTest, TargetsFromVariablesAtTheEndsOfTheRangeFindNoRouteWithoutOverflowing) {
  Event(1, 0, 0);
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  game_.variables = {{1, kMax}, {2, kMin}};
  // The arguments 1 and 2 are variable ids, so the target is (kMax, kMin). A plain subtraction
  // could overflow here, as 0 - kMin has no int64_t value; the search must find no route instead,
  // which ends a skipping move in tick 1.
  State move = Move(1, Target(1, 2, data::ValueTypeVariable), true);
  EXPECT_EQ(Ticks(game_, move, 1, 3).EndTick, 1);
}

TEST_F(MoveTest, AGoneCharacterEndsTheMove) {
  Event(1, 0, 0);
  State move = Move(1, Args("direction", 3, data::DirDown));
  ASSERT_TRUE(move.Update(game_, 1));
  EXPECT_FALSE(move.IsTerminated(game_)) << "stepping";
  game_.Remove(1);
  // A missing character outweighs the step that was running, so an interpreter waiting for the
  // move is not held up. Update must also succeed then, without a character to work on.
  EXPECT_TRUE(move.IsTerminated(game_));
  EXPECT_TRUE(move.Update(game_, 1));
  game_.Add(character::NewEvent(game_.store, 1, 0, 0));
  // The move keeps the room it was made with, 2, so the lookup fails although a character with id
  // 1 is there again.
  game_.roomID = 3;  // another room: the event's character is not there
  EXPECT_TRUE(move.IsTerminated(game_));
}

TEST_F(MoveTest, BadKindsAndDirectionsAreErrorValues) {
  Event(1, 0, 0);
  base::Result<State> unknown = New(game_, game_.mapID, game_.roomID, 1, Args("fly", 1), false);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().Message(), "movecharacterstate: invalid type: fly");
  // New checks the type but lets DirNone pass; the error comes from Update, when the first step is
  // tried.
  State none = Move(1, Args("direction", 1, data::DirNone));
  base::Result<> update = none.Update(game_, 1);
  ASSERT_FALSE(update);
  EXPECT_EQ(update.error().Message(), "movecharacterstate: invalid dir: -1");
}

TEST_F(MoveTest, TeleportPutsTheCharacterOnItsTileAtOnce) {
  character::Character& c = Event(1, 0, 0);
  // Starts a step, so that the teleport has one to end.
  c.Move(data::DirDown);
  game_.variables = {{5, 4}, {6, 3}};
  data::CommandArgsMoveCharacter args = Args("teleport", 0);
  args.X = 5;
  args.Y = 6;
  args.ValueType = data::ValueTypeVariable;
  ASSERT_TRUE(Teleport(game_, 1, game_.mapID, game_.roomID, 1, args));
  EXPECT_FALSE(c.IsMoving());
  EXPECT_EQ(c.Position(), (character::Point{4, 3}));
  EXPECT_TRUE(Teleport(game_, 1, game_.mapID, game_.roomID, 9, args)) << "no such character: nothing";
}

}  // namespace
}  // namespace movecharacterstate
