#include "veskel/internal/thread/thread.h"

#include <utility>

namespace veskel::thread {

void OSThread::Call(std::function<void()> f) {
  funcs_.Send(Request{std::move(f)});
  // Loop takes the next function only after this result was taken, so the
  // result is this call's even with several callers.
  if (std::exception_ptr fault = *done_.Recv()) std::rethrow_exception(fault);
}

void OSThread::Loop() {
  for (;;) {
    Request request = *funcs_.Recv();
    if (request.stop) return;
    std::exception_ptr fault;
    try {
      request.func();
    } catch (...) {
      fault = std::current_exception();
    }
    done_.Send(std::move(fault));
  }
}

void OSThread::Stop() { funcs_.Send(Request{.stop = true}); }

std::shared_ptr<OSThread> NewOSThread() { return std::make_shared<OSThread>(); }

}  // namespace veskel::thread
