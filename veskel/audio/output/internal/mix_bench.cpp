// Mixing 8 playing players at 48 kHz: the time one second of output takes,
// which is the share of one core the mixer needs (the fill task's reading
// of the streams is left out: it depends on the streams).
#include <benchmark/benchmark.h>

#include "veskel/audio/output/internal/mixer.h"

namespace {

using namespace veskel::audio;

constexpr int64_t kRate = 48000;
constexpr int64_t kPeriod = kRate / 100;

// An endless stream of a constant frame.
class Endless final : public stream::Reader {
 public:
  stream::ReadResult Read(std::span<uint8_t> buf) override {
    for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<uint8_t>(i * 37);
    return {static_cast<int64_t>(buf.size()), std::nullopt};
  }
};

void BM_MixOneSecond(benchmark::State& state) {
  auto mixer = output::Mixer::New(kRate);
  std::vector<std::shared_ptr<output::Player>> players;
  for (int64_t i = 0; i < state.range(0); ++i) {
    auto p = mixer->NewPlayer(std::make_shared<Endless>());
    p->SetVolume(0.5);
    p->Play();
    players.push_back(p);
  }
  std::vector<int16_t> out(static_cast<size_t>(kPeriod * 2));
  for (auto _ : state) {
    // One second in 10 ms periods; the buffers (half a second) are topped
    // up outside the timing.
    for (int64_t part = 0; part < 4; ++part) {
      for (int64_t i = 0; i < 25; ++i) mixer->Mix(out);
      state.PauseTiming();
      mixer->WaitFilled();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(out.data());
  }
  // Timed seconds per second of output, in percent.
  state.counters["core_share_percent"] = benchmark::Counter(static_cast<double>(state.iterations()) / 100,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  players.clear();
  mixer->Stop();
}
BENCHMARK(BM_MixOneSecond)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
