/*
 * Drives the storage functions against real files in a temporary folder and checks both what they
 * return and what is left on disk. Progress and permanent live in the cloud folder with a ".back"
 * version beside each; settings and language live in the local folder without one. A test plants
 * files with Put, calls a save, load or refusal, then compares contents through FileAt and the
 * folder's listing through Names. Tests of failing disks and locks install a FailingFiles through
 * SetFiles, which stands between the saves and the system until TearDown takes it out again.
 */
#include "internal/storage/storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>

#include "base/fatal.h"
#include "base/task.h"
#include "internal/gamelog/gamelog.h"
#include "internal/osfile/osfile.h"
#include "internal/storage/atomic_write.h"
#include "internal/storage/files.h"
#include "internal/storage/ok_check_test_util.h"

namespace storage {
namespace {

Bytes Of(std::string_view text) { return {text.begin(), text.end()}; }

using testutil::StartsWithOk;

// Gives each test a folder of its own, so nothing saved by one is seen by another. SetUp only
// names the two storage folders; they come into being with the first Put or save, so Names must
// not be called before that.
class StorageTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // The random number keeps test programs running at the same time out of each other's folders.
    root_ = (std::filesystem::temp_directory_path() / ("storage-" + std::to_string(rd()))).string();
    SetLocalStoragePath(osfile::Join(root_, "local"));
    SetCloudStoragePath(osfile::Join(root_, "cloud"));
  }
  void TearDown() override {
    // The installed FailingFiles is a local of the test body and is gone by now, so the pointer to
    // it must be dropped before the next test saves.
    SetFiles(nullptr);
    std::filesystem::remove_all(root_);
  }
  std::string Cloud(const std::string& name) { return osfile::Join(CloudStoragePath(), name); }
  std::string Local(const std::string& name) { return osfile::Join(LocalStoragePath(), name); }
  // The read has two layers: an error of the read itself fails the test, while a file that is not
  // there is an ordinary nullopt. Callers can therefore compare the result with Of(...) directly,
  // or ask has_value() whether the file exists.
  std::optional<Bytes> FileAt(const std::string& path) {
    auto bytes = osfile::ReadFile(path);
    EXPECT_TRUE(bytes.has_value());
    return bytes ? *bytes : std::nullopt;
  }
  // Writes through osfile and not through the Files set by SetFiles, so planting a file neither
  // trips an injected failure nor shows up in FailingFiles::Ops. A failed ASSERT here ends this
  // helper, not the test that called it.
  void Put(const std::string& path, std::string_view text) {
    ASSERT_TRUE(osfile::MakeDirs(osfile::Dir(path)).has_value());
    ASSERT_TRUE(osfile::WriteFileSynced(path, Of(text)).has_value());
  }
  std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // A directory iterator gives names in no fixed order; sorting lets the tests compare whole
    // listings.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string root_;
};

// One row per file that keeps a backup, so that a test can run the same steps on both. Default
// arguments do not pass through std::function, which is why the loops write Load({}) where a
// direct call could be LoadProgress().
struct BackedUpFile {
  const char* Name;
  std::function<base::Result<void>(std::span<const uint8_t>)> Save;
  std::function<base::Result<std::optional<Bytes>>(const Check&)> Load;
};

const BackedUpFile BackedUp[] = {
    {"progress.msgpack", SaveProgress, LoadProgress},
    {"permanent.msgpack", SavePermanent, LoadPermanent},
};

TEST_F(StorageTest, FirstSaveMakesNoBackupAndTheSecondKeepsTheFirst) {
  for (const auto& file : BackedUp) {
    SCOPED_TRACE(file.Name);
    auto none = file.Load({});
    // The outer value says that the load worked, the inner one that a version was found. Before
    // the first save the load succeeds and finds nothing.
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());

    ASSERT_TRUE(file.Save(Of("ok:v1")).has_value());
    // The first save had no version to replace, so there is nothing to back up yet.
    EXPECT_FALSE(FileAt(Cloud(std::string(file.Name) + ".back")).has_value());
    ASSERT_TRUE(file.Save(Of("ok:v2")).has_value());
    EXPECT_EQ(FileAt(Cloud(file.Name)), Of("ok:v2"));
    EXPECT_EQ(FileAt(Cloud(std::string(file.Name) + ".back")), Of("ok:v1"));
    EXPECT_EQ(file.Load({}).value(), Of("ok:v2"));
    ASSERT_TRUE(file.Save(Of("ok:v3")).has_value());
    EXPECT_EQ(FileAt(Cloud(std::string(file.Name) + ".back")), Of("ok:v2")) << "the backup follows";
  }
  // The whole listing is compared, so a leftover temporary file would fail the test too. The lock
  // file stays in the folder after the saves.
  EXPECT_EQ(Names(CloudStoragePath()), (std::vector<std::string>{"permanent.msgpack", "permanent.msgpack.back",
                                                                   "progress.msgpack", "progress.msgpack.back",
                                                                   "storage.lock"}));
}

