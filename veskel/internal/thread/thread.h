// The call queue that joins the game thread to the main thread. The main
// thread serves it with Loop; any other thread hands it a function with
// Call and waits until the function has run to its end on the serving
// thread. A fault thrown by the function (a base::Panic or any other
// exception) does not end Loop: it is carried back and rethrown in the
// caller as the same exception, so a Panic keeps its message and the stack
// where it was raised.
//
//   auto t = thread::NewOSThread();
//   base::Go([t] { t->Call([] { PollEvents(); }); t->Stop(); });
//   t->Loop();   // on the main thread, until Stop
#pragma once

#include <exception>
#include <functional>
#include <memory>

#include "base/chan.h"

namespace veskel::thread {

class Thread {
 public:
  virtual ~Thread() = default;
  // Runs f on the serving thread and returns once it has finished there.
  virtual void Call(std::function<void()> f) = 0;
  // Serves calls on the calling thread until Stop.
  virtual void Loop() = 0;
  // Ends Loop; returns once Loop has taken the stop.
  virtual void Stop() = 0;
};

class OSThread final : public Thread {
 public:
  void Call(std::function<void()> f) override;
  void Loop() override;
  void Stop() override;

 private:
  // A function to run, or the stop. Both travel on one hand-off so that
  // Loop waits on a single queue.
  struct Request {
    std::function<void()> func;
    bool stop = false;
  };

  // Unbuffered: a sender waits until Loop (or the caller) takes the item.
  base::Chan<Request> funcs_{0};
  // One item per function run: the fault it threw, or null.
  base::Chan<std::exception_ptr> done_{0};
};

std::shared_ptr<OSThread> NewOSThread();

}  // namespace veskel::thread
