// A save whose first open is late: a disk that spins up, a network or synced
// folder fetching the file. Made real with a write lease
// (lease_test_util_linux.h): while the test holds it, the kernel keeps every
// other open of the file waiting. The late read is
// logged, waited for and read; it is no damage, so the newest progress is
// the save and nothing is kept aside. (A named pipe, whose open never
// returns, is refused before it is read: wrong_kinds_linux_test.cpp.)
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/task.h"
#include "base/testing.h"
#include "internal/gamelog/gamelog.h"
#include "internal/osfile/osfile.h"
#include "internal/storage/lease_test_util_linux.h"
#include "internal/storage/storage.h"

namespace storage {
namespace {

using testutil::Lease;

TEST(LateReadTest, ALateOpenIsLoggedWaitedForAndReadNeverKeptAside) {
  std::random_device rd;
  const std::string root =
      (std::filesystem::temp_directory_path() / ("storage-late-" + std::to_string(rd()))).string();
  const std::string cloud = osfile::Join(root, "cloud");
  std::filesystem::create_directories(cloud);
  SetCloudStoragePath(cloud);
  const std::string path = osfile::Join(cloud, "progress.msgpack");
  const std::string newest = "ok:newest", old = "ok:old";
  ASSERT_TRUE(osfile::WriteFileSynced(path, std::vector<uint8_t>(newest.begin(), newest.end())));
  ASSERT_TRUE(osfile::WriteFileSynced(path + ".back", std::vector<uint8_t>(old.begin(), old.end())));
  const std::string log = osfile::Join(root, "game.log");
  ASSERT_TRUE(gamelog::Open(log));

  Lease lease(path);
  if (!lease.Held()) {
    gamelog::Close();
    std::filesystem::remove_all(root);
    GTEST_SKIP() << "no write lease can be taken here";
  }
  base::Latch loaded{1};
  base::Result<std::optional<Bytes>> read;
  base::Go([&] {
    read = LoadProgress();
    loaded.CountDown();
  });
  // Held until the storage says it waits: past the patience after which an
  // earlier build took the file as unreadable. The kernel breaks a lease by
  // itself after its break time (45 s by default), so this ends.
  const std::string waiting = "storage: reading progress.msgpack has not returned in 5 s; waiting for it";
  while (base::ReadTestFile(log).find(waiting) == std::string::npos && !loaded.WaitFor(std::chrono::milliseconds(50))) {
  }
  lease.Release();
  loaded.Wait();
  gamelog::Close();

  ASSERT_TRUE(read.has_value()) << read.error().Message();
  ASSERT_TRUE(read->has_value());
  EXPECT_EQ(**read, std::vector<uint8_t>(newest.begin(), newest.end())) << "the newest progress, not its backup";
  const std::string logged = base::ReadTestFile(log);
  EXPECT_NE(logged.find(waiting), std::string::npos) << logged;
  EXPECT_NE(logged.find("storage: reading progress.msgpack has returned"), std::string::npos) << logged;
  for (const auto& entry : std::filesystem::directory_iterator(cloud)) {
    EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
  }
  EXPECT_EQ(base::ReadTestFile(path), newest);
  EXPECT_EQ(base::ReadTestFile(path + ".back"), old);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace storage
