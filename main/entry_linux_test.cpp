// The entry routine in a real process: the probe program (entry_probe.cpp)
// started with the Steam stand-in's folders in a fresh temporary folder,
// its exit status, output, log and crash copy checked afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string output;  // standard error and output together
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class EntryTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("PLAYER_ENTRY_PROBE"), nullptr) << "run through ctest: it names the probe program";
    dir_ = fs::temp_directory_path() / ("player-entry-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Outcome Start(const std::string& mode, const std::string& args, const std::string& extraEnv = "") {
    const std::string probe = std::string(std::getenv("PLAYER_ENTRY_PROBE"));
    const std::string command = "env PLAYER_STEAM_INSTALL_DIR='" + dir_.string() + "' PLAYER_STEAM_USER_ID=42 " +
                                "PLAYER_PROBE=" + mode + " " + extraEnv + " '" + probe + "' " + args + " 2>&1";
    Outcome run;
    FILE* p = ::popen(command.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.output.append(buf, n);
    const int raw = ::pclose(p);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
  }
  fs::path Local() const { return dir_ / "userdata" / "42" / "local"; }
  std::vector<fs::path> Backups() const {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(Local())) {
      if (std::regex_match(e.path().filename().string(), std::regex(R"(game-\d{14}\.log)"))) found.push_back(e.path());
    }
    return found;
  }

  fs::path dir_;
};

TEST_F(EntryTest, BadFlagsPrintTheUsageAndHelpIsNoError) {
  Outcome bogus = Start("quit", "-bogus");
  EXPECT_EQ(bogus.status, 2) << bogus.output;
  EXPECT_NE(bogus.output.find("flag provided but not defined: -bogus"), std::string::npos) << bogus.output;
  EXPECT_NE(bogus.output.find("-skip-splash"), std::string::npos) << bogus.output;
  Outcome help = Start("quit", "-h");
  EXPECT_EQ(help.status, 0) << help.output;
  EXPECT_NE(help.output.find("whether to skip the splash screen"), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("Usage: player [flags] [data folder]"), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("skip splash scene and title scene"), std::string::npos) << help.output;
}

TEST_F(EntryTest, TheScenesFlagsAreAccepted) {
  Outcome run = Start("quit", "-quickplay -playmode debug -skip-splash data");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Start("quit", "-playmode").status, 2) << "playmode takes a value";
}

TEST_F(EntryTest, ANormalQuitEndsWithZeroAndNoBackup) {
  Outcome run = Start("quit", "-skip-splash data");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string log = ReadAll(Local() / "game.log");
  EXPECT_NE(log.find("build version: 1.3.0"), std::string::npos) << log;
  EXPECT_TRUE(Backups().empty());
}

TEST_F(EntryTest, AFaultInTheFirstUpdateIsLoggedWithAStackAndCopied) {
  Outcome run = Start("fault", "");
  EXPECT_EQ(run.status, 1) << run.output;
  const std::string log = ReadAll(Local() / "game.log");
  EXPECT_NE(log.find("probe: a fault in the first update: "), std::string::npos) << log;
  // The entry goes on with the stack, one frame a line.
  const std::string entry = log.substr(log.find("probe: a fault"));
  EXPECT_GE(std::count(entry.begin(), entry.end(), '\n'), 3) << "no stack in the log:\n" << log;
  std::vector<fs::path> backups = Backups();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(ReadAll(backups[0]), log);
  // The next run truncates the log and leaves the copy.
  EXPECT_EQ(Start("quit", "").status, 0);
  EXPECT_EQ(ReadAll(Local() / "game.log").find("probe: a fault"), std::string::npos);
  EXPECT_EQ(Backups().size(), 1u);
}

TEST_F(EntryTest, AnErrorOfTheRunIsLoggedAndEndsWithOne) {
  Outcome run = Start("error", "");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(ReadAll(Local() / "game.log").find("probe: the run failed: "), std::string::npos);
  EXPECT_EQ(Backups().size(), 1u);
  // Whoever started the program reads it too, with the log's place.
  EXPECT_EQ(run.output, "player: probe: the run failed (more in " + (Local() / "game.log").string() + ")\n");
}

