// audio-tone: plays sine players through the audio context for a while, on
// the output VESKEL_AUDIO_OUTPUT selects ("wav:out.wav" records the exact
// mix). Each player is LEFT_HZ:LEFT_AMP:RIGHT_HZ:RIGHT_AMP; amplitudes are
// fractions of full scale.
//
//   audio-tone 1.5 440:0.3:1250:0.3 440:0.3:1250:0.3
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <thread>

#include "veskel/audio/audio.h"
#include "veskel/internal/hooks/hooks.h"

namespace {

using namespace veskel;

struct Channel {
  double hz = 0, amp = 0;
};

// A sine per channel, `frames` long.
class Sine final : public audio::ReadSeeker {
 public:
  Sine(Channel l, Channel r, int64_t rate, int64_t frames) : l_(l), r_(r), rate_(rate), size_(frames * 4) {}

  audio::ReadResult Read(std::span<uint8_t> buf) override {
    if (pos_ >= size_) return {0, audio::EndOfStream()};
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(buf.size()) / 4 * 4, size_ - pos_);
    for (int64_t i = 0; i < n; i += 4) {
      const auto t = static_cast<double>((pos_ + i) / 4) / static_cast<double>(rate_);
      put(buf.data() + i, l_, t);
      put(buf.data() + i + 2, r_, t);
    }
    pos_ += n;
    return {n, std::nullopt};
  }
  base::Result<int64_t> Seek(int64_t offset, audio::Whence whence) override {
    pos_ = (whence == audio::Whence::Start ? 0 : whence == audio::Whence::Current ? pos_ : size_) + offset;
    return pos_;
  }

 private:
  static void put(uint8_t* p, Channel c, double t) {
    const double v = std::sin(2 * std::numbers::pi * c.hz * t) * c.amp * 32767;
    const auto s = static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0))));
    p[0] = static_cast<uint8_t>(s);
    p[1] = static_cast<uint8_t>(s >> 8);
  }
  Channel l_, r_;
  int64_t rate_, size_, pos_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: audio-tone SECONDS LEFT_HZ:LEFT_AMP:RIGHT_HZ:RIGHT_AMP...\n", stderr);
    return 2;
  }
  constexpr int64_t kRate = 48000;
  const double seconds = std::strtod(argv[1], nullptr);
  auto context = audio::NewContext(kRate);
  std::vector<std::unique_ptr<audio::Player>> players;
  for (int i = 2; i < argc; ++i) {
    Channel l, r;
    if (std::sscanf(argv[i], "%lf:%lf:%lf:%lf", &l.hz, &l.amp, &r.hz, &r.amp) != 4) {
      std::fprintf(stderr, "audio-tone: bad player %s\n", argv[i]);
      return 2;
    }
    players.push_back(context->NewPlayer(std::make_shared<Sine>(l, r, kRate, static_cast<int64_t>(seconds * kRate))));
  }
  for (auto& p : players) p->Play();
  // The game's tick: the hook reports failures and collects ended players.
  while (std::any_of(players.begin(), players.end(), [](auto& p) { return p->IsPlaying(); })) {
    if (auto r = veskel::hooks::RunBeforeUpdateHooks(); !r) {
      std::fprintf(stderr, "audio-tone: %s\n", r.error().Message().c_str());
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  // What was mixed last is still on its way through the output.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return 0;
}
