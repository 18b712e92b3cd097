// A save whose read never returns: a stalled network or synced folder. The
// read is reported in the log, taken as damage, and the good backup is the
// save. (A named pipe, which did the same, is refused before it is read:
// wrong_kinds_linux_test.cpp.)
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/task.h"
#include "base/testing.h"
#include "internal/gamelog/gamelog.h"
#include "internal/osfile/osfile.h"
#include "internal/storage/files.h"
#include "internal/storage/storage.h"

namespace storage {
namespace {

// The system's file operations, whose read of the save itself never
// returns until the test lets it.
class StalledFiles final : public Files {
 public:
  void Stall(std::string path) { stalled_ = std::move(path); }
  base::Result<std::optional<std::vector<uint8_t>>> Read(const std::string& path) override {
    if (path == stalled_) released_.Wait();
    return Files::Read(path);
  }
  void Release() { released_.CountDown(); }

 private:
  std::string stalled_;
  base::Latch released_{1};
};

TEST(BlockedReadTest, AReadThatNeverReturnsIsReportedKeptAsideAndTheBackupTaken) {
  std::random_device rd;
  const std::string root =
      (std::filesystem::temp_directory_path() / ("storage-stall-" + std::to_string(rd()))).string();
  const std::string cloud = osfile::Join(root, "cloud");
  std::filesystem::create_directories(cloud);
  SetCloudStoragePath(cloud);
  const std::string path = osfile::Join(cloud, "progress.msgpack");
  const std::string stale = "ok:stalled", old = "ok:old";
  ASSERT_TRUE(osfile::WriteFileSynced(path, std::vector<uint8_t>(stale.begin(), stale.end())));
  ASSERT_TRUE(osfile::WriteFileSynced(path + ".back", std::vector<uint8_t>(old.begin(), old.end())));
  const std::string log = osfile::Join(root, "game.log");
  ASSERT_TRUE(gamelog::Open(log));
  // Lives as long as the program: the abandoned read ends whenever it is
  // let go.
  static StalledFiles files;
  files.Stall(path);
  SetFiles(&files);

  auto loaded = LoadProgress();
  SetFiles(nullptr);
  gamelog::Close();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().Message();
  ASSERT_TRUE(loaded->has_value());
  EXPECT_EQ(**loaded, std::vector<uint8_t>(old.begin(), old.end()));
  const std::string logged = base::ReadTestFile(log);
  EXPECT_NE(logged.find("storage: reading progress.msgpack has not returned in 5 s; it is taken as unreadable"),
            std::string::npos)
      << logged;
  EXPECT_NE(logged.find("storage: using the backup progress.msgpack.back"), std::string::npos) << logged;

  // The stalled file is kept aside; the backup took its place.
  std::string aside;
  for (const auto& entry : std::filesystem::directory_iterator(cloud)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("progress.msgpack.damaged-", 0) == 0) aside = entry.path().string();
  }
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(base::ReadTestFile(aside), stale);
  EXPECT_EQ(base::ReadTestFile(path), old);
  files.Release();
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace storage
