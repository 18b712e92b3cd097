#include "veskel/internal/atlas/frame_gate.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/fatal.h"

namespace veskel::atlas {
namespace {

// Threads that close and open the gate many times each: no two are ever
// inside at once and none is left waiting for a wake-up that was missed
// (that would hang the test).
TEST(FrameGateTest, ExcludesAndWakesUnderContention) {
  FrameGate gate(true);
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  int inside = 0;
  int entered = 0;
  bool overlapped = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        gate.Lock();
        if (++inside != 1) overlapped = true;
        ++entered;
        --inside;
        gate.Unlock();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(entered, kThreads * kRounds);
}

// A gate closed at start-up holds a thread until another opens it.
TEST(FrameGateTest, ClosedGateHoldsUntilOpened) {
  FrameGate gate(false);
  bool passed = false;
  std::thread waiter([&] {
    gate.Lock();
    passed = true;
    gate.Unlock();
  });
  gate.AwaitWaiters(1);
  EXPECT_FALSE(passed);
  gate.Unlock();
  waiter.join();
  EXPECT_TRUE(passed);
}

TEST(FrameGateTest, OpeningAnOpenGateIsFatal) {
  FrameGate gate(true);
  try {
    gate.Unlock();
    ADD_FAILURE() << "no panic";
  } catch (const base::Panic& p) {
    EXPECT_EQ(p.message(), "atlas: the frame lock is opened twice");
  }
}

}  // namespace
}  // namespace veskel::atlas
