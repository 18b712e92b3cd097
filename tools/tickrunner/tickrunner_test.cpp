// The tick runner over a data folder written here, with scripted
// interpreters that count ticks in a variable.
#include "tools/tickrunner/tickrunner.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "internal/assets/testing/png_writer.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamestate/project_test_util.h"
#include "internal/gamestate/scripted_interpreter_test_util.h"
#include "internal/gamestate/services.h"
#include "tools/tickrunner/data_folder_test_util.h"

namespace tools::tickrunner {
namespace {

using gamestate::testutil::EventValue;
using gamestate::testutil::List;
using gamestate::testutil::MapValue;
using gamestate::testutil::Object;
using gamestate::testutil::PageValue;
using gamestate::testutil::RoomValue;

// Data folder and interpreter factory shared by the runner tests. gtest builds a fresh fixture for
// each test, so a test may overwrite a file or swap the interpreters' hook and the next one starts
// from the constructor's game again.
class TickRunnerTest : public ::testing::Test {
 protected:
  TickRunnerTest() {
    // Event 1's auto page counts in variable 5 and turns switch 3 on; event 2
    // stands on a page of no trigger.
    folder_.Write("project.msgpack",
          gamestate::testutil::ProjectBytes(Object(
              {{"system", gamestate::testutil::SystemValue(1, 0, 0)},
               {"maps", List({MapValue(1, {RoomValue(1, 8, 8, {EventValue(1, 1, 1, {PageValue("auto")}),
                                                                 EventValue(2, 2, 2, {PageValue("none")})})})})}})));
    // 0x80 is MessagePack's empty map: an archive without assets. That is enough while no key
    // moves the player, since only then does the game look for the tap marker's image.
    folder_.Write("assets.msgpack", "\x80");
    // OnNew runs for each interpreter the factory makes, so every start of the auto page gets the
    // same script. The script adds one to variable 5 per interpreter, which makes the variable a
    // count of starts.
    interpreters_.OnNew = [](gamestate::testutil::ScriptedInterpreter& i) {
      i.UpdatesLeft = 1;
      // Reads, adds one and writes back, passing on a failure of either step so that the run stops
      // instead of reporting a wrong count. Setting switch 3 again on later runs changes nothing.
      i.OnGameUpdate = [](gamestate::testutil::ScriptedInterpreter&, gamestate::Services& game) -> base::Result<> {
        base::Result<int64_t> count = game.Variables.VariableValue(5);
        if (!count) return base::Fail(count.error());
        if (base::Result<> set = game.Variables.SetVariableValue(5, *count + 1); !set) return set;
        return game.Variables.SetSwitchValue(3, true);
      };
    };
  }

  testutil::DataFolder folder_{"tickrunner"};
  gamestate::testutil::ScriptedFactory interpreters_;
};

// Compares the whole formatted report, so an unexpected request, sound, list or item line fails
// the test as well as a wrong count.
TEST_F(TickRunnerTest, RunsTheGameAndReportsItsVariables) {
  // The auto page starts at the end of the first tick and again at the end
  // of every tick its interpreter ended in.
  base::Result<Report> report = RunGame({folder_.Path(), 10}, interpreters_);
  ASSERT_TRUE(report) << report.error().Message();
  // The page starts at the end of tick 1 and counts in ticks 2 to 10, which makes 9.
  EXPECT_EQ(Format(*report), "ticks 10\nswitch 3 on\nvariable 5 9\n");

  // Resumed from its saved game, the count goes on.
  folder_.Write("progress.msgpack", report->SavedGame);
  // All five resumed ticks count, 9 + 5 = 14. A new game loses its first tick to starting the
  // page, but the saved game does not start over.
  report = RunGame({folder_.Path(), 5, folder_.Path("progress.msgpack")}, interpreters_);
  ASSERT_TRUE(report) << report.error().Message();
  EXPECT_EQ(Format(*report), "ticks 5\nswitch 3 on\nvariable 5 14\n");
}

// Three failures at three stages: loading the data, decoding the saved game and running a tick.
// Each message must carry the path or the tick number that leads to the cause.
TEST_F(TickRunnerTest, ErrorsNameTheFileOrTheTick) {
  base::Result<Report> report = RunGame({folder_.Path("none"), 1}, interpreters_);
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().Message(), "tickrunner: cannot read " + folder_.Path("none") + "/project.msgpack");

