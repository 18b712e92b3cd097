// ALSA output, for systems without a sound server: a task writes one mixed
// period at a time; the device's blocking write sets the pace.
#include <alsa/asoundlib.h>

#include <condition_variable>
#include <thread>

#include "veskel/audio/output/internal/system_linux.h"

namespace veskel::audio::output {

namespace {

// The buffering asked of ALSA, in microseconds: 50 ms.
constexpr unsigned kLatencyUs = 50000;
// Makes a period 10 ms long: 480 frames at 48000 Hz.
constexpr int64_t kAlsaPeriodsPerSecond = 100;

// ALSA prints its own complaints to standard error; ours is one log line.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

// The thread runs from constructor to destructor and makes the playback calls on pcm_; other
// threads only set flags under m_, so a suspend takes effect between periods.
class Alsa final : public Backend {
 public:
  Alsa(std::shared_ptr<Mixer> mixer, snd_pcm_t* pcm) : mixer_(std::move(mixer)), pcm_(pcm) {
    thread_ = std::thread([this] { loop(); });
  }
  ~Alsa() override {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
    // Closed only after the join, since the loop uses the handle until it returns.
    snd_pcm_close(pcm_);
  }

  base::Result<> Suspend() override { return setSuspended(true); }
  base::Result<> Resume() override { return setSuspended(false); }
  std::optional<base::Error> Err() override {
    std::lock_guard lock(m_);
    return err_;
  }

 private:
  base::Result<> setSuspended(bool s) {
    {
      std::lock_guard lock(m_);
      suspended_ = s;
    }
    cv_.notify_all();
    return {};
  }

  void loop() {
    // At least one frame, as a rate below 100 would otherwise divide to zero.
    const int64_t period = std::max<int64_t>(1, mixer_->sampleRate() / kAlsaPeriodsPerSecond);
    std::vector<int16_t> buf(static_cast<size_t>(period * 2));
    for (;;) {
      {
        std::unique_lock lock(m_);
        if (suspended_ && !stop_) {
          // Dropping discards what is still queued, so the sound stops at once. It also stops the
          // device, which must be prepared again before the next write.
          snd_pcm_drop(pcm_);
          cv_.wait(lock, [&] { return stop_ || !suspended_; });
          snd_pcm_prepare(pcm_);
        }
        if (stop_ || err_) return;
      }
      mixer_->Mix(buf);
      snd_pcm_sframes_t left = period;
      const int16_t* p = buf.data();
      while (left > 0) {
        snd_pcm_sframes_t n = snd_pcm_writei(pcm_, p, static_cast<snd_pcm_uframes_t>(left));
        // Recovery from an underrun or a system suspend gives 0, so left and p stay put and the
        // same frames are written again. Other errors come back negative.
        if (n < 0) n = snd_pcm_recover(pcm_, static_cast<int>(n), 1);
        if (n < 0) {
          std::lock_guard lock(m_);
          err_ = base::Errorf("audio: alsa: writing failed: %s", snd_strerror(static_cast<int>(n)));
          // The thread ends for good; Err keeps returning the stored error and the destructor can
          // still join.
          return;
        }
        // A write may take fewer frames than offered. Here left counts frames, while p moves by
        // two samples for each.
        left -= n;
        p += n * 2;
      }
    }
  }

  std::shared_ptr<Mixer> mixer_;
  snd_pcm_t* pcm_;
  std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false;
  bool suspended_ = false;
  std::optional<base::Error> err_;
  std::thread thread_;
};

}  // namespace

base::Result<std::unique_ptr<Backend>> OpenAlsa(std::shared_ptr<Mixer> mixer) {
  snd_lib_error_set_handler(Quiet);
  snd_pcm_t* pcm = nullptr;
  if (int e = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0); e < 0) {
    return base::Fail("audio: alsa: cannot open the default device: %s", snd_strerror(e));
  }
  // The 1 before the latency lets ALSA resample in software when the hardware lacks the mixer's
  // rate.
  if (int e = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2,
                                 static_cast<unsigned>(mixer->sampleRate()), 1, kLatencyUs);
      e < 0) {
    // No Alsa object owns the handle yet, so it is closed here; on success the destructor does
    // that.
    snd_pcm_close(pcm);
    return base::Fail("audio: alsa: the device refuses 16-bit stereo at %d Hz: %s", mixer->sampleRate(),
                      snd_strerror(e));
  }
  return std::unique_ptr<Backend>(std::make_unique<Alsa>(std::move(mixer), pcm));
}

}  // namespace veskel::audio::output
