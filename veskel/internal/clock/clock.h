// The tick clock: once per frame it turns the time elapsed since the last
// accounted tick into the number of game updates (ticks) the frame runs, so
// that ticks follow the requested rate whatever the display's refresh rate.
// A frame more than half a tick late gets its tick early; a stall of more
// than five ticks (at least 83,333,333 ns) gives one tick and resumes from
// the present instead of running a burst of catch-up ticks.
//
//   int64_t ticks = clock::Update(maxTPS);   // once per regular frame
//
// The process has one clock, set up at process start on the monotonic
// clock, in the package's state. A Clock of one's own takes any time source
// (tests use fake time).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace veskel::clock {

// The rate that asks for exactly one tick per frame.
inline constexpr int64_t SyncWithFPS = -1;

// Monotonic time in nanoseconds from any fixed origin.
using TimeSource = std::function<int64_t()>;

// The process's monotonic clock in nanoseconds.
int64_t MonotonicNanoseconds();

class Clock {
 public:
  // Sets the clock up: its time starts now, with nothing accounted yet.
  explicit Clock(TimeSource source = MonotonicNanoseconds);
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  // The number of ticks this frame runs at `tps` ticks per second: one for
  // SyncWithFPS, none for 0 or any other rate below 1. Time that goes
  // backwards is fatal.
  int64_t Update(int64_t tps);

 private:
  // Nanoseconds since the clock was set up.
  int64_t Now() const;
  int64_t CalcCountFromTPS(int64_t tps, int64_t n);

  std::mutex m_;
  TimeSource source_;
  int64_t initTime_;
  // The previous reading.
  int64_t lastNow_ = 0;
  // The time up to which ticks have been accounted; it runs ahead of the
  // present after a tick given early.
  int64_t lastSystemTime_ = 0;
  // The rate of the previous counted frame; a change resynchronises.
  int64_t prevTPS_ = 0;
};

// The package's process-wide state: the tick clock. The package reaches it
// through CurrentState() only; a test makes a fresh one (CreateState,
// SetCurrentState, DestroyState; see base/current.h), which starts when it
// is made.
struct State {
  Clock TickClock;
};
State& CurrentState();
State* CreateState();
// Ends a state made by CreateState; the process default becomes current
// again when it was current.
void DestroyState(State* state);
// Makes state current; null makes the process default current again.
void SetCurrentState(State* state);

// Update of the current clock. Called on the game thread at the start of
// every regular frame.
int64_t Update(int64_t tps);

}  // namespace veskel::clock
