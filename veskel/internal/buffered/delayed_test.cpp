// The first-frame queue: order, and operations of other threads while the
// queue is being run.
#include "veskel/internal/buffered/delayed.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/chan.h"

namespace veskel::buffered {
namespace {

TEST(DelayedCommandsTest, QueuedActionsRunInOrderOnceThenCallersRunDirectly) {
  DelayedCommands commands;
  std::vector<int> ran;
  EXPECT_FALSE(commands.AwaitFlushed());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(commands.TryAdd([&ran, i] { ran.push_back(i); }));
  EXPECT_TRUE(ran.empty());
  commands.Flush();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(commands.Flushed());
  EXPECT_FALSE(commands.TryAdd([&ran] { ran.push_back(9); }));
  commands.Flush();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

// An operation of another thread that arrives while the queue runs waits
// until the last queued action has run, and does not join the queue.
TEST(DelayedCommandsTest, AnotherThreadWaitsUntilTheQueueHasRun) {
  DelayedCommands commands;
  std::mutex m;
  std::vector<std::string> ran;
  auto record = [&](std::string s) {
    std::lock_guard lock(m);
    ran.push_back(std::move(s));
  };
  base::Chan<int> started(1);
  base::Chan<int> release(1);
  std::thread other;
  ASSERT_TRUE(commands.TryAdd([&] {
    record("first");
    started.Send(1);
    (void)release.Recv();
  }));
  ASSERT_TRUE(commands.TryAdd([&] {
    // An operation of the flushing thread itself runs at once.
    EXPECT_FALSE(commands.TryAdd([] {}));
    record("second");
  }));
  std::thread flusher([&] { commands.Flush(); });
  (void)started.Recv();
  other = std::thread([&] {
    const bool queued = commands.TryAdd([&] { record("queued late"); });
    record(queued ? "late was queued" : "late ran");
  });
  commands.AwaitWaiters(1);
  release.Send(1);
  flusher.join();
  other.join();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "late ran"}));
}

TEST(DelayedCommandsTest, ReadersWaitForTheQueueToo) {
  DelayedCommands commands;
  base::Chan<int> started(1);
  base::Chan<int> release(1);
  bool drained = false;
  ASSERT_TRUE(commands.TryAdd([&] {
    started.Send(1);
    (void)release.Recv();
    drained = true;
  }));
  std::thread flusher([&] { commands.Flush(); });
  (void)started.Recv();
  bool sawDrained = false;
  std::thread reader([&] {
    EXPECT_TRUE(commands.AwaitFlushed());
    sawDrained = drained;
  });
  commands.AwaitWaiters(1);
  release.Send(1);
  flusher.join();
  reader.join();
  EXPECT_TRUE(sawDrained);
}

}  // namespace
}  // namespace veskel::buffered
