/*
 * Exercises the call queue with real threads, one serving Loop while others call into it. Loop
 * blocks its thread until Stop, so each test starts its helper threads first and has one of them,
 * or the test's own thread, send the stop. Plain variables shared between threads are read for the
 * final checks only after the threads that write them have ended or handed over. A broken hand-off
 * can therefore show up as a test that hangs instead of a failed check.
 */
#include "veskel/internal/thread/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/fatal.h"
#include "base/task.h"

namespace veskel::thread {
namespace {

// The test's own thread plays the main thread: it serves the queue while
// other threads call into it.
TEST(OSThread, CallReturnsOnlyAfterTheFunctionRanOnTheServingThread) {
  auto t = NewOSThread();
  const std::thread::id serving = std::this_thread::get_id();
  std::thread::id ranOn;
  base::Latch entered(1);
  base::Latch release(1);
  std::atomic<bool> returned = false;
  // Starts as true, so the test also fails if the watcher never stores its reading.
  bool returnedWhileRunning = true;
  bool finished = false;
  bool finishedWhenReturned = false;

  std::jthread caller([&] {
    t->Call([&] {
      ranOn = std::this_thread::get_id();
      entered.CountDown();
      // Holds the function open until the watcher has looked, so that its reading falls while the
      // call is still running.
      release.Wait();
      finished = true;
    });
    returned = true;
    finishedWhenReturned = finished;
    t->Stop();
  });
  std::jthread watcher([&] {
    entered.Wait();
    // Must be read before the release; afterwards the call may return at any moment.
    returnedWhileRunning = returned;
    release.CountDown();
  });
  t->Loop();
  caller.join();
  watcher.join();

  EXPECT_EQ(ranOn, serving);
  EXPECT_FALSE(returnedWhileRunning);
  EXPECT_TRUE(finishedWhenReturned);
}

TEST(OSThread, CallsFromSeveralThreadsRunOneAtATime) {
  constexpr int kCallers = 4;
  constexpr int kCalls = 200;
  auto t = NewOSThread();
  const std::thread::id serving = std::this_thread::get_id();
  std::atomic<int> inside = 0;
  int overlaps = 0;
  int elsewhere = 0;
  int runs = 0;

  // Loop occupies the test's thread, so another one has to start the callers and send the stop.
  std::jthread driver([&] {
    {
      // Leaving this scope joins all callers, so the stop is sent only after their last call has
      // returned.
      std::vector<std::jthread> callers;
      for (int c = 0; c < kCallers; ++c) {
        callers.emplace_back([&] {
          for (int i = 0; i < kCalls; ++i) {
            t->Call([&] {
              // A count other than 1 means a second function is running at the same time. The
              // other counters can be plain integers because the functions are meant to run one by
              // one on one thread.
              if (++inside != 1) ++overlaps;
              if (std::this_thread::get_id() != serving) ++elsewhere;
              ++runs;
              --inside;
            });
          }
        });
      }
    }
    t->Stop();
  });
  t->Loop();
  driver.join();

  // 4 callers with 200 calls each make 800 runs; a lost or repeated call changes the sum.
  EXPECT_EQ(runs, kCallers * kCalls);
  EXPECT_EQ(overlaps, 0);
  EXPECT_EQ(elsewhere, 0);
}

// An empty message means that the text is not compared for this case.
struct FaultCase {
  std::string name;
  std::function<void()> raise;
  std::string message;
  bool hasStack;
};

// GoogleTest finds this by the argument's namespace and prints the case name instead of raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class OSThreadFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(OSThreadFault, ReachesTheCallerAndLoopGoesOn) {
  const FaultCase& c = GetParam();
  auto t = NewOSThread();
  std::exception_ptr thrown;
  std::exception_ptr caught;
  bool servedAfterFault = false;

  std::jthread caller([&] {
    try {
      t->Call([&] {
        try {
          c.raise();
        } catch (...) {
          // Keeps a handle on the exception at its source, then lets the same object travel on, so
          // that both ends can be compared.
          thrown = std::current_exception();
          throw;
        }
      });
    } catch (...) {
      caught = std::current_exception();
    }
    // Can only be served if Loop survived the fault.
    t->Call([&] { servedAfterFault = true; });
    t->Stop();
  });
  t->Loop();
  caller.join();

  // Both handles must be set before they are described below, so a null one ends the test here.
  ASSERT_TRUE(thrown);
  ASSERT_TRUE(caught);
  EXPECT_EQ(caught, thrown) << "the caller must get the very exception that was thrown";
  const base::FaultReport inside = base::DescribeFault(thrown);
  const base::FaultReport outside = base::DescribeFault(caught);
  EXPECT_EQ(outside.Message, inside.Message);
  EXPECT_EQ(outside.Stack, inside.Stack);
  if (!c.message.empty()) {
    EXPECT_EQ(outside.Message, c.message);
  }
  EXPECT_EQ(!outside.Stack.empty(), c.hasStack);
  EXPECT_TRUE(servedAfterFault);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OSThreadFault,
    ::testing::Values(
        FaultCase{"Panic", [] { base::Fatal("graphicscommand: the flush failed"); }, "graphicscommand: the flush failed",
                  true},
        FaultCase{"StdException", [] { throw std::runtime_error("out of range"); }, "out of range", false},
        FaultCase{"OtherValue", [] { throw 42; }, "", false}),
    [](const auto& info) { return info.param.name; });

// The roles are swapped here: a helper thread serves and the test's own thread calls.
TEST(OSThread, StopEndsLoop) {
  auto t = NewOSThread();
  std::atomic<bool> loopReturned = false;
  int calls = 0;
  std::jthread server([&] {
    t->Loop();
    loopReturned = true;
  });
  t->Call([&] { ++calls; });
  t->Stop();  // returns once Loop has taken the stop
  server.join();
  EXPECT_TRUE(loopReturned);
  EXPECT_EQ(calls, 1);
}

// The stop is the first item Loop receives; the test passes simply by coming to an end.
TEST(OSThread, StopWithoutCalls) {
  auto t = NewOSThread();
  std::jthread stopper([&] { t->Stop(); });
  t->Loop();
}

}  // namespace
}  // namespace veskel::thread
