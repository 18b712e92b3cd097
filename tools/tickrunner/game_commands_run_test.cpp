// The route, transfer, audio, save and platform commands end to end: a data
// folder written here by the project's own writer, whose auto page sends
// another event on a route of its own, walks its own event on a route it
// waits for, plays a sound and music, unlocks an achievement, fades the
// player into another room and saves, run by the real game with the game's
// interpreter pool in the headless tick runner. The save holds the game as
// it stood after the save command, and a game resumed from it goes on
// after that command.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "internal/data/character_screen_args.h"
#include "internal/data/command.h"
#include "internal/data/game_platform_args.h"
#include "internal/data/sound_share_character_args.h"
#include "internal/gamestate/interpreter_pool.h"
#include "internal/gamestate/player_move.h"
#include "tools/tickrunner/data_folder_test_util.h"
#include "tools/tickrunner/tickrunner.h"

namespace tools::tickrunner {
namespace {

using gamestate::testutil::Command;
using gamestate::testutil::Number;
using gamestate::testutil::Object;
using gamestate::testutil::SetVariableCommand;
using gamestate::testutil::V;

data::Command Walk(data::Dir dir, int64_t tiles) {
  data::CommandArgsMoveCharacter args;
  args.Type = "direction", args.Dir = dir, args.Distance = tiles;
  return Command(data::CommandNameMoveCharacter, std::move(args));
}

data::Command Route(int64_t eventID, data::CommandList steps, bool wait) {
  data::CommandArgsSetRoute args;
  args.EventID = eventID, args.Wait = wait;
  args.Commands = std::move(steps);
  return Command(data::CommandNameSetRoute, std::move(args));
}

data::CommandList GameAutoPage() {
  data::CommandArgsPlaySE se;
  se.Name = std::string("loud"), se.Volume = 50;
  data::CommandArgsPlayBGM bgm;
  bgm.Name = std::string("village"), bgm.PlayType = "start", bgm.Volume = 50;
  data::CommandArgsUnlockAchievement achievement;
  achievement.Key = "first_steps";
  data::CommandArgsTransfer transfer;
  transfer.RoomID = 2, transfer.X = 4, transfer.Y = 6, transfer.Dir = data::DirUp, transfer.Transition = "white";
  return {Route(6, {Walk(data::DirRight, 2)}, false),
          Route(0, {Walk(data::DirDown, 1)}, true),
          Command(data::CommandNamePlaySE, se),
          Command(data::CommandNamePlayBGM, bgm),
          Command(data::CommandNameUnlockAchievement, achievement),
          Command(data::CommandNameTransfer, transfer),
          SetVariableCommand(5, "=", 1),
          Command(data::CommandNameSave),
          SetVariableCommand(6, "=", 1),
          gamestate::testutil::WaitCommand(10000)};
}

class GameCommandsRunTest : public ::testing::Test {
 protected:
  GameCommandsRunTest() {
    using namespace gamestate::testutil;
    const V game = Object(
        {{"system", SystemValue(1, 2, 3)},
         {"audios", Object({{"ses", Object({{"loud", Object({{"volume", int64_t{80}}})}})},
                            {"bgms", Object({{"village", Object({{"volume", int64_t{60}}})}})}})},
         {"maps", List({MapValue(1, {RoomValue(1, 20, 15,
                                               {EventValue(4, 5, 5, {PageRunning("auto", GameAutoPage())}),
                                                EventValue(6, 8, 5, {PageValue("none")})}),
                                     RoomValue(2, 12, 10, {})})})}});
    folder_.Write("project.msgpack", ProjectBytes(game));
    folder_.Write("assets.msgpack", "\x80");
  }

  testutil::DataFolder folder_{"game-commands-run"};
  gamestate::InterpreterPool pool_;
};

TEST_F(GameCommandsRunTest, TheAutoPageRoutesSoundsTransfersAndSaves) {
  base::Result<Report> report = RunGame({folder_.Path(), 200}, pool_);
  ASSERT_TRUE(report) << report.error().Message();
  EXPECT_EQ(testutil::VariableOf(*report, gamestate::SpecialVariableEventMoved), 1) << "the page's event moved itself";
  EXPECT_EQ(testutil::VariableOf(*report, 5), 1);
  EXPECT_EQ(testutil::VariableOf(*report, 6), 1);
  // The fading transfer asks the memory hook once while the screen is covered.
  EXPECT_EQ(report->Sounds, (std::vector<std::string>{"se loud 0.4", "bgm village 0.3 0", "gc"}));
  ASSERT_EQ(report->Requests.size(), 2u);
  EXPECT_EQ(report->Requests[0], "unlock achievement first_steps");
  EXPECT_EQ(report->Requests[1], "save progress 1 (" + std::to_string(report->Progress.size()) + " bytes)");

  const easymsgpack::Value saved = testutil::SavedValue(report->Progress);
  EXPECT_EQ(Number(saved, {"currentMap", "roomId"}), 2) << "saved after the transfer";
  EXPECT_EQ(Number(saved, {"currentMap", "player", "x"}), 4);
  EXPECT_EQ(Number(saved, {"currentMap", "player", "y"}), 6);
  EXPECT_EQ(Number(saved, {"currentMap", "player", "dir"}), data::DirUp);
  EXPECT_EQ(Number(saved, {"screen", "fadeInCount"}), 0) << "the fade-in had ended";

  folder_.Write("progress.msgpack", report->Progress);
  gamestate::InterpreterPool readPool;
  base::Result<Report> read = RunGame({folder_.Path(), 0, folder_.Path("progress.msgpack")}, readPool);
  ASSERT_TRUE(read) << read.error().Message();
  EXPECT_EQ(testutil::VariableOf(*read, 5), 1);
  EXPECT_EQ(testutil::VariableOf(*read, 6), 0) << "saved before the command after the save";
}

TEST_F(GameCommandsRunTest, AGameResumedFromTheSaveGoesOnAfterTheSaveCommand) {
  base::Result<Report> first = RunGame({folder_.Path(), 200}, pool_);
  ASSERT_TRUE(first) << first.error().Message();
  ASSERT_FALSE(first->Progress.empty());
  folder_.Write("progress.msgpack", first->Progress);
  gamestate::InterpreterPool resumedPool;
  base::Result<Report> resumed = RunGame({folder_.Path(), 1, folder_.Path("progress.msgpack")}, resumedPool);
  ASSERT_TRUE(resumed) << resumed.error().Message();
  EXPECT_EQ(testutil::VariableOf(*resumed, 6), 1) << "the command after the save ran in the first tick";
  EXPECT_TRUE(resumed->Requests.empty()) << "nothing saved again";
  const easymsgpack::Value saved = testutil::SavedValue(resumed->SavedGame);
  EXPECT_EQ(Number(saved, {"currentMap", "roomId"}), 2);
}

}  // namespace
}  // namespace tools::tickrunner
