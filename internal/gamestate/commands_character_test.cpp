// The character commands on a real game's characters: moves with their
// state (saved while they run) and the page an event's move starts when it
// bumps into the player, turns and rotations that always end the tick, the
// properties, the image, and the opacity and tint with their waits; each on
// the interpreter's own event, and nothing where that event is not in the
// room.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "internal/character/character.h"
#include "internal/data/character_screen_args.h"
#include "internal/data/sound_share_character_args.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/value.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamestate/effect_commands_test_util.h"
#include "internal/gamestate/map.h"
#include "internal/movecharacterstate/movecharacterstate.h"
#include "internal/path/path.h"

namespace gamestate {
namespace {

using testutil::Command;
using testutil::EffectGame;
using testutil::SetVariableCommand;
using testutil::V;

// Room 1 (20 x 15): the player at (2, 3), event 4 at (5, 5) with a page of
// `trigger` whose commands add 1 to variable 8, event 6 at (8, 5).
V RoomWithEvents(std::string trigger = "none") {
  using namespace testutil;
  // The map and the room both have ID 1, so the tests find event 4 as Character(1, 1, 4). Variable
  // 8 counts how often the page of event 4 has run; with the default trigger "none" the tests use
  // the event only as a character to act on.
  return List({MapValue(1, {RoomValue(1, 20, 15,
                                      {EventValue(4, 5, 5, {PageRunning(trigger, {SetVariableCommand(8, "+", 1)})}),
                                       EventValue(6, 8, 5, {PageValue("none")})})})});
}

// Here x and y matter only to a "teleport", which passes distance 0; a "direction" move leaves
// them at 0.
data::Command Move(std::string type, data::Dir dir, int64_t distance, int64_t x = 0, int64_t y = 0) {
  data::CommandArgsMoveCharacter args;
  args.Type = std::move(type), args.Dir = dir, args.Distance = distance, args.X = x, args.Y = y;
  return Command(data::CommandNameMoveCharacter, std::move(args));
}

// What value means depends on type: a direction for "direction", but an event ID for "toward" and
// "against", where -1 is the player.
data::Command Turn(std::string type, int64_t value) {
  data::CommandArgsTurnCharacter args;
  args.Type = std::move(type), args.Value = value;
  return Command(data::CommandNameTurnCharacter, std::move(args));
}

data::Command Rotate(int64_t angle) {
  data::CommandArgsRotateCharacter args;
  args.Angle = angle;
  return Command(data::CommandNameRotateCharacter, args);
}

// The kind of the value is not checked against the type here, so a test can pair a property with
// the wrong alternative and see the command refuse it.
data::Command Property(std::string type, std::variant<std::monostate, data::Speed, bool> value) {
  data::CommandArgsSetCharacterProperty args;
  args.Type = std::move(type), args.Value = value;
  return Command(data::CommandNameSetCharacterProperty, std::move(args));
}

data::Command Opacity(int64_t opacity, int64_t time, bool wait) {
  data::CommandArgsSetCharacterOpacity args;
  args.Opacity = opacity, args.Time = time, args.Wait = wait;
  return Command(data::CommandNameSetCharacterOpacity, args);
}

// The colour parts are given in 255ths and kept as fractions: 255 becomes 1, 51 becomes 0.2, -255
// becomes -1 and 102 becomes 0.4. The opacity and tint test compares against these results, so a
// change here must be made there too.
data::Command Tint(int64_t time, bool wait) {
  data::CommandArgsSetCharacterTint args;
  args.Red = 255, args.Green = 51, args.Blue = -255, args.Gray = 102, args.Time = time, args.Wait = wait;
  args.TweenType = "easeIn";
  return Command(data::CommandNameSetCharacterTint, std::move(args));
}

class CharacterCommandsTest : public testutil::EffectGameTest {
 protected:
  CharacterCommandsTest() : EffectGameTest({{"maps", RoomWithEvents()}}) {}

