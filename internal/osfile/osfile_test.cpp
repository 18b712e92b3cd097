/*
 * Exercises the osfile functions on real files, with the same expectations for either platform.
 * Tests that need files use a fixture that gives each one a fresh folder and removes it
 * afterwards, so they share no state. Results are often two layers deep: the outer one says
 * whether the call worked, the inner optional whether the file was there. ASSERT guards a value
 * before it is dereferenced in many places, and EXPECT checks the rest.
 */
#include "internal/osfile/osfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

namespace osfile {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Makes a new folder before each test and deletes it with its contents after, also when an ASSERT
// ended the test early.
class OsfileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // The random number keeps test processes that run at once out of each other's folders.
    dir_ = (std::filesystem::temp_directory_path() / ("osfile-" + std::to_string(rd()))).string();
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) { return Join(dir_, name); }
  std::string dir_;
};

TEST_F(OsfileTest, ReadsWhatWasWrittenAndNothingForAMissingFile) {
  auto missing = ReadFile(Path("none"));
  ASSERT_TRUE(missing.has_value()) << missing.error().Message();
  // The call succeeded, yet there is no file: the outer result holds a value and the inner
  // optional is empty.
  EXPECT_FALSE(missing->has_value());

  ASSERT_TRUE(WriteFileSynced(Path("a"), Bytes("first")).has_value());
  // The second text is shorter on purpose: without truncation the file would read "2ndst".
  ASSERT_TRUE(WriteFileSynced(Path("a"), Bytes("2nd")).has_value());  // truncates
  auto read = ReadFile(Path("a"));
  ASSERT_TRUE(read.has_value() && read->has_value());
  EXPECT_EQ(**read, Bytes("2nd"));
}

TEST_F(OsfileTest, ARegularFileIsReadUpToItsLimitAndALongerOneIsRefused) {
  ASSERT_TRUE(WriteFileSynced(Path("four"), Bytes("four")).has_value());
  // The limit is inclusive: 4 bytes pass a limit of 4, and the next call shows a limit of 3
  // refusing them.
  auto whole = ReadRegularFile(Path("four"), 4);
  ASSERT_TRUE(whole.has_value() && whole->has_value());
  EXPECT_EQ(**whole, Bytes("four"));
  auto longer = ReadRegularFile(Path("four"), 3);
  ASSERT_FALSE(longer.has_value());
  EXPECT_NE(longer.error().Message().find("longer than 3"), std::string::npos) << longer.error().Message();
  auto missing = ReadRegularFile(Path("none"), 4);
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->has_value());
  // A folder is an error, unlike the missing file above.
  EXPECT_FALSE(ReadRegularFile(dir_, 4).has_value());
}

TEST_F(OsfileTest, KindsOfWhatHasAName) {
  ASSERT_TRUE(WriteFileSynced(Path("file"), Bytes("x")).has_value());
  struct Case {
    std::string path;
    Kind kind;
  } cases[] = {
      {Path("file"), Kind::Regular},
      {dir_, Kind::Directory},
      {Path("none"), Kind::Missing},
      // Nothing can have a name under a file.
      {Join(Path("file"), "below"), Kind::Missing},
  };
  for (const Case& c : cases) {
    // Adds the path to a failure message, so that the failing case can be told from the others.
    SCOPED_TRACE(c.path);
    auto kind = KindOf(c.path);
    ASSERT_TRUE(kind.has_value()) << kind.error().Message();
    EXPECT_EQ(*kind, c.kind);
  }
}

