// The effect commands end to end in a game: an event's auto page, written
// by the project's own writer and read by its reader, shows a picture and a
// text picture with a variable's value, plays an animation on the player,
// shakes the screen and moves the picture; the saved game after a number
// of ticks holds what the commands did, and a game resumed from it goes on
// from there.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "internal/data/character_screen_args.h"
#include "internal/data/flow_args.h"
#include "internal/data/picture_animation_args.h"
#include "internal/data/set_variable_args.h"
#include "internal/data/tween_args.h"
#include "internal/gamestate/effect_commands_test_util.h"

namespace gamestate {
namespace {

using testutil::Command;
using testutil::Number;
using testutil::Object;
using testutil::Text;
using testutil::V;

// The commands as the project file holds them: each written by the data
// model's writer.
V Commands(const data::CommandList& commands) {
  V::Array values;
  for (const data::Command& command : commands) {
    easymsgpack::Writer writer;
    EXPECT_TRUE(command.EncodeMsgpack(writer));
    easymsgpack::Reader reader(writer.bytes());
    EXPECT_TRUE(easymsgpack::ReadValue(reader, values.emplace_back()));
  }
  return values;
}

data::CommandList AutoPage() {
  data::CommandArgsSetVariable gold;
  gold.ID = 5, gold.Op = "=", gold.ValueType = data::SetVariableValueTypeConstant, gold.Value = 7;
  data::CommandArgsSetVariable spent = gold;
  spent.Value = 9;

  data::CommandArgsShowPicture sign;
  sign.ID = 1, sign.X = 40, sign.Y = 30, sign.ScaleX = sign.ScaleY = 100, sign.Opacity = 255;
  sign.Image = std::string("sign");
  sign.Priority = "top";

  data::CommandArgsShowTextPicture text;
  text.ID = 2, text.X = 10, text.Y = 20, text.ScaleX = text.ScaleY = 100, text.Opacity = 255;
  text.TextID = testutil::TextID(1);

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

  return {Command(data::CommandNameSetVariable, gold),
          Command(data::CommandNameShowPicture, sign),
          Command(data::CommandNameShowTextPicture, text),
          Command(data::CommandNamePlayAnimation, glow),
          Command(data::CommandNameShake, shake),
          Command(data::CommandNameSetVariable, spent),
          testutil::WaitCommand(30),
          Command(data::CommandNameMovePicture, move),
          testutil::WaitCommand(10000)};
}

std::vector<std::pair<std::string, V>> AutoProject() {
  V page = testutil::PageValue("auto");
  std::get<V::Map>(page.data()).back().second = Commands(AutoPage());
  return {{"texts", Object({{testutil::TextKey(1), Object({{"data", Object({{"en", "Gold: \\v[5]"}})}})}})},
          {"maps", testutil::List({testutil::MapValue(
                       1, {testutil::RoomValue(1, 20, 15, {testutil::EventValue(4, 5, 5, {page})})})})}};
}

TEST(EffectCommandsGameTest, AnAutoPagesEffectsAreInTheSavedGame) {
  testutil::EffectGame game(AutoProject());
  int64_t started = 0;
  while (game.SavedPicture(1).IsNil() && started < 5) {
    game.Tick();
    ++started;
  }
  ASSERT_LT(started, 5) << "the auto page runs";
  // The page ran up to its wait of 30 in the tick it started; 45 ticks on,
  // the move of 10 after it has ended.
  for (int tick = 0; tick < 45; ++tick) game.Tick();

  const easymsgpack::Value saved = game.Saved();
  const easymsgpack::Value* pictures = testutil::At(saved, {"pictures", "pictures"});
  ASSERT_NE(pictures, nullptr);
  const auto& list = *pictures->Get<easymsgpack::Value::Array>();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(Text(list[1], {"imageName"}), "sign");
  EXPECT_EQ(testutil::Tween(list[1], {"x"}).Current(), 60) << "moved by 20";
  EXPECT_EQ(testutil::Tween(list[1], {"y"}).Current(), 30);
  EXPECT_EQ(Text(list[2], {"priority"}), "text");
  EXPECT_EQ(Number(list[2], {"gameStateValuesSnapshot", "globalNumbers", "5"}), 7)
      << "the text shows the value of the moment it appeared";
  EXPECT_EQ(game.Variable(5), 9);

  EXPECT_EQ(Number(saved, {"screen", "shakePower"}), 4);
  EXPECT_EQ(Number(saved, {"screen", "shakeCount"}), 60 - 45);
  EXPECT_EQ(saved.Find("animations"), nullptr) << "the animations are not saved";
  ASSERT_TRUE(game.Root->Animations().IsPlaying(10000));
  EXPECT_EQ(game.Root->Animations().Find(10000)->OriginID, -1);

  // Resumed from its saved form, the game goes on: the text keeps its value
  // and holds nobody, the shake runs down, the page still waits.
  easymsgpack::Writer writer;
  ASSERT_TRUE(game.Root->EncodeMsgpack(writer));
  const std::string_view bytes = writer.bytes();
  base::Result<std::unique_ptr<Game>> resumed = Game::Resume(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), game.Fixture.host);
  ASSERT_TRUE(resumed) << resumed.error().String();
  game.Root = *std::move(resumed);
  for (int tick = 0; tick < 15; ++tick) game.Tick();
  EXPECT_TRUE(game.Root->Pictures().CanProceed());
  EXPECT_FALSE(game.S().Screen.IsShaking());
  EXPECT_EQ(Number(game.SavedPicture(2), {"gameStateValuesSnapshot", "globalNumbers", "5"}), 7);
  EXPECT_EQ(game.Root->Pictures().PicturePosition(1), (std::pair<int64_t, int64_t>{60, 30}));
  EXPECT_EQ(game.Root->Animations().Find(10000), nullptr) << "a loaded game starts without animations";
}

}  // namespace
}  // namespace gamestate
