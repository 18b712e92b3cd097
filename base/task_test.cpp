#include "base/task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "base/chan.h"
#include "base/task_group.h"
#include "base/testing.h"

namespace base {
namespace {

TEST(GoTest, RunsTheTaskOnAnotherThread) {
  auto ids = std::make_shared<Chan<std::thread::id>>(1);
  Go([ids] { ids->Send(std::this_thread::get_id()); });
  const std::optional<std::thread::id> id = ids->Recv();
  ASSERT_TRUE(id.has_value());
  EXPECT_NE(*id, std::this_thread::get_id());
}

// Tasks started from several threads at once, each ending at once: the
// pattern in which detaching a started thread lost tasks (a hang here) or
// crashed the Windows build.
TEST(GoTest, TasksStartedFromManyThreadsAtOnceAllRun) {
  constexpr int kStarters = 4, kTasksEach = 250;
  auto ran = std::make_shared<Latch>(kStarters * kTasksEach);
  for (int s = 0; s < kStarters; ++s) {
    Go([ran] {
      for (int i = 0; i < kTasksEach; ++i) Go([ran] { ran->CountDown(); });
    });
  }
  ran->Wait();
}

// Routes background faults into a channel for the length of a test, through
// a fresh fault state: the process's handler stays as it is.
class BackgroundFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetBackgroundFaultHandler([reports = reports_](const FaultReport& report) { reports->Send(report); });
  }

  FreshState<CreateFaultState, SetCurrentFaultState, DestroyFaultState> faults_;
  std::shared_ptr<Chan<FaultReport>> reports_ = std::make_shared<Chan<FaultReport>>(1);
};

TEST_F(BackgroundFaultTest, TheProcessHandlerStaysAsItIs) {
  SetCurrentFaultState(nullptr);
  FaultState& process = CurrentFaultState();
  SetCurrentFaultState(&*faults_);
  ASSERT_NE(&process, &CurrentFaultState());
  std::lock_guard lock(process.Mutex);
  EXPECT_EQ(process.Handler.target_type(), typeid(void (*)(const FaultReport&)));
}

TEST_F(BackgroundFaultTest, EscapingPanicReachesTheHandler) {
  Go([] { Fatal("game: loading already started"); });
  const std::optional<FaultReport> report = reports_->Recv();
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->Message, "game: loading already started");
  EXPECT_FALSE(report->Stack.empty());
}

TEST_F(BackgroundFaultTest, EscapingStandardExceptionReachesTheHandler) {
  Go([] { throw std::runtime_error("io: gone"); });
  const std::optional<FaultReport> report = reports_->Recv();
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->Message, "io: gone");
}

TEST(GoDeathTest, DefaultHandlerReportsAndEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Go([] { Fatal("game: loading already started"); });
        Chan<int> never;
        never.Recv();
      },
      ::testing::ExitedWithCode(1), "game: loading already started");
}

TEST(TaskQueueTest, RunsInPostingOrderAndDefersTasksPostedMeanwhile) {
  TaskQueue queue;
  std::vector<int> ran;
  EXPECT_TRUE(queue.empty());
  queue.Post([&] {
    ran.push_back(1);
    queue.Post([&] { ran.push_back(4); });
  });
  queue.Post([&] { ran.push_back(2); });
  queue.Post([&] { ran.push_back(3); });
  EXPECT_FALSE(queue.empty());

  queue.RunPending();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(queue.empty());
  queue.RunPending();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(queue.empty());
}

TEST(TaskQueueTest, TasksAfterAThrowingOneStayQueued) {
  TaskQueue queue;
  std::vector<int> ran;
  queue.Post([&] { ran.push_back(1); });
  queue.Post([] { Fatal("ui: broken"); });
  queue.Post([&] { ran.push_back(3); });
  EXPECT_THROW(queue.RunPending(), Panic);
  EXPECT_EQ(ran, (std::vector<int>{1}));
  queue.Post([&] { ran.push_back(4); });
  queue.RunPending();
  EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
}

