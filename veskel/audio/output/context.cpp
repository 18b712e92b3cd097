/*
 * Builds the output contexts that players are created from. Open checks the format, makes a mixer
 * and picks a backend by VESKEL_AUDIO_OUTPUT; DeviceContext then ties the two together, with the
 * mixer making players and the backend handling suspend, resume and errors. Manual has no backend:
 * its caller draws the mixed samples through Pump.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "veskel/audio/output/internal/backend.h"

namespace veskel::audio::output {

namespace {

class DeviceContext final : public Context {
 public:
  DeviceContext(std::shared_ptr<Mixer> mixer, std::unique_ptr<Backend> backend)
      : mixer_(std::move(mixer)), backend_(std::move(backend)) {}
  ~DeviceContext() override {
    // The backend goes first, because it may still be drawing from the mixer on a thread of its
    // own; the mixer is stopped once nothing pulls from it.
    backend_.reset();
    mixer_->Stop();
  }

  std::shared_ptr<Player> NewPlayer(std::shared_ptr<stream::Reader> src) override {
    return mixer_->NewPlayer(std::move(src));
  }
  base::Result<> Suspend() override { return backend_->Suspend(); }
  base::Result<> Resume() override { return backend_->Resume(); }
  std::optional<base::Error> Err() override { return backend_->Err(); }

 private:
  std::shared_ptr<Mixer> mixer_;
  std::unique_ptr<Backend> backend_;
};

class Manual final : public ManualContext {
 public:
  explicit Manual(int64_t sampleRate) : mixer_(Mixer::New(sampleRate)) {}
  ~Manual() override { mixer_->Stop(); }

  std::shared_ptr<Player> NewPlayer(std::shared_ptr<stream::Reader> src) override {
    return mixer_->NewPlayer(std::move(src));
  }
  base::Result<> Suspend() override {
    std::lock_guard lock(m_);
    suspended_ = true;
    return {};
  }
  base::Result<> Resume() override {
    std::lock_guard lock(m_);
    suspended_ = false;
    return {};
  }
  std::optional<base::Error> Err() override { return std::nullopt; }

  std::vector<int16_t> Pump(int64_t frames) override {
    // Starts out as zeros, two samples per frame, so a suspended context returns silence of the
    // full length and the mixer does not advance.
    std::vector<int16_t> out(static_cast<size_t>(frames * 2));
    // Held during the mix, so Suspend returns only after a running Pump has finished mixing.
    std::lock_guard lock(m_);
    if (!suspended_) mixer_->Mix(out);
    return out;
  }
  void WaitFilled() override { mixer_->WaitFilled(); }

 private:
  std::shared_ptr<Mixer> mixer_;
  std::mutex m_;
  bool suspended_ = false;
};

}  // namespace

std::shared_ptr<Context> NewDeviceContext(std::shared_ptr<Mixer> mixer, std::unique_ptr<Backend> backend) {
  return std::make_shared<DeviceContext>(std::move(mixer), std::move(backend));
}

std::shared_ptr<ManualContext> NewManualContext(int64_t sampleRate) { return std::make_shared<Manual>(sampleRate); }

void LogLine(std::string_view line) {
  // The newline is joined on first so that the whole line goes out in a single call.
  std::string text = std::string(line) + "\n";
  std::fputs(text.c_str(), stderr);
}

base::Result<std::shared_ptr<Context>> Open(int64_t sampleRate, int channels, int bytesPerSample) {
  // A bad format or rate is the caller's mistake and is returned as an error; trouble with the
  // output itself falls back to the null output below.
  if (channels != 2 || bytesPerSample != 2) {
    return base::Fail("audio: output: only 2 channels of 2 bytes are supported, not %d of %d", channels,
                      bytesPerSample);
  }
  if (sampleRate <= 0) return base::Fail("audio: output: invalid sample rate %d", sampleRate);
  const char* env = std::getenv("VESKEL_AUDIO_OUTPUT");
  const std::string choice = env ? env : "";
  auto mixer = Mixer::New(sampleRate);
  if (choice == "null") return NewDeviceContext(mixer, NewClockedBackend(mixer, nullptr));
  if (choice.starts_with("wav:")) {
    // The path is what follows the four characters of the prefix: "wav:out.wav" writes to out.wav.
    auto sink = NewWavFileSink(choice.substr(4), sampleRate);
    if (sink) return NewDeviceContext(mixer, NewClockedBackend(mixer, std::move(*sink)));
    LogLine(sink.error().Message() + "; playing to the null output");
    return NewDeviceContext(mixer, NewClockedBackend(mixer, nullptr));
  }
  // An unset or empty variable means "auto"; other values are passed on as they are. The mixer is
  // copied, not moved, because the fallback below still needs it.
  auto backend = OpenSystemBackend(mixer, choice.empty() ? "auto" : choice);
  if (backend) return NewDeviceContext(mixer, std::move(*backend));
  // No device is no reason to end the game: it runs silently.
  LogLine(backend.error().Message() + "; playing to the null output");
  return NewDeviceContext(mixer, NewClockedBackend(mixer, nullptr));
}

}  // namespace veskel::audio::output
