// Frame pacing for a swap that does not wait for the display. With vertical
// sync asked for, the swap (OpenGL) or the present (Direct3D 12) normally
// blocks until the display takes the frame; under Xvfb, llvmpipe, Wine or a
// driver with vsync forced off it returns at once, and the loop would draw
// frames nobody sees as fast as it can. The run loop tells the pacer each
// time a frame has been shown; when that came well before a display
// frame's time after the one before, the pacer sleeps on the monotonic
// clock until the frame's deadline, so frames never come faster than the
// display's rate. A swap that did wait returns close to its deadline and is
// not held up.
//
//   ui::FramePacer pacer(clock);
//   for (;;) { DrawFrame(); Swap(); pacer.FrameShown(monitorRefreshRate); }
#pragma once

#include <chrono>
#include <optional>

namespace veskel::ui {

// The monotonic clock the pacer reads and sleeps on; tests give their own.
class FrameClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~FrameClock() = default;
  virtual TimePoint Now() = 0;
  // Returns at `deadline` (at once when it has passed).
  virtual void SleepUntil(TimePoint deadline) = 0;
};

// The system's clock: std::chrono::steady_clock and the platform's sleep.
class SystemFrameClock final : public FrameClock {
 public:
  TimePoint Now() override;
  void SleepUntil(TimePoint deadline) override;
};

class FramePacer {
 public:
  // A display of unknown rate is taken to show 60 frames a second.
  static constexpr int DefaultRefreshRate = 60;

  explicit FramePacer(FrameClock& clock) : clock_(&clock) {}
  void SetClock(FrameClock& clock) {
    clock_ = &clock;
    Reset();
  }

  // A frame has just been shown on a display of `refreshRate` frames a
  // second (0 or less: unknown). Each frame's deadline is one display
  // frame after the last one's: a frame shown more than 1/64 of a display
  // frame before its deadline sleeps until it; one shown later, or within
  // that slack, starts the next deadline from itself, so a slow frame never
  // makes the next ones hurry.
  void FrameShown(int refreshRate);
  // Forgets the last frame, after a pause or while frames are not paced:
  // the next frame shown starts the deadlines.
  void Reset() { last_.reset(); }

 private:
  FrameClock* clock_;
  // The deadline (or the moment, when later) of the last frame shown.
  std::optional<FrameClock::TimePoint> last_;
};

}  // namespace veskel::ui