TEST_F(EntryTest, AFaultInABackgroundTaskIsLoggedAndCopied) {
  Outcome run = Start("background-fault", "");
  EXPECT_EQ(run.status, 1) << run.output;
  const std::string log = ReadAll(Local() / "game.log");
  EXPECT_NE(log.find("probe: a fault in a background task: "), std::string::npos) << log;
  std::vector<fs::path> backups = Backups();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(ReadAll(backups[0]), log);
}

// The run ends with an error while a save is under way: the save lands
// before the process ends.
TEST_F(EntryTest, AnErrorEndWaitsForTheSaveUnderWay) {
  Outcome run = Start("error-while-saving", "");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(ReadAll(dir_ / "userdata" / "42" / "cloud" / "progress.msgpack"), "saved");
}

// The window closed while the loader still runs: the entry waits for the
// loader, whose last line is then in the log.
TEST_F(EntryTest, ARunClosedWhileLoadingEndsAfterTheLoader) {
  Outcome run = Start("close-loading", "-skip-splash");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string log = ReadAll(Local() / "game.log");
  EXPECT_NE(log.find("probe: the loader starts"), std::string::npos) << log;
  EXPECT_NE(log.find("probe: the loader ends"), std::string::npos) << log;
  EXPECT_TRUE(Backups().empty());
}

// The window closed while the loader never ends (stuck in a read that never
// returns): the process ends all the same, normally, the loader left
// behind.
TEST_F(EntryTest, ARunClosedWhileTheLoaderIsStuckEndsWithoutIt) {
  Outcome run = Start("close-stuck", "-skip-splash");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string log = ReadAll(Local() / "game.log");
  EXPECT_NE(log.find("probe: the loader starts"), std::string::npos) << log;
  EXPECT_NE(log.find("game: the loader has not ended 3 s after the run; it is left behind"), std::string::npos) << log;
  EXPECT_EQ(log.find("probe: the loader ends"), std::string::npos) << log;
}

// A log that cannot be opened (here a file in its folder's place; a
// read-only folder does the same) does not stop the start: the entries go
// to the standard error. (A folder in the log's own place is moved aside.)
TEST_F(EntryTest, ALogThatCannotBeOpenedGoesToTheStandardError) {
  fs::create_directories(Local().parent_path());
  std::ofstream(Local()) << "not a folder";
  Outcome run = Start("error", "");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("player: gamelog: open " + (Local() / "game.log").string()), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("; the log goes to the standard error\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" build version: 1.3.0\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" probe: the run failed: "), std::string::npos) << run.output;
  EXPECT_TRUE(fs::is_regular_file(Local()));
}

// A named pipe in the log's place, which held up a run that ended on an
// error for ever (its crash copy read the pipe): it is moved aside, and
// the log, a file, takes the error and its copy.
TEST_F(EntryTest, APipeInTheLogsPlaceIsMovedAsideAndAnErrorEndIsLogged) {
  fs::create_directories(Local());
  ASSERT_EQ(::mkfifo((Local() / "game.log").c_str(), 0644), 0);
  Outcome run = Start("error", "");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Local() / "game.log")));
  const std::string log = ReadAll(Local() / "game.log");
  EXPECT_NE(log.find("was not a regular file; it is kept as"), std::string::npos) << log;
  EXPECT_NE(log.find("probe: the run failed: "), std::string::npos) << log;
  EXPECT_EQ(Backups().size(), 1u);
  bool aside = false;
  for (const auto& e : fs::directory_iterator(Local())) {
    aside |= e.path().filename().string().starts_with("game.log.damaged-") && fs::is_fifo(fs::symlink_status(e.path()));
  }
  EXPECT_TRUE(aside);
}

TEST_F(EntryTest, SteamworksFailuresStopTheStartWithTwo) {
  Outcome run = Start("quit", "", "PLAYER_STEAM_FAIL=Init");
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("main: steamworks.Init failed"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(Local()));
}

}  // namespace
