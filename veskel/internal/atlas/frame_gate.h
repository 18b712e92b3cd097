// The frame lock: a gate, not an owned mutex. It is closed at start-up,
// opened by BeginFrame and closed again by EndFrame, which may run on
// another thread than the one that opened it; between frames every image
// operation of another thread waits at it (internal to the package).
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace veskel::atlas {

class FrameGate {
 public:
  explicit FrameGate(bool open) : closed_(!open) {}
  FrameGate(const FrameGate&) = delete;
  FrameGate& operator=(const FrameGate&) = delete;

  // Waits until the gate is open and closes it.
  void Lock();
  // Opens the gate; opening an open gate is fatal.
  void Unlock();
  // Waits until `n` threads wait at the gate (for tests that must know a
  // thread is held there).
  void AwaitWaiters(int n);

 private:
  // Closes an open gate; false when it is closed.
  bool tryClose();

  std::mutex mutex_;
  std::condition_variable changed_;
  // Closing an open gate and opening it with nobody waiting touch only
  // these two, so a draw between frames takes no mutex.
  std::atomic<bool> closed_;
  // Threads held in Lock; changed under the mutex.
  std::atomic<int> waiters_{0};
};

}  // namespace veskel::atlas