TEST_F(OsfileTest, RenameNoReplaceLeavesATakenNameAlone) {
  ASSERT_TRUE(WriteFileSynced(Path("from"), Bytes("from")).has_value());
  ASSERT_TRUE(WriteFileSynced(Path("taken"), Bytes("taken")).has_value());
  auto refused = RenameNoReplace(Path("from"), Path("taken"));
  ASSERT_TRUE(refused.has_value()) << refused.error().Message();
  // A taken name is a false value inside a successful result, not an error.
  EXPECT_FALSE(*refused);
  // Both files must keep their contents: neither overwritten nor moved.
  EXPECT_EQ(ReadFile(Path("taken"))->value(), Bytes("taken"));
  EXPECT_EQ(ReadFile(Path("from"))->value(), Bytes("from"));
  auto moved = RenameNoReplace(Path("from"), Path("free"));
  ASSERT_TRUE(moved.has_value()) << moved.error().Message();
  EXPECT_TRUE(*moved);
  EXPECT_EQ(ReadFile(Path("free"))->value(), Bytes("from"));
  EXPECT_FALSE(ReadFile(Path("from"))->has_value());
}

TEST_F(OsfileTest, ADirectoryIsNamedAsSuch) {
  auto read = ReadFile(dir_);
  ASSERT_FALSE(read.has_value());
  // The whole message can be compared because this one contains no system text, which differs
  // between platforms.
  EXPECT_EQ(read.error().Message(), "osfile: read " + dir_ + ": is a directory");
}

TEST_F(OsfileTest, MakeDirsCreatesParentsAndRefusesAFile) {
  // Neither "x" nor "x/y" exists yet, so one call has to make three folders.
  std::string deep = Join(Join(Path("x"), "y"), "z");
  ASSERT_TRUE(MakeDirs(deep).has_value());
  ASSERT_TRUE(MakeDirs(deep).has_value());  // again: nothing to do
  EXPECT_TRUE(std::filesystem::is_directory(deep));

  ASSERT_TRUE(WriteFileSynced(Path("f"), Bytes("")).has_value());
  // Creating the folder fails with "already exists", which MakeDirs tolerates; its final look at
  // the path is what reports the file.
  auto made = MakeDirs(Path("f"));
  ASSERT_FALSE(made.has_value());
  EXPECT_NE(made.error().Message().find("not a directory"), std::string::npos);
}

// Walks through replacing a file while keeping a backup: link the old contents to a second name,
// write the new ones under a temporary name, then rename that over the first.
TEST_F(OsfileTest, RenameReplacesAndLinkKeepsTheOldContents) {
  ASSERT_TRUE(WriteFileSynced(Path("main"), Bytes("old")).has_value());
  ASSERT_TRUE(Link(Path("main"), Path("back")).has_value());
  ASSERT_TRUE(WriteFileSynced(Path("tmp"), Bytes("new")).has_value());
  ASSERT_TRUE(Rename(Path("tmp"), Path("main")).has_value());
  ASSERT_TRUE(SyncDir(dir_).has_value());
  EXPECT_EQ(**ReadFile(Path("main")), Bytes("new"));
  // The hard link still leads to the old file, since Rename replaced the name "main" and did not
  // write into the file behind it.
  EXPECT_EQ(**ReadFile(Path("back")), Bytes("old"));
  EXPECT_FALSE(*Exists(Path("tmp")));

  auto again = Link(Path("main"), Path("back"));  // the name is taken
  EXPECT_FALSE(again.has_value());
  ASSERT_TRUE(Remove(Path("back")).has_value());
  ASSERT_TRUE(Remove(Path("back")).has_value());  // missing: no error
  EXPECT_FALSE(*Exists(Path("back")));
}

TEST_F(OsfileTest, ListDirNamesEveryEntry) {
  ASSERT_TRUE(WriteFileSynced(Path("a"), Bytes("")).has_value());
  ASSERT_TRUE(MakeDirs(Path("sub")).has_value());
  auto names = ListDir(dir_);
  ASSERT_TRUE(names.has_value()) << names.error().Message();
  // The system returns entries in no promised order, so they are sorted before comparing.
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{"a", "sub"}));
  auto missing = ListDir(Path("none"));
  ASSERT_FALSE(missing.has_value());
  // rfind with position 0 tests for a prefix; the system's reason that follows varies.
  EXPECT_EQ(missing.error().Message().rfind("osfile: open " + Path("none") + ": ", 0), 0u) << missing.error().Message();
}

