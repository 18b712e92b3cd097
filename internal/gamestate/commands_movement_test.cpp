// The transfer, route and player commands on a real game: the transfer at
// once and through its fades (30 ticks out, the transfer, 30 in), routes
// as subs and as interpreters of their own with the variable that tells
// the player's program an event moved itself, and the player's control,
// speed and move by input.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "internal/character/character.h"
#include "internal/data/character_screen_args.h"
#include "internal/data/game_platform_args.h"
#include "internal/data/set_variable_args.h"
#include "internal/gamestate/effect_commands_test_util.h"
#include "internal/gamestate/map.h"
#include "internal/gamestate/map_character.h"
#include "internal/gamestate/player_move.h"
#include "internal/gamestate/screen.h"
#include "internal/path/path.h"

namespace gamestate {
namespace {

using testutil::Command;
using testutil::EffectGame;
using testutil::SetVariableCommand;
using testutil::V;

// Room 1 (20 x 15) holds the player at (2, 3), event 4 at (5, 5) and event
// 6 at (8, 5); room 2 (12 x 10) holds nothing.
V TwoRoomsMap() {
  using namespace testutil;
  // The three numbers after an event's id are its column, its row and its pages. Both rooms belong
  // to map 1, which is why a transfer can name a room by its id alone.
  return List({MapValue(1, {RoomValue(1, 20, 15,
                                      {EventValue(4, 5, 5, {PageValue("none")}),
                                       EventValue(6, 8, 5, {PageValue("none")})}),
                            RoomValue(2, 12, 10, {})})});
}

// Leaves the record's value type at its default, under which the room and tile are taken as the
// numbers given. The transition goes in as plain text, so a test can also pass a name the command
// doesn't know.
data::Command TransferTo(int64_t room, int64_t x, int64_t y, data::Dir dir, std::string transition) {
  data::CommandArgsTransfer args;
  args.RoomID = room, args.X = x, args.Y = y, args.Dir = dir;
  args.Transition = std::move(transition);
  return Command(data::CommandNameTransfer, std::move(args));
}

// One step right, as a route's command.
data::Command StepRight(int64_t tiles = 1) {
  // The distance counts tiles: 2 takes event 4 from (5, 5) to (7, 5), and a long one keeps a route
  // running over many ticks.
  data::CommandArgsMoveCharacter args;
  args.Type = "direction", args.Dir = data::DirRight, args.Distance = tiles;
  return Command(data::CommandNameMoveCharacter, std::move(args));
}

// An event id of 0 stands for the event that runs the command and -1 for the player; any other id
// names an event of the room. The steps travel inside the route's own record, so the route has its
// own command list apart from the one that starts it.
data::Command RouteOf(int64_t eventID, data::CommandList steps, bool wait, bool internal = false,
                      bool repeat = false) {
  data::CommandArgsSetRoute args;
  args.EventID = eventID, args.Wait = wait, args.Internal = internal, args.Repeat = repeat;
  args.Commands = std::move(steps);
  return Command(data::CommandNameSetRoute, std::move(args));
}

// Game variable `id` takes local variable `local` of the interpreter.
data::Command VariableFromLocal(int64_t id, int64_t local) {
  // Copying a local into a game variable makes it visible from outside: the tests can read game
  // variables after the interpreter that owned the local has ended.
  data::CommandArgsSetVariable args;
  args.ID = id, args.Op = "=", args.ValueType = data::SetVariableValueTypeLocalVariable;
  args.Value = local;
  return Command(data::CommandNameSetVariable, std::move(args));
}

// Starts each test on the two-room map. The helpers below read the fixture's own `game`; tests
// that loop over cases build a new game with Fresh and go through the reference it returns, so no
// state leaks from one case into the next.
class MovementCommandsTest : public testutil::EffectGameTest {
 protected:
  MovementCommandsTest() : EffectGameTest({{"maps", TwoRoomsMap()}}) {}

