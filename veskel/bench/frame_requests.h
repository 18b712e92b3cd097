// Hands frames from a benchmark's thread to a game running in RunGame. The
// game's Draw waits for a request; a frame is over when the game thread
// reaches the next Draw, since by then the frame's end, its buffer swap
// and the next frame's start have all run. `Request` is what the
// benchmark asks of a frame, `Report` what the game reports of it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace veskel::bench {

template <typename Report, typename Request>
class FrameRequests {
 public:
  // Benchmark thread: runs one frame and returns its report; false once
  // the run loop has ended.
  bool Run(const Request& request, Report* out) {
    std::unique_lock lock(m_);
    request_ = request;
    const int64_t want = ++requested_;
    cv_.notify_all();
    cv_.wait(lock, [&] { return finished_ >= want || ended_; });
    if (finished_ < want) return false;
    *out = last_;
    return true;
  }

  // Benchmark thread: the frames are over; the game ends the run.
  void Quit() {
    std::lock_guard lock(m_);
    quit_ = true;
    cv_.notify_all();
  }

  // Main thread, after RunGame: nothing more will be drawn.
  void Ended() {
    std::lock_guard lock(m_);
    ended_ = true;
    cv_.notify_all();
  }

  // Game thread, at the start of Draw: reports the frame before, then
  // waits for the next request. False when the frames are over.
  bool Next(const Report& previous, Request* request) {
    std::unique_lock lock(m_);
    if (served_ > finished_) {
      last_ = previous;
      finished_ = served_;
      cv_.notify_all();
    }
    cv_.wait(lock, [&] { return requested_ > served_ || quit_; });
    if (quit_) return false;
    ++served_;
    *request = request_;
    return true;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  Request request_{};
  int64_t requested_ = 0;
  int64_t served_ = 0;
  int64_t finished_ = 0;
  bool quit_ = false;
  bool ended_ = false;
  Report last_{};
};

}  // namespace veskel::bench
