// The tick runner over a data folder written here, with scripted
// interpreters that count ticks in a variable.
#include "tools/tickrunner/tickrunner.h"

#include <gtest/gtest.h>

#include <string>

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
    folder_.Write("assets.msgpack", "\x80");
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

  testutil::DataFolder folder_{"tickrunner"};
  gamestate::testutil::ScriptedFactory interpreters_;
};

TEST_F(TickRunnerTest, RunsTheGameAndReportsItsVariables) {
  // The auto page starts at the end of the first tick and again at the end
  // of every tick its interpreter ended in.
  base::Result<Report> report = RunGame({folder_.Path(), 10}, interpreters_);
  ASSERT_TRUE(report) << report.error().Message();
  EXPECT_EQ(Format(*report), "ticks 10\nswitch 3 on\nvariable 5 9\n");

  // Resumed from its saved game, the count goes on.
  folder_.Write("progress.msgpack", report->SavedGame);
  report = RunGame({folder_.Path(), 5, folder_.Path("progress.msgpack")}, interpreters_);
  ASSERT_TRUE(report) << report.error().Message();
  EXPECT_EQ(Format(*report), "ticks 5\nswitch 3 on\nvariable 5 14\n");
}

TEST_F(TickRunnerTest, ErrorsNameTheFileOrTheTick) {
  base::Result<Report> report = RunGame({folder_.Path("none"), 1}, interpreters_);
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().Message(), "tickrunner: cannot read " + folder_.Path("none") + "/project.msgpack");

  folder_.Write("progress.msgpack", "\x81\xa3" "odd\xc0");
  report = RunGame({folder_.Path(), 1, folder_.Path("progress.msgpack")}, interpreters_);
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().Message(), "tickrunner: " + folder_.Path("progress.msgpack") +
                                          ": gamestate: Game.DecodeMsgpack failed: unknown key: odd");

  interpreters_.OnNew = [](gamestate::testutil::ScriptedInterpreter& i) {
    i.OnUpdate = [](gamestate::testutil::ScriptedInterpreter&) -> base::Result<> {
      return base::Fail("scripted: command failed");
    };
  };
  report = RunGame({folder_.Path(), 3}, interpreters_);
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().Message(), "tickrunner: tick 2: scripted: command failed");
}

}  // namespace
}  // namespace tools::tickrunner
