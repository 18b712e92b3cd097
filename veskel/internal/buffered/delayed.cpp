#include "veskel/internal/buffered/delayed.h"

#include "base/current.h"

namespace veskel::buffered {
namespace {
// Kept at exit: a queue never flushed (a process that drew no frame) holds
// actions that own shaders and images, whose release at exit would queue
// into the command queue after it is gone.
base::Current<State, base::AtExit::Keep> current;
}  // namespace

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

void DelayedCommands::waitWhileFlushing(std::unique_lock<std::mutex>& lock) {
  if (flusher_ == std::this_thread::get_id()) return;
  ++waiters_;
  cv_.notify_all();
  cv_.wait(lock, [this] { return drained_.load(std::memory_order_relaxed); });
  --waiters_;
}

bool DelayedCommands::TryAdd(std::function<void()> action) {
  if (Flushed()) return false;
  std::unique_lock lock(m_);
  if (!taken_) {
    commands_.push_back(std::move(action));
    return true;
  }
  waitWhileFlushing(lock);
  return false;
}

bool DelayedCommands::AwaitFlushed() {
  if (Flushed()) return true;
  std::unique_lock lock(m_);
  if (!taken_) return false;
  waitWhileFlushing(lock);
  return true;
}

void DelayedCommands::Flush() {
  std::vector<std::function<void()>> commands;
  {
    std::lock_guard lock(m_);
    if (taken_) return;
    taken_ = true;
    flusher_ = std::this_thread::get_id();
    commands.swap(commands_);
  }
  // Marks the queue drained on every way out, a panic of an action included.
  struct Drain {
    DelayedCommands& self;
    ~Drain() {
      std::lock_guard lock(self.m_);
      self.drained_.store(true, std::memory_order_release);
      self.flusher_ = {};
      self.cv_.notify_all();
    }
  } drain{*this};
  for (const std::function<void()>& command : commands) command();
}

void DelayedCommands::AwaitWaiters(int n) {
  std::unique_lock lock(m_);
  cv_.wait(lock, [&] { return waiters_ >= n; });
}

}  // namespace veskel::buffered