  // Looks the character up anew at each call and dereferences it unchecked, so event 4 must be in
  // the room. It reads the fixture's own game; a test that asks for a Fresh one looks the
  // character up through the reference it got.
  character::Character& Own() { return *game.S().Map.Character(1, 1, 4); }
};

TEST_F(CharacterCommandsTest, AMoveRunsItsStateUntilItEndsAndTheStateIsSavedMeanwhile) {
  game.Run({Move("direction", data::DirDown, 2)});
  game.Tick();
  EXPECT_FALSE(game.Marked());
  const easymsgpack::Value saved = game.SavedInterpreter();
  // The count still holds the full distance of 2 while the first step runs, so a game saved in
  // mid-step keeps the steps it has left.
  EXPECT_EQ(testutil::Number(saved, {"moveCharacterState", "distanceCount"}), 2) << "the first step under way";
  EXPECT_TRUE(Own().IsMoving());
  // Starts at 1 because one tick has already run above. The bound of 200 ends the test with a
  // failure if the move never finishes.
  int64_t ticks = 1;
  for (; ticks < 200 && !game.Marked(); ++ticks) game.Tick();
  EXPECT_TRUE(game.Marked());
  // Only a lower bound: two steps of 16 ticks make 32, and the ticks around them may add to that.
  // Going down by 2 from (5, 5) then ends on (5, 7).
  EXPECT_GT(ticks, 2 * 16) << "two steps at speed 3";
  EXPECT_EQ(Own().Position(), (character::Point{5, 7}));
  EXPECT_FALSE(Own().IsMoving());
}

TEST_F(CharacterCommandsTest, ATeleportPutsTheCharacterOnItsTileAtOnce) {
  game.Run({Move("teleport", data::DirUp, 0, 11, 12)});
  // A single tick reaches the mark, so a teleport does not hold the interpreter as a walked step
  // does.
  game.Tick();
  EXPECT_TRUE(game.Marked());
  EXPECT_EQ(Own().Position(), (character::Point{11, 12}));
}

// The moves search through the game's map of the room: each search, of one
// tick too, sees the characters as they stand when it runs.
TEST_F(CharacterCommandsTest, EachSearchOfTheMovesSeesTheCharactersAsTheyStand) {
  game.Tick();
  movecharacterstate::GameState& moves = game.S().Moves;
  // Asks for the map again at every call and searches from (5, 4) to (5, 6), with the tile of
  // event 4 between them. The straight way takes 2 steps; the way round goes one aside, two down
  // and one back, which makes 4. A search without a route counts as 0 and so matches neither.
  auto steps = [&] {
    const path::Result found = path::Calc(moves.MapForPath(false, false, 20, 15), 5, 4, 5, 6, true, false);
    return found.Route ? found.Route->size() : size_t{0};
  };
  EXPECT_EQ(steps(), 4u) << "around event 4";
  // No tick runs between this change and the next search, so a map of the room kept for the length
  // of a tick would still give 4 here.
  Own().TransferImmediately(5, 9);
  EXPECT_EQ(steps(), 2u) << "it moved off";
  Own().TransferImmediately(5, 5);
  EXPECT_EQ(steps(), 4u) << "it is back";
  // The erased event is still at (5, 5), so the short route shows that erasure alone frees the
  // tile.
  Own().Erase();
  EXPECT_EQ(steps(), 2u) << "an erased event blocks nothing";
}

// The event's route walks it left into the player, whose tile it is: its
// own page on "event" touch runs as the route's sub. The move is over then,
// and the route's next move starts afresh.
TEST_F(CharacterCommandsTest, AnEventThatBumpsIntoThePlayerRunsItsEventTouchPage) {
  EffectGame& bumping = Fresh({{"maps", RoomWithEvents("event")}});
  // Puts the player at (4, 5), directly left of event 4 at (5, 5), so the first move of the route
  // is blocked from its start.
  ASSERT_TRUE(bumping.S().Map.TransferPlayerImmediately(1, 4, 5, nullptr));
  data::CommandArgsSetRoute route;
  // The second move shows that the route goes on after the bump: a step down from the unchanged
  // tile (5, 5) ends on (5, 6).
  route.Commands = {Move("direction", data::DirLeft, 1), Move("direction", data::DirDown, 1)};
  bumping.Run({Command(data::CommandNameSetRoute, route)});
  // Sixty ticks are enough for the bump, the page and the one step down. Running on after them
  // would also reveal a page that started a second time, as variable 8 would pass 1.
  for (int tick = 0; tick < 60; ++tick) bumping.Tick();
  EXPECT_EQ(bumping.Variable(8), 1) << "the page ran once";
  EXPECT_EQ(bumping.S().Map.Character(1, 1, 4)->Position(), (character::Point{5, 6}));
  EXPECT_TRUE(bumping.Root->CurrentMap().NonPageRouteSet().empty()) << "the route has ended";
}

TEST_F(CharacterCommandsTest, TurnsSetTheFacingAndAlwaysCostOneTick) {
  struct Case {
    std::string type;
    int64_t value;
    data::Dir facing;
  };
  // The larger distance decides the facing: from (5, 5) the player at (2, 3) is 3 to the left and
  // 2 up, so "toward" gives left. A type that is none of the three names is taken like
  // "direction", with the value as the facing.
  const Case cases[] = {
      {"direction", data::DirLeft, data::DirLeft},
      {"toward", 6, data::DirRight},      // event 6 lies to the right
      {"against", 6, data::DirLeft},
      {"toward", -1, data::DirLeft},      // the player at (2, 3): farther left than up
      {"toward", 99, data::DirDown},      // no such event: the facing stays
      {"any other", data::DirUp, data::DirUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " " + std::to_string(c.value));
    EffectGame& fresh = Fresh({{"maps", RoomWithEvents()}});
    // Down is the facing that only the case of the missing event 99 expects, so in every other
    // case the turn has to change something to pass.
    fresh.S().Map.Character(1, 1, 4)->SetDir(data::DirDown);
    fresh.Run({Turn(c.type, c.value)});
    fresh.Tick();
    EXPECT_FALSE(fresh.Marked()) << "a turn ends the tick";
    EXPECT_EQ(fresh.S().Map.Character(1, 1, 4)->Dir(), c.facing);
    // The command after the turn runs only in this second tick, even for event 99, where the
    // facing did not change.
    fresh.Tick();
    EXPECT_TRUE(fresh.Marked());
  }
}

TEST_F(CharacterCommandsTest, ATurnWaitsForTheRunningStep) {
  // The step is started on the character itself before the command exists, so the turn meets a
  // character already on its way.
  Own().Move(data::DirRight);
  game.Run({Turn("direction", data::DirUp)});
  int64_t ticks = 0;
  for (; ticks < 100 && !game.Marked(); ++ticks) {
    // Checked before each tick, so the facing is seen at every stage of the step; a turn applied
    // too early would show up here with its tick number.
    if (Own().IsMoving()) {
      EXPECT_EQ(Own().Dir(), data::DirRight) << ticks;
    }
    game.Tick();
  }
  EXPECT_GT(ticks, 10) << "the step at speed 3 ran first";
  EXPECT_EQ(Own().Dir(), data::DirUp);
}

TEST_F(CharacterCommandsTest, RotationsTurnClockwiseByQuarterTurns) {
  struct Case {
    data::Dir from;
    int64_t angle;
    data::Dir to;
  };
  // From left, 270 degrees pass up and right and end at down. The angle 0 leaves the facing as it
  // was but still costs its tick, like the others.
  const Case cases[] = {
      {data::DirLeft, 270, data::DirDown}, {data::DirUp, 90, data::DirRight}, {data::DirRight, 180, data::DirLeft},
      {data::DirDown, 0, data::DirDown},   {data::DirLeft, 90, data::DirUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.angle));
    EffectGame& fresh = Fresh({{"maps", RoomWithEvents()}});
    fresh.S().Map.Character(1, 1, 4)->SetDir(c.from);
    fresh.Run({Rotate(c.angle)});
    fresh.Tick();
    EXPECT_FALSE(fresh.Marked());
    EXPECT_EQ(fresh.S().Map.Character(1, 1, 4)->Dir(), c.to);
    fresh.Tick();
    EXPECT_TRUE(fresh.Marked());
  }
}

// A saved game may hold a diagonal facing: it turns among the diagonals,
// and the character takes it as SetDir takes a diagonal.
TEST_F(CharacterCommandsTest, ARotationFromADiagonalFacingTurnsAmongTheDiagonals) {
  // SetDir does not keep a diagonal, so the facing is brought in the way a save would: the
  // character is encoded, its "dir" entry replaced, and the result decoded into the same
  // character.
  easymsgpack::Writer writer;
  ASSERT_TRUE(Own().EncodeMsgpack(writer));
  easymsgpack::Value saved;
  easymsgpack::Reader reader(writer.bytes());
  ASSERT_TRUE(easymsgpack::ReadValue(reader, saved));
  for (auto& [key, value] : std::get<easymsgpack::Value::Map>(saved.data())) {
    if (key == "dir") value = int64_t{data::DirUpRight};
  }
  easymsgpack::Writer patched;
  easymsgpack::WriteValue(patched, saved);
  easymsgpack::Reader patchedReader(patched.bytes());
  ASSERT_TRUE(Own().DecodeMsgpack(patchedReader));
  // Makes sure the patched entry was really found and taken; otherwise the rotation would start
  // from a straight facing and prove nothing about diagonals.
  ASSERT_EQ(Own().Dir(), data::DirUpRight);
  game.Run({Rotate(90)});
  game.Tick();
  EXPECT_EQ(Own().Dir(), data::DirDown) << "up-right turned to down-right, which faces down";
}

TEST_F(CharacterCommandsTest, ARotationByAnythingButAQuarterTurnIsAnError) {
  // Kept before the run, as the test does not depend on which way the event faces at the start.
  const data::Dir facing = Own().Dir();
  game.Run({Rotate(45)});
  EXPECT_EQ(game.OutcomeOfTick(), "gamestate: invalid angle: 45 at data.CommandNameRouteCharacter");
  EXPECT_EQ(Own().Dir(), facing) << "the facing stays";
}

TEST_F(CharacterCommandsTest, PropertiesOfTheOwnCharacter) {
  // Six commands in one list and one tick: setting a property never holds the interpreter, unlike
  // a turn or a rotation.
  game.Run({Property("speed", data::Speed6), Property("dir_fix", true), Property("through", true),
            Property("walking", false), Property("stepping", true), Property("visibility", false)});
  game.Tick();
  EXPECT_TRUE(game.Marked());
  EXPECT_EQ(Own().Speed(), data::Speed6);
  EXPECT_TRUE(Own().DirFix());
  EXPECT_TRUE(Own().Through());
  EXPECT_FALSE(Own().IsWalking());
  EXPECT_TRUE(Own().IsStepping());
  EXPECT_FALSE(Own().IsVisible());
}

TEST_F(CharacterCommandsTest, AnUnknownPropertyOrAValueOfTheWrongKindIsTheError) {
  struct Case {
    data::Command command;
    std::string error;
  };
  // The errors come from different checks: an unknown type, a value of the wrong kind, and a
  // Speed0 that has the right kind but is refused by SetSpeed itself.
  const Case cases[] = {
      {Property("opacity", true), "invaid set_character_property type: opacity"},
      {Property("through", data::Speed3), "gamestate: set_character_property through takes a bool (event 4 of map 1)"},
      {Property("speed", true), "gamestate: set_character_property speed takes a speed of 1 to 7 (event 4 of map 1)"},
      {Property("speed", data::Speed0), "character: speed must not be 0 at SetSpeed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EffectGame& fresh = Fresh({{"maps", RoomWithEvents()}});
    fresh.Run({c.command});
    // Updates the root directly to get the result itself, whose message is then compared in full.
    base::Result<> ticked = fresh.Root->Update(fresh.Fixture.Manager, false, false, 0);
    ASSERT_FALSE(ticked);
    EXPECT_EQ(ticked.error().Message(), c.error);
  }
}

TEST_F(CharacterCommandsTest, TheImageAndWithItTheFrameAndTheFacing) {
  for (const bool frameAndDir : {false, true}) {
    SCOPED_TRACE(frameAndDir);
    EffectGame& fresh = Fresh({{"maps", RoomWithEvents()}});
    data::CommandArgsSetCharacterImage image;
    image.Image = std::string("talk_16_16");
    image.ImageType = "character";
    // Frame and direction are filled in both rounds, so only the flag decides whether they are
    // applied.
    image.Frame = 2, image.Dir = data::DirLeft, image.UseFrameAndDir = frameAndDir;
    fresh.Run({Command(data::CommandNameSetCharacterImage, std::move(image))});
    fresh.Tick();
    EXPECT_TRUE(fresh.Marked());
    const character::Character& own = *fresh.S().Map.Character(1, 1, 4);
    EXPECT_EQ(own.ImageName(), "talk") << "the name without its cell size";
    EXPECT_EQ(own.ImageType(), "character");
    // The comparison works both ways: with the flag the frame must be 2, without it the frame must
    // not be. This relies on the event not starting with frame 2 or facing left.
    EXPECT_EQ(own.Frame() == 2, frameAndDir);
    EXPECT_EQ(own.Dir() == data::DirLeft, frameAndDir);
  }
}

TEST_F(CharacterCommandsTest, OpacityAndTintWaitWhileTheyChangeWhenAsked) {
  // Plain function pointers, which the lambdas below can fill because they capture nothing; both
  // effects then pass through the same checks.
  struct Case {
    std::string name;
    data::Command (*command)(int64_t time, bool wait);
    bool (*changing)(const character::Character&);
  };
  const Case cases[] = {
      {"opacity", [](int64_t time, bool wait) { return Opacity(51, time, wait); },
       [](const character::Character& c) { return c.IsChangingOpacity(); }},
      {"tint", [](int64_t time, bool wait) { return Tint(time, wait); },
       [](const character::Character& c) { return c.IsChangingTint(); }},
  };
  for (const Case& c : cases) {
    for (const bool wait : {false, true}) {
      SCOPED_TRACE(c.name + (wait ? " wait" : ""));
      EffectGame& fresh = Fresh({{"maps", RoomWithEvents()}});
      fresh.Run({c.command(20, wait)});
      // Without a wait the mark is reached in the first tick, counted as 0, while the change is
      // still running. With a wait the count is above 0 and the change is over.
      const int64_t ticks = fresh.TicksUntilMarked();
      const character::Character& own = *fresh.S().Map.Character(1, 1, 4);
      if (wait) {
        EXPECT_GT(ticks, 0);
        EXPECT_FALSE(c.changing(own)) << "the command moved on once the change had ended";
      } else {
        EXPECT_EQ(ticks, 0);
        EXPECT_TRUE(c.changing(own));
      }
      // The change lasts 20 ticks, so 25 more bring it to its end in the rounds without a wait
      // too.
      for (int tick = 0; tick < 25; ++tick) fresh.Tick();
      if (c.name == "opacity") {
        EXPECT_EQ(own.Opacity(), 51);
      } else {
        EXPECT_EQ(own.Tint().Current(), (std::array<double, 4>{1, 0.2, -1, 0.4}));
      }
    }
  }
}

TEST_F(CharacterCommandsTest, CommandsOfAnEventThatIsNotInTheRoomMoveOnWithoutEffect) {
  data::CommandArgsSetCharacterImage image;
  image.Image = std::string("talk_16_16");
  // The 99 after the list is the event the commands act for. The move, the turn, the rotation and
  // both waits would each take more than a tick on a real character.
  game.Run({Move("direction", data::DirDown, 2), Turn("direction", data::DirLeft), Rotate(90),
            Property("speed", data::Speed2), Command(data::CommandNameSetCharacterImage, image), Opacity(0, 30, true),
            Tint(30, true)},
           99);
  game.Tick();
  EXPECT_TRUE(game.Marked()) << "all in one tick";
  // Event 4 keeps its tile and full opacity, so the commands did not fall back on another
  // character.
  EXPECT_EQ(Own().Position(), (character::Point{5, 5}));
  EXPECT_EQ(Own().Opacity(), 255);
}

}  // namespace
}  // namespace gamestate
