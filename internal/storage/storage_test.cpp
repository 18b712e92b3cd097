#include "internal/storage/storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "base/fatal.h"
#include "internal/osfile/osfile.h"
#include "internal/storage/files.h"

namespace storage {
namespace {

Bytes Of(std::string_view text) { return {text.begin(), text.end()}; }

// Contents are "ok:" followed by anything; the rest is damage.
base::Result<void> StartsWithOk(std::span<const uint8_t> bytes) {
  if (bytes.size() < 3 || std::string_view(reinterpret_cast<const char*>(bytes.data()), 3) != "ok:") {
    return base::Fail("no ok: prefix");
  }
  return {};
}

class StorageTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = (std::filesystem::temp_directory_path() / ("storage-" + std::to_string(rd()))).string();
    SetLocalStoragePath(osfile::Join(root_, "local"));
    SetCloudStoragePath(osfile::Join(root_, "cloud"));
  }
  void TearDown() override {
    SetFiles(nullptr);
    std::filesystem::remove_all(root_);
  }
  std::string Cloud(const std::string& name) { return osfile::Join(CloudStoragePath(), name); }
  std::string Local(const std::string& name) { return osfile::Join(LocalStoragePath(), name); }
  std::optional<Bytes> FileAt(const std::string& path) {
    auto bytes = osfile::ReadFile(path);
    EXPECT_TRUE(bytes.has_value());
    return bytes ? *bytes : std::nullopt;
  }
  void Put(const std::string& path, std::string_view text) {
    ASSERT_TRUE(osfile::MakeDirs(osfile::Dir(path)).has_value());
    ASSERT_TRUE(osfile::WriteFileSynced(path, Of(text)).has_value());
  }
  std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string root_;
};

struct BackedUpFile {
  const char* name;
  std::function<base::Result<void>(std::span<const uint8_t>)> save;
  std::function<base::Result<std::optional<Bytes>>(const Check&)> load;
};

const BackedUpFile kBackedUp[] = {
    {"progress.msgpack", SaveProgress, LoadProgress},
    {"permanent.msgpack", SavePermanent, LoadPermanent},
};

TEST_F(StorageTest, FirstSaveMakesNoBackupAndTheSecondKeepsTheFirst) {
  for (const auto& file : kBackedUp) {
    SCOPED_TRACE(file.name);
    auto none = file.load({});
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());

    ASSERT_TRUE(file.save(Of("ok:v1")).has_value());
    EXPECT_FALSE(FileAt(Cloud(std::string(file.name) + ".back")).has_value());
    ASSERT_TRUE(file.save(Of("ok:v2")).has_value());
    EXPECT_EQ(FileAt(Cloud(file.name)), Of("ok:v2"));
    EXPECT_EQ(FileAt(Cloud(std::string(file.name) + ".back")), Of("ok:v1"));
    EXPECT_EQ(file.load({}).value(), Of("ok:v2"));
  }
  EXPECT_EQ(Names(CloudStoragePath()), (std::vector<std::string>{"permanent.msgpack", "permanent.msgpack.back",
                                                                   "progress.msgpack", "progress.msgpack.back"}));
}

TEST_F(StorageTest, SettingsAndLanguageKeepNoBackup) {
  ASSERT_TRUE(SaveSettings(Of("s1")).has_value());
  ASSERT_TRUE(SaveSettings(Of("s2")).has_value());
  ASSERT_TRUE(SaveLanguage("ja").has_value());
  EXPECT_EQ(Names(LocalStoragePath()), (std::vector<std::string>{"language.txt", "settings.msgpack"}));
  EXPECT_EQ(LoadSettings().value(), Of("s2"));
}

TEST_F(StorageTest, LanguageIsTrimmedAndAnEmptyOrMissingFileReadsEmpty) {
  EXPECT_EQ(LoadLanguage().value(), "");
  struct Case {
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
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].rfind("settings.msgpack.damaged-", 0), 0u);
}

TEST_F(StorageTest, UnsetFoldersStopTheProgram) {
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
  EXPECT_EQ(panic([] { (void)LoadProgress(); }), "load: cloudStoragePath is not set");
  EXPECT_EQ(panic([] { (void)SavePermanent(Of("x")); }), "load: cloudStoragePath is not set");
  EXPECT_EQ(panic([] { (void)LoadSettings(); }), "load: localStoragePath is not set");
  EXPECT_EQ(panic([] { (void)SaveLanguage("en"); }), "load: localStoragePath is not set");
}

