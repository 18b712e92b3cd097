// The animation, screen effect and camera commands on a real game's
// animations, screen, camera and weather: their waits, the ids and places
// of played animations, the tween paths with their countdowns and the
// stops of the program.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "internal/animation/animations.h"
#include "internal/camera/camera.h"
#include "internal/data/character_screen_args.h"
#include "internal/data/picture_animation_args.h"
#include "internal/data/tween_args.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "internal/effectrand/effectrand.h"
#include "internal/gamestate/effect_commands_test_util.h"
#include "internal/gamestate/screen.h"
#include "internal/weather/weather.h"

namespace gamestate {
namespace {

using testutil::Command;
using testutil::EffectGame;
using testutil::Number;

// Places the animation at (40, 50) of the map with no target, at normal speed (100 percent). Id 0
// lets the game choose an id; another one is used as it stands.
data::Command Play(int64_t id, std::string name, std::string playType, bool wait) {
  data::CommandArgsPlayAnimation args;
  args.ID = id;
  args.Animation = std::move(name);
  args.Origin.Type = "map";
  args.Origin.X = 40;
  args.Origin.Y = 50;
  args.Target.Type = "none";
  args.Priority = "top";
  args.PlayType = std::move(playType);
  args.Speed = 100;
  args.Wait = wait;
  return Command(data::CommandNamePlayAnimation, std::move(args));
}

// Power, speed and direction differ from the 9, 9 and "horizontal" that the shake test sets first,
// so a check can tell whose values the screen holds.
data::Command Shake(int64_t time, bool wait) {
  data::CommandArgsShake args;
  args.Power = 3;
  args.Speed = 5;
  args.Time = time;
  args.Wait = wait;
  args.Direction = "vertical";
  return Command(data::CommandNameShake, std::move(args));
}

TEST(ScreenCommandsTest, FadeScreenIsSteppedOverWithALogLineWhateverItsArguments) {
  for (const bool wait : {false, true}) {
    SCOPED_TRACE(wait);
    EffectGame game;
    data::CommandArgsFadeScreen fade;
    fade.Opacity = 255;
    fade.Time = 30;
    fade.Wait = wait;
    game.Run({Command(data::CommandNameFadeScreen, fade)});
    game.Tick();
    EXPECT_TRUE(game.Marked()) << "the list goes on in the same tick";
    ASSERT_EQ(game.Fixture.Log.Lines.size(), 1u);
    EXPECT_EQ(game.Fixture.Log.Lines[0], "gamestate: fade_screen has no effect; event 4 of map 1, room 1");
  }
}

TEST(ScreenCommandsTest, TintScreenWaitsWhileTheTintChanges) {
  for (const bool wait : {false, true}) {
    SCOPED_TRACE(wait);
    EffectGame game;
    data::CommandArgsTintScreen tint;
    // Blue is left at its 0. The expected end values are the inputs over 255: 255 gives 1, 51
    // gives 0.2 and -255 gives -1.
    tint.Red = 255;
    tint.Green = 51;
    tint.Gray = -255;
    tint.Time = 20;
    tint.Wait = wait;
    tint.TweenType = "easeOut";
    game.Run({Command(data::CommandNameTintScreen, tint)});
    // With Wait the list stands still for 20 ticks and goes on with the tint over; without it the
    // list goes on in tick 0 while the tint is still changing.
    EXPECT_EQ(game.TicksUntilMarked(), wait ? 20 : 0);
    EXPECT_EQ(game.S().Screen.IsChangingTint(), !wait);
    // Brings the tint without a wait to its end. For the one with a wait these ticks come after
    // the end, so its colours also have to hold still.
    for (int tick = 0; tick < 20; ++tick) game.Tick();
    const tint::Tint& screen = game.Root->Screen().Tint();
    EXPECT_EQ(screen.Current(), (std::array<double, 4>{1, 0.2, 0, -1}));
    EXPECT_EQ(screen.Red().TweenType(), "easeOut");
  }
}

TEST(ScreenCommandsTest, ShakeWaitsForATimedShakeOnly) {
  struct Case {
    int64_t time;
    bool wait;
    int64_t movesOnInTick;
    int64_t shakeCountThen;  // the screen's count in that tick
  };
  const Case cases[] = {
      {30, true, 30, 0},  {30, false, 0, 30},
      {-1, true, 0, EndlessShake},  // a shake without end moves on at once
      {-5, true, 0, EndlessShake},  // so does any other time below 0
      {0, true, 0, 0},              // 0 stops the shake, and nothing is left to wait for
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.time) + (c.wait ? " wait" : ""));
    EffectGame game;
    game.S().Screen.StartShaking(9, 9, 0, "horizontal");
    game.Run({Shake(c.time, c.wait)});
    EXPECT_EQ(game.TicksUntilMarked(), c.movesOnInTick);
    EXPECT_EQ(game.Root->Screen().State().ShakeCount, c.shakeCountThen);
    if (c.time != 0) {
      EXPECT_EQ(game.Root->Screen().State().ShakePower, 3);
      EXPECT_EQ(game.Root->Screen().State().ShakeDirection, "vertical");
    }
  }
}

