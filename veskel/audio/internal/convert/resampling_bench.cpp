// Resampling 44100 -> 48000 Hz stereo 16-bit: ours next to libsamplerate's
// fastest sinc converter and soxr, in bytes of output per second, each with
// its exactness beside its speed.
//
// The source is five seconds of a tone on each channel (440 Hz left, 1250 Hz
// right), 16-bit. Every converter writes its whole output into one buffer,
// and the last timed output is compared, frame by frame, with the exact
// tones at the output rate (12000 x sin(2 pi f t / 48000) for output frame
// t), leaving out the first and last 0.1 s, where the converters' filters
// run over the source's edges. The counters:
//   snr_440Hz_dB, snr_1250Hz_dB  the tone's power against the error's (the
//                                source's 16-bit rounding and the output's
//                                alone allow about 86 dB, soxr's dither, on
//                                by default for 16-bit output, about 83);
//   max_err_LSB                  the largest error of a sample of either
//                                channel, in 16-bit steps;
//   snr_10kHz_dB, snr_15kHz_dB   the same measure, untimed, of a source of
//                                10 kHz left and 15 kHz right, where a short
//                                filter departs most from the exact result.
#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "veskel/audio/internal/convert/convert.h"

namespace {

using namespace veskel::audio;

constexpr int64_t kFrom = 44100, kTo = 48000, kSeconds = 5;
constexpr double kAmplitude = 12000;
constexpr int64_t kOutFrames = kTo * kSeconds;
constexpr int64_t kOutBytes = kOutFrames * 4;
// The output frames left out at each end of the comparison.
constexpr int64_t kEdgeFrames = kTo / 10;

// A tone on each channel, as 16-bit stereo bytes and as the floats
// libsamplerate takes.
struct Tones {
  double LeftHz, RightHz;
  std::string Bytes;
  std::vector<float> Floats;
};

Tones MakeTones(double leftHz, double rightHz) {
  Tones t{leftHz, rightHz, {}, {}};
  for (int64_t i = 0; i < kFrom * kSeconds; ++i) {
    for (double hz : {leftHz, rightHz}) {
      const auto v = static_cast<int16_t>(std::lround(kAmplitude * std::sin(2 * std::numbers::pi * hz * i / kFrom)));
      t.Bytes.push_back(static_cast<char>(static_cast<uint16_t>(v) & 0xff));
      t.Bytes.push_back(static_cast<char>(static_cast<uint16_t>(v) >> 8));
      t.Floats.push_back(v / 32768.0f);
    }
  }
  return t;
}

const Tones& Timed() {
  static const Tones t = MakeTones(440, 1250);
  return t;
}

const Tones& High() {
  static const Tones t = MakeTones(10000, 15000);
  return t;
}

// The exactness of one channel's output against its exact tone.
struct Error {
  double SnrDB;
  double MaxLSB;
};

// Where a converter writes: interleaved 16-bit stereo, room for the whole
// output, and the floats of one that makes them first.
struct Output {
  std::vector<int16_t> Samples = std::vector<int16_t>(static_cast<size_t>(kOutFrames * 2 + 1024));
  std::vector<float> Floats = std::vector<float>(Samples.size());
};

Error ChannelError(const std::vector<int16_t>& out, int64_t frames, int channel, double hz) {
  double signal = 0, noise = 0, worst = 0;
  for (int64_t t = kEdgeFrames; t < std::min(frames, kOutFrames) - kEdgeFrames; ++t) {
    const double exact = kAmplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(t) / kTo);
    const double e = out[static_cast<size_t>(2 * t + channel)] - exact;
    signal += exact * exact;
    noise += e * e;
    worst = std::max(worst, std::fabs(e));
  }
  return {10 * std::log10(signal / noise), worst};
}

// Converts `in` into `out` and returns the frames made; 0 on a failure.
using Converter = int64_t (*)(const Tones& in, Output& out);

int64_t Ours(const Tones& in, Output& out) {
  convert::Resampling r(std::make_shared<stream::BytesReader>(in.Bytes), static_cast<int64_t>(in.Bytes.size()), kFrom,
                        kTo);
  const std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(out.Samples.data()), out.Samples.size() * sizeof(int16_t));
  int64_t done = 0;
  for (;;) {
    const stream::ReadResult res = r.Read(bytes.subspan(static_cast<size_t>(done)));
    done += res.N;
    if (res.Failed()) return 0;
    if (res.Err) break;
  }
  return done / 4;
}

int64_t LibsamplerateSincFastest(const Tones& in, Output& out) {
  SRC_DATA d{};
  d.data_in = in.Floats.data();
  d.input_frames = static_cast<long>(in.Floats.size() / 2);
  d.data_out = out.Floats.data();
  d.output_frames = static_cast<long>(out.Floats.size() / 2);
  d.src_ratio = static_cast<double>(kTo) / kFrom;
  if (src_simple(&d, SRC_SINC_FASTEST, 2) != 0) return 0;
  // Back to 16 bits, as ours gives.
  src_float_to_short_array(out.Floats.data(), out.Samples.data(), static_cast<int>(d.output_frames_gen * 2));
  return d.output_frames_gen;
}

template <unsigned long Recipe>
int64_t Soxr(const Tones& in, Output& out) {
  const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  const soxr_quality_spec_t q = soxr_quality_spec(Recipe, 0);
  size_t done = 0;
  if (soxr_oneshot(kFrom, kTo, 2, in.Bytes.data(), in.Bytes.size() / 4, nullptr, out.Samples.data(),
                   out.Samples.size() / 2, &done, &io, &q, nullptr)) {
    return 0;
  }
  return static_cast<int64_t>(done);
}

void Measure(benchmark::State& state, Converter convert) {
  Output out;
  int64_t frames = 0;
  for (auto _ : state) {
    frames = convert(Timed(), out);
    if (frames == 0) state.SkipWithError("the conversion failed");
    benchmark::DoNotOptimize(out.Samples.data());
  }
  state.SetBytesProcessed(state.iterations() * kOutBytes);
  const Error left = ChannelError(out.Samples, frames, 0, Timed().LeftHz);
  const Error right = ChannelError(out.Samples, frames, 1, Timed().RightHz);
  state.counters["snr_440Hz_dB"] = left.SnrDB;
  state.counters["snr_1250Hz_dB"] = right.SnrDB;
  state.counters["max_err_LSB"] = std::max(left.MaxLSB, right.MaxLSB);
  frames = convert(High(), out);
  state.counters["snr_10kHz_dB"] = ChannelError(out.Samples, frames, 0, High().LeftHz).SnrDB;
  state.counters["snr_15kHz_dB"] = ChannelError(out.Samples, frames, 1, High().RightHz).SnrDB;
}

void BM_Ours(benchmark::State& state) { Measure(state, Ours); }
void BM_LibsamplerateSincFastest(benchmark::State& state) { Measure(state, LibsamplerateSincFastest); }
void BM_SoxrQuick(benchmark::State& state) { Measure(state, Soxr<SOXR_QQ>); }
void BM_SoxrLow(benchmark::State& state) { Measure(state, Soxr<SOXR_LQ>); }
void BM_SoxrHigh(benchmark::State& state) { Measure(state, Soxr<SOXR_HQ>); }
BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibsamplerateSincFastest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoxrQuick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoxrLow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoxrHigh)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
