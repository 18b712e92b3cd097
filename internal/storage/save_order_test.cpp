// The line of one file's saves: a write waits for the turns taken before
// it, a turn given up holds nobody back, and the wait for saves under way
// sees every turn taken, written or not yet.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <thread>

#include "base/task.h"
#include "internal/osfile/osfile.h"
#include "internal/storage/storage.h"

namespace storage {
namespace {

Bytes TextBytes(std::string_view text) { return {text.begin(), text.end()}; }

class SaveOrderTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = (std::filesystem::temp_directory_path() / ("save-order-" + std::to_string(rd()))).string();
    SetLocalStoragePath(osfile::Join(root_, "local"));
    SetCloudStoragePath(osfile::Join(root_, "cloud"));
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::string Contents(const std::string& path) {
    auto bytes = osfile::ReadFile(path);
    if (!bytes || !bytes->has_value()) return "(none)";
    return std::string((*bytes)->begin(), (*bytes)->end());
  }
  std::string root_;
};

TEST_F(SaveOrderTest, AWriteWaitsForTheTurnsTakenBeforeIt) {
  SaveTurn older = TakeTurn(SaveFile::Progress);
  SaveTurn newer = TakeTurn(SaveFile::Progress);
  // Another file's line is its own: its save does not wait for these.
  ASSERT_TRUE(SaveSettings(TextBytes("settings")).has_value());
  base::Latch newerDone(1);
  std::thread late([&] {
    EXPECT_TRUE(Save(newer, TextBytes("newer")).has_value());
    newerDone.CountDown();
  });
  EXPECT_FALSE(newerDone.WaitFor(std::chrono::milliseconds(50)));
  EXPECT_EQ(Contents(osfile::Join(CloudStoragePath(), "progress.msgpack")), "(none)");
  ASSERT_TRUE(Save(older, TextBytes("older")).has_value());
  late.join();
  EXPECT_EQ(Contents(osfile::Join(CloudStoragePath(), "progress.msgpack")), "newer");
  EXPECT_EQ(Contents(osfile::Join(CloudStoragePath(), "progress.msgpack.back")), "older");
}

TEST_F(SaveOrderTest, ATurnGivenUpHoldsNobodyBack) {
  SaveTurn first = TakeTurn(SaveFile::Permanent);
  SaveTurn dropped = TakeTurn(SaveFile::Permanent);
  SaveTurn last = TakeTurn(SaveFile::Permanent);
  dropped.reset();
  ASSERT_TRUE(Save(first, TextBytes("first")).has_value());
  ASSERT_TRUE(Save(last, TextBytes("last")).has_value());
  EXPECT_EQ(Contents(osfile::Join(CloudStoragePath(), "permanent.msgpack")), "last");
  // Given up while an earlier one is still to write: passed over once
  // that one is done.
  SaveTurn writing = TakeTurn(SaveFile::Permanent);
  SaveTurn droppedEarly = TakeTurn(SaveFile::Permanent);
  SaveTurn after = TakeTurn(SaveFile::Permanent);
  droppedEarly.reset();
  ASSERT_TRUE(Save(writing, TextBytes("writing")).has_value());
  ASSERT_TRUE(Save(after, TextBytes("after")).has_value());
  EXPECT_EQ(Contents(osfile::Join(CloudStoragePath(), "permanent.msgpack")), "after");
}

TEST_F(SaveOrderTest, TheWaitForSavesSeesEveryTurnTaken) {
  EXPECT_TRUE(WaitForSaves(std::chrono::milliseconds(0)));
  SaveTurn turn = TakeTurn(SaveFile::Language);
  EXPECT_FALSE(WaitForSaves(std::chrono::milliseconds(20)));
  std::thread writer([turn] { EXPECT_TRUE(Save(turn, TextBytes("ja")).has_value()); });
  EXPECT_TRUE(WaitForSaves(std::chrono::seconds(10)));
  writer.join();
  EXPECT_EQ(Contents(osfile::Join(LocalStoragePath(), "language.txt")), "ja");
}

}  // namespace
}  // namespace storage
