// Two processes save progress into one folder at once, as when a player
// starts the game twice, while this one reads the file and its backup the
// whole time: every read finds a whole version, and both processes save
// every version. PLAYER_STORAGE_ROUNDS sets the number of saves of each
// process (default 20; the stress run takes 200).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <utility>

#include "base/child_process.h"
#include "internal/osfile/osfile.h"
#include "internal/storage/crash_payload.h"
#include "internal/storage/storage.h"

namespace storage {
namespace {

base::Result<void> SaveVersion(int64_t version) {
  const std::string payload = crash::Payload(version);
  return SaveProgress(std::span(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
}

// The version in a file of the folder; an error when it is missing or not
// one whole version.
base::Result<int64_t> VersionIn(const std::string& path) {
  auto bytes = osfile::ReadFile(path);
  if (!bytes) return std::unexpected(bytes.error());
  if (!bytes->has_value()) return base::Fail("%s is missing", path);
  return crash::VersionOf(**bytes);
}

TEST(StorageTwoSavers, EveryReadFindsAWholeVersion) {
  int64_t rounds = 20;
  if (const char* env = std::getenv("PLAYER_STORAGE_ROUNDS")) rounds = std::atoll(env);
  std::random_device rd;
  const std::string root = (std::filesystem::temp_directory_path() / ("storage-two-" + std::to_string(rd()))).string();
  const std::string cloud = osfile::Join(root, "cloud");
  SetCloudStoragePath(cloud);
  // The file and its backup are there before the savers start.
  ASSERT_TRUE(SaveVersion(1).has_value());
  ASSERT_TRUE(SaveVersion(2).has_value());
  const std::string main = osfile::Join(cloud, "progress.msgpack");
  const std::string back = main + ".back";

  const int64_t firstStart = 1000000, secondStart = 2000000;
  const std::string saver = base::ChildProcess::Beside("storage_saver");
  auto started = base::ChildProcess::Start(saver, {cloud, std::to_string(firstStart), std::to_string(rounds)});
  ASSERT_TRUE(started.has_value()) << started.error().Message();
  std::unique_ptr<base::ChildProcess> first = std::move(*started);
  started = base::ChildProcess::Start(saver, {cloud, std::to_string(secondStart), std::to_string(rounds)});
  ASSERT_TRUE(started.has_value()) << started.error().Message();
  std::unique_ptr<base::ChildProcess> second = std::move(*started);
  int64_t reads = 0;
  bool whole = true;
  while (whole && !(first->Ended() && second->Ended())) {
    for (const std::string& path : {main, back}) {
      auto version = VersionIn(path);
      EXPECT_TRUE(version.has_value()) << osfile::Base(path) << " after " << reads << " reads: "
                                       << version.error().Message();
      whole = whole && version.has_value();
      ++reads;
    }
  }
  EXPECT_TRUE(first->Wait().Success()) << "the first saver ended with " << first->Wait().String();
  EXPECT_TRUE(second->Wait().Success()) << "the second saver ended with " << second->Wait().String();

  // The last save of either process is in place, and the backup is whole.
  auto last = VersionIn(main);
  ASSERT_TRUE(last.has_value()) << last.error().Message();
  EXPECT_TRUE(*last == firstStart + rounds - 1 || *last == secondStart + rounds - 1) << *last;
  auto kept = VersionIn(back);
  EXPECT_TRUE(kept.has_value()) << kept.error().Message();
  for (const auto& entry : std::filesystem::directory_iterator(cloud)) {
    EXPECT_FALSE(entry.path().extension() == ".tmp") << entry.path() << " is left";
  }
  RecordProperty("reads", static_cast<int>(reads));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace storage
