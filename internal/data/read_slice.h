// ReadSlice: when a thread that reads commands offers the processor to other
// runnable threads (command.h's default read yield). It offers it once it has
// read for a time slice, and not while the system is sharing the processor
// by itself: a thread that has just waited for the processor finds its slice
// long past by the clock, and offering it then would hand the turn it was
// just given to another process, which on a busy machine stretches the read
// to several times its processor time.
#pragma once

#include <chrono>

namespace data {

class ReadSlice {
 public:
  using Clock = std::chrono::steady_clock;
  // How long the thread reads before it offers the processor: about a
  // scheduler's time slice.
  static constexpr Clock::duration kSlice = std::chrono::milliseconds(2);
  // A gap this long between two checks (reading eight commands takes a few
  // microseconds) means the thread was off the processor meanwhile.
  static constexpr Clock::duration kOffProcessorGap = std::chrono::microseconds(500);
  // How long after that the thread does not offer the processor: the
  // system gives it to others, as a busy machine does every few
  // milliseconds.
  static constexpr Clock::duration kSharedSpell = std::chrono::milliseconds(100);

  explicit ReadSlice(Clock::time_point now);

  // Checked every eighth command with the time: true when the thread should
  // offer the processor now. `now` does not go back.
  bool ShouldOffer(Clock::time_point now);
  // The thread offered the processor and has it again at `now`.
  void Offered(Clock::time_point now);

 private:
  Clock::time_point sliceStart_;
  Clock::time_point lastCheck_;
  Clock::time_point lastOffProcessor_;
};

}  // namespace data
