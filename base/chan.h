// Channels with Go's semantics, for handing values between threads.
//
// Chan<T>(0) is a rendezvous: Send waits until a receiver has taken the
// value. Chan<T>(n) buffers up to n values. Close() ends the channel:
// receivers drain what is buffered and then get nullopt; sending on or
// closing a closed channel is fatal ("send on closed channel", "close of
// closed channel"), also for a sender that was waiting when it closed.
//
//   auto results = std::make_shared<base::Chan<Progress>>(1);
//   base::Go([results] { results->Send(Load()); });
//   if (auto p = results->TryRecv()) { ... }   // never blocks
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "base/fatal.h"

namespace base {

template <class T>
class Chan {
 public:
  explicit Chan(std::size_t capacity = 0) : capacity_(capacity) {}
  Chan(const Chan&) = delete;
  Chan& operator=(const Chan&) = delete;

  // Waits until there is room (or, for a rendezvous, a receiver took it).
  void Send(T value);
  // Puts the value only when that needs no waiting: room in the buffer or,
  // for a rendezvous, a receiver already waiting.
  bool TrySend(T value);
  // Waits for a value; nullopt once the channel is closed and drained.
  std::optional<T> Recv();
  // A value if one is ready now; nullopt otherwise (and when closed).
  std::optional<T> TryRecv();
  void Close();
  bool closed() const;

 private:
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<T> buffer_;
  std::size_t waiting_receivers_ = 0;
  // Values sent and values taken so far; a rendezvous sender waits until
  // its own value has been taken.
  std::size_t sent_ = 0;
  std::size_t taken_ = 0;
  bool closed_ = false;
};

template <class T>
void Chan<T>::Send(T value) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return closed_ || buffer_.size() < std::max<std::size_t>(capacity_, 1); });
  if (closed_) Fatal("send on closed channel");
  buffer_.push_back(std::move(value));
  const std::size_t ticket = ++sent_;
  changed_.notify_all();
  if (capacity_ > 0) return;
  changed_.wait(lock, [&] { return taken_ >= ticket || closed_; });
  if (taken_ >= ticket) return;
  // Closed before any receiver took the value: like a sender blocked on a
  // closed channel, this send fails, and the value is not delivered.
  buffer_.erase(buffer_.begin() + static_cast<std::ptrdiff_t>(ticket - taken_ - 1));
  --sent_;
  Fatal("send on closed channel");
}

template <class T>
bool Chan<T>::TrySend(T value) {
  std::unique_lock lock(mutex_);
  if (closed_) Fatal("send on closed channel");
  if (capacity_ == 0) {
    if (waiting_receivers_ <= buffer_.size()) return false;
  } else if (buffer_.size() >= capacity_) {
    return false;
  }
  buffer_.push_back(std::move(value));
  ++sent_;
  changed_.notify_all();
  return true;
}

// GCC 12 reports the moved-from value of a nested optional (a record that
// holds an optional error) as maybe uninitialised in the two receives: a
// false report, silenced here only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

template <class T>
std::optional<T> Chan<T>::Recv() {
  std::unique_lock lock(mutex_);
  ++waiting_receivers_;  // lets a rendezvous TrySend hand over
  changed_.wait(lock, [&] { return !buffer_.empty() || closed_; });
  --waiting_receivers_;
  if (buffer_.empty()) return std::nullopt;
  std::optional<T> value(std::in_place, std::move(buffer_.front()));
  buffer_.pop_front();
  ++taken_;
  changed_.notify_all();
  return value;
}

template <class T>
std::optional<T> Chan<T>::TryRecv() {
  std::unique_lock lock(mutex_);
  if (buffer_.empty()) return std::nullopt;
  std::optional<T> value(std::in_place, std::move(buffer_.front()));
  buffer_.pop_front();
  ++taken_;
  changed_.notify_all();
  return value;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

template <class T>
void Chan<T>::Close() {
  std::unique_lock lock(mutex_);
  if (closed_) Fatal("close of closed channel");
  closed_ = true;
  changed_.notify_all();
}

template <class T>
bool Chan<T>::closed() const {
  std::unique_lock lock(mutex_);
  return closed_;
}

}  // namespace base