TEST_F(StorageTest, ADamagedSaveFallsBackToItsBackupAndIsKeptAside) {
  struct Case {
    const char* name;
    std::optional<std::string> main, back;
    std::optional<std::string> want;
    bool kept_aside;
  } cases[] = {
      {"damaged main, good backup", "garbage", "ok:old", "ok:old", true},
      // Removed on purpose: a fresh start, the backup left alone.
      {"missing main, good backup", std::nullopt, "ok:old", std::nullopt, false},
      {"damaged main, no backup", "garbage", std::nullopt, std::nullopt, true},
      {"damaged main, damaged backup", "garbage", "junk", std::nullopt, true},
      {"good main, damaged backup", "ok:new", "junk", "ok:new", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(CloudStoragePath());
    std::filesystem::create_directories(CloudStoragePath());
    if (c.main) Put(Cloud("progress.msgpack"), *c.main);
    if (c.back) Put(Cloud("progress.msgpack.back"), *c.back);
    auto loaded = LoadProgress(StartsWithOk);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().Message();
    EXPECT_EQ(loaded->has_value(), c.want.has_value());
    if (c.want && loaded->has_value()) {
      EXPECT_EQ(**loaded, Of(*c.want));
    }
    auto names = Names(CloudStoragePath());
    bool aside = std::any_of(names.begin(), names.end(),
                             [](const std::string& n) { return n.rfind("progress.msgpack.damaged-", 0) == 0; });
    EXPECT_EQ(aside, c.kept_aside);
    // What the next start finds in the file's place: the version read now.
    EXPECT_EQ(FileAt(Cloud("progress.msgpack")), c.want ? std::optional<Bytes>(Of(*c.want)) : std::nullopt);
    EXPECT_EQ(FileAt(Cloud("progress.msgpack.back")), c.back ? std::optional<Bytes>(Of(*c.back)) : std::nullopt);
  }
}

TEST_F(StorageTest, DamagedSettingsAndLanguageReadAsAbsent) {
  Put(Local("settings.msgpack"), "garbage");
  Put(Local("language.txt"), "garbage\n");
  EXPECT_FALSE(LoadSettings(StartsWithOk).value().has_value());
  EXPECT_EQ(LoadLanguage(StartsWithOk).value(), "");
  Put(Local("language.txt"), " ok:ja \n");
  EXPECT_EQ(LoadLanguage(StartsWithOk).value(), "ok:ja");
}

// Fails the n-th file operation of a write (counting from 1), or the
// hard link every time.
class FailingFiles : public Files {
 public:
  int fail_at = 0;
  bool no_links = false;
  int calls = 0;

  base::Result<void> MakeDirs(const std::string& dir) override { return Step("mkdir", [&] { return Files::MakeDirs(dir); }); }
  base::Result<void> WriteSynced(const std::string& path, std::span<const uint8_t> bytes) override {
    return Step("write", [&] { return Files::WriteSynced(path, bytes); });
  }
  base::Result<bool> Exists(const std::string& path) override {
    if (++calls == fail_at) return base::Fail("injected: stat");
    return Files::Exists(path);
  }
  base::Result<void> Remove(const std::string& path) override { return Step("remove", [&] { return Files::Remove(path); }); }
  base::Result<void> Link(const std::string& from, const std::string& to) override {
    if (no_links) return base::Fail("injected: no links here");
    return Step("link", [&] { return Files::Link(from, to); });
  }
  base::Result<void> Rename(const std::string& from, const std::string& to) override {
    return Step("rename", [&] { return Files::Rename(from, to); });
  }
  base::Result<void> SyncDir(const std::string& dir) override { return Step("sync", [&] { return Files::SyncDir(dir); }); }

 private:
  base::Result<void> Step(const char* what, const std::function<base::Result<void>()>& op) {
    if (++calls == fail_at) return base::Fail("injected: %s", what);
    return op();
  }
};

TEST_F(StorageTest, AFailureAtAnyStepLeavesTheOldSaveWholeAndReadable) {
  FailingFiles files;
  SetFiles(&files);
  auto start = [&] {  // the file holds v2, its backup v1 (no longer linked)
    std::filesystem::remove_all(CloudStoragePath());
    Put(Cloud("progress.msgpack"), "ok:v2");
    Put(Cloud("progress.msgpack.back"), "ok:v1");
    files.calls = 0;
  };
  start();
  ASSERT_TRUE(SaveProgress(Of("ok:v3")).has_value());
  const int steps = files.calls;  // mkdir, write tmp, stat, remove back, link, rename, sync
  EXPECT_EQ(steps, 7);
  for (int n = 1; n <= steps; ++n) {
    SCOPED_TRACE(n);
    start();
    files.fail_at = n;
    auto saved = SaveProgress(Of("ok:v3"));
    bool link_failed = n == 5;  // a failed link falls back to copying the current version
    EXPECT_EQ(saved.has_value(), link_failed);
    if (!saved) {
      EXPECT_EQ(saved.error().Message().rfind("storage: save progress.msgpack: injected: ", 0), 0u);
    }
    // Only a save that got past the rename finds the new version in place.
    bool renamed = link_failed || n == steps;
    auto loaded = LoadProgress(StartsWithOk);
    ASSERT_TRUE(loaded.has_value() && loaded->has_value());
    EXPECT_EQ(**loaded, Of(renamed ? "ok:v3" : "ok:v2"));
    auto back = FileAt(Cloud("progress.msgpack.back"));
    ASSERT_TRUE(back.has_value()) << "the backup is replaced, never lost";
    EXPECT_EQ(*back, Of(n <= 4 ? "ok:v1" : "ok:v2"));
  }
}

TEST_F(StorageTest, WithoutHardLinksTheBackupIsACopy) {
  FailingFiles files;
  files.no_links = true;
  SetFiles(&files);
  ASSERT_TRUE(SaveProgress(Of("ok:v1")).has_value());
  ASSERT_TRUE(SaveProgress(Of("ok:v2")).has_value());
  EXPECT_EQ(FileAt(Cloud("progress.msgpack")), Of("ok:v2"));
  EXPECT_EQ(FileAt(Cloud("progress.msgpack.back")), Of("ok:v1"));
}

}  // namespace
}  // namespace storage
