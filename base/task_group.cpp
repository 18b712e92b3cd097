/*
 * Tracks an owner's running tasks and a stop flag under one mutex; a single condition variable
 * announces changes to either, so Sleep and Wait each recheck their own condition.
 */
#include "base/task_group.h"

#include "base/task.h"

namespace base {

TaskGroup::~TaskGroup() {
  Stop();
  Wait();
}

void TaskGroup::Go(std::function<void()> task) {
  {
    // Counted before the thread starts, so a Wait straight after Go cannot see zero.
    std::lock_guard lock(mutex_);
    ++running_;
  }
  base::Go([this, task = std::move(task)] {
    task();
    std::lock_guard lock(mutex_);
    --running_;
    // Notifying under the lock keeps a destructor's Wait from returning while changed_ is still in
    // use.
    changed_.notify_all();
  });
}

bool TaskGroup::Sleep(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  return !changed_.wait_for(lock, duration, [this] { return stopped_; });
}

void TaskGroup::Stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}

void TaskGroup::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace base
