/*
 * Checks the log's text format, its backup names and its handling of real files. The first two
 * tests pass fixed times to pure functions, so whole strings can be compared. The file tests share
 * one process-wide log, so the fixture gives each test a folder of its own and closes the log
 * afterwards.
 */
#include "internal/gamelog/gamelog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "internal/osfile/osfile.h"

namespace gamelog {
namespace {

// std::tm counts years from 1900 and months from 0, so March 2026 is stored as 126 and 2. The
// weekday and the day of the year stay 0, as the tested functions do not read them.
std::tm Time(int year, int mon, int day, int h, int m, int s) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = mon - 1;
  tm.tm_mday = day;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  return tm;
}

TEST(GamelogEntry, LocalTimeThenTextEndingInOneLineBreak) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {"build version: 1.3.0", "2026/03/04 05:06:07 build version: 1.3.0\n"},
      {"ends\n", "2026/03/04 05:06:07 ends\n"},
      {"fault: x\nframe 1\nframe 2", "2026/03/04 05:06:07 fault: x\nframe 1\nframe 2\n"},
      {"", "2026/03/04 05:06:07 \n"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatEntry(c.text, Time(2026, 3, 4, 5, 6, 7)), c.want) << c.text;
}

TEST(GamelogBackup, NameIsBaseHyphenFourteenUtcDigitsAndExtension) {
  std::tm t = Time(2026, 12, 16, 1, 2, 3);
  struct Case {
    std::string log, want;
  } cases[] = {
      {osfile::Join("dir", "game.log"), osfile::Join("dir", "game-20261216010203.log")},
      {osfile::Join("dir", "game"), osfile::Join("dir", "game-20261216010203")},
      {osfile::Join("a.b", "log"), osfile::Join("a.b", "log-20261216010203")},
      {"game.old.log", "game.old-20261216010203.log"},
  };
  // Only the last dot of the file name starts the extension: "game.old.log" splits into "game.old"
  // and ".log", while the dot in the folder "a.b" does not count.
  for (const auto& c : cases) EXPECT_EQ(BackupPath(c.log, t), c.want) << c.log;
}

class GamelogFile : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = (std::filesystem::temp_directory_path() / ("gamelog-" + std::to_string(rd()))).string();
    std::filesystem::create_directories(dir_);
    path_ = osfile::Join(dir_, "game.log");
  }
  void TearDown() override {
    Close();
    std::filesystem::remove_all(dir_);
  }
  std::string Contents(const std::string& path) {
    auto bytes = osfile::ReadFile(path);
    EXPECT_TRUE(bytes.has_value() && bytes->has_value()) << path;
    // EXPECT_TRUE lets the test go on, so this return keeps a failed read from being dereferenced
    // below.
    if (!bytes || !bytes->has_value()) return "";
    return std::string((*bytes)->begin(), (*bytes)->end());
  }
  std::string dir_, path_;
};

TEST_F(GamelogFile, OpenTruncatesAndEntriesAreAppended) {
  ASSERT_TRUE(Open(path_).has_value());
  Print("first run");
  Close();
  ASSERT_TRUE(Open(path_).has_value());
  EXPECT_EQ(Path(), path_);
  Print("one");
  Printf("two %d", 2);
  // The log is still open here; the entries are readable because Print flushes each one.
  std::string text = Contents(path_);
  EXPECT_EQ(text.find("first run"), std::string::npos);
  ASSERT_EQ(text.size(), 2 * 20 + 4 + 6);  // two time prefixes, "one\n", "two 2\n"
  // The first entry takes 20 + 4 = 24 bytes, so the second one's text starts at 24 + 20 = 44.
  EXPECT_EQ(text.substr(20, 4), "one\n");
  EXPECT_EQ(text.substr(44, 6), "two 2\n");
}

TEST_F(GamelogFile, BackupIsAByteIdenticalCopyBesideTheLog) {
  ASSERT_TRUE(Open(path_).has_value());
  Print("fault: boom\nstack line");
  ASSERT_TRUE(MakeBackup().has_value());
  std::vector<std::string> backups;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    std::string name = entry.path().filename().string();
    if (name != "game.log") backups.push_back(name);
  }
  ASSERT_EQ(backups.size(), 1u);
  // The backup carries the current time, so its length and start are compared, not its digits.
  EXPECT_EQ(backups[0].size(), std::string("game-20261216010203.log").size());
  EXPECT_EQ(backups[0].substr(0, 5), "game-");
  EXPECT_EQ(Contents(osfile::Join(dir_, backups[0])), Contents(path_));
}

TEST_F(GamelogFile, OpenFailureNamesTheFile) {
  std::string bad = osfile::Join(osfile::Join(dir_, "missing"), "game.log");
  auto opened = Open(bad);
  ASSERT_FALSE(opened.has_value());
  // rfind from position 0 tests for a prefix; the system's error text after it is left open.
  EXPECT_EQ(opened.error().Message().rfind("gamelog: open " + bad + ": ", 0), 0u);
}

}  // namespace
}  // namespace gamelog