TEST(ScreenCommandsTest, WeatherChangesTheGamesWeather) {
  EffectGame game;
  data::CommandArgsWeather weather;
  weather.Type = "snow";
  game.Run({Command(data::CommandNameWeather, weather)});
  EXPECT_EQ(game.TicksUntilMarked(), 0);
  EXPECT_EQ(game.Root->WeatherType(), "snow");
  ASSERT_NE(game.Root->Weather(), nullptr);
  EXPECT_EQ(game.Root->Weather()->Kind(), "snow");
}

// The list of 20 records shuffled with the game's random source after 40
// ticks, with rain falling or not.
std::vector<int64_t> ShuffledAfterTicks(bool rain) {
  EffectGame game;
  if (rain) game.S().Screen.SetWeather("rain");
  for (int tick = 0; tick < 40; ++tick) game.Tick();
  // Records 0 to 19 in their order, so the result after the shuffle depends on the state of the
  // random source alone. A failed lookup gives -1, which no record holds.
  for (int64_t n = 0; n < 20; ++n) EXPECT_TRUE(game.S().Variables.ListPushBack(1, {{"n", n}}));
  game.S().Variables.ListShuffle(1);
  std::vector<int64_t> order;
  for (int64_t i = 0; i < 20; ++i) order.push_back(game.S().Variables.ListGet(1, i, "n").value_or(-1));
  return order;
}

TEST(ScreenCommandsTest, TheWeatherDrawsFromTheEffectsGeneratorApartFromTheGamesRandomSource) {
  // Had the rain drawn from the game's source during the 40 ticks, that source would have moved on
  // and the two orders would differ.
  EXPECT_EQ(ShuffledAfterTicks(true), ShuffledAfterTicks(false));
  EffectGame game;
  game.S().Screen.SetWeather("snow");
  game.Tick();
  ASSERT_NE(game.Root->Weather(), nullptr);
  // Every particle is reborn at the first update, in the 20 x 15 room of
  // 320 x 240 pixels, from the run's generator seeded with 1.
  effectrand::Generator fresh;
  // The draws must come in the weather's own order: x, y, opacity, particle after particle. One
  // draw more or less would shift those that follow. x lies in -100 to 319, y in -100 to 339 and
  // the opacity in 160 to 219.
  for (const weather::Particle& p : game.Root->Weather()->Particles()) {
    const double x = static_cast<double>(fresh.IntBelow(420) - 100);
    const double y = static_cast<double>(fresh.IntBelow(440) - 100);
    EXPECT_EQ(p.X, x);
    EXPECT_EQ(p.Y, y);
    EXPECT_EQ(p.Opacity, 160 + fresh.IntBelow(60));
  }
}

