// audio-loop: plays an endless loop for a while on the output that
// VESKEL_AUDIO_OUTPUT selects: one second of a 440 Hz intro, then a loop of
// 880 Hz whose end does not meet its start in phase, so that only the
// cross-fade at the jump keeps it from clicking. The source goes on past
// the loop end, as music does, giving the tail that is faded in.
//
//   VESKEL_AUDIO_OUTPUT=wav:out.wav audio-loop 6
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <thread>

#include "veskel/audio/audio.h"
#include "veskel/internal/hooks/hooks.h"
#include "veskel/audio/infinite_loop.h"

namespace {

using namespace veskel;

constexpr int64_t kRate = 48000;
constexpr int64_t kIntroFrames = kRate;
// 1.0071 s: 886.248 periods of 880 Hz.
constexpr int64_t kLoopFrames = 48341;
constexpr int64_t kTailFrames = kRate / 10;
constexpr double kAmplitude = 0.5;

// The intro and the loop in memory, with the phase running on across the
// change of frequency.
std::string Source() {
  std::string out;
  double phase = 0;
  for (int64_t i = 0; i < kIntroFrames + kLoopFrames + kTailFrames; ++i) {
    const auto s = static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::sin(phase) * kAmplitude * 32767)));
    for (int c = 0; c < 2; ++c) {
      out.push_back(static_cast<char>(s));
      out.push_back(static_cast<char>(s >> 8));
    }
    phase += 2 * std::numbers::pi * (i < kIntroFrames ? 440 : 880) / static_cast<double>(kRate);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: audio-loop SECONDS\n", stderr);
    return 2;
  }
  const double seconds = std::strtod(argv[1], nullptr);
  auto context = audio::NewContext(kRate);
  auto src = std::make_shared<audio::stream::BytesReader>(Source());
  auto player = context->NewPlayer(audio::NewInfiniteLoopWithIntro(src, kIntroFrames * 4, kLoopFrames * 4));
  // Two seconds of silence first: some system outputs (Wine's) lose what is
  // played while they start.
  auto lead = context->NewPlayer(std::make_shared<audio::stream::BytesReader>(std::string(2 * kRate * 4, '\0')));
  lead->Play();
  const auto start = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  const auto end = start + std::chrono::duration<double>(seconds);
  for (bool started = false; std::chrono::steady_clock::now() < end;) {
    if (!started && std::chrono::steady_clock::now() >= start) {
      player->Play();
      started = true;
    }
    if (auto r = veskel::hooks::RunBeforeUpdateHooks(); !r) {
      std::fprintf(stderr, "audio-loop: %s\n", r.error().Message().c_str());
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  player->Pause();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return 0;
}