TEST_F(OsfileTest, AFileLockKeepsOutEveryOtherAskerUntilItEnds) {
  const std::string path = Path("lock");
  auto first = TryLockFile(path);
  ASSERT_TRUE(first.has_value()) << first.error().Message();
  EXPECT_TRUE(first->Held());
  EXPECT_TRUE(*Exists(path)) << "the lock file is made";
  auto second = TryLockFile(path);
  ASSERT_TRUE(second.has_value()) << second.error().Message();
  EXPECT_FALSE(second->Held()) << "a second open of this process is kept out";

  // Moving hands over the handle, so the source holds nothing and cannot release the lock a second
  // time.
  FileLock moved = std::move(*first);
  EXPECT_FALSE(first->Held());
  EXPECT_TRUE(moved.Held());
  EXPECT_FALSE(TryLockFile(path)->Held()) << "moving keeps the lock";
  // Assigning an empty lock has to release the one held until now.
  moved = FileLock();
  EXPECT_TRUE(TryLockFile(path)->Held()) << "let go once its holder ends";

  // The parent folder does not exist, so the lock file cannot be made. That is an error, not a
  // lock held by someone else.
  auto inFolder = TryLockFile(Join(Path("none"), "lock"));
  ASSERT_FALSE(inFolder.has_value());
  EXPECT_EQ(inFolder.error().Message().rfind("osfile: open ", 0), 0u) << inFolder.error().Message();
}

// The expected paths are built with Join, since its separator differs between platforms.
TEST(OsfilePaths, DirOfAPath) {
  EXPECT_EQ(Dir("name"), "");
  EXPECT_EQ(Dir(Join("a", "b")), "a");
  EXPECT_EQ(Dir(Join(Join("a", "b"), "c")), Join("a", "b"));
  EXPECT_EQ(Join("", "b"), "b");
}

TEST(OsfilePaths, UserCacheDirIsAWritableFolder) {
  base::Result<std::string> dir = UserCacheDir();
  ASSERT_TRUE(dir.has_value()) << dir.error().Message();
  ASSERT_FALSE(dir->empty());
  // The process number keeps test runs at the same time from using one probe file, as this folder
  // is the user's real one.
  const std::string probe = Join(*dir, "osfile-test-" + std::to_string(ProcessID()));
  // UserCacheDir only names the folder and does not create it.
  ASSERT_TRUE(MakeDirs(*dir).has_value());
  const std::vector<uint8_t> bytes{1, 2, 3};
  ASSERT_TRUE(WriteFileSynced(probe, bytes).has_value());
  EXPECT_EQ(ReadFile(probe).value(), bytes);
  EXPECT_TRUE(Remove(probe).has_value());
}

TEST(OsfileTime, UtcAndLocalCalendarsOfOneMoment) {
  // 365 days lead from 1970-01-01 to 1971-01-01; 3600 + 61 seconds more make 01:01:01. tm_year
  // counts from 1900 and tm_mon from 0, hence 71 and 0.
  std::tm utc = UtcTime(86400 * 365 + 3600 + 61);  // 1971-01-01 01:01:01 UTC
  EXPECT_EQ(utc.tm_year, 71);
  EXPECT_EQ(utc.tm_mon, 0);
  EXPECT_EQ(utc.tm_mday, 1);
  EXPECT_EQ(utc.tm_hour, 1);
  EXPECT_EQ(utc.tm_min, 1);
  EXPECT_EQ(utc.tm_sec, 1);
  // Hour and day of this moment depend on the machine's time zone, so just the seconds are
  // compared.
  EXPECT_EQ(LocalTime(0).tm_sec, 0);
}

}  // namespace
}  // namespace osfile
