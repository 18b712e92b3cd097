// The effect commands end to end: a data folder written here by the
// project's own writer (its commands by the commands' writer, its assets as
// an archive), whose auto page shows a picture and a text picture with a
// variable's value, plays an animation on the player, shakes the screen and
// moves the picture, run by the real game with the game's interpreter pool
// in the headless tick runner; the saved game after a number of ticks holds
// what the commands did, and a game resumed from it goes on from there.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "internal/assets/testing/png_writer.h"
#include "internal/data/character_screen_args.h"
#include "internal/data/command.h"
#include "internal/data/flow_args.h"
#include "internal/data/picture_animation_args.h"
#include "internal/data/tween_args.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamestate/effect_commands_test_util.h"
#include "internal/gamestate/interpreter_pool.h"
#include "tools/tickrunner/data_folder_test_util.h"
#include "tools/tickrunner/tickrunner.h"

namespace tools::tickrunner {
namespace {

using gamestate::testutil::Command;
using gamestate::testutil::Number;
using gamestate::testutil::Object;
using gamestate::testutil::Text;
using gamestate::testutil::V;

data::CommandList AutoPage() {
  data::CommandArgsShowPicture sign;
  sign.ID = 1, sign.X = 40, sign.Y = 30, sign.ScaleX = sign.ScaleY = 100, sign.Opacity = 255;
  sign.Image = std::string("sign");
  sign.Priority = "top";

  data::CommandArgsShowTextPicture text;
  text.ID = 2, text.X = 10, text.Y = 20, text.ScaleX = text.ScaleY = 100, text.Opacity = 255;
  text.TextID = gamestate::testutil::TextID(1);

  data::CommandArgsPlayAnimation glow;
  glow.Animation = std::string("glow");
  glow.Origin.Type = "character";
  glow.Origin.ID = -1;
  glow.Origin.Attach = true;
  glow.Target.Type = "none";
  glow.Priority = "top";
  glow.PlayType = "loop";
  glow.Speed = 100;

  data::CommandArgsShake shake;
  shake.Power = 4, shake.Speed = 6, shake.Time = 60;

  data::CommandArgsMovePicture move;
  move.ID = 1, move.X = 20, move.MovePosType = "relative", move.Time = 10, move.Wait = true;

  using gamestate::testutil::SetVariableCommand;
  return {SetVariableCommand(5, "=", 7),
          Command(data::CommandNameShowPicture, sign),
          Command(data::CommandNameShowTextPicture, text),
          Command(data::CommandNamePlayAnimation, glow),
          Command(data::CommandNameShake, shake),
          SetVariableCommand(5, "=", 9),
          gamestate::testutil::WaitCommand(30),
          Command(data::CommandNameMovePicture, move),
          SetVariableCommand(6, "=", 1),
          gamestate::testutil::WaitCommand(10000)};
}

// The saved picture under id.
const easymsgpack::Value* SavedPicture(const easymsgpack::Value& saved, size_t id) {
  const easymsgpack::Value* pictures = gamestate::testutil::At(saved, {"pictures", "pictures"});
  const auto* list = pictures ? pictures->Get<easymsgpack::Value::Array>() : nullptr;
  return list && id < list->size() ? &(*list)[id] : nullptr;
}

class EffectCommandsRunTest : public ::testing::Test {
 protected:
  EffectCommandsRunTest() {
    const V page = gamestate::testutil::PageRunning("auto", AutoPage());
    const V game = Object(
        {{"system", gamestate::testutil::SystemValue(1, 2, 3)},
         {"texts", Object({{gamestate::testutil::TextKey(1), Object({{"data", Object({{"en", "Gold: \\v[5]"}})}})}})},
         {"maps",
          gamestate::testutil::List({gamestate::testutil::MapValue(
              1, {gamestate::testutil::RoomValue(1, 20, 15, {gamestate::testutil::EventValue(4, 5, 5, {page})})})})}});
    folder_.Write("project.msgpack", gamestate::testutil::ProjectBytes(game));

    const std::vector<uint8_t> png = assets::SolidPNG(8, 4, {200, 100, 50, 255});
    const std::string glow = gamestate::testutil::HeldAnimation(40);
    easymsgpack::Writer archive;
    archive.WriteMapHeader(2);
    archive.WriteString("images/pictures/sign.png");
    archive.WriteBinary(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    archive.WriteString("animations/glow.json");
    archive.WriteString(glow);
    folder_.Write("assets.msgpack", std::string(archive.bytes()));
  }
  static easymsgpack::Value Saved(const Report& report) { return testutil::SavedValue(report.SavedGame); }

  testutil::DataFolder folder_{"effect-commands-run"};
  gamestate::InterpreterPool pool_;
};

// The page runs in the second tick (the first starts it) up to its wait of
// 30; the move of 10 after it ends in tick 42, 3 ticks before the save.
TEST_F(EffectCommandsRunTest, TheSavedGameHoldsWhatTheAutoPageShowed) {
  base::Result<Report> report = RunGame({folder_.Path(), 45}, pool_);
  ASSERT_TRUE(report) << report.error().Message();
  EXPECT_EQ(testutil::VariableOf(*report, 5), 9);
  EXPECT_EQ(testutil::VariableOf(*report, 6), 1) << "the move has ended";

  const easymsgpack::Value saved = Saved(*report);
  const easymsgpack::Value* sign = SavedPicture(saved, 1);
  ASSERT_NE(sign, nullptr);
  EXPECT_EQ(Text(*sign, {"imageName"}), "sign");
  EXPECT_EQ(gamestate::testutil::Tween(*sign, {"x"}).Current(), 60) << "moved by 20";
  EXPECT_EQ(gamestate::testutil::Tween(*sign, {"y"}).Current(), 30);
  const easymsgpack::Value* text = SavedPicture(saved, 2);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Text(*text, {"priority"}), "text");
  EXPECT_EQ(Number(*text, {"gameStateValuesSnapshot", "globalNumbers", "5"}), 7)
      << "the text shows the value of the moment it appeared";