// A saved game's ground animations: the current room's background is taken
// up; another room's, which no layer plays, is dropped on loading.
TEST(ScreenCommandsTest, AResumedGameDropsTheGroundAnimationsOfOtherRooms) {
  EffectGame game;
  assets::Archive archive;
  for (const char* id : {"glow", "backgrounds/dusk", "backgrounds/night"}) {
    const std::string text = testutil::HeldAnimation(40);
    archive[std::string("animations/") + id + ".json"] = assets::Bytes(text.begin(), text.end());
  }
  ASSERT_TRUE(game.Fixture.Store.Set(std::move(archive), {}));
  // Map 1, room 1 is where the game is, so "dusk" belongs to the current room while "night" has
  // been given to none of its layers.
  game.S().Screen.SetBackground(1, 1, "dusk");
  game.Tick();
  // A second, separate set of animations plays both backgrounds. Its encoding goes into the saved
  // game below in place of the game's own animations, which gives a save with a leftover that no
  // layer of the current room plays.
  animation::Animations saved(game.Fixture.AnimationAssets, game.Fixture.Audio, game.Fixture.Effects);
  const int64_t dusk = saved.PlayGroundAnimation("backgrounds/dusk", "background");
  const int64_t night = saved.PlayGroundAnimation("backgrounds/night", "background");
  // The game's saved entries and the animations' entry.
  easymsgpack::Writer entries, animations;
  ASSERT_TRUE(game.Root->EncodeMsgpack(entries));
  ASSERT_TRUE(saved.EncodeMsgpack(animations));
  // A msgpack map is its entry count followed by the keys and values in a row. So an entry is
  // added by writing a header with the count plus one, the remaining bytes of the old map as they
  // are, and the new key and value behind them.
  easymsgpack::Reader reader(entries.bytes());
  base::Result<int64_t> count = reader.ReadMapLen();
  ASSERT_TRUE(count);
  easymsgpack::Writer bytes;
  bytes.WriteMapHeader(static_cast<size_t>(*count) + 1);
  bytes.WriteRaw(reader.rest());
  bytes.WriteString("animations");
  bytes.WriteRaw(animations.bytes());
  base::Result<std::unique_ptr<Game>> resumed = Game::Resume(
      std::span(reinterpret_cast<const uint8_t*>(bytes.bytes().data()), bytes.bytes().size()), game.Fixture.host);
  ASSERT_TRUE(resumed) << resumed.error().Message();
  // Right after loading the night animation is still there; it is the first update that drops it.
  ASSERT_NE((*resumed)->Animations().Find(night), nullptr);
  ASSERT_TRUE((*resumed)->Update(game.Fixture.Manager, false, false, 0));
  // Found under its old id, so the saved animation was taken up and not started anew.
  EXPECT_NE((*resumed)->Animations().Find(dusk), nullptr);
  EXPECT_EQ((*resumed)->Animations().Find(night), nullptr);
}

// X, Y and the centre matter for a map target alone; for a character they are set but not read.
// The glide's length is given as a time in ticks, with 0 for a jump.
data::CommandArgsMoveCamera CameraTo(std::string type, int64_t id, int64_t time, bool wait, bool follow = false) {
  data::CommandArgsMoveCamera args;
  args.TargetType = std::move(type);
  args.TargetID = id;
  args.X = 200;
  args.Y = 100;
  args.CenterX = args.CenterY = 0.5;
  args.MoveValueType = "time";
  args.MoveValue = time;
  args.TweenType = "linear";
  args.Wait = wait;
  args.Follow = follow;
  return args;
}