TEST_F(StorageTest, SettingsAndLanguageKeepNoBackup) {
  ASSERT_TRUE(SaveSettings(Of("s1")).has_value());
  // A second save is needed to show this: even a file with a backup has none after its first.
  ASSERT_TRUE(SaveSettings(Of("s2")).has_value());
  ASSERT_TRUE(SaveLanguage("ja").has_value());
  EXPECT_EQ(Names(LocalStoragePath()), (std::vector<std::string>{"language.txt", "settings.msgpack", "storage.lock"}));
  EXPECT_EQ(LoadSettings().value(), Of("s2"));
}

TEST_F(StorageTest, LanguageIsTrimmedAndAnEmptyOrMissingFileReadsEmpty) {
  // A language that was never saved reads as an empty string, not as an error.
  EXPECT_EQ(LoadLanguage().value(), "");
  struct Case {
    // The white space goes from both ends, a Windows line end included: " \tzh-Hant\r\n" reads
    // "zh-Hant". A file of nothing but a newline reads like an empty one.
    std::string stored, want;
  } cases[] = {{"ja\n", "ja"}, {" \tzh-Hant\r\n", "zh-Hant"}, {"", ""}, {"\n", ""}};
  for (const auto& c : cases) {
    Put(Local("language.txt"), c.stored);
    EXPECT_EQ(LoadLanguage().value(), c.want) << c.stored;
  }
}

TEST_F(StorageTest, AnUnreadableFileIsDamagedAndKeptAside) {
  // A folder in the file's place: the backup takes its place.
  std::filesystem::create_directories(Cloud("progress.msgpack"));
  Put(Cloud("progress.msgpack.back"), "ok:old");
  // No check is passed, so the damage found here is solely that the path cannot be read as a file.
  auto loaded = LoadProgress();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().Message();
  EXPECT_EQ(*loaded, Of("ok:old"));
  EXPECT_EQ(FileAt(Cloud("progress.msgpack")), Of("ok:old"));
  // Without a backup the settings read as absent.
  std::filesystem::create_directories(Local("settings.msgpack"));
  auto settings = LoadSettings();
  ASSERT_TRUE(settings.has_value());
  EXPECT_FALSE(settings->has_value());
  auto names = Names(LocalStoragePath());
  // One name in all: the folder was renamed, no new settings file was written, and the load left
  // no lock file behind.
  ASSERT_EQ(names.size(), 1u);
  // Searching backwards from position 0 can match at the start alone, so this asks whether the
  // name begins with the text. The time and number after it vary.
  EXPECT_EQ(names[0].rfind("settings.msgpack.damaged-", 0), 0u);
}

// Keep-asides in one second: each takes a name of its own, and none
// replaces one kept before.
TEST_F(StorageTest, KeepAsidesInOneSecondAreAllKept) {
  const std::string path = Cloud("progress.msgpack");
  // Earlier keep-asides of this second and the next hold the first names.
  const std::time_t now = std::time(nullptr);
  // The clock may tick over between here and the calls below, so the first name of both seconds is
  // taken. Whichever second KeepAside sees, it has to move on to another name.
  for (std::time_t second : {now, now + 1}) {
    Put(osfile::AsideName(path, osfile::UtcTime(second), 1), "ok:kept before");
  }
  Files files;
  for (const char* version : {"ok:first", "ok:second"}) {
    // KeepAside moves the file away, so each round has to put a new one in its place.
    Put(path, version);
    ASSERT_TRUE(KeepAside(files, path));
  }
  std::vector<std::string> kept;
  for (const std::string& name : Names(CloudStoragePath())) {
    auto bytes = FileAt(Cloud(name));
    kept.push_back(bytes ? std::string(bytes->begin(), bytes->end()) : "");
  }
  // Contents are compared and not names, since the names depend on the clock. Two planted and two
  // new files make four; a replaced one would leave fewer, and a file still at its old path would
  // add one.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"ok:first", "ok:kept before", "ok:kept before", "ok:second"}));
}

