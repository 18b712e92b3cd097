// The rendering thread as the command queue sees it: the main thread's call
// queue, where the frame's closing flush may take the frame's present
// along. Armed with the present just before the frame ends, the next call
// of the arming thread (the frame's closing flush) runs its function and
// then, unless the flush failed, the present in one hand-off to the main
// thread, instead of two. Calls of other threads pass by as they are.
//
//   auto t = std::make_shared<FrameEndThread>(thread::NewOSThread());
//   t->Arm([] { SwapBuffers(); });
//   EndFrame();                       // its flush: t->Call(flush)
//   if (!t->Disarm()) t->Call([] { SwapBuffers(); });
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "veskel/internal/thread/thread.h"

namespace veskel::ui {

class FrameEndThread final : public thread::Thread {
 public:
  explicit FrameEndThread(std::shared_ptr<thread::Thread> t) : t_(std::move(t)) {}
  void Call(std::function<void()> f) override;
  void Loop() override { t_->Loop(); }
  void Stop() override { t_->Stop(); }

  // The calling thread's next call runs `present` after its function.
  void Arm(std::function<void()> present);
  // Forgets a present not taken; true when the present has run.
  bool Disarm();

 private:
  std::shared_ptr<thread::Thread> t_;
  std::mutex m_;
  std::function<void()> present_;
  std::thread::id armedBy_;
  bool presented_ = false;
};

}  // namespace veskel::ui
