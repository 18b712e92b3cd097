#include "veskel/internal/atlas/frame_gate.h"

#include "base/fatal.h"

namespace veskel::atlas {

void FrameGate::Lock() {
  std::unique_lock lock(mutex_);
  if (closed_) {
    ++waiters_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !closed_; });
    --waiters_;
  }
  closed_ = true;
}

void FrameGate::Unlock() {
  std::lock_guard lock(mutex_);
  if (!closed_) base::Fatal("atlas: the frame lock is opened twice");
  closed_ = false;
  // Only threads held in Lock wait for the gate to open.
  if (waiters_ > 0) changed_.notify_all();
}

void FrameGate::AwaitWaiters(int n) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return waiters_ >= n; });
}

}  // namespace veskel::atlas