TEST_F(StorageTest, AnEmptySaveLeavesNoFileAndKeepsTheVersionItReplacesAsTheBackup) {
  for (const auto& file : BackedUp) {
    SCOPED_TRACE(file.Name);
    const std::string name = file.Name;
    ASSERT_TRUE(file.Save(Of("ok:v1")).has_value());
    ASSERT_TRUE(file.Save(Of("ok:v2")).has_value());
    // The file goes from v1 to v2 with v1 as backup; the empty save then takes v2 away and makes
    // it the backup.
    ASSERT_TRUE(file.Save({}).has_value());
    // No empty file is ever left: an empty one is always damage.
    EXPECT_FALSE(FileAt(Cloud(name)).has_value());
    EXPECT_EQ(FileAt(Cloud(name + ".back")), Of("ok:v2"));
    // With no file in place, a second empty save must leave the backup alone, or v2 would be lost.
    ASSERT_TRUE(file.Save({}).has_value()) << "nothing to replace";
    EXPECT_EQ(FileAt(Cloud(name + ".back")), Of("ok:v2"));
    // The next save of a version finds no file, so the backup stays.
    ASSERT_TRUE(file.Save(Of("ok:v3")).has_value());
    EXPECT_EQ(FileAt(Cloud(name)), Of("ok:v3"));
    EXPECT_EQ(FileAt(Cloud(name + ".back")), Of("ok:v2"));
  }
}

TEST_F(StorageTest, ADirectoryInTheFilesOrTheBackupsPlaceIsKeptAsideAtTheSave) {
  // The first round puts the directory where the file belongs, the second where the backup
  // belongs.
  for (const char* stray : {"progress.msgpack", "progress.msgpack.back"}) {
    SCOPED_TRACE(stray);
    std::filesystem::remove_all(CloudStoragePath());
    Put(Cloud("progress.msgpack"), "ok:v1");
    // In the first round this removes the v1 just written. In the second there is no backup yet,
    // and removing nothing is no error, so v1 stays as the file.
    std::filesystem::remove(Cloud(stray));
    // The inner folder makes the directory non-empty, and finding it again at the end shows that
    // the directory was moved whole.
    std::filesystem::create_directories(Cloud(stray) + "/inside");
    // Two saves bring both rounds to the same end. With the directory in the file's place, v2
    // finds no version to back up and v3 then backs up v2; otherwise v2 backs up v1 first, and v3
    // replaces that with v2.
    for (const char* version : {"ok:v2", "ok:v3"}) {
      auto saved = SaveProgress(Of(version));
      ASSERT_TRUE(saved.has_value()) << saved.error().Message();
    }
    EXPECT_EQ(FileAt(Cloud("progress.msgpack")), Of("ok:v3"));
    EXPECT_EQ(FileAt(Cloud("progress.msgpack.back")), Of("ok:v2"));
    auto names = Names(CloudStoragePath());
    auto aside = std::find_if(names.begin(), names.end(),
                              [&](const std::string& n) { return n.rfind(std::string(stray) + ".damaged-", 0) == 0; });
    ASSERT_NE(aside, names.end()) << "the directory is kept, renamed";
    EXPECT_TRUE(std::filesystem::is_directory(Cloud(*aside) + "/inside"));
  }
}

TEST_F(StorageTest, UnsetFoldersStopTheProgram) {
  // Runs fn and returns the message of the panic it raised. Without a panic it returns an empty
  // string, which matches none of the messages expected below.
  auto panic = [](const std::function<void()>& fn) -> std::string {
    try {
      fn();
    } catch (const base::Panic& p) {
      return p.message();
    }
    return "";
  };
  SetCloudStoragePath("");
  SetLocalStoragePath("");
  // One load and one save are tried for each folder: progress and permanent need the cloud folder,
  // settings and language the local one.
  EXPECT_EQ(panic([] { (void)LoadProgress(); }), "load: cloudStoragePath is not set");
  EXPECT_EQ(panic([] { (void)SavePermanent(Of("x")); }), "load: cloudStoragePath is not set");
  EXPECT_EQ(panic([] { (void)LoadSettings(); }), "load: localStoragePath is not set");
  EXPECT_EQ(panic([] { (void)SaveLanguage("en"); }), "load: localStoragePath is not set");
}