// The glide's first tick runs in the focus itself, so a glide of 10 ticks
// ends in the 9th tick after the command's.
TEST(CameraCommandsTest, MoveCameraWaitsForTheGlide) {
  // targetType and targetID are what the camera must hold in the tick the list moves on; -1 is the
  // expected id for a map target as well as for the player.
  struct Case {
    std::string name;
    data::CommandArgsMoveCamera args;
    int64_t movesOnInTick;
    std::string targetType;
    int64_t targetID;
    bool glidingThen = false;  // in the tick it moves on
  };
  const std::vector<Case> cases = {
      {"map with wait", CameraTo("map", 0, 10, true), 9, "map", -1},
      {"map without wait", CameraTo("map", 0, 10, false), 0, "map", -1, true},
      {"map in no time", CameraTo("map", 0, 0, true), 0, "map", -1},
      {"own event", CameraTo("character", 0, 10, true, true), 9, "character", 4},
      {"the player", CameraTo("character", -1, 10, true, true), 9, "character", -1},
      // The camera stays on the player, where a new game puts it.
      {"an event not in the room", CameraTo("character", 9, 10, true, true), 0, "character", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectGame game;
    game.Run({Command(data::CommandNameMoveCamera, c.args)});
    EXPECT_EQ(game.TicksUntilMarked(), c.movesOnInTick);
    const camera::Camera::Saved& camera = game.Root->Camera().Fields();
    EXPECT_EQ(camera.TargetType, c.targetType);
    EXPECT_EQ(camera.TargetID, c.targetID);
    if (c.targetType == "map") {
      EXPECT_EQ(camera.TargetX, 200);
    }
    EXPECT_EQ(game.Root->Camera().IsMoving(), c.glidingThen);
  }
}

TEST(CameraCommandsTest, AnUnknownTargetTypeIsAnError) {
  EffectGame game;
  game.Run({Command(data::CommandNameMoveCamera, CameraTo("sky", 0, 10, true))});
  // An unknown kind is not stepped over like a missing character: the update fails with this
  // message.
  EXPECT_EQ(game.OutcomeOfTick(), "gamestate: CommandNameMoveCamera invalid targetType sky");
}

TEST(AnimationCommandsTest, PlayAnimationWaitsWhileItPlays) {
  EffectGame game;
  game.Run({Play(0, "spark", "oneshot", true)});
  game.Tick();
  ASSERT_NE(game.Animation(10000), nullptr) << "an automatic id from 10000";
  EXPECT_EQ(Number(game.SavedInterpreter(), {"waitingId"}), 10000);
  // A document of frames 0 to 10 lasts 11 frames: 23 ticks at 0.49 a tick.
  for (int tick = 1; tick < 23; ++tick) {
    game.Tick();
    EXPECT_TRUE(game.Root->Animations().IsPlaying(10000)) << tick;
    EXPECT_FALSE(game.Marked()) << tick;
  }
  game.Tick();
  EXPECT_EQ(game.Animation(10000), nullptr);
  EXPECT_TRUE(game.Marked()) << "it moves on in the tick the animation ends";
}

TEST(AnimationCommandsTest, PlayAnimationOfALoopWithWaitNeverMovesOn) {
  EffectGame game;
  game.Run({Play(7, "spark", "loop", true)});
  // -1 means that the mark was not reached within the 300 ticks. The saved wait goes by the id
  // given, 7, and stays in place so that a loaded game goes on waiting.
  EXPECT_EQ(game.TicksUntilMarked(300), -1);
  EXPECT_TRUE(game.Root->Animations().IsPlaying(7));
  EXPECT_EQ(Number(game.SavedInterpreter(), {"waitingId"}), 7);
  const easymsgpack::Value saved = game.SavedInterpreter();
  ASSERT_NE(saved.Find("waitingCommand"), nullptr);
  EXPECT_EQ(saved.Find("waitingCommand")->Get<bool>() != nullptr && *saved.Find("waitingCommand")->Get<bool>(), true);
}

TEST(AnimationCommandsTest, PlayAnimationWithoutWaitMovesOnAndForgetsTheId) {
  EffectGame game;
  // The wait command behind it keeps the list from finishing, so there is still an interpreter
  // whose saved state can be read.
  game.Run({Play(0, "spark", "oneshot", false), testutil::WaitCommand(5)});
  game.Tick();
  EXPECT_NE(game.Animation(10000), nullptr);
  const easymsgpack::Value saved = game.SavedInterpreter();
  EXPECT_EQ(Number(saved, {"waitingId"}), 0);
  EXPECT_EQ(Number(saved, {"waitingCount"}), 5) << "the next command runs in the same tick";
}

TEST(AnimationCommandsTest, PlayAnimationResolvesItsIdSpeedAndPlaces) {
  data::CommandArgsPlayAnimation args;
  // With the value types set to variable, the numbers are variable ids: ID 3 reads 12, Speed 4
  // reads 250 (2.5 once taken as a percentage), and the target's X and Y read 250 and 12.
  args.IDValueType = data::ValueTypeVariable;
  args.ID = 3;
  args.Animation = std::string("glow");
  args.Origin.Type = "character";  // id 0: the interpreter's event
  args.Origin.Attach = true;
  args.Target.Type = "map";
  args.Target.PosValueType = data::ValueTypeVariable;
  args.Target.X = 4;
  args.Target.Y = 3;
  args.Priority = "bottom";
  args.PlayType = "loop";
  args.SpeedValueType = data::ValueTypeVariable;
  args.Speed = 4;
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced);
    EffectGame game;
    ASSERT_TRUE(game.S().Variables.SetVariableValue(3, 12));
    ASSERT_TRUE(game.S().Variables.SetVariableValue(4, 250));
    data::CommandList commands = {Command(data::CommandNamePlayAnimation, args)};
    // The second play uses the fixed id 12, the same that variable 3 gave the first. The two
    // differ in their origin, "character" against "map", which tells which one is left.
    if (replaced) commands.push_back(Play(12, "spark", "loop", false));
    game.Run(std::move(commands));
    EXPECT_EQ(game.TicksUntilMarked(), 0);
    const animation::Animation* played = game.Animation(12);
    ASSERT_NE(played, nullptr);
    if (replaced) {
      EXPECT_EQ(played->OriginType, "map") << "a second play under the id replaced the first";
      continue;
    }
    EXPECT_EQ(played->OriginType, "character");
    // PositionOf passes the 0 on, and the animations' PlayAnimation, which is also given the
    // event's id, turns it into 4.
    EXPECT_EQ(played->OriginID, 4);
    EXPECT_TRUE(played->OriginAttach);
    EXPECT_EQ(played->TargetType, "map");
    EXPECT_EQ(played->Priority, "bottom");
    EXPECT_DOUBLE_EQ(played->Speed.Current(), 2.5);
  }
}

