/*
 * The armed present, its thread and its outcome pass under one mutex from Arm through Call to
 * Disarm, while the hand-off itself runs with the mutex released.
 */
#include "veskel/internal/ui/frame_end_thread.h"

#include <utility>

#include "veskel/internal/graphicscommand/graphicscommand.h"

namespace veskel::ui {

void FrameEndThread::Call(std::function<void()> f) {
  std::function<void()> present;
  {
    std::lock_guard lock(m_);
    // Exchanging it for null makes the present one-shot: the next call goes straight through.
    if (present_ && armedBy_ == std::this_thread::get_id()) present = std::exchange(present_, nullptr);
  }
  if (!present) {
    t_->Call(std::move(f));
    return;
  }
  bool ran = false;
  t_->Call([&] {
    f();
    // The frame's closing flush failed: the frame ends with its error,
    // before its present.
    if (graphicscommand::LastFlushFailed()) return;
    present();
    ran = true;
  });
  // An exception out of the hand-off skips this, leaving presented_ at Arm's false.
  std::lock_guard lock(m_);
  presented_ = ran;
}

void FrameEndThread::Arm(std::function<void()> present) {
  std::lock_guard lock(m_);
  present_ = std::move(present);
  armedBy_ = std::this_thread::get_id();
  presented_ = false;
}

bool FrameEndThread::Disarm() {
  std::lock_guard lock(m_);
  present_ = nullptr;
  return std::exchange(presented_, false);
}

}  // namespace veskel::ui
