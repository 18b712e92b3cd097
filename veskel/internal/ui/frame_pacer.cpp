#include "veskel/internal/ui/frame_pacer.h"

#include "veskel/internal/platform/system.h"

namespace veskel::ui {

FrameClock::TimePoint SystemFrameClock::Now() { return std::chrono::steady_clock::now(); }

void SystemFrameClock::SleepUntil(TimePoint deadline) { platform::SleepUntil(deadline); }

void FramePacer::FrameShown(int refreshRate) {
  const FrameClock::TimePoint now = clock_->Now();
  if (!last_) {
    last_ = now;
    return;
  }
  const int rate = refreshRate > 0 ? refreshRate : DefaultRefreshRate;
  const auto interval = std::chrono::duration_cast<FrameClock::TimePoint::duration>(std::chrono::seconds(1)) / rate;
  // A frame this close to its deadline is on time: a swap that waits for
  // a display whose real rate is a little off the whole number it reports
  // returns there, and the next deadline follows it instead of drifting
  // away from its refreshes.
  const auto slack = interval / 64;
  const FrameClock::TimePoint deadline = *last_ + interval;
  if (now + slack < deadline) {
    clock_->SleepUntil(deadline);
    last_ = deadline;
    return;
  }
  last_ = now;
}

}  // namespace veskel::ui
