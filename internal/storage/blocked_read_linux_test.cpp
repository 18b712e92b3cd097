// A save whose read never returns: a named pipe in the file's place (a
// stalled network or synced folder does the same). The read is reported in
// the log, taken as damage, and the good backup is the save.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/testing.h"
#include "internal/gamelog/gamelog.h"
#include "internal/osfile/osfile.h"
#include "internal/storage/storage.h"

namespace storage {
namespace {

TEST(BlockedReadTest, APipeInTheSavesPlaceIsReportedKeptAsideAndTheBackupTaken) {
  std::random_device rd;
  const std::string root = (std::filesystem::temp_directory_path() / ("storage-pipe-" + std::to_string(rd()))).string();
  const std::string cloud = osfile::Join(root, "cloud");
  std::filesystem::create_directories(cloud);
  SetCloudStoragePath(cloud);
  const std::string path = osfile::Join(cloud, "progress.msgpack");
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  const std::string old = "ok:old";
  ASSERT_TRUE(osfile::WriteFileSynced(path + ".back", std::vector<uint8_t>(old.begin(), old.end())));
  const std::string log = osfile::Join(root, "game.log");
  ASSERT_TRUE(gamelog::Open(log));

  auto loaded = LoadProgress();
  gamelog::Close();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().Message();
  ASSERT_TRUE(loaded->has_value());
  EXPECT_EQ(**loaded, std::vector<uint8_t>(old.begin(), old.end()));
  const std::string logged = base::ReadTestFile(log);
  EXPECT_NE(logged.find("storage: reading progress.msgpack has not returned in 5 s; it is taken as unreadable"),
            std::string::npos)
      << logged;
  EXPECT_NE(logged.find("storage: using the backup progress.msgpack.back"), std::string::npos) << logged;

  // The pipe is kept aside; the backup took its place.
  std::string aside;
  for (const auto& entry : std::filesystem::directory_iterator(cloud)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("progress.msgpack.damaged-", 0) == 0) aside = entry.path().string();
  }
  ASSERT_FALSE(aside.empty());
  struct stat st {};
  ASSERT_EQ(stat(aside.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  auto again = osfile::ReadFile(path);
  ASSERT_TRUE(again && again->has_value());
  EXPECT_EQ(**again, std::vector<uint8_t>(old.begin(), old.end()));

  // A writer that comes and goes lets the abandoned read end.
  const int writer = open(aside.c_str(), O_WRONLY | O_NONBLOCK);
  EXPECT_GE(writer, 0);
  if (writer >= 0) close(writer);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace storage