TEST_F(StorageTest, ADamagedSaveFallsBackToItsBackupAndIsKeptAside) {
  // main and back are the contents before the load, nullopt meaning no such file; want is what the
  // load returns. For "garbage" beside "ok:old" the load returns "ok:old", the garbage is kept
  // aside, and both the file and its backup then hold "ok:old".
  struct Case {
    const char* name;
    std::optional<std::string> main, back;
    std::optional<std::string> want;
    // Speaks of the file itself; backKeptAside below speaks of the backup.
    bool keptAside;
    // A refused backup is kept aside too: the next save's backup would
    // replace it.
    bool backKeptAside = false;
  } cases[] = {
      {"damaged main, good backup", "garbage", "ok:old", "ok:old", true},
      // Removed on purpose: a fresh start, the backup left alone.
      {"missing main, good backup", std::nullopt, "ok:old", std::nullopt, false},
      {"damaged main, no backup", "garbage", std::nullopt, std::nullopt, true},
      {"damaged main, damaged backup", "garbage", "junk", std::nullopt, true, true},
      {"good main, damaged backup", "ok:new", "junk", "ok:new", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(CloudStoragePath());
    std::filesystem::create_directories(CloudStoragePath());
    if (c.main) Put(Cloud("progress.msgpack"), *c.main);
    if (c.back) Put(Cloud("progress.msgpack.back"), *c.back);
    // The check refuses "garbage" and "junk" and accepts the versions that begin with "ok:".
    auto loaded = LoadProgress(StartsWithOk);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().Message();
    EXPECT_EQ(loaded->has_value(), c.want.has_value());
    // An EXPECT that failed above does not stop the test, so both values are asked for before they
    // are read.
    if (c.want && loaded->has_value()) {
      EXPECT_EQ(**loaded, Of(*c.want));
    }
    auto names = Names(CloudStoragePath());
    // The names of backups kept aside run "progress.msgpack.back.damaged-" and do not match this
    // prefix, so the two kinds are told apart.
    bool aside = std::any_of(names.begin(), names.end(),
                             [](const std::string& n) { return n.rfind("progress.msgpack.damaged-", 0) == 0; });
    EXPECT_EQ(aside, c.keptAside);
    // What the next start finds in the file's place: the version read now.
    EXPECT_EQ(FileAt(Cloud("progress.msgpack")), c.want ? std::optional<Bytes>(Of(*c.want)) : std::nullopt);
    // Restoring leaves the backup where it is; it goes from its place only when it was refused
    // itself. In the last case the file is good, so the junk beside it stays untouched.
    EXPECT_EQ(FileAt(Cloud("progress.msgpack.back")),
              c.back && !c.backKeptAside ? std::optional<Bytes>(Of(*c.back)) : std::nullopt);
    bool backAside = std::any_of(names.begin(), names.end(), [](const std::string& n) {
      return n.rfind("progress.msgpack.back.damaged-", 0) == 0;
    });
    EXPECT_EQ(backAside, c.backKeptAside);
  }
}

TEST_F(StorageTest, RefusedProgressIsKeptAsideAndItsBackupTakenOnceUnlessItIsTheSameVersion) {
  // The file holds "ok:new" in each case. want is both what RefuseProgress returns and what then
  // stands in the file's place, nullopt meaning nothing and no file.
  struct Case {
    const char* name;
    std::optional<std::string> back;
    std::optional<std::string> want;
    bool backKeptAside;
  } cases[] = {
      {"good backup", "ok:old", "ok:old", false},
      {"no backup", std::nullopt, std::nullopt, false},
      {"damaged backup", "junk", std::nullopt, true},
      // The backup put back in the file's place and refused in its turn.
      {"the refused version", "ok:new", std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(CloudStoragePath());
    std::filesystem::create_directories(CloudStoragePath());
    Put(Cloud("progress.msgpack"), "ok:new");
    if (c.back) Put(Cloud("progress.msgpack.back"), *c.back);
    // The refused version is handed in along with the check. In the last case the backup "ok:new"
    // would pass the check but equals the refused version, so it is kept aside too instead of
    // being offered again.
    std::optional<Bytes> taken = RefuseProgress(Of("ok:new"), StartsWithOk);
    EXPECT_EQ(taken, c.want ? std::optional<Bytes>(Of(*c.want)) : std::nullopt);
    EXPECT_EQ(FileAt(Cloud("progress.msgpack")), c.want ? std::optional<Bytes>(Of(*c.want)) : std::nullopt);
    auto names = Names(CloudStoragePath());
    EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                            [](const std::string& n) { return n.rfind("progress.msgpack.damaged-", 0) == 0; }));
    EXPECT_EQ(std::any_of(names.begin(), names.end(),
                          [](const std::string& n) { return n.rfind("progress.msgpack.back.damaged-", 0) == 0; }),
              c.backKeptAside);
  }
}

