// The tick runner over a data folder written here, with scripted
// interpreters that count ticks in a variable.
#include "tools/tickrunner/tickrunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "internal/gamestate/project_test_util.h"
#include "internal/gamestate/scripted_interpreter_test_util.h"
#include "internal/gamestate/services.h"

namespace tools::tickrunner {
namespace {

namespace fs = std::filesystem;
using gamestate::testutil::EventValue;
using gamestate::testutil::List;
using gamestate::testutil::MapValue;
using gamestate::testutil::Object;
using gamestate::testutil::PageValue;
using gamestate::testutil::RoomValue;

class TickRunnerTest : public ::testing::Test {
 protected:
  TickRunnerTest() {
    std::random_device rd;
    folder_ = fs::temp_directory_path() / ("tickrunner-" + std::to_string(rd()));
    fs::create_directories(folder_);
    // Event 1's auto page counts in variable 5 and turns switch 3 on; event 2
    // stands on a page of no trigger.
    Write("project.msgpack",
          gamestate::testutil::ProjectBytes(Object(
              {{"system", gamestate::testutil::SystemValue(1, 0, 0)},
               {"maps", List({MapValue(1, {RoomValue(1, 8, 8, {EventValue(1, 1, 1, {PageValue("auto")}),
                                                                 EventValue(2, 2, 2, {PageValue("none")})})})})}})));
    Write("assets.msgpack", "\x80");
    interpreters_.OnNew = [](gamestate::testutil::ScriptedInterpreter& i) {
      i.UpdatesLeft = 1;
      i.OnGameUpdate = [](gamestate::testutil::ScriptedInterpreter&, gamestate::Services& game) -> base::Result<> {
        base::Result<int64_t> count = game.Variables.VariableValue(5);
        if (!count) return base::Fail(count.error());
        if (base::Result<> set = game.Variables.SetVariableValue(5, *count + 1); !set) return set;
        return game.Variables.SetSwitchValue(3, true);
      };
    };
  }
  ~TickRunnerTest() override { fs::remove_all(folder_); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }

  fs::path folder_;
  gamestate::testutil::ScriptedFactory interpreters_;
};

TEST_F(TickRunnerTest, RunsTheGameAndReportsItsVariables) {
  // The auto page starts at the end of the first tick and again at the end
  // of every tick its interpreter ended in.
  base::Result<Report> report = RunGame({folder_.string(), 10}, interpreters_);
  ASSERT_TRUE(report) << report.error().Message();
  EXPECT_EQ(Format(*report), "ticks 10\nswitch 3 on\nvariable 5 9\n");

  // Resumed from its saved game, the count goes on.
  Write("progress.msgpack", report->SavedGame);
  report = RunGame({folder_.string(), 5, (folder_ / "progress.msgpack").string()}, interpreters_);
  ASSERT_TRUE(report) << report.error().Message();
  EXPECT_EQ(Format(*report), "ticks 5\nswitch 3 on\nvariable 5 14\n");
}

TEST_F(TickRunnerTest, ErrorsNameTheFileOrTheTick) {
  base::Result<Report> report = RunGame({(folder_ / "none").string(), 1}, interpreters_);
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().Message(), "tickrunner: cannot read " + (folder_ / "none").string() + "/project.msgpack");

  Write("progress.msgpack", "\x81\xa3" "odd\xc0");
  report = RunGame({folder_.string(), 1, (folder_ / "progress.msgpack").string()}, interpreters_);
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().Message(), "tickrunner: " + (folder_ / "progress.msgpack").string() +
                                          ": gamestate: Game.DecodeMsgpack failed: unknown key: odd");

  interpreters_.OnNew = [](gamestate::testutil::ScriptedInterpreter& i) {
    i.OnUpdate = [](gamestate::testutil::ScriptedInterpreter&) -> base::Result<> {
      return base::Fail("scripted: command failed");
    };
  };
  report = RunGame({folder_.string(), 3}, interpreters_);
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().Message(), "tickrunner: tick 2: scripted: command failed");
}

}  // namespace
}  // namespace tools::tickrunner