TEST(TaskQueueTest, PostingFromManyThreadsKeepsEachThreadsOrder) {
  TaskQueue queue;
  constexpr int Threads = 4;
  constexpr int Tasks = 500;
  std::vector<std::vector<int>> ran(Threads);
  std::vector<std::thread> posters;
  for (int t = 0; t < Threads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < Tasks; ++i) queue.Post([&, t, i] { ran[static_cast<std::size_t>(t)].push_back(i); });
    });
  }
  for (auto& poster : posters) poster.join();
  queue.RunPending();
  for (const auto& per_thread : ran) {
    ASSERT_EQ(per_thread.size(), static_cast<std::size_t>(Tasks));
    for (int i = 0; i < Tasks; ++i) EXPECT_EQ(per_thread[static_cast<std::size_t>(i)], i);
  }
}

TEST(TaskGroupTest, WaitOutlastsEveryTaskAndStopEndsTheirSleeps) {
  auto done = std::make_shared<std::atomic<int>>(0);
  {
    Chan<bool> slept(2);
    TaskGroup tasks;
    for (int i = 0; i < 2; i++) {
      tasks.Go([&tasks, &slept, done] {
        slept.Send(tasks.Sleep(std::chrono::hours(1)));
        ++*done;
      });
    }
    tasks.Stop();
    EXPECT_EQ(slept.Recv(), false);
    EXPECT_EQ(slept.Recv(), false);
    EXPECT_FALSE(tasks.Sleep(std::chrono::hours(1))) << "a stopped group sleeps no more";
  }  // the destructor waits for both
  EXPECT_EQ(*done, 2);
}

TEST(GateTest, UnlocksFromAnotherThread) {
  Gate gate;
  gate.Lock();
  EXPECT_FALSE(gate.TryLock());
  std::thread other([&] { gate.Unlock(); });
  other.join();
  EXPECT_TRUE(gate.TryLock());
  gate.Unlock();
}

TEST(GateTest, LockWaitsForTheUnlock) {
  Gate gate(false);  // starts closed
  EXPECT_FALSE(gate.TryLock());
  bool passed = false;
  std::thread waiter([&] {
    gate.Lock();
    passed = true;
    gate.Unlock();
  });
  gate.Unlock();
  waiter.join();
  EXPECT_TRUE(passed);
}

TEST(GateTest, ExcludesOtherHolders) {
  Gate gate;
  int counter = 0;  // guarded by the gate alone
  constexpr int Rounds = 10000;
  auto work = [&] {
    for (int i = 0; i < Rounds; ++i) {
      gate.Lock();
      ++counter;
      gate.Unlock();
    }
  };
  std::thread a(work);
  std::thread b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 2 * Rounds);
}

TEST(GateTest, UnlockingAnOpenGateIsFatal) {
  Gate gate;
  try {
    gate.Unlock();
    FAIL() << "no panic";
  } catch (const Panic& panic) {
    EXPECT_EQ(panic.message(), "base: unlock of an open gate");
  }
}

// Many short hand-offs: a lost wake-up would leave one side waiting for ever.
// One waiter thread serves every round (a thread per round made the test
// take most of a minute under Wine). Each round the two sides count `ready`
// down together and wait for it, then the waiter waits on `go` for the
// main thread's release; what the main thread wrote before its count-down
// is what the waiter must see after its Wait.
TEST(LatchTest, ReleasesWaitersOnceTheCountReachesZero) {
  constexpr int Rounds = 2000;
  std::vector<std::unique_ptr<Latch>> ready, go;
  for (int round = 0; round < Rounds; ++round) {
    ready.push_back(std::make_unique<Latch>(2));
    go.push_back(std::make_unique<Latch>(1));
  }
  std::vector<int> released(Rounds, -1);  // written by the main thread before `go`
  std::vector<int> seen(Rounds, -1);      // what the waiter read after `go`
  std::thread waiter([&] {
    for (int round = 0; round < Rounds; ++round) {
      ready[round]->CountDown();
      ready[round]->Wait();
      go[round]->Wait();
      seen[round] = released[round];
    }
  });
  for (int round = 0; round < Rounds; ++round) {
    ready[round]->CountDown();
    ready[round]->Wait();
    released[round] = round;
    go[round]->CountDown();
  }
  waiter.join();
  for (int round = 0; round < Rounds; ++round) ASSERT_EQ(seen[round], round) << "round " << round;
}

TEST(LatchTest, CountingBelowZeroIsFatal) {
  Latch latch(1);
  latch.CountDown();
  latch.Wait();  // already zero: returns at once
  try {
    latch.CountDown();
    FAIL() << "no panic";
  } catch (const Panic& panic) {
    EXPECT_EQ(panic.message(), "base: latch counted down below zero");
  }
}

}  // namespace
}  // namespace base
