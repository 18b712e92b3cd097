#include "veskel/internal/atlas/frame_gate.h"

#include "base/fatal.h"

namespace veskel::atlas {

// Sequentially consistent throughout: a thread that counts itself a waiter
// and then fails to close the gate is seen by the Unlock that opens it next,
// which then wakes it under the mutex.
bool FrameGate::tryClose() {
  bool open = false;
  return closed_.compare_exchange_strong(open, true);
}

void FrameGate::Lock() {
  if (tryClose()) return;
  std::unique_lock lock(mutex_);
  waiters_.fetch_add(1);
  changed_.notify_all();
  changed_.wait(lock, [&] { return tryClose(); });
  waiters_.fetch_sub(1);
}

void FrameGate::Unlock() {
  if (!closed_.exchange(false)) base::Fatal("atlas: the frame lock is opened twice");
  // Only threads held in Lock wait for the gate to open.
  if (waiters_.load() > 0) {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
  }
}

void FrameGate::AwaitWaiters(int n) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return waiters_.load() >= n; });
}

}  // namespace veskel::atlas
