// Context: the cancellation that a fetch runs under. Its owner cancels it
// when nobody waits for the answer any more (the program ends, the service
// that fetched is dropped); fetches under it then end soon with
// ErrCancelled, and their waits between retries at once. A context that is
// never cancelled lets a fetch retry as long as its policy allows.
//
//   http::Context ctx;
//   tasks.Go([&] { auto body = client.Fetch(ctx, url); ... });
//   ctx.Cancel();  // from any thread
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>

#include "base/error.h"

namespace http {

// What a fetch under a cancelled context fails with (wrapped).
const base::Error& ErrCancelled();

class Context {
 public:
  Context() = default;
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // From any thread; later calls do nothing.
  void Cancel();
  bool Cancelled() const;
  // Waits for the duration; false when the context is cancelled first (or
  // was already).
  bool Sleep(std::chrono::nanoseconds duration) const;

  // While it lives, a cancellation also runs `wake` (on the cancelling
  // thread, or at once when already cancelled), so that a wait of another
  // kind (a network poll) ends too.
  class Hook {
   public:
    Hook(const Context& ctx, std::function<void()> wake);
    ~Hook();
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;

   private:
    const Context& ctx_;
    std::list<std::function<void()>>::iterator it_;
  };

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable cancelled_;
  bool done_ = false;
  mutable std::list<std::function<void()>> wakes_;
};

}  // namespace http