// A "multi" pair is first and last id, both included: 4 to 20000 removes 4 and 10000. With the
// last below the first, as in 3 to 1, nothing goes. A range up to INT64_MAX has to finish too,
// which stepping through its numbers one by one would not.
TEST(AnimationCommandsTest, EraseAnimationBySelection) {
  struct Case {
    std::string selectType;
    easymsgpack::Value ids;
    std::vector<int64_t> left;
  };
  // A range erases every id in use within it, negative and large ones too.
  const std::vector<Case> cases = {
      {"single", int64_t{3}, {-7, 2, 4, 10000, 3000000}},
      {"multi", easymsgpack::Value::Array{int64_t{3}, int64_t{4}}, {-7, 2, 10000, 3000000}},
      {"multi", easymsgpack::Value::Array{int64_t{4}, int64_t{20000}}, {-7, 2, 3, 3000000}},
      {"multi", easymsgpack::Value::Array{int64_t{-10}, int64_t{3}}, {4, 10000, 3000000}},
      {"multi", easymsgpack::Value::Array{int64_t{5}, INT64_MAX}, {-7, 2, 3, 4}},
      {"multi", easymsgpack::Value::Array{int64_t{3}, int64_t{1}}, {-7, 2, 3, 4, 10000, 3000000}},
      {"all", easymsgpack::Value(), {}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << c.selectType << " " << i);
    EffectGame game;
    data::CommandArgsEraseAnimation erase;
    erase.ID = c.ids;
    erase.SelectType = c.selectType;
    // Play(0, ...) ends up as 10000, the first automatic id, in spite of the ids taken by hand
    // before it.
    game.Run({Play(-7, "glow", "loop", false), Play(2, "glow", "loop", false), Play(3, "glow", "loop", false),
              Play(4, "glow", "loop", false), Play(0, "glow", "loop", false), Play(3000000, "glow", "loop", false),
              Command(data::CommandNameEraseAnimation, erase)});
    EXPECT_EQ(game.TicksUntilMarked(), 0);
    std::vector<int64_t> left;
    for (const int64_t id : {-7, 2, 3, 4, 10000, 3000000}) {
      if (game.Animation(id) != nullptr) left.push_back(id);
    }
    EXPECT_EQ(left, c.left);
  }
}

