// The sample game's sign on the square, run by the real game with the
// game's interpreter pool in the headless tick runner: examined, it reads
// the system variable play_mode into variable 14, 0 in a release run and 1
// in a debug one (which also chalks a message on it), and a play mode of
// another name ends the run there with the game's error.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "internal/gamestate/interpreter_pool.h"
#include "tools/tickrunner/tickrunner.h"

namespace tools::tickrunner {
namespace {

#if defined(TICKRUNNER_SAMPLE_GAME_DIR)

// Above the sign at (2, 8), facing it, and the action key pressed.
Options AtTheSign(std::string playMode) {
  Options options{TICKRUNNER_SAMPLE_GAME_DIR, 60};
  options.StartAt = Start{1, 2, 7, data::DirDown};
  options.Keys = {{input::KeyEnter, 10, 3}};
  options.PlayMode = std::move(playMode);
  return options;
}

int64_t Variable(const Report& report, int64_t id) {
  for (const auto& [variable, value] : report.Variables) {
    if (variable == id) return value;
  }
  return 0;
}

TEST(SampleSignRunTest, TheSignReadsThePlayMode) {
  const std::pair<const char*, int64_t> cases[] = {{"release", 0}, {"debug", 1}};
  for (const auto& [mode, want] : cases) {
    SCOPED_TRACE(mode);
    gamestate::InterpreterPool pool;
    base::Result<Report> report = RunGame(AtTheSign(mode), pool);
    ASSERT_TRUE(report) << report.error().Message();
    EXPECT_EQ(Variable(*report, 14), want);
  }
}

TEST(SampleSignRunTest, AnUnknownPlayModeEndsTheRunAtTheSign) {
  gamestate::InterpreterPool pool;
  base::Result<Report> report = RunGame(AtTheSign("beta"), pool);
  ASSERT_FALSE(report);
  EXPECT_NE(report.error().Message().find("gamestate: not implemented playmode beta"), std::string::npos)
      << report.error().Message();
  Options away = AtTheSign("beta");
  away.Keys.clear();
  gamestate::InterpreterPool other;
  base::Result<Report> notRead = RunGame(away, other);
  EXPECT_TRUE(notRead) << "the mode is read only at the sign: " << notRead.error().Message();
}

#endif

}  // namespace
}  // namespace tools::tickrunner