  // A well-formed MessagePack map with one entry, key "odd" and value nil. The bytes parse, so the
  // error has to come from the game's decoder refusing the key and not from a broken file.
  folder_.Write("progress.msgpack", "\x81\xa3" "odd\xc0");
  report = RunGame({folder_.Path(), 1, folder_.Path("progress.msgpack")}, interpreters_);
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().Message(), "tickrunner: " + folder_.Path("progress.msgpack") +
                                          ": gamestate: Game.DecodeMsgpack failed: unknown key: odd");

  // Replaces the counting script by one whose update fails.
  interpreters_.OnNew = [](gamestate::testutil::ScriptedInterpreter& i) {
    i.OnUpdate = [](gamestate::testutil::ScriptedInterpreter&) -> base::Result<> {
      return base::Fail("scripted: command failed");
    };
  };
  report = RunGame({folder_.Path(), 3}, interpreters_);
  ASSERT_FALSE(report);
  // Three ticks are asked for, but the interpreter started at the end of tick 1 has its first
  // update in tick 2, and the run ends there.
  EXPECT_EQ(report.error().Message(), "tickrunner: tick 2: scripted: command failed");
}

// Four runs over the same two rooms: a start without keys, with a key press, too far from the
// event, and in a room that does not exist. The options carry over from run to run, so each one
// changes only what it needs.
TEST_F(TickRunnerTest, ANewGameStartsWhereItIsToldAndKeysActOnTheMap) {
  // The first tick is room 1's: its auto page starts and counts once.
  // Room 2 has no auto page; the action page of its event 3 at (3, 2)
  // starts an interpreter when the action key is pressed in front of it
  // (the map's key moves show the tap marker, whose image the game needs).
  folder_.Write("project.msgpack",
        gamestate::testutil::ProjectBytes(Object(
            {{"system", gamestate::testutil::SystemValue(1, 0, 0)},
             {"maps", List({MapValue(1, {RoomValue(1, 8, 8, {EventValue(1, 1, 1, {PageValue("auto")})}),
                                         RoomValue(2, 8, 8, {EventValue(3, 3, 2, {PageValue("action")})})})})}})));
  const std::vector<uint8_t> marker = assets::SolidPNG(16, 16, {255, 255, 255, 255});
  easymsgpack::Writer archive;
  // The archive is a map from asset path to file bytes, here with the marker as its single entry.
  archive.WriteMapHeader(1);
  archive.WriteString("images/system/game/marker.png");
  archive.WriteBinary(std::string_view(reinterpret_cast<const char*>(marker.data()), marker.size()));
  folder_.Write("assets.msgpack", std::string(archive.bytes()));
  Options options{folder_.Path(), 6};
  // Room 2, tile (3, 3), facing up, so the tile in front is (3, 2), where event 3 stands.
  base::Result<Start> start = ParseStart("2,3,3,0");
  ASSERT_TRUE(start) << start.error().Message();
  options.StartAt = *start;
  base::Result<Report> report = RunGame(options, interpreters_);
  ASSERT_TRUE(report) << report.error().Message();
  // Staying in room 1 would count 5 in six ticks, just as ten ticks count 9. A count of 1 shows
  // that the transfer ended the auto page's repetition.
  EXPECT_EQ(Format(*report), "ticks 6\nswitch 3 on\nvariable 5 1\n") << "room 1's auto page runs in the first tick only";

  // Held in ticks 3 and 4, after the transfer, because keys meant for the new room work from tick
  // 2 on.
  base::Result<std::vector<KeyPress>> keys = ParseKeys("enter@3+2");
  ASSERT_TRUE(keys) << keys.error().Message();
  options.Keys = *keys;
  report = RunGame(options, interpreters_);
  ASSERT_TRUE(report) << report.error().Message();
  // Room 1's single count plus one for the action page. The key is down for two ticks, yet the
  // second must not start another interpreter.
  EXPECT_EQ(Format(*report), "ticks 6\nswitch 3 on\nvariable 5 2\n") << "one interpreter for one press";

  // The same key press, but the tile in front is now (3, 4), two tiles short of the event.
  options.StartAt = Start{2, 3, 5, data::DirUp};
  report = RunGame(options, interpreters_);
  ASSERT_TRUE(report) << report.error().Message();
  EXPECT_EQ(Format(*report), "ticks 6\nswitch 3 on\nvariable 5 1\n") << "nothing in front of the player";

  options.StartAt = Start{9, 0, 0, data::DirNone};
  report = RunGame(options, interpreters_);
  ASSERT_FALSE(report);
  EXPECT_NE(report.error().Message().find("tickrunner: start: "), std::string::npos) << report.error().Message();
}

