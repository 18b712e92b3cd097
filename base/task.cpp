#include "base/task.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>

#include "base/current.h"

namespace base {
namespace {

// The default end of a background fault: nothing else can be trusted, so
// the report goes straight to stderr and the process ends without running
// exit handlers while other threads may still use what they would destroy.
void WriteFaultAndExit(const FaultReport& report) {
  std::fprintf(stderr, "%s\n%s", report.Message.c_str(), report.Stack.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

Current<FaultState> currentFaultState;

void HandleBackgroundFault(std::exception_ptr fault) {
  FaultState& state = CurrentFaultState();
  FaultHandler handler;
  {
    std::lock_guard lock(state.Mutex);
    handler = state.Handler;
  }
  handler(DescribeFault(fault));
}

void* RunTask(void* raw) {
  std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(raw));
  try {
    (*task)();
  } catch (...) {
    HandleBackgroundFault(std::current_exception());
  }
  return nullptr;
}

}  // namespace

FaultState::FaultState() : Handler(WriteFaultAndExit) {}

FaultState& CurrentFaultState() { return currentFaultState.Get(); }
FaultState* CreateFaultState() { return new FaultState; }
void DestroyFaultState(FaultState* state) { currentFaultState.Destroy(state); }
void SetCurrentFaultState(FaultState* state) { currentFaultState.Set(state); }

// The thread is created detached instead of detached after it started
// (std::thread::detach): in the Windows build's thread library, detaching
// races with the start and end of threads that other threads create at the
// same moment: a thread then sometimes never ran its task, or its start
// routine got a null argument and faulted.
void Go(std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  pthread_attr_t attr;
  if (int err = pthread_attr_init(&attr); err != 0) Fatalf("base: starting a task failed: %s", std::strerror(err));
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int err = pthread_create(&thread, &attr, RunTask, owned.get());
  pthread_attr_destroy(&attr);
  if (err != 0) Fatalf("base: starting a task failed: %s", std::strerror(err));
  owned.release();
}

FaultHandler SetBackgroundFaultHandler(FaultHandler handler) {
  FaultState& state = CurrentFaultState();
  std::lock_guard lock(state.Mutex);
  if (!handler) handler = WriteFaultAndExit;
  return std::exchange(state.Handler, std::move(handler));
}

void TaskQueue::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

void TaskQueue::RunPending() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(tasks_);
  }
  while (!batch.empty()) {
    std::function<void()> task = std::move(batch.front());
    batch.pop_front();
    try {
      task();
    } catch (...) {
      // The rest of the batch goes back in front of what was posted since.
      std::lock_guard lock(mutex_);
      tasks_.insert(tasks_.begin(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
      throw;
    }
  }
}

bool TaskQueue::empty() const {
  std::lock_guard lock(mutex_);
  return tasks_.empty();
}

void Gate::Lock() {
  std::unique_lock lock(mutex_);
  opened_.wait(lock, [this] { return !locked_; });
  locked_ = true;
}

bool Gate::TryLock() {
  std::lock_guard lock(mutex_);
  if (locked_) return false;
  locked_ = true;
  return true;
}

void Gate::Unlock() {
  {
    std::lock_guard lock(mutex_);
    if (!locked_) Fatal("base: unlock of an open gate");
    locked_ = false;
  }
  opened_.notify_one();
}

void Latch::CountDown() {
  std::lock_guard lock(mutex_);
  if (count_ == 0) Fatal("base: latch counted down below zero");
  if (--count_ == 0) reached_zero_.notify_all();
}

void Latch::Wait() {
  std::unique_lock lock(mutex_);
  reached_zero_.wait(lock, [&] { return count_ == 0; });
}

bool Latch::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return reached_zero_.wait_for(lock, timeout, [&] { return count_ == 0; });
}

}  // namespace base
