// The picture and background commands on a real game's pictures: units,
// tween paths with their countdowns, erasing, image and text changes, the
// text picture that holds every interpreter and the room images.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "internal/data/picture_animation_args.h"
#include "internal/data/tween_args.h"
#include "internal/gamestate/effect_commands_test_util.h"
#include "internal/picture/picture.h"

namespace gamestate {
namespace {

using testutil::Command;
using testutil::EffectGame;
using testutil::List;
using testutil::Number;
using testutil::Object;
using testutil::Text;
using testutil::TextKey;
using testutil::Tween;
using testutil::V;

// Builds a show command for a fully opaque, unscaled picture: scale 100 is read as a factor of 1
// and opacity 255 as 1. The value types keep their defaults, so x and y are plain coordinates and
// not variable ids. The id is passed through unchecked, which lets the error test hand in one past
// the limit.
data::Command ShowPicture(int64_t id, int64_t x, int64_t y, std::string image = "sign") {
  data::CommandArgsShowPicture args;
  args.ID = id;
  args.X = x;
  args.Y = y;
  args.ScaleX = args.ScaleY = 100;
  args.Opacity = 255;
  args.Image = std::move(image);
  args.Priority = "top";
  return Command(data::CommandNameShowPicture, std::move(args));
}

// A styleID of 0 stands for no style, since UsesMessageStyle is derived from it. The speaker is
// event 4 in every case, so a test that passes style 1 can look for the talking animation on
// character 4.
data::Command ShowText(int64_t id, int textID, bool waitForCompletion, int64_t styleID = 0) {
  data::CommandArgsShowTextPicture args;
  args.ID = id;
  args.X = 10;
  args.Y = 20;
  args.ScaleX = args.ScaleY = 100;
  args.Opacity = 255;
  args.TextID = testutil::TextID(textID);
  args.WaitForCompletion = waitForCompletion;
  args.UsesMessageStyle = styleID != 0;
  args.MessageStyleID = styleID;
  args.SpeakerEventID = 4;
  return Command(data::CommandNameShowTextPicture, std::move(args));
}

// Texts 1 ("Gold: \v[5]") and 2 ("Now \v[5]"); style 1 types a character
// every 2 ticks and plays the talking animation "talk" on its speaker until
// the text is shown.
std::vector<std::pair<std::string, V>> TextsAndStyles() {
  // The doubled backslash is C++ escaping; the project receives \v[5], which is replaced by the
  // value of variable 5. With 42 in that variable text 1 reads "Gold: 42", and the waiting test
  // counts its ticks from that length.
  return {{"texts", Object({{TextKey(1), Object({{"data", Object({{"en", "Gold: \\v[5]"}})}})},
                            {TextKey(2), Object({{"data", Object({{"en", "Now \\v[5]"}})}})}})},
          {"messageStyles",
           List({Object({{"id", int64_t{1}},
                         {"name", "slow"},
                         {"typingEffectDelay", int64_t{2}},
                         {"soundEffect", ""},
                         {"characterAnim", Object({{"image", "talk"},
                                                   {"imageType", "character"},
                                                   {"speed", int64_t{3}},
                                                   {"finishTrigger", "message"}})}})})}};
}

// Fills most fields with a value that differs from its neighbour's, so a swapped or dropped field
// shows up in the saved picture. X and Y are the exception: they share variable 7.
TEST(PictureCommandsTest, ShowPictureTakesTheProjectsUnits) {
  EffectGame game;
  ASSERT_TRUE(game.S().Variables.SetVariableValue(7, 33));
  data::CommandArgsShowPicture args;
  args.ID = 3;
  // This makes X and Y ids of variables instead of coordinates. The 7 in both is looked up and
  // gives 33, so the picture has to stand at (33, 33); a position of (7, 7) would mean the ids
  // were used as they are.
  args.PosValueType = data::ValueTypeVariable;
  args.X = 7;  // variable 7 for both
  args.Y = 7;
  args.Z = 4;
  args.ScaleX = 50;
  args.ScaleY = 200;
  args.Angle = 90;
  args.Opacity = 128;
  args.OriginX = -1;
  args.AnchorY = 0.5;
  args.CoordinateType = "screen";
  args.BlendType = "add";
  args.Touchable = true;
  args.Image = std::string("sign");
  args.Priority = "bottom";
  args.AnimationSpeed = data::Speed4;
  game.Run({Command(data::CommandNameShowPicture, args)});
  EXPECT_EQ(game.TicksUntilMarked(), 0) << "it moves on in its tick";

  // The saved picture holds converted units, not the command's: percent becomes a factor (50 to
  // 0.5, 200 to 2), degrees become radians (90 to pi / 2) and opacity is divided by 255. Origin,
  // anchor and animation speed are stored as given.
  const easymsgpack::Value saved = game.SavedPicture(3);
  EXPECT_EQ(Text(saved, {"imageName"}), "sign");
  EXPECT_EQ(game.Root->Pictures().PicturePosition(3), (std::pair<int64_t, int64_t>{33, 33}));
  EXPECT_EQ(Tween(saved, {"z"}).Current(), 4);
  EXPECT_DOUBLE_EQ(Tween(saved, {"scaleX"}).Current(), 0.5);
  EXPECT_DOUBLE_EQ(Tween(saved, {"scaleY"}).Current(), 2);
  EXPECT_DOUBLE_EQ(Tween(saved, {"angle"}).Current(), std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(Tween(saved, {"opacity"}).Current(), 128.0 / 255);
  EXPECT_EQ(Number(saved, {"originX"}), -1);
  EXPECT_EQ(Number(saved, {"anchorY"}), 0.5);
  EXPECT_EQ(Text(saved, {"coordinateType"}), "screen");
  EXPECT_EQ(Text(saved, {"blendType"}), "add");
  EXPECT_EQ(Text(saved, {"priority"}), "bottom");
  EXPECT_EQ(Number(saved, {"animationSpeed"}), 4);
  EXPECT_EQ(saved.Find("touchable")->Get<bool>() != nullptr && *saved.Find("touchable")->Get<bool>(), true);
}

// Each tween, with and without its wait: where the picture is when the
// interpreter moves on, and in which tick it does.
TEST(PictureCommandsTest, TweensRunTheirCourseAndTheirWaitsCountTheTicks) {
  // One tween command and its expected end. The command is a function of time and wait so that
  // each case can be built in four variants. atEnd receives the game as well as the saved picture
  // because the moves read their position from the live pictures, while the others read the saved
  // tweens.
  struct Case {
    std::string name;
    std::function<data::Command(int64_t time, bool wait)> command;
    std::function<void(const easymsgpack::Value& saved, EffectGame& game)> atEnd;
  };
  // The picture starts at (40, 30), so the relative move by (10, -4) ends at (50, 26) while the
  // absolute one ends at (10, -4). Opacity and tint are divided by 255: 51 gives 0.2, 102 gives
  // 0.4, and a tint may go down to -1.
  const std::vector<Case> cases = {
      {"move relative",
       [](int64_t time, bool wait) {
         data::CommandArgsMovePicture a;
         a.ID = 1, a.X = 10, a.Y = -4, a.MovePosType = "relative", a.Time = time, a.Wait = wait;
         return Command(data::CommandNameMovePicture, a);
       },
       [](const easymsgpack::Value&, EffectGame& game) {
         EXPECT_EQ(game.Root->Pictures().PicturePosition(1), (std::pair<int64_t, int64_t>{50, 26}));
       }},
      {"move to",
       [](int64_t time, bool wait) {
         data::CommandArgsMovePicture a;
         a.ID = 1, a.X = 10, a.Y = -4, a.MovePosType = "absolute", a.Time = time, a.Wait = wait;
         return Command(data::CommandNameMovePicture, a);
       },
       [](const easymsgpack::Value&, EffectGame& game) {
         EXPECT_EQ(game.Root->Pictures().PicturePosition(1), (std::pair<int64_t, int64_t>{10, -4}));
       }},
      {"scale",
       [](int64_t time, bool wait) {
         data::CommandArgsScalePicture a;
         a.ID = 1, a.ScaleX = 150, a.ScaleY = 25, a.Time = time, a.Wait = wait, a.TweenType = "easeIn";
         return Command(data::CommandNameScalePicture, a);
       },
       [](const easymsgpack::Value& saved, EffectGame&) {
         EXPECT_DOUBLE_EQ(Tween(saved, {"scaleX"}).Current(), 1.5);
         EXPECT_DOUBLE_EQ(Tween(saved, {"scaleY"}).Current(), 0.25);
         EXPECT_EQ(Tween(saved, {"scaleX"}).TweenType(), "easeIn");
       }},
      {"rotate",
       [](int64_t time, bool wait) {
         data::CommandArgsRotatePicture a;
         a.ID = 1, a.Angle = -180, a.Time = time, a.Wait = wait;
         return Command(data::CommandNameRotatePicture, a);
       },
       [](const easymsgpack::Value& saved, EffectGame&) {
         EXPECT_DOUBLE_EQ(Tween(saved, {"angle"}).Current(), -std::numbers::pi);
       }},
      {"fade",
       [](int64_t time, bool wait) {
         data::CommandArgsFadePicture a;
         a.ID = 1, a.Opacity = 51, a.Time = time, a.Wait = wait;
         return Command(data::CommandNameFadePicture, a);
       },
       [](const easymsgpack::Value& saved, EffectGame&) {
         EXPECT_DOUBLE_EQ(Tween(saved, {"opacity"}).Current(), 0.2);
       }},
      {"tint",
       [](int64_t time, bool wait) {
         data::CommandArgsTintPicture a;
         a.ID = 1, a.Red = 255, a.Green = -255, a.Blue = 51, a.Gray = 102, a.Time = time, a.Wait = wait;
         return Command(data::CommandNameTintPicture, a);
       },
       [](const easymsgpack::Value& saved, EffectGame&) {
         EXPECT_DOUBLE_EQ(Tween(saved, {"tint", "red"}).Current(), 1);
         EXPECT_DOUBLE_EQ(Tween(saved, {"tint", "green"}).Current(), -1);
         EXPECT_DOUBLE_EQ(Tween(saved, {"tint", "blue"}).Current(), 0.2);
         EXPECT_DOUBLE_EQ(Tween(saved, {"tint", "gray"}).Current(), 0.4);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Time 0 covers the change that applies at once: it has to be in place after the command's own
    // tick, and even with wait it must not cost a further tick.
    for (const int64_t time : {int64_t{0}, int64_t{20}}) {
      {
        // Each variant gets a fresh game, because a second command on the same picture would start
        // from where the first had left it, and the relative move would then end at (60, 22).
        EffectGame waiting;
        waiting.Run({ShowPicture(1, 40, 30), c.command(time, true)});
        EXPECT_EQ(waiting.TicksUntilMarked(), time) << "with wait it moves on in the time-th tick after its own";
        c.atEnd(waiting.SavedPicture(1), waiting);
      }
      EffectGame going;
      going.Run({ShowPicture(1, 40, 30), c.command(time, false)});
      EXPECT_EQ(going.TicksUntilMarked(), 0) << "without wait it moves on at once";
      // Counting to the mark has already run the command's own tick, so time more ticks bring the
      // tween to its end, the same total as in the waiting variant.
      for (int64_t tick = 0; tick < time; ++tick) going.Tick();
      c.atEnd(going.SavedPicture(1), going);
    }
  }
}

// Follows one wait tick by tick where the table above looks only at the end. The first tick runs
// the commands, the next 19 must neither set the mark nor bring the picture to x = 15, and the one
// after them must do both.
TEST(PictureCommandsTest, ARelativeMoveByTenWithWaitMovesOnInTheTwentiethTick) {
  EffectGame game;
  data::CommandArgsMovePicture move;
  move.ID = 2, move.X = 10, move.MovePosType = "relative", move.Time = 20, move.Wait = true;
  game.Run({ShowPicture(2, 5, 5), Command(data::CommandNameMovePicture, move)});
  game.Tick();
  EXPECT_FALSE(game.Marked());
  for (int tick = 1; tick < 20; ++tick) {
    game.Tick();
    EXPECT_FALSE(game.Marked()) << tick;
    EXPECT_LT(game.Root->Pictures().PicturePosition(2).first, 15) << tick;
  }
  game.Tick();
  EXPECT_TRUE(game.Marked());
  EXPECT_EQ(game.Root->Pictures().PicturePosition(2), (std::pair<int64_t, int64_t>{15, 5}));
}

TEST(PictureCommandsTest, ErasePictureBySelection) {
  // For "multi" the two ids are the ends of an inclusive range, not a list: {3, 5} removes 4 as
  // well and leaves 2 and 6. The upper end may lie far beyond the pictures shown, so {5, 900000}
  // removes 5 and 6. "all" needs no ids and is given nil.
  struct Case {
    std::string selectType;
    easymsgpack::Value ids;
    std::vector<int64_t> left;
  };
  const std::vector<Case> cases = {
      {"single", int64_t{4}, {2, 3, 5, 6}},
      {"multi", easymsgpack::Value::Array{int64_t{3}, int64_t{5}}, {2, 6}},
      {"multi", easymsgpack::Value::Array{int64_t{5}, int64_t{900000}}, {2, 3, 4}},
      {"all", easymsgpack::Value(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selectType);
    EffectGame game;
    data::CommandArgsErasePicture erase;
    erase.ID = c.ids;
    erase.SelectType = c.selectType;
    data::CommandList commands;
    for (int64_t id = 2; id <= 6; ++id) commands.push_back(ShowPicture(id, 0, 0));
    commands.push_back(Command(data::CommandNameErasePicture, erase));
    game.Run(std::move(commands));
    EXPECT_EQ(game.TicksUntilMarked(), 0);
    std::vector<int64_t> left;
    // The search starts below the first picture shown, so an entry appearing under 0 or 1 would
    // fail the comparison too.
    for (int64_t id = 0; id <= 6; ++id) {
      if (!game.SavedPicture(id).IsNil()) left.push_back(id);
    }
    EXPECT_EQ(left, c.left);
  }
}

TEST(PictureCommandsTest, ErrorsOfThePicturesEndTheStep) {
  {
    EffectGame game;
    data::CommandArgsErasePicture erase;
    erase.ID = std::string("three");
    erase.SelectType = "single";
    game.Run({Command(data::CommandNameErasePicture, erase)});
    // Update is called directly because the test needs the result it returns: an error inside a
    // command has to come out of the whole step, with its text unchanged.
    base::Result<> ticked = game.Root->Update(game.Fixture.Manager, false, false, 0);
    ASSERT_FALSE(ticked);
    EXPECT_EQ(ticked.error().String(), "gamestate: three must be integer but not");
  }
  EffectGame far;
  far.Run({ShowPicture(picture::MaxID + 1, 0, 0)});
  base::Result<> ticked = far.Root->Update(far.Fixture.Manager, false, false, 0);
  ASSERT_FALSE(ticked);
  EXPECT_NE(ticked.error().String().find("65536"), std::string::npos) << ticked.error().String();
  // The mark lies behind the failing command, so it must stay unset: the interpreter does not skip
  // the error and carry on.
  EXPECT_FALSE(far.Marked());
}

TEST(PictureCommandsTest, ChangePictureImageShowsAnotherImage) {
  EffectGame game;
  data::CommandArgsChangePictureImage change;
  change.ID = 1;
  change.Image = std::string("board");
  game.Run({ShowPicture(1, 0, 0), Command(data::CommandNameChangePictureImage, change)});
  EXPECT_EQ(game.TicksUntilMarked(), 0);
  EXPECT_EQ(Text(game.SavedPicture(1), {"imageName"}), "board");
  // The size has to follow the new image, not only the name; 6 by 6 is what "board" measures.
  EXPECT_EQ(game.Root->Pictures().PictureSize(1), (std::pair<int64_t, int64_t>{6, 6}));
}

TEST(PictureCommandsTest, ATextPictureShowsTheValueOfItsFirstRendering) {
  EffectGame game(TextsAndStyles());
  ASSERT_TRUE(game.S().Variables.SetVariableValue(5, 3));
  // All three commands run in one tick, with the assignment between the two texts. Picture 1
  // therefore has to keep 3 although variable 5 is already 8 when the save is read, and picture 2
  // has to hold 8.
  game.Run({ShowText(1, 1, false), testutil::SetVariableCommand(5, "=", 8), ShowText(2, 1, false)});
  EXPECT_EQ(game.TicksUntilMarked(), 0);
  const easymsgpack::Value first = game.SavedPicture(1);
  EXPECT_EQ(Text(first, {"priority"}), "text");
  EXPECT_EQ(Number(first, {"gameStateValuesSnapshot", "globalNumbers", "5"}), 3);
  EXPECT_EQ(Number(game.SavedPicture(2), {"gameStateValuesSnapshot", "globalNumbers", "5"}), 8);

  data::CommandArgsChangePictureText change;
  change.ID = 1;
  change.TextID = testutil::TextID(2);
  game.Run({Command(data::CommandNameChangePictureText, change)});
  // The first run has left its mark in variable 1. It is cleared before the next count, which
  // would otherwise report the old mark instead of the second run's.
  ASSERT_TRUE(game.S().Variables.SetVariableValue(1, 0));
  EXPECT_EQ(game.TicksUntilMarked(), 0);
  EXPECT_EQ(Number(game.SavedPicture(1), {"gameStateValuesSnapshot", "globalNumbers", "5"}), 8)
      << "a changed text takes a new snapshot";
}

// The text picture that waits for completion holds every interpreter, the
// one that showed it included, until its text is typed; no countdown runs
// meanwhile. Its speaker plays the style's talking animation while it types.
TEST(PictureCommandsTest, ATextPictureThatWaitsHoldsEveryInterpreterUntilTyped) {
  EffectGame game(TextsAndStyles());
  ASSERT_TRUE(game.S().Variables.SetVariableValue(5, 42));
  game.Run({ShowText(1, 1, true, 1)});
  // A second interpreter that never touches the text picture. Its wait and its write to variable 2
  // show whether the gate stops the others too, and when their countdowns begin.
  game.Run({testutil::WaitCommand(3), testutil::SetVariableCommand(2, "=", 1)});
  game.Tick();
  EXPECT_FALSE(game.Marked()) << "the command itself moved on, but the gate is shut at the next step";
  EXPECT_FALSE(game.Root->Pictures().CanProceed());
  EXPECT_EQ(game.Root->CurrentMap().FindCharacter(4)->Get().ImageName(), "talk");
  int64_t held = 0;
  // The limit of 100 ends the loop if the gate never opens; the check on held below then fails
  // instead of the test hanging.
  while (!game.Root->Pictures().CanProceed() && held < 100) {
    EXPECT_FALSE(game.Marked());
    EXPECT_EQ(game.Variable(2), 0);
    game.Tick();
    ++held;
  }
  // "Gold: 42" is 8 characters, one every 2 ticks.
  EXPECT_GE(held, 14);
  EXPECT_LT(held, 100);
  EXPECT_TRUE(game.Marked()) << "the showing interpreter moves on in the tick the gate opens";
  EXPECT_NE(game.Root->CurrentMap().FindCharacter(4)->Get().ImageName(), "talk");
  // The wait of 3 begins in the tick that opened the gate, which counts as its tick zero. Two more
  // ticks leave variable 2 at 0, and the third sets it.
  game.Tick();
  game.Tick();
  EXPECT_EQ(game.Variable(2), 0) << "the other one's wait of 3 starts counting only now";
  game.Tick();
  EXPECT_EQ(game.Variable(2), 1);
}

TEST(PictureCommandsTest, ATextPictureThatDoesNotWaitHoldsNobody) {
  EffectGame game(TextsAndStyles());
  // Style 1 still types slowly here, so only the missing wait flag keeps the gate open. The single
  // tick counted comes from the wait command, not from the text.
  game.Run({ShowText(1, 1, false, 1), testutil::WaitCommand(1)});
  EXPECT_EQ(game.TicksUntilMarked(), 1);
  EXPECT_TRUE(game.Root->Pictures().CanProceed());
}

TEST(PictureCommandsTest, BackgroundAndForegroundOfTheInterpretersRoom) {
  EffectGame game;
  data::CommandArgsChangeBackground background;
  background.Image = std::string("dusk");
  data::CommandArgsChangeForeground foreground;
  foreground.Image = std::string("fog");
  game.Run({Command(data::CommandNameChangeBackground, background),
            Command(data::CommandNameChangeForeground, foreground)});
  EXPECT_EQ(game.TicksUntilMarked(), 0);
  EXPECT_EQ(game.S().Screen.Background(1, 1), "dusk");
  EXPECT_EQ(game.S().Screen.Foreground(1, 1), "fog");
  // Room 2 of the same map must stay without a background, which shows that the image is kept per
  // room and not for the whole map.
  EXPECT_EQ(game.S().Screen.Background(1, 2), std::nullopt);
}

}  // namespace
}  // namespace gamestate