// The two parsers need no data folder, so this test goes without the fixture.
TEST(TickRunnerScriptTest, KeysAndStartsReadOrNameWhatIsWrong) {
  base::Result<std::vector<KeyPress>> keys = ParseKeys("enter@30,left@40+8,escape@1");
  ASSERT_TRUE(keys) << keys.error().Message();
  ASSERT_EQ(keys->size(), 3u);
  EXPECT_EQ((*keys)[0].Key, input::KeyEnter);
  // Without "+TICKS" the key is held for one tick.
  EXPECT_EQ(std::pair((*keys)[0].Tick, (*keys)[0].Ticks), std::pair(int64_t{30}, int64_t{1}));
  EXPECT_EQ((*keys)[1].Key, input::KeyArrowLeft);
  EXPECT_EQ(std::pair((*keys)[1].Tick, (*keys)[1].Ticks), std::pair(int64_t{40}, int64_t{8}));
  EXPECT_EQ((*keys)[2].Key, input::KeyEscape);
  // An empty script is valid and presses nothing, unlike the empty last entry that "enter@3,"
  // leaves in the list below.
  ASSERT_TRUE(ParseKeys(""));
  EXPECT_TRUE(ParseKeys("")->empty());
  // In order: no tick part, an empty tick, a tick before the first, no number, an unknown key, a
  // hold of no ticks, two holds, and an empty last entry.
  for (const char* bad : {"enter", "enter@", "enter@0", "enter@x", "tab@3", "enter@3+0", "enter@3+1+1", "enter@3,"}) {
    base::Result<std::vector<KeyPress>> wrong = ParseKeys(bad);
    ASSERT_FALSE(wrong) << bad;
    EXPECT_NE(wrong.error().Message().find("tickrunner: invalid key press"), std::string::npos) << bad;
  }

  base::Result<Start> start = ParseStart("3,1,5");
  ASSERT_TRUE(start) << start.error().Message();
  // A start without a direction reads as DirNone.
  EXPECT_EQ(std::tuple(start->RoomID, start->X, start->Y, start->Dir), std::tuple(int64_t{3}, int64_t{1}, int64_t{5}, data::DirNone));
  start = ParseStart("3,1,5,1");
  ASSERT_TRUE(start) << start.error().Message();
  EXPECT_EQ(start->Dir, data::DirRight);
  // Too few or too many fields, a field that is no number, a direction outside 0 to 3, and an
  // empty field. The message quotes the input unchanged.
  for (const char* bad : {"", "3,1", "3,1,5,1,0", "3,a,5", "3,1,5,9", "3,,5"}) {
    base::Result<Start> wrong = ParseStart(bad);
    ASSERT_FALSE(wrong) << bad;
    EXPECT_EQ(wrong.error().Message(), std::string("tickrunner: invalid start \"") + bad + "\" (ROOM,X,Y or ROOM,X,Y,DIR)");
  }
}

}  // namespace
}  // namespace tools::tickrunner