// A version on trial (a resumed game's first saves) replaces the file and
// leaves the backup beside it as it was; an empty one leaves no file.
TEST_F(StorageTest, ASaveThatHoldsTheBackupReplacesTheFileAndLeavesTheBackup) {
  for (const auto& file : BackedUp) {
    SCOPED_TRACE(file.Name);
    const std::string name = file.Name;
    // Save with a turn names its file by SaveFile, whereas the rows of BackedUp know it by file
    // name.
    const SaveFile which = name == "progress.msgpack" ? SaveFile::Progress : SaveFile::Permanent;
    ASSERT_TRUE(file.Save(Of("ok:good")).has_value());
    ASSERT_TRUE(file.Save(Of("ok:resumed")).has_value());
    // Each save takes a turn of its own. The backup is "ok:good" at this point; under the ordinary
    // rule the first trial save would replace it with "ok:resumed".
    ASSERT_TRUE(Save(TakeTurn(which), Of("ok:trial 1"), BackupRule::Hold).has_value());
    ASSERT_TRUE(Save(TakeTurn(which), Of("ok:trial 2"), BackupRule::Hold).has_value());
    EXPECT_EQ(FileAt(Cloud(name)), Of("ok:trial 2"));
    EXPECT_EQ(FileAt(Cloud(name + ".back")), Of("ok:good"));
    // An empty save under Hold removes the file without making "ok:trial 2" the backup, as an
    // ordinary empty save would.
    ASSERT_TRUE(Save(TakeTurn(which), {}, BackupRule::Hold).has_value());
    EXPECT_FALSE(FileAt(Cloud(name)).has_value());
    EXPECT_EQ(FileAt(Cloud(name + ".back")), Of("ok:good"));
    // Past the trial the saves rotate again.
    ASSERT_TRUE(file.Save(Of("ok:played")).has_value());
    // Two saves are needed to see the rotation: the first finds no file after the empty save and
    // leaves "ok:good" in place, the second backs up "ok:played".
    ASSERT_TRUE(file.Save(Of("ok:played on")).has_value());
    EXPECT_EQ(FileAt(Cloud(name + ".back")), Of("ok:played"));
  }
}

// A refusal asked for while a save of the file is in flight waits for it:
// the save lands first and is what is kept aside, and the backup put back
// is never written over by it.
TEST_F(StorageTest, ARefusalTakesItsTurnAfterTheSaveInFlight) {
  Put(Cloud("progress.msgpack"), "ok:resumed");
  Put(Cloud("progress.msgpack.back"), "ok:good");
  // Taken before the task starts, so the refusal comes second however the threads are scheduled.
  SaveTurn inFlight = TakeTurn(SaveFile::Progress);
  std::optional<Bytes> taken;
  // asked shows that the task is running, not that the refusal already waits. The outcome is the
  // same either way, because the turn above was taken first. taken is written by the task and may
  // be read once refused has been waited for.
  base::Latch asked{1}, refused{1};
  base::Go([&] {
    asked.CountDown();
    taken = RefuseProgress(Of("ok:resumed"), StartsWithOk);
    refused.CountDown();
  });
  asked.Wait();
  // Hold matters here: a rotating save would make "ok:resumed", the very version being refused,
  // the backup. The save also ends the turn, for inFlight is still in scope while the test waits
  // for the refusal below.
  ASSERT_TRUE(Save(inFlight, Of("ok:saved on trial"), BackupRule::Hold).has_value());
  refused.Wait();
  EXPECT_EQ(taken, Of("ok:good"));
  EXPECT_EQ(FileAt(Cloud("progress.msgpack")), Of("ok:good"));
  EXPECT_EQ(FileAt(Cloud("progress.msgpack.back")), Of("ok:good"));
  std::vector<std::string> aside;
  for (const std::string& name : Names(CloudStoragePath())) {
    if (name.rfind("progress.msgpack.damaged-", 0) == 0) aside.push_back(name);
  }
  ASSERT_EQ(aside.size(), 1u);
  // What is kept aside is the content of the file when the refusal's turn came, not the
  // "ok:resumed" it was asked to refuse.
  EXPECT_EQ(FileAt(Cloud(aside[0])), Of("ok:saved on trial"));
}

TEST_F(StorageTest, DamagedSettingsAndLanguageReadAsAbsent) {
  Put(Local("settings.msgpack"), "garbage");
  Put(Local("language.txt"), "garbage\n");
  // A refused file is no error. Settings come back without a value, while the language comes back
  // as an empty string.
  EXPECT_FALSE(LoadSettings(StartsWithOk).value().has_value());
  EXPECT_EQ(LoadLanguage(StartsWithOk).value(), "");
  Put(Local("language.txt"), " ok:ja \n");
  EXPECT_EQ(LoadLanguage(StartsWithOk).value(), "ok:ja");
}

// The system's file operations, of which one can fail: the operation named
// FailOp, its FailCount-th call of the write; the hard link can fail every
// time, and writes can stop half way on a full disk. Records the
// operations in order and the pauses between tries of a lock.
class FailingFiles : public Files {
 public:
  // One of the names that the overrides pass to Fails or Step, such as "rename"; while it is empty
  // nothing is made to fail.
  std::string FailOp;
  // Counted from 1 over the calls recorded in Ops, so clearing Ops starts the count again.
  int FailCount = 1;
  bool NoLinks = false;
  bool DiskFull = false;
  std::vector<std::string> Ops;
  // The sum of the milliseconds asked for. Sleep returns at once, so a wait of five seconds costs
  // the test no time.
  int64_t Slept = 0;
  // Called at each pause, which lets a test change something between two tries of a lock.
  std::function<void()> OnSleep;

