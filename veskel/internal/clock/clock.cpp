#include "veskel/internal/clock/clock.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/current.h"
#include "base/fatal.h"

namespace veskel::clock {
namespace {

constexpr int64_t Second = 1'000'000'000;
// Five ticks at 60 per second: the shortest stall after which the clock
// stops catching up.
constexpr int64_t MinResyncDiff = 83'333'333;

}  // namespace

int64_t MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

Clock::Clock(TimeSource source) : source_(std::move(source)), initTime_(source_()) {}

int64_t Clock::Now() const { return source_() - initTime_; }

int64_t Clock::Update(int64_t tps) {
  std::lock_guard lock(m_);
  const int64_t n = Now();
  if (n < lastNow_) base::Fatal("clock: lastNow must be older than n");
  lastNow_ = n;
  if (tps == SyncWithFPS) return 1;
  if (tps > 0) return CalcCountFromTPS(tps, n);
  return 0;
}

int64_t Clock::CalcCountFromTPS(int64_t tps, int64_t n) {
  const int64_t diff = n - lastSystemTime_;
  // A tick given early put the accounted time ahead of the present.
  if (diff < 0) return 0;

  const bool resync = diff > std::max(5 * Second / tps, MinResyncDiff) || tps != prevTPS_;
  int64_t count = resync ? 0 : tps * diff / Second;
  prevTPS_ = tps;

  // More than half a tick late: run the tick now and account it whole.
  const int64_t tickTime = Second / tps;
  if (count == 0 && diff > tickTime / 2) count = 1;

  if (resync) {
    lastSystemTime_ = n;
  } else {
    // Whole ticks, product first, so that accounting does not drift.
    lastSystemTime_ += count * Second / tps;
  }
  return count;
}

namespace {
base::Current<State> current;
// The process's clock starts with the process, not at its first update.
[[maybe_unused]] const State& processState = current.Get();
}  // namespace

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

int64_t Update(int64_t tps) { return CurrentState().TickClock.Update(tps); }

}  // namespace veskel::clock
