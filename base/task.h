// Background tasks, the posted-task queue and the gate.
//
// Go(fn) runs fn on a thread of its own and returns at once. A fault that
// escapes a background task is a broken invariant of the whole program: it
// goes to the fault handler (SetBackgroundFaultHandler), which by default
// writes the message and stack to standard error and ends the process with
// status 1. The handler lives in the fault state (FaultState): the process
// default, or a fresh one a test made current (base/current.h).
//
// TaskQueue holds functions posted from any thread until the owning thread
// runs them (the game shell drains it at the start of every update).
//
// Gate is a lock that may be released on another thread than the one that
// took it (a binary semaphore), such as the frame lock.
//
// Latch is a one-shot count-down that threads wait on. Use it (and Gate)
// instead of std::latch and the std semaphores: those wait through
// libstdc++'s atomic waiting, which loses wake-ups in the Windows build.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "base/fatal.h"

namespace base {

void Go(std::function<void()> task);

using FaultHandler = std::function<void(const FaultReport&)>;
// Replaces the handler of faults escaping background tasks in the current
// fault state; returns the old one.
FaultHandler SetBackgroundFaultHandler(FaultHandler handler);

// Where faults escaping background tasks go: the current fault state's
// handler when the fault happens.
struct FaultState {
  std::mutex Mutex;
  FaultHandler Handler;  // guarded by Mutex; never empty
  FaultState();
};
FaultState& CurrentFaultState();
FaultState* CreateFaultState();
void DestroyFaultState(FaultState* state);
void SetCurrentFaultState(FaultState* state);  // null: the process default

class TaskQueue {
 public:
  void Post(std::function<void()> task);
  // Runs every task posted before this call, in posting order; tasks that
  // they post run at the next call. When a task throws, the tasks after it
  // stay queued for the next call and the exception goes on to the caller.
  void RunPending();
  bool empty() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

class Gate {
 public:
  explicit Gate(bool open = true) : locked_(!open) {}
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  // Waits until the gate is open and closes it.
  void Lock();
  // Closes the gate if it is open; never waits.
  bool TryLock();
  // Opens the gate; may be called from any thread. Opening an open gate is
  // fatal.
  void Unlock();

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool locked_;
};

class Latch {
 public:
  explicit Latch(int count) : count_(count) {}
  Latch(const Latch&) = delete;
  Latch& operator=(const Latch&) = delete;

  // Lowers the count by one; counting below zero is fatal.
  void CountDown();
  // Waits until the count is zero.
  void Wait();
  // The same, for at most `timeout`; false when the count is not zero by
  // then.
  bool WaitFor(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable reached_zero_;
  int count_;
};

}  // namespace base
