// The frame pacer on a scripted clock: a swap that returns at once is held
// to the display's rate, one that waits for the display is not held up,
// and slow or paused frames bring no burst after them.
#include "veskel/internal/ui/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace veskel::ui {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Time moves only when the frame's work or the pacer's sleep moves it.
class ScriptedClock final : public FrameClock {
 public:
  TimePoint Now() override { return now_; }
  void SleepUntil(TimePoint deadline) override {
    sleeps.push_back(deadline - now_);
    if (deadline > now_) now_ = deadline;
  }
  void Advance(nanoseconds d) { now_ += d; }
  nanoseconds Elapsed() const { return now_ - TimePoint(); }

  std::vector<nanoseconds> sleeps;

 private:
  TimePoint now_;
};

// Shows frames whose work (drawing and the swap together) takes `work`
// each, until `span` has passed; returns how many were shown.
int FramesWithin(ScriptedClock& clock, FramePacer& pacer, int refreshRate, nanoseconds work, nanoseconds span) {
  int frames = 0;
  for (;;) {
    clock.Advance(work);
    if (clock.Elapsed() > span) return frames;
    ++frames;
    pacer.FrameShown(refreshRate);
  }
}

TEST(FramePacerTest, ASwapThatReturnsAtOnceKeepsTheDisplaysRate) {
  struct Case {
    int refreshRate;
    int wantFrames;  // in 10 s
  };
  // An unknown rate (0) counts as 60.
  for (const Case c : {Case{60, 600}, Case{144, 1440}, Case{0, 600}, Case{30, 300}}) {
    ScriptedClock clock;
    FramePacer pacer(clock);
    const int frames = FramesWithin(clock, pacer, c.refreshRate, microseconds(200), std::chrono::seconds(10));
    EXPECT_LE(frames, c.wantFrames + 1) << c.refreshRate;
    EXPECT_GE(frames, c.wantFrames - 1) << c.refreshRate;
  }
}

TEST(FramePacerTest, FramesOfNearlyAWholeDisplayFrameStillKeepTheRate) {
  struct Case {
    nanoseconds work;
    int maxFrames;  // in 10 s at 60 Hz
  };
  // Frames that end within the slack (1/64 frame, 0.26 ms) of their
  // deadline are on time as they are: such frames, one after another,
  // come at most that much faster than the display.
  for (const Case c : {Case{milliseconds(1), 601}, Case{nanoseconds(15'500'000), 601},
                       Case{nanoseconds(16'300'000), 601}, Case{nanoseconds(16'500'000), 610}}) {
    ScriptedClock clock;
    FramePacer pacer(clock);
    const int frames = FramesWithin(clock, pacer, 60, c.work, std::chrono::seconds(10));
    EXPECT_LE(frames, c.maxFrames) << c.work.count();
    EXPECT_GE(frames, 599) << c.work.count();
  }
}

TEST(FramePacerTest, ASwapThatWaitsForTheDisplayIsNotHeldUp) {
  // Displays a little slower and a little faster than the rate they
  // report, and one exactly at it. Each swap returns at the display's next
  // refresh: a frame is lost when the pacer's sleep pushes a swap past the
  // refresh it would have met.
  for (const double realRate : {59.94, 60.0, 60.05}) {
    ScriptedClock clock;
    FramePacer pacer(clock);
    const auto refresh = nanoseconds(static_cast<int64_t>(1e9 / realRate));
    constexpr int frames = 2000;
    for (int i = 0; i < frames; ++i) {
      clock.Advance(microseconds(300));
      clock.Advance(refresh - clock.Elapsed() % refresh);
      pacer.FrameShown(60);
    }
    EXPECT_EQ(clock.Elapsed(), refresh * frames) << realRate;
    // The swaps' own small jitter apart, the pacer does not sleep.
    for (nanoseconds s : clock.sleeps) EXPECT_LE(s, microseconds(300)) << realRate;
  }
}

TEST(FramePacerTest, SlowAndPausedFramesBringNoBurstAfterThem) {
  ScriptedClock clock;
  FramePacer pacer(clock);
  FramesWithin(clock, pacer, 60, microseconds(100), milliseconds(100));
  // Slow frames are never held back.
  clock.sleeps.clear();
  for (int i = 0; i < 10; ++i) {
    clock.Advance(milliseconds(25));
    pacer.FrameShown(60);
  }
  EXPECT_TRUE(clock.sleeps.empty());
  // After a stall the next quick frames come one display frame apart, not
  // at once to catch up.
  clock.Advance(milliseconds(300));
  pacer.FrameShown(60);
  const nanoseconds stalled = clock.Elapsed();
  EXPECT_EQ(FramesWithin(clock, pacer, 60, microseconds(100), stalled + milliseconds(100)), 6);
}

TEST(FramePacerTest, AfterResetTheNextFrameStartsTheDeadlines) {
  ScriptedClock clock;
  FramePacer pacer(clock);
  pacer.FrameShown(60);
  pacer.Reset();
  clock.Advance(microseconds(100));
  pacer.FrameShown(60);
  EXPECT_TRUE(clock.sleeps.empty());
  clock.Advance(microseconds(100));
  pacer.FrameShown(60);
  ASSERT_EQ(clock.sleeps.size(), 1u);
  EXPECT_EQ(clock.Elapsed(), microseconds(100) + nanoseconds(16'666'666));
}

}  // namespace
}  // namespace veskel::ui