  Map& TheMap() { return game.Root->CurrentMap(); }
  character::Character& Player() { return TheMap().PlayerCharacter()->Get(); }
  // Looks in map 1, room 1, where both events stand.
  character::Character* Event(int64_t id) { return game.S().Map.Character(1, 1, id); }
  int64_t EventMoved() { return game.Variable(SpecialVariableEventMoved); }
};

// Runs the "none" branch of Transfer, which moves the player, freezes the screen and advances in a
// single call, so one tick has to be enough to reach the marker behind it.
TEST_F(MovementCommandsTest, TransferWithoutTransitionMovesOnInTheSameTickAndFreezesTheFrame) {
  for (const data::Dir dir : {data::DirNone, data::DirUp}) {
    SCOPED_TRACE(dir);
    EffectGame& fresh = Fresh({{"maps", TwoRoomsMap()}});
    // Faces the player right beforehand, so that a kept facing (DirNone) and a turn to DirUp give
    // different results.
    fresh.S().Map.SetPlayerDir(data::DirRight);
    fresh.Run({TransferTo(2, 4, 6, dir, "none")});
    fresh.Tick();
    EXPECT_TRUE(fresh.Marked());
    EXPECT_EQ(fresh.Root->CurrentMap().RoomID(), 2);
    const character::Character& player = fresh.Root->CurrentMap().PlayerCharacter()->Get();
    EXPECT_EQ(player.Position(), (character::Point{4, 6}));
    EXPECT_EQ(player.Dir(), dir == data::DirNone ? data::DirRight : dir) << "-1 keeps the facing";
    EXPECT_TRUE(fresh.Root->FreezesScreen()) << "the next frame shows the last one again";
    EXPECT_EQ(fresh.Root->Screen().State().FadeOutCount, 0);
    // The audio clean-up belongs to the fading branch, which calls it while the screen is covered.
    EXPECT_EQ(fresh.Fixture.Audio.Log, std::vector<std::string>{}) << "no memory hook without a cover";
  }
}

// Follows the command through its states over many ticks: start the fade-out, transfer once the
// screen is covered, wait for the fade-in, move on. The tick numbers are exact, so a change in the
// order of screen updates and commands shows up here.
TEST_F(MovementCommandsTest, AFadingTransferFadesOutThirtyTicksTransfersAndFadesInThirty) {
  struct Case {
    std::string transition;
    FadeColor colour;
  };
  // Transfer compares the name with "none" and "white" alone, so an unknown name fades to black.
  // The colours are set as 16-bit channels (0xffff) and read back here as 8-bit ones (255).
  for (const Case& c : {Case{"white", {255, 255, 255, 255}}, Case{"black", {0, 0, 0, 255}},
                        Case{"any other", {0, 0, 0, 255}}}) {
    SCOPED_TRACE(c.transition);
    EffectGame& fresh = Fresh({{"maps", TwoRoomsMap()}});
    fresh.Run({TransferTo(2, 4, 6, data::DirLeft, c.transition)});
    int64_t transferredIn = -1, markedIn = -1;
    // The limit of 100 ends the loop if the command never moves on; markedIn then stays -1 and the
    // check after the loop fails.
    for (int64_t tick = 0; tick <= 100 && markedIn < 0; ++tick) {
      fresh.Tick();
      if (tick == 0) {
        EXPECT_EQ(fresh.Root->Screen().State().FadeColor, c.colour);
        // The count is still the full 30 after the tick that starts the fade, so the countdown
        // begins with the next tick.
        EXPECT_EQ(fresh.Root->Screen().State().FadeOutCount, 30);
      }
      // Records just the first tick in which the new room is current; the checks inside hold for
      // that tick and not for later ones, when the fade-in count has gone down.
      if (transferredIn < 0 && fresh.Root->CurrentMap().RoomID() == 2) {
        transferredIn = tick;
        EXPECT_FALSE(fresh.Root->Screen().State().FadedOut) << "the fade-in clears it";
        EXPECT_EQ(fresh.Root->Screen().State().FadeInCount, 30);
        EXPECT_EQ(fresh.Root->CurrentMap().PlayerCharacter()->Get().Dir(), data::DirLeft);
      }
      if (fresh.Marked()) markedIn = tick;
      // The memory hook runs once, in the tick that transfers under the
      // covered screen.
      EXPECT_EQ(fresh.Fixture.Audio.Log, std::vector<std::string>(transferredIn >= 0 ? 1 : 0, "gc"))
          << "tick " << tick;
    }
    // Tick 0 starts the fade-out, ticks 1 to 30 count it down from 30 to 0, and tick 30 finds the
    // screen covered and transfers. The fade-in then takes ticks 31 to 60, and tick 60 finds no
    // fade running and advances.
    EXPECT_EQ(transferredIn, 30) << "once the screen is faded out";
    EXPECT_EQ(markedIn, 60) << "once the fade-in has ended";
    EXPECT_FALSE(fresh.Root->FreezesScreen());
  }
}

TEST_F(MovementCommandsTest, ATransferIntoARoomTheMapLacksIsTheError) {
  game.Run({TransferTo(9, 1, 1, data::DirNone, "none")});
  // Calls Update directly instead of Tick, to get hold of the result and expect a failure.
  base::Result<> ticked = game.Root->Update(game.Fixture.Manager, false, false, 0);
  EXPECT_FALSE(ticked);
  // The error leaves Transfer before it can advance, so the command behind it has not run.
  EXPECT_FALSE(game.Marked());
}

TEST_F(MovementCommandsTest, ARouteWithWaitRunsAsTheSubAndTheCommandMovesOnWhenItEnds) {
  // Id 0 as a constant resolves to the running event, here event 4, which also makes SetRoute
  // write the event-moved variable.
  game.Run({RouteOf(0, {StepRight(2)}, true)});
  game.Tick();
  EXPECT_EQ(EventMoved(), 1) << "the route moves the interpreter's own event";
  EXPECT_TRUE(TheMap().NonPageRouteSet().empty()) << "the route runs as the sub";
  int64_t ticks = 0;
  for (; ticks < 200 && !game.Marked(); ++ticks) {
    // Checked before every tick while the marker is missing: the sub has to exist for as long as
    // the command waits. ASSERT stops the test here, since the next line goes through the pointer.
    ASSERT_NE(game.Last->Sub(), nullptr) << "the command waits while its route runs; tick " << ticks;
    EXPECT_EQ(game.Last->Sub()->EventID(), 4);
    game.Tick();
  }
  EXPECT_TRUE(game.Marked());
  EXPECT_GT(ticks, 2 * 16) << "two steps at speed 3";
  EXPECT_EQ(Event(4)->Position(), (character::Point{7, 5}));
  EXPECT_FALSE(Event(4)->IsMoving()) << "the command moved on once the route had ended";
}

TEST_F(MovementCommandsTest, ARouteWithoutWaitRunsAtOnceAndGoesOnInTheNonPageRouteSet) {
  // Event 6 is not the event that runs the command, so the event-moved variable has to stay 0.
  game.Run({RouteOf(6, {StepRight()}, false)});
  game.Tick();
  EXPECT_TRUE(game.Marked()) << "the command moves on at once";
  EXPECT_EQ(EventMoved(), 0) << "another event's route leaves the variable alone";
  // SetRoute updates the new interpreter itself before it registers it. The event's position is
  // the target tile, (9, 5) instead of (8, 5), from the start of the step, while IsMoving tells
  // that the step is still under way.
  EXPECT_EQ(Event(6)->Position(), (character::Point{9, 5})) << "its first step has begun in the command's step";
  EXPECT_TRUE(Event(6)->IsMoving());
  ASSERT_EQ(TheMap().NonPageRouteSet().size(), 1u);
  EXPECT_EQ(TheMap().NonPageRouteSet().begin()->second->EventID(), 6);
  for (int tick = 0; tick < 100 && !TheMap().NonPageRouteSet().empty(); ++tick) game.Tick();
  EXPECT_TRUE(TheMap().NonPageRouteSet().empty()) << "the route ends with its move";
  EXPECT_FALSE(Event(6)->IsMoving());
}

TEST_F(MovementCommandsTest, ARouteThatEndsInItsFirstRunIsNotRegistered) {
  // Setting a variable needs no waiting, so the route is finished after the first update inside
  // SetRoute and is recycled instead of being added to a set.
  game.Run({RouteOf(6, {SetVariableCommand(9, "=", 5)}, false)});
  game.Tick();
  EXPECT_TRUE(game.Marked());
  EXPECT_EQ(game.Variable(9), 5) << "its commands ran within the command's step";
  EXPECT_TRUE(TheMap().NonPageRouteSet().empty());
  EXPECT_TRUE(TheMap().MainSet().empty()) << "the runner has ended too, and nothing else joined";
  EXPECT_TRUE(TheMap().ParallelSet().empty());
  EXPECT_EQ(TheMap().FindInterpreter(game.Root->LastInterpreterID()), nullptr);
}

TEST_F(MovementCommandsTest, ThePlayersRouteJoinsTheMainSet) {
  // Routes of the player go through AddInterpreter instead of AddNonPageRouteInterpreter, so this
  // one has to turn up in the main set.
  game.Run({RouteOf(-1, {StepRight()}, false)});
  game.Tick();
  EXPECT_TRUE(game.Marked());
  EXPECT_EQ(EventMoved(), 0);
  ASSERT_EQ(TheMap().MainSet().size(), 1u) << "the runner has ended; the route runs on";
  EXPECT_EQ(TheMap().MainSet().begin()->second->EventID(), -1);
  EXPECT_TRUE(TheMap().NonPageRouteSet().empty());
  EXPECT_EQ(Player().Position(), (character::Point{3, 3}));
}

TEST_F(MovementCommandsTest, ANewRouteEndsTheEventsEarlierRoutesUnlessInternal) {
  for (const bool internal : {false, true}) {
    SCOPED_TRACE(internal);
    EffectGame& fresh = Fresh({{"maps", TwoRoomsMap()}});
    // Five tiles keep the first route running when the second one starts in the same tick. Without
    // the internal flag SetRoute removes the event's earlier routes before it adds the new one,
    // leaving 1; with the flag it skips the removal, leaving 2.
    fresh.Run({RouteOf(6, {StepRight(5)}, false), RouteOf(6, {StepRight(5)}, false, internal)});
    fresh.Tick();
    EXPECT_EQ(fresh.Root->CurrentMap().NonPageRouteSet().size(), internal ? 2u : 1u);
  }
}

TEST_F(MovementCommandsTest, ARouteStartsWithACopyOfTheLocalsAndRepeatsWhenAsked) {
  // Each round copies local 0 to variable 9, overwrites that local with 99 and adds 1 to variable
  // 10. Round one therefore stores 7 in variable 9, and the later rounds store 99.
  data::CommandList steps = {VariableFromLocal(9, 0), SetVariableCommand(0, "=", 99, "local_val"),
                             SetVariableCommand(10, "+", 1)};
  game.Run({SetVariableCommand(0, "=", 7, "local_val"), RouteOf(6, steps, false, false, true),
            VariableFromLocal(11, 0)});
  // Five ticks give five rounds, the first of them run inside the set_route command itself, so
  // variable 10 ends at 5.
  for (int tick = 0; tick < 5; ++tick) game.Tick();
  EXPECT_EQ(game.Variable(9), 99) << "from the second round on, the route reads its own local";
  EXPECT_EQ(game.Variable(11), 7) << "the route's change leaves the starter's locals alone";
  EXPECT_EQ(game.Variable(10), 5) << "one round a tick: the repeated route starts again in the next one";
  ASSERT_EQ(TheMap().NonPageRouteSet().size(), 1u);
}

TEST_F(MovementCommandsTest, TheFirstRoundOfARouteReadsTheStartersLocals) {
  // One round with wait, so variable 9 keeps what the first round read: the 7 set by the starter
  // just before.
  game.Run({SetVariableCommand(0, "=", 7, "local_val"), RouteOf(0, {VariableFromLocal(9, 0)}, true)});
  game.Tick();
  EXPECT_TRUE(game.Marked());
  EXPECT_EQ(game.Variable(9), 7);
}

TEST_F(MovementCommandsTest, PlayerControlSpeedAndTheMoveByInput) {
  // The record's default is to switch control off, so it is passed unchanged.
  data::CommandArgsPlayerControl off;
  data::CommandArgsPlayerSpeed speed;
  // 7 is the highest speed the command accepts.
  speed.Value = 7;
  game.Run({Command(data::CommandNamePlayerControl, off), Command(data::CommandNamePlayerSpeed, speed),
            Command(data::CommandNameCancelTouchMove)});
  game.Tick();
  EXPECT_TRUE(game.Marked());
  EXPECT_FALSE(game.S().Game.IsPlayerControlEnabled());
  EXPECT_EQ(game.S().Game.PlayerSpeed(), data::Speed7);
}

TEST_F(MovementCommandsTest, PlayerSpeedZeroAndBeyondSevenAreErrors) {
  // The record's default value is 0, which has an error message of its own, apart from the one for
  // other speeds out of range.
  data::CommandArgsPlayerSpeed zero;
  game.Run({Command(data::CommandNamePlayerSpeed, zero)});
  EXPECT_EQ(game.OutcomeOfTick(), "gamestate: value must not be 0 at SetPlayerSpeed");
  EXPECT_EQ(game.S().Game.PlayerSpeed(), data::Speed5) << "unchanged";

  EffectGame& fresh = Fresh({{"maps", TwoRoomsMap()}});
  data::CommandArgsPlayerSpeed nine;
  nine.Value = 9;
  fresh.Run({Command(data::CommandNamePlayerSpeed, nine)});
  base::Result<> ticked = fresh.Root->Update(fresh.Fixture.Manager, false, false, 0);
  ASSERT_FALSE(ticked);
  // The message names the place of the running interpreter, taken from step.Caller().
  EXPECT_EQ(ticked.error().Message(), "gamestate: player_speed: speed 9 is not 1 to 7 (event 4 of map 1, room 1)");
  EXPECT_EQ(fresh.S().Game.PlayerSpeed(), data::Speed5) << "unchanged";
}

// The player's walking program is made of routes that wait, turns and
// speed changes: run as the player's interpreter, it walks the path.
TEST_F(MovementCommandsTest, ThePlayersWalkingProgramWalksItsPath) {
  // From (2, 3), two steps right and one down lead to (4, 4). The original speed 3 differs from
  // the game's starting speed 5, so the last check proves that the plan's value was set and not
  // merely that nothing changed.
  PlayerMovePlan plan;
  plan.Route = {path::RouteCommandMoveRight, path::RouteCommandMoveRight, path::RouteCommandMoveDown};
  plan.End = {4, 4};
  plan.PlayerSpeed = data::Speed6;
  plan.OrigSpeed = data::Speed3;
  game.Run(PlayerMoveProgram(plan), -1);
  int64_t ticks = 0;
  for (; ticks < 200 && !game.Marked(); ++ticks) {
    game.Tick();
    // The tick that reaches the marker has already put the old speed back, so it is left out of
    // the check.
    if (!game.Marked()) {
      EXPECT_EQ(Player().Speed(), data::Speed6) << ticks;
    }
  }
  EXPECT_TRUE(game.Marked());
  EXPECT_EQ(Player().Position(), (character::Point{4, 4}));
  EXPECT_EQ(Player().Speed(), data::Speed3) << "the speed before the walk is back";
}

}  // namespace
}  // namespace gamestate
