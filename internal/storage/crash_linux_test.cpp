// Kills a process that saves progress in a loop at random moments and reads
// the save after each kill: it must be a whole version, never nothing or a
// torn file, and never older than the one read before. PLAYER_STORAGE_KILLS sets
// the number of kills (default 50).
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "internal/osfile/osfile.h"
#include "internal/storage/crash_payload.h"
#include "internal/storage/storage.h"

namespace storage {
namespace {

// Starts the saver and returns once it has saved its first version.
pid_t StartSaver(const std::string& cloud, int64_t firstVersion) {
  std::string first = std::to_string(firstVersion);
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    execl(STORAGE_SAVER, STORAGE_SAVER, cloud.c_str(), first.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char line[8];
  ssize_t n = read(fds[0], line, sizeof line);
  close(fds[0]);
  return n > 0 ? pid : -1;
}

void SleepMicros(int64_t us) {
  timespec ts{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

TEST(StorageCrash, AKilledSaveLeavesAWholeVersion) {
  int kills = 50;
  if (const char* env = std::getenv("PLAYER_STORAGE_KILLS")) kills = std::atoi(env);
  std::random_device rd;
  std::mt19937 rng(rd());
  std::string root = (std::filesystem::temp_directory_path() / ("storage-crash-" + std::to_string(rd()))).string();
  std::string cloud = osfile::Join(root, "cloud");
  SetCloudStoragePath(cloud);
  Check check = [](std::span<const uint8_t> bytes) -> base::Result<void> {
    if (auto v = crash::VersionOf(bytes); !v) return std::unexpected(v.error());
    return {};
  };

  int64_t last = 0;
  for (int i = 0; i < kills; ++i) {
    SCOPED_TRACE(i);
    pid_t pid = StartSaver(cloud, last + 1);
    ASSERT_GT(pid, 0);
    // Kill at a random moment of the saves that follow the first.
    SleepMicros(std::uniform_int_distribution<int64_t>(0, 20000)(rng));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself, status " << status;

    auto loaded = LoadProgress(check);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().Message();
    ASSERT_TRUE(loaded->has_value()) << "no save after a kill";
    auto version = crash::VersionOf(**loaded);
    ASSERT_TRUE(version.has_value()) << version.error().Message();
    EXPECT_GE(*version, last) << "the save went back to an older version";
    last = *version;
  }
  RecordProperty("kills", kills);
  RecordProperty("last_version", static_cast<int>(last));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace storage