// Each tween of a playing animation, with and without its wait.
TEST(AnimationCommandsTest, TweensRunTheirCourseAndTheirWaitsCountTheTicks) {
  // command builds the tween for a time and a wait; atEnd checks the animation once the course has
  // run. The same pair serves all four runs of a case: times 0 and 20, each with and without the
  // wait.
  struct Case {
    std::string name;
    std::function<data::Command(int64_t time, bool wait)> command;
    std::function<void(const animation::Animation&)> atEnd;
  };
  const std::vector<Case> cases = {
      {"move",
       [](int64_t time, bool wait) {
         data::CommandArgsMoveAnimation a;
         a.ID = 5, a.X = 90, a.Y = -20, a.Time = time, a.Wait = wait;
         return Command(data::CommandNameMoveAnimation, a);
       },
       [](const animation::Animation& a) {
         EXPECT_DOUBLE_EQ(a.X.Current(), 90);
         EXPECT_DOUBLE_EQ(a.Y.Current(), -20);
       }},
      {"scale",
       [](int64_t time, bool wait) {
         data::CommandArgsScaleAnimation a;
         // The tween type is set in this case alone, to see that it reaches the animation.
         a.ID = 5, a.ScaleX = 300, a.ScaleY = 50, a.Time = time, a.Wait = wait, a.TweenType = "easeInEaseOut";
         return Command(data::CommandNameScaleAnimation, a);
       },
       [](const animation::Animation& a) {
         EXPECT_DOUBLE_EQ(a.ScaleX.Current(), 3);
         EXPECT_DOUBLE_EQ(a.ScaleY.Current(), 0.5);
         EXPECT_EQ(a.ScaleY.TweenType(), "easeInEaseOut");
       }},
      {"rotate",
       [](int64_t time, bool wait) {
         data::CommandArgsRotateAnimation a;
         a.ID = 5, a.Angle = 45, a.Time = time, a.Wait = wait;
         return Command(data::CommandNameRotateAnimation, a);
       },
       [](const animation::Animation& a) { EXPECT_DOUBLE_EQ(a.Angle.Current(), std::numbers::pi / 4); }},
      {"fade",
       [](int64_t time, bool wait) {
         data::CommandArgsFadeAnimation a;
         a.ID = 5, a.Opacity = 0, a.Time = time, a.Wait = wait;
         return Command(data::CommandNameFadeAnimation, a);
       },
       [](const animation::Animation& a) { EXPECT_DOUBLE_EQ(a.Opacity.Current(), 0); }},
      {"tint",
       [](int64_t time, bool wait) {
         data::CommandArgsTintAnimation a;
         // Over 255 these come to 0.4, 1, -0.2 and 1; the range runs below 0, too.
         a.ID = 5, a.Red = 102, a.Green = 255, a.Blue = -51, a.Gray = 255, a.Time = time, a.Wait = wait;
         return Command(data::CommandNameTintAnimation, a);
       },
       [](const animation::Animation& a) {
         EXPECT_EQ(a.Tint.Current(), (std::array<double, 4>{0.4, 1, -0.2, 1}));
       }},
      {"speed",
       [](int64_t time, bool wait) {
         data::CommandArgsChangeAnimationSpeed a;
         a.ID = 5, a.Speed = 50, a.Time = time, a.Wait = wait;
         return Command(data::CommandNameChangeAnimationSpeed, a);
       },
       [](const animation::Animation& a) { EXPECT_DOUBLE_EQ(a.Speed.Current(), 0.5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int64_t time : {int64_t{0}, int64_t{20}}) {
      SCOPED_TRACE(time);
      {
        EffectGame waiting;
        waiting.Run({Play(5, "glow", "loop", false), c.command(time, true)});
        // The wait is as long as the course: 20 ticks for 20, and none for 0, where the values are
        // in place in the command's own tick.
        EXPECT_EQ(waiting.TicksUntilMarked(), time);
        ASSERT_NE(waiting.Animation(5), nullptr);
        c.atEnd(*waiting.Animation(5));
      }

      // A new game, so that the run before leaves nothing behind. The list goes on at once and the
      // tween needs time further ticks to end, which for 0 is none.
      EffectGame going;
      going.Run({Play(5, "glow", "loop", false), c.command(time, false)});
      EXPECT_EQ(going.TicksUntilMarked(), 0);
      for (int64_t tick = 0; tick < time; ++tick) going.Tick();
      c.atEnd(*going.Animation(5));
    }
  }
}

}  // namespace
}  // namespace gamestate
