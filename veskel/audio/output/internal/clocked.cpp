/*
 * Paces a mixer by the steady clock on a thread of its own. The thread compares the frames due
 * since `start` with those counted in `produced`, mixes the missing whole periods, hands each to
 * the sink and sleeps until the next one is due. Suspend, Resume and the destructor set flags
 * under m_ and wake the thread. The lock is let go while mixing and writing, so Suspend, Resume
 * and Err need not wait for a slow sink.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "veskel/audio/output/internal/backend.h"

namespace veskel::audio::output {

namespace {

using Clock = std::chrono::steady_clock;

// A period of 10 ms; a backlog beyond 200 ms (the process was stopped) is
// skipped rather than mixed in a burst.
constexpr int64_t kClockedPeriodsPerSecond = 100;
constexpr int64_t kMaxBacklogPeriods = 20;

// Whole seconds and the rest are converted apart, since ns * rate would overflow 64 bits after
// about 53 hours at 48000 Hz. 1.5 s gives 48000 + 24000 = 72000 frames.
int64_t FramesIn(Clock::duration d, int64_t rate) {
  const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  return ns / 1000000000 * rate + ns % 1000000000 * rate / 1000000000;
}

// The time at which `frames` frames have passed.
Clock::duration DurationOf(int64_t frames, int64_t rate) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(frames / rate) +
                                                     std::chrono::nanoseconds(frames % rate * 1000000000 / rate));
}

class Clocked final : public Backend {
 public:
  Clocked(std::shared_ptr<Mixer> mixer, FrameSink sink) : mixer_(std::move(mixer)), sink_(std::move(sink)) {
    // Started in the body, when every member the loop uses has been constructed.
    thread_ = std::thread([this] { loop(); });
  }
  ~Clocked() override {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    // Waits out the periods in progress, so that the mixer and the sink outlive the loop.
    thread_.join();
  }

  base::Result<> Suspend() override {
    std::lock_guard lock(m_);
    suspended_ = true;
    cv_.notify_all();
    return {};
  }
  base::Result<> Resume() override {
    std::lock_guard lock(m_);
    suspended_ = false;
    cv_.notify_all();
    return {};
  }
  std::optional<base::Error> Err() override {
    std::lock_guard lock(m_);
    return err_;
  }

 private:
  void loop() {
    const int64_t rate = mixer_->sampleRate();
    const int64_t period = std::max<int64_t>(1, rate / kClockedPeriodsPerSecond);
    std::vector<int16_t> buf(static_cast<size_t>(period * 2));
    std::unique_lock lock(m_);
    Clock::time_point start = Clock::now();
    int64_t produced = 0;
    while (!stop_) {
      if (suspended_) {
        cv_.wait(lock, [&] { return stop_ || !suspended_; });
        // Time spent suspended is not caught up: the count starts again from now.
        start = Clock::now();
        produced = 0;
        continue;
      }
      int64_t due = FramesIn(Clock::now() - start, rate) - produced;
      if (due > period * kMaxBacklogPeriods) {
        // With 48000 frames due at 48000 Hz, 47520 are counted as produced unmixed and one period
        // of 480 is left to mix.
        produced += due - period;
        due = period;
      }
      // After an error, or with an empty sink, mixing goes on without writing, so the players
      // still advance.
      bool writing = !err_ && sink_;
      lock.unlock();
      while (due >= period) {
        mixer_->Mix(buf);
        produced += period;
        due -= period;
        if (writing) {
          if (auto r = sink_(buf); !r) {
            lock.lock();
            err_ = r.error();
            lock.unlock();
            writing = false;
          }
        }
      }
      lock.lock();
      const auto next = start + DurationOf(produced + period, rate);
      cv_.wait_until(lock, next, [&] { return stop_ || suspended_; });
    }
  }

  std::shared_ptr<Mixer> mixer_;
  FrameSink sink_;
  std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false;
  bool suspended_ = false;
  std::optional<base::Error> err_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<Backend> NewClockedBackend(std::shared_ptr<Mixer> mixer, FrameSink sink) {
  return std::make_unique<Clocked>(std::move(mixer), std::move(sink));
}

}  // namespace veskel::audio::output