  base::Result<void> MakeDirs(const std::string& dir) override {
    return Step("mkdir", [&] { return Files::MakeDirs(dir); });
  }
  base::Result<void> WriteSynced(const std::string& path, std::span<const uint8_t> bytes) override {
    if (DiskFull) {
      // What a full disk does: part of the bytes reach the file.
      Ops.push_back("write");
      (void)Files::WriteSynced(path, bytes.first(bytes.size() / 2));
      // Worded like a real write error, which the test of the full disk expects to find inside the
      // message of the save.
      return base::Fail("osfile: write %s: No space left on device", path);
    }
    return Step("write", [&] { return Files::WriteSynced(path, bytes); });
  }
  base::Result<bool> Exists(const std::string& path) override {
    // Exists, List and TryLock return a value of their own, so they ask Fails directly; Step
    // handles the operations that return none.
    if (Fails("stat")) return base::Fail("injected: stat");
    return Files::Exists(path);
  }
  base::Result<void> Remove(const std::string& path) override {
    return Step("remove", [&] { return Files::Remove(path); });
  }
  base::Result<void> Link(const std::string& from, const std::string& to) override {
    // Comes before Step, so a link refused this way is not recorded in Ops.
    if (NoLinks) return base::Fail("injected: no links here");
    return Step("link", [&] { return Files::Link(from, to); });
  }
  base::Result<void> Rename(const std::string& from, const std::string& to) override {
    return Step("rename", [&] { return Files::Rename(from, to); });
  }
  base::Result<void> SyncDir(const std::string& dir) override {
    return Step("sync", [&] { return Files::SyncDir(dir); });
  }
  base::Result<std::vector<std::string>> List(const std::string& dir) override {
    if (Fails("list")) return base::Fail("injected: list");
    return Files::List(dir);
  }
  base::Result<osfile::FileLock> TryLock(const std::string& path) override {
    if (Fails("lock")) return base::Fail("injected: lock");
    return Files::TryLock(path);
  }
  void Sleep(int64_t milliseconds) override {
    Slept += milliseconds;
    if (OnSleep) OnSleep();
  }

 private:
  // Records the operation; true when it is the one to fail.
  bool Fails(const std::string& op) {
    // Recorded before it is counted, so the current call is included. With FailOp "rename" and
    // FailCount 2 the first rename runs, the second fails, and a third would run again.
    Ops.push_back(op);
    return op == FailOp && std::count(Ops.begin(), Ops.end(), op) == FailCount;
  }
  base::Result<void> Step(const std::string& op, const std::function<base::Result<void>()>& run) {
    // The operation is not run when it is to fail, so an injected failure leaves the disk as it
    // was.
    if (Fails(op)) return base::Fail("injected: %s", op);
    return run();
  }
};

