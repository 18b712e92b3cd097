// The queue of image operations that arrive before the first frame (no
// texture can exist before the driver is initialised by the first
// BeginFrame). The process has one, in the package's state; tests make
// their own.
//
//   if (CurrentState().Commands.TryAdd([=] { op(); })) return;  // queued
//   op();                                                      // direct
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace veskel::buffered {

class DelayedCommands {
 public:
  // Queues `action` and answers true while the queue is still open. Once it
  // has been taken, answers false, so the caller runs the operation itself;
  // a thread other than the one running the queue first waits until every
  // queued action has run, so nothing overtakes them.
  bool TryAdd(std::function<void()> action);
  // Takes the queue and runs it in order on this thread (once; later calls
  // do nothing).
  void Flush();
  // True once the queue has been taken and run.
  bool Flushed() const { return drained_.load(std::memory_order_acquire); }
  // False before the queue has been taken; waits while another thread is
  // running it.
  bool AwaitFlushed();
  // Waits until `n` threads wait for the queue to drain (for tests).
  void AwaitWaiters(int n);

 private:
  // Waits, under `lock`, for the queue to drain unless this thread runs it.
  void waitWhileFlushing(std::unique_lock<std::mutex>& lock);

  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::function<void()>> commands_;
  bool taken_ = false;
  std::thread::id flusher_;
  int waiters_ = 0;
  std::atomic<bool> drained_{false};
};

// The package's process-wide state: the queue. The package reaches it
// through CurrentState() only; a test makes a fresh one (CreateState,
// SetCurrentState, DestroyState; see base/current.h), whose queue is open
// until the next BeginFrame.
struct State {
  DelayedCommands Commands;
};
State& CurrentState();
State* CreateState();
// Ends a state made by CreateState; the process default becomes current
// again when it was current.
void DestroyState(State* state);
// Makes state current; null makes the process default current again.
void SetCurrentState(State* state);

}  // namespace veskel::buffered