  EXPECT_EQ(Number(saved, {"screen", "shakePower"}), 4);
  EXPECT_EQ(Number(saved, {"screen", "shakeSpeed"}), 6);
  EXPECT_EQ(Number(saved, {"screen", "shakeCount"}), 60 - 43) << "counted down in ticks 3 to 45";
  EXPECT_EQ(saved.Find("animations"), nullptr) << "the animations are not saved";
  EXPECT_EQ(Number(saved, {"lastInterpreterId"}), 1);
}

TEST_F(EffectCommandsRunTest, AGameResumedFromItsSaveGoesOn) {
  base::Result<Report> halfway = RunGame({folder_.Path(), 20}, pool_);
  ASSERT_TRUE(halfway) << halfway.error().Message();
  EXPECT_EQ(testutil::VariableOf(*halfway, 6), 0);
  folder_.Write("progress.msgpack", halfway->SavedGame);
  gamestate::InterpreterPool resumedPool;
  base::Result<Report> resumed = RunGame({folder_.Path(), 25, folder_.Path("progress.msgpack")}, resumedPool);
  ASSERT_TRUE(resumed) << resumed.error().Message();
  EXPECT_EQ(testutil::VariableOf(*resumed, 6), 1) << "the page went on from its wait";
  const easymsgpack::Value saved = Saved(*resumed);
  const easymsgpack::Value* sign = SavedPicture(saved, 1);
  ASSERT_NE(sign, nullptr);
  EXPECT_EQ(gamestate::testutil::Tween(*sign, {"x"}).Current(), 60);
  const easymsgpack::Value* text = SavedPicture(saved, 2);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Number(*text, {"gameStateValuesSnapshot", "globalNumbers", "5"}), 7);
  EXPECT_EQ(Number(saved, {"screen", "shakeCount"}), Number(Saved(*halfway), {"screen", "shakeCount"}) - 25);
}

}  // namespace
}  // namespace tools::tickrunner