TEST_F(StorageTest, AFailureAtAnyStepLeavesWholeVersionsAndNoTemporaryFile) {
  FailingFiles files;
  SetFiles(&files);
  auto start = [&] {  // the file holds v2, its backup v1 (no longer linked)
    std::filesystem::remove_all(CloudStoragePath());
    Put(Cloud("progress.msgpack"), "ok:v2");
    Put(Cloud("progress.msgpack.back"), "ok:v1");
    files.Ops.clear();
  };
  start();
  ASSERT_TRUE(SaveProgress(Of("ok:v3")).has_value());
  // The full order of a save over an existing version. The first rename puts the backup in place
  // and the second the new version, so a stop between them still leaves a whole version under both
  // names.
  EXPECT_EQ(files.Ops, (std::vector<std::string>{"mkdir", "lock", "list", "stat", "write", "link", "rename", "remove",
                                                 "rename", "sync"}));
  // main and back are what the two files hold after v3 was saved with that one call failing. When
  // the second rename fails, the backup has already become v2 and the file still is v2. When the
  // sync fails, both files are already in place, yet the save reports an error.
  struct Case {
    const char* op;
    int count;
    bool saved;  // a failed lock, listing, link or clean-up does not stop the save
    const char* main;
    const char* back;
  } cases[] = {
      {"mkdir", 1, false, "ok:v2", "ok:v1"},  {"lock", 1, true, "ok:v3", "ok:v2"},
      {"list", 1, true, "ok:v3", "ok:v2"},    {"stat", 1, false, "ok:v2", "ok:v1"},
      {"write", 1, false, "ok:v2", "ok:v1"},  {"link", 1, true, "ok:v3", "ok:v2"},
      {"rename", 1, false, "ok:v2", "ok:v1"}, {"remove", 1, true, "ok:v3", "ok:v2"},
      {"rename", 2, false, "ok:v2", "ok:v2"}, {"sync", 1, false, "ok:v3", "ok:v2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.count));
    start();
    files.FailOp = c.op;
    files.FailCount = c.count;
    auto saved = SaveProgress(Of("ok:v3"));
    EXPECT_EQ(saved.has_value(), c.saved);
    if (!saved) {
      EXPECT_EQ(saved.error().Message(), "storage: save progress.msgpack: injected: " + std::string(c.op));
    }
    // The save has used up the one failure, so this load runs undisturbed although FailOp is still
    // set.
    auto loaded = LoadProgress(StartsWithOk);
    ASSERT_TRUE(loaded.has_value() && loaded->has_value());
    EXPECT_EQ(**loaded, Of(c.main));
    auto back = FileAt(Cloud("progress.msgpack.back"));
    ASSERT_TRUE(back.has_value()) << "the backup is replaced, never lost";
    EXPECT_EQ(*back, Of(c.back));
    auto names = Names(CloudStoragePath());
    std::erase(names, "storage.lock");  // not made when the write stops before the lock
    EXPECT_EQ(names, (std::vector<std::string>{"progress.msgpack", "progress.msgpack.back"}));
  }
}

TEST_F(StorageTest, WithoutHardLinksTheBackupIsACopy) {
  FailingFiles files;
  // Every link fails, so the backup has to be made another way; the folder must end up just as it
  // does with links, without a leftover copy.
  files.NoLinks = true;
  SetFiles(&files);
  ASSERT_TRUE(SaveProgress(Of("ok:v1")).has_value());
  ASSERT_TRUE(SaveProgress(Of("ok:v2")).has_value());
  EXPECT_EQ(FileAt(Cloud("progress.msgpack")), Of("ok:v2"));
  EXPECT_EQ(FileAt(Cloud("progress.msgpack.back")), Of("ok:v1"));
  EXPECT_EQ(Names(CloudStoragePath()),
            (std::vector<std::string>{"progress.msgpack", "progress.msgpack.back", "storage.lock"}));
}

TEST_F(StorageTest, WithoutHardLinksARestoredBackupIsWrittenAsASaveIs) {
  FailingFiles files;
  files.NoLinks = true;
  SetFiles(&files);
  Put(Cloud("progress.msgpack"), "garbage");
  Put(Cloud("progress.msgpack.back"), "ok:old");
  EXPECT_EQ(LoadProgress(StartsWithOk).value(), Of("ok:old"));
  EXPECT_EQ(FileAt(Cloud("progress.msgpack")), Of("ok:old"));
  // The restored version is written under a temporary name first, and that name must be gone
  // afterwards.
  for (const std::string& name : Names(CloudStoragePath())) EXPECT_FALSE(name.ends_with(".tmp")) << name;

  // A file that a second instance saved in the meantime stays.
  Put(Cloud("progress.msgpack"), "ok:newer");
  // Restoring must not write over a file that is there. It succeeds with false, meaning that
  // nothing was put back.
  auto restored = RestoreFile(files, Cloud("progress.msgpack"), Of("ok:old"));
  ASSERT_TRUE(restored.has_value()) << restored.error().Message();
  EXPECT_FALSE(*restored);
  EXPECT_EQ(FileAt(Cloud("progress.msgpack")), Of("ok:newer"));
}

TEST_F(StorageTest, AFullDiskLeavesTheOldVersionAndNoPartOfTheNewOne) {
  FailingFiles files;
  files.DiskFull = true;
  SetFiles(&files);
  // Long enough that half of it is a sizeable partial file: "ok:" and 65536 bytes make 65539, of
  // which 32769 get written.
  const std::string big(64 * 1024, 'x');
  struct Case {
    std::function<base::Result<void>()> save;
    std::string folder, name;
  } cases[] = {
      {[&] { return SaveProgress(Of("ok:" + big)); }, CloudStoragePath(), "progress.msgpack"},
      {[&] { return SaveSettings(Of("ok:" + big)); }, LocalStoragePath(), "settings.msgpack"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put(osfile::Join(c.folder, c.name), "ok:old");
    auto saved = c.save();
    ASSERT_FALSE(saved.has_value());
    // Start and end of the message are checked apart, leaving out the path of the file being
    // written.
    EXPECT_TRUE(saved.error().Message().starts_with("storage: save " + c.name + ": osfile: write "))
        << saved.error().Message();
    EXPECT_TRUE(saved.error().Message().ends_with(": No space left on device")) << saved.error().Message();
    EXPECT_EQ(Names(c.folder), (std::vector<std::string>{c.name, "storage.lock"})) << "the partial file is gone";
    EXPECT_EQ(FileAt(osfile::Join(c.folder, c.name)), Of("ok:old"));
  }
}

// What the next start would refuse as too long is never written over the
// good version; the one byte less is written and read back whole.
TEST_F(StorageTest, ASaveLongerThanAReadTakesFailsAndLeavesTheOldVersion) {
  Put(Cloud("progress.msgpack"), "ok:old");
  Bytes longest(static_cast<size_t>(MaxFileBytes), 'x');
  // One byte past the limit: the 67108865 in the message below is MaxFileBytes, 67108864, plus
  // one.
  Bytes tooLong(static_cast<size_t>(MaxFileBytes) + 1, 'x');
  auto refused = SaveProgress(tooLong);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().Message().starts_with("storage: save progress.msgpack: 67108865 bytes, longer than"))
      << refused.error().Message();
  EXPECT_EQ(FileAt(Cloud("progress.msgpack")), Of("ok:old"));
  ASSERT_TRUE(SaveProgress(longest).has_value());
  // Loaded without a check, since a version made of nothing but 'x' does not begin with "ok:".
  auto loaded = LoadProgress();
  ASSERT_TRUE(loaded.has_value() && loaded->has_value());
  EXPECT_EQ((*loaded)->size(), longest.size());
}

TEST_F(StorageTest, ASaveRemovesWhatWritersThatDiedLeft) {
  // The first three are temporary names of the progress file or its backup, plain or with a
  // number, and go. "x" is not a number, and the last name belongs to another file, so those two
  // stay.
  for (const char* name : {"progress.msgpack.tmp", "progress.msgpack.4242.tmp", "progress.msgpack.back.4242.tmp",
                           "progress.msgpack.x.tmp", "permanent.msgpack.17.tmp"}) {
    Put(Cloud(name), "ok:partial");
  }
  ASSERT_TRUE(SaveProgress(Of("ok:v1")).has_value());
  EXPECT_EQ(Names(CloudStoragePath()),
            (std::vector<std::string>{"permanent.msgpack.17.tmp", "progress.msgpack", "progress.msgpack.x.tmp",
                                      "storage.lock"}))
      << "only the progress file's own temporary names go";
}

// Another process of the game holds the folder's lock.
TEST_F(StorageTest, ASaveWaitsForAFolderAnotherProcessHoldsAndGivesUpAfterFiveSeconds) {
  FailingFiles files;
  SetFiles(&files);
  Put(Cloud("progress.msgpack"), "ok:v1");
  const std::string lockPath = Cloud("storage.lock");
  // The test holds the lock itself, through osfile and past FailingFiles, and the save finds it
  // taken just as if another process had it.
  osfile::FileLock held = osfile::TryLockFile(lockPath).value();
  ASSERT_TRUE(held.Held());
  // Kept outside the cloud folder, whose listing is compared below.
  const std::string log = osfile::Join(root_, "game.log");
  ASSERT_TRUE(gamelog::Open(log).has_value());
  auto saved = SaveProgress(Of("ok:v2"));
  gamelog::Close();
  ASSERT_FALSE(saved.has_value());
  // A lock that stays held stops the save, unlike a lock operation that fails, after which the
  // save goes on without it.
  EXPECT_EQ(saved.error().Message(), "storage: save progress.msgpack: the save folder is in use by another process: " +
                                         lockPath + " stayed locked for 5 s");
  EXPECT_EQ(files.Slept, 5000);
  const auto logged = FileAt(log).value_or(Bytes());
  EXPECT_NE(std::string(logged.begin(), logged.end())
                .find("storage: " + lockPath + " is locked by another process of this game; waiting up to 5 s\n"),
            std::string::npos);
  EXPECT_EQ(FileAt(Cloud("progress.msgpack")), Of("ok:v1"));
  // The lock comes before the write, so giving up leaves no temporary file.
  EXPECT_EQ(Names(CloudStoragePath()), (std::vector<std::string>{"progress.msgpack", "storage.lock"}));

  // The other process lets go after a few pauses: the save goes through.
  files.Slept = 0;
  int pauses = 0;
  files.OnSleep = [&] {
    // Assigning an empty lock lets go of the held one, in the middle of the third pause.
    if (++pauses == 3) held = osfile::FileLock();
  };
  ASSERT_TRUE(SaveProgress(Of("ok:v2")).has_value());
  // The pauses double from 1 ms: after 1, 2 and 4 ms the next try gets the lock.
  EXPECT_EQ(files.Slept, 1 + 2 + 4);
  EXPECT_EQ(FileAt(Cloud("progress.msgpack")), Of("ok:v2"));
}

}  // namespace
}  // namespace storage
