// Resampling 44100 -> 48000 Hz stereo 16-bit: ours next to libsamplerate's
// fastest sinc converter and soxr, in bytes of output per second.
#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>

#include <cmath>
#include <numbers>

#include "veskel/audio/internal/convert/convert.h"

namespace {

using namespace veskel::audio;

constexpr int64_t kFrom = 44100, kTo = 48000, kSeconds = 5;

// Five seconds of two tones, 16-bit stereo.
const std::string& Source() {
  static const std::string s = [] {
    std::string b;
    for (int64_t i = 0; i < kFrom * kSeconds; ++i) {
      for (double hz : {440.0, 1250.0}) {
        const auto v = static_cast<int16_t>(std::lround(12000 * std::sin(2 * std::numbers::pi * hz * i / kFrom)));
        b.push_back(static_cast<char>(static_cast<uint16_t>(v) & 0xff));
        b.push_back(static_cast<char>(static_cast<uint16_t>(v) >> 8));
      }
    }
    return b;
  }();
  return s;
}

std::vector<float> SourceFloats() {
  const std::string& s = Source();
  std::vector<float> f(s.size() / 2);
  for (size_t i = 0; i < f.size(); ++i) {
    f[i] = static_cast<int16_t>(static_cast<uint8_t>(s[2 * i]) | static_cast<uint8_t>(s[2 * i + 1]) << 8) / 32768.0f;
  }
  return f;
}

constexpr int64_t kOutBytes = kTo * kSeconds * 4;

void BM_Ours(benchmark::State& state) {
  std::vector<uint8_t> buf(16384);
  for (auto _ : state) {
    convert::Resampling r(std::make_shared<stream::BytesReader>(Source()), static_cast<int64_t>(Source().size()), kFrom,
                          kTo);
    for (;;) {
      auto res = r.Read(buf);
      if (res.Err) break;
    }
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(state.iterations() * kOutBytes);
}
BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond);

void BM_LibsamplerateSincFastest(benchmark::State& state) {
  const std::vector<float> in = SourceFloats();
  std::vector<float> out(static_cast<size_t>(kTo * kSeconds * 2 + 1024));
  std::vector<short> pcm(out.size());
  for (auto _ : state) {
    SRC_DATA d{};
    d.data_in = in.data();
    d.input_frames = static_cast<long>(in.size() / 2);
    d.data_out = out.data();
    d.output_frames = static_cast<long>(out.size() / 2);
    d.src_ratio = static_cast<double>(kTo) / kFrom;
    if (src_simple(&d, SRC_SINC_FASTEST, 2) != 0) state.SkipWithError("src_simple failed");
    // Back to 16 bits, as ours gives.
    src_float_to_short_array(out.data(), pcm.data(), static_cast<int>(d.output_frames_gen * 2));
    benchmark::DoNotOptimize(pcm.data());
  }
  state.SetBytesProcessed(state.iterations() * kOutBytes);
}
BENCHMARK(BM_LibsamplerateSincFastest)->Unit(benchmark::kMillisecond);

void Soxr(benchmark::State& state, unsigned long recipe) {
  const std::string& in = Source();
  std::vector<int16_t> out(static_cast<size_t>(kTo * kSeconds * 2 + 1024));
  const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  const soxr_quality_spec_t q = soxr_quality_spec(recipe, 0);
  for (auto _ : state) {
    size_t done = 0;
    if (soxr_oneshot(kFrom, kTo, 2, in.data(), in.size() / 4, nullptr, out.data(), out.size() / 2, &done, &io, &q,
                     nullptr)) {
      state.SkipWithError("soxr failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kOutBytes);
}
void BM_SoxrQuick(benchmark::State& state) { Soxr(state, SOXR_QQ); }
void BM_SoxrLow(benchmark::State& state) { Soxr(state, SOXR_LQ); }
void BM_SoxrHigh(benchmark::State& state) { Soxr(state, SOXR_HQ); }
BENCHMARK(BM_SoxrQuick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoxrLow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoxrHigh)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
