#include "internal/http/context.h"

namespace http {

const base::Error& ErrCancelled() {
  static const base::Error err = base::Error::New("http: cancelled");
  return err;
}

void Context::Cancel() {
  std::lock_guard lock(mutex_);
  if (done_) return;
  done_ = true;
  cancelled_.notify_all();
  for (const std::function<void()>& wake : wakes_) wake();
}

bool Context::Cancelled() const {
  std::lock_guard lock(mutex_);
  return done_;
}

bool Context::Sleep(std::chrono::nanoseconds duration) const {
  std::unique_lock lock(mutex_);
  return !cancelled_.wait_for(lock, duration, [this] { return done_; });
}

Context::Hook::Hook(const Context& ctx, std::function<void()> wake) : ctx_(ctx) {
  std::lock_guard lock(ctx_.mutex_);
  if (ctx_.done_) wake();
  it_ = ctx_.wakes_.insert(ctx_.wakes_.end(), std::move(wake));
}

Context::Hook::~Hook() {
  // Under the lock: a cancellation on another thread has either run the
  // wake already or will not see it.
  std::lock_guard lock(ctx_.mutex_);
  ctx_.wakes_.erase(it_);
}

}  // namespace http
