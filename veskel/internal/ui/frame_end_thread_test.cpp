/*
 * Checks when an armed present runs, by passing calls through to a thread that runs them inline
 * and counts them. The recorded strings give the order, and the count shows whether flush and
 * present shared a hand-off.
 */
#include "veskel/internal/ui/frame_end_thread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace veskel::ui {
namespace {

// Counts the hand-offs to the thread beneath and runs them where called.
class CountingThread final : public thread::Thread {
 public:
  void Call(std::function<void()> f) override {
    ++calls;
    f();
  }
  void Loop() override {}
  void Stop() override {}
  int calls = 0;
};

struct Fixture {
  std::shared_ptr<CountingThread> beneath = std::make_shared<CountingThread>();
  // Members initialise in declaration order, so beneath must stay above this.
  FrameEndThread thread{beneath};
  std::vector<std::string> ran;
  void Arm() {
    thread.Arm([this] { ran.push_back("present"); });
  }
  void Flush() {
    thread.Call([this] { ran.push_back("flush"); });
  }
};

TEST(FrameEndThreadTest, TheArmingThreadsNextCallTakesThePresentAlongInOneHandOff) {
  Fixture f;
  f.Arm();
  f.Flush();
  f.Flush();
  EXPECT_EQ(f.ran, (std::vector<std::string>{"flush", "present", "flush"}));
  // Three functions ran in two hand-offs: flush with present, then flush alone.
  EXPECT_EQ(f.beneath->calls, 2);
  EXPECT_TRUE(f.thread.Disarm());
  EXPECT_FALSE(f.thread.Disarm()) << "once per arming";
}

TEST(FrameEndThreadTest, APresentNotTakenNeverRuns) {
  Fixture f;
  f.Arm();
  // Another thread's call passes by.
  std::thread other([&] { f.Flush(); });
  other.join();
  EXPECT_FALSE(f.thread.Disarm());
  // Disarm dropped the present, so even the arming thread's call now runs alone.
  f.Flush();
  EXPECT_EQ(f.ran, (std::vector<std::string>{"flush", "flush"}));
  EXPECT_EQ(f.beneath->calls, 2);
}

TEST(FrameEndThreadTest, AFaultingCallDoesNotPresent) {
  Fixture f;
  f.Arm();
  // The throw leaves the hand-off before the present and before an outcome is stored.
  EXPECT_THROW(f.thread.Call([] { throw std::runtime_error("flush failed"); }), std::runtime_error);
  EXPECT_TRUE(f.ran.empty());
  EXPECT_FALSE(f.thread.Disarm());
}

}  // namespace
}  // namespace veskel::ui
