/*
 * Tests the sample-rate, 16-bit stereo and float converters on sources held in memory. Most tests
 * follow one path: build samples, turn them into little-endian bytes, wrap these in a BytesReader,
 * read the converter to its end and turn the output back into samples to compare. The resampler is
 * held to three standards: the source itself at equal rates, a formula with the library's sine and
 * cosine within a small tolerance, and a tap-by-tap sum that must match bit for bit. That last sum
 * repeats the resampler's arithmetic, so a change to the order of operations in one has to be made
 * in the other.
 */
#include "veskel/audio/internal/convert/convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "veskel/audio/audiotest/audiotest.h"

namespace veskel::audio::convert {
namespace {

using stream::BytesReader;
using stream::Whence;

// Low byte first. The cast to uint16_t comes before the shift so that a negative sample brings no
// sign bits along: -2 is 0xfffe and gives fe, then ff.
std::string Pcm(const std::vector<int16_t>& samples) {
  std::string b;
  for (int16_t s : samples) {
    b.push_back(static_cast<char>(static_cast<uint16_t>(s) & 0xff));
    b.push_back(static_cast<char>(static_cast<uint16_t>(s) >> 8));
  }
  return b;
}

// Stereo samples from a small generator: a fixed pseudo-random sequence
// over the whole 16-bit range but -32768.
std::vector<int16_t> Noise(int64_t frames) {
  std::vector<int16_t> s;
  uint32_t x = 12345;
  for (int64_t i = 0; i < 2 * frames; ++i) {
    // Unsigned arithmetic wraps, so the sequence is the same on each run and platform.
    x = x * 1103515245u + 12345u;
    // The shift drops the generator's low bits, which repeat after short periods. The remainder is
    // 0 to 65534, so the sample is -32767 to 32767. Leaving out -32768 matters because the
    // resampler divides by 32767 and clamps at -1, and that one value would come back as -32767.
    s.push_back(static_cast<int16_t>(static_cast<int32_t>((x >> 8) % 65535) - 32767));
  }
  return s;
}

TEST(FastCos01, FollowsTheCosineOverPeriodsAndHitsZeroExactly) {
  // FastCos01 cuts the position down to one of 262144 steps per period, so it can be off by about
  // 2 pi / 262144 = 2.4e-5; the tolerance is about twice that.
  for (double x = -2.5; x <= 2.5; x += 0.0001) {
    ASSERT_NEAR(FastCos01(x), std::cos(2 * std::numbers::pi * x), 5e-5) << x;
  }
  // The quarter and three-quarter points land on the last table index.
  for (double x : {0.25, 0.75, 1.25, -0.25}) EXPECT_EQ(FastCos01(x), 0.0) << x;
  EXPECT_EQ(FastCos01(0.5), -1.0);
  // A whole period gives index 262144, which the table lookup doesn't reduce to 0; the last
  // quadrant mirrors it to entry 0, which is 1.
  EXPECT_EQ(FastCos01(1.0), 1.0);
  EXPECT_EQ(FastSin01(0.25), 1.0);
}

TEST(Resampling, EqualRatesReproduceEveryFrame) {
  // At equal rates the position is a whole number, so the tap at distance 0 weighs 1 and the
  // others exactly 0, because the quick sine is exactly 0 there. The 100 extra frames leave the
  // last block partly filled.
  std::vector<int16_t> in = Noise(3 * 4096 + 100);
  in[0] = -32768;
  in[7] = 32767;
  auto src = std::make_shared<BytesReader>(Pcm(in));
  Resampling r(src, static_cast<int64_t>(in.size()) * 2, 48000, 48000);
  EXPECT_EQ(r.Length(), static_cast<int64_t>(in.size()) * 2);
  auto out = audiotest::Samples(audiotest::ReadAll(r));
  in[0] = -32767;  // after the clamp to [-1, 1]
  EXPECT_EQ(out, in);
}

TEST(Resampling, FirstFrameIsTheWindowedSincSumOfFramesZeroToEight) {
  std::vector<int16_t> in = Noise(22050);
  auto src = std::make_shared<BytesReader>(Pcm(in));
  Resampling r(src, 88200, 22050, 48000);
  EXPECT_EQ(r.Length(), 192000);
  std::vector<uint8_t> buf(8);
  ASSERT_EQ(r.Read(buf).N, 8);
  // Output frame 1 sits at source position 22050 / 48000.
  for (int frame = 0; frame < 2; ++frame) {
    // Frame 1 gives 0.459, so its taps would start below 0 and are cut to frame 0, and they end at
    // int(8.459) = 8.
    const double tau = frame * 22050.0 / 48000.0;
    for (int ch = 0; ch < 2; ++ch) {
      double sum = 0;
      for (int n = 0; n <= static_cast<int>(tau + 8); ++n) {
        const double d = tau - n;
        // The library's sine and cosine stand in for the table here, which is why the comparison
        // below allows a difference of 2.
        const double sinc = d == 0 ? 1 : std::sin(std::numbers::pi * d) / (std::numbers::pi * d);
        const double window = 0.5 + 0.5 * std::cos(2 * std::numbers::pi * std::fabs(d) / 17);
        sum += in[static_cast<size_t>(2 * n + ch)] / 32767.0 * sinc * window;
      }
      const double expected = std::trunc(std::clamp(sum, -1.0, 1.0) * 32767);
      const auto got = static_cast<int16_t>(buf[4 * frame + 2 * ch] | buf[4 * frame + 2 * ch + 1] << 8);
      EXPECT_NEAR(got, expected, 2) << "frame " << frame << " channel " << ch;
    }
  }
}

// Output frame t computed tap by tap from the source in memory, in the
// resampler's order of operations: the windowed sinc over source frames
// startN to endN, each weight from the quick sine and cosine. The resampler
// must give these samples bit for bit, however it gets its weights.
std::array<int16_t, 2> TapByTapFrame(const std::vector<int16_t>& in, int64_t from, int64_t to, int64_t t) {
  const auto frames = static_cast<int64_t>(in.size()) / 2;
  // Multiply first, then divide, as the resampler does: another order could round differently and
  // change the last bits of the weights.
  const double tau = static_cast<double>(t) * static_cast<double>(from) / static_cast<double>(to);
  int64_t startN = std::max<int64_t>(static_cast<int64_t>(tau - 8), 0);
  // The cast drops the fraction. Taps past either end of the source are left out of the sum, which
  // amounts to silence there. The source must hold at least one frame, or the index below would be
  // negative.
  int64_t endN = static_cast<int64_t>(tau + 8);
  startN = std::min(startN, frames - 1);
  endN = std::min(endN, frames - 1);
  double sum[2] = {0, 0};
  // Floating-point addition depends on its order, so the taps are added from first to last.
  for (int64_t n = startN; n <= endN; ++n) {
    const double d = tau - static_cast<double>(n);
    // The quick sine counts in periods, and sin(pi d) goes through half a period per source frame,
    // hence d / 2. Near 0 the quotient would become 0 / 0, so its limit 1 is used.
    const double x = d * 0.5;
    const double sinc = std::fabs(x) < 1e-8 ? 1 : FastSin01(x) / (std::numbers::pi * 2 * x);
    const double w = sinc * (0.5 + 0.5 * FastCos01(std::fabs(d) / 17));
    // The weight is complete before it meets the sample, since the resampler also multiplies a
    // stored sample / 32767 by a finished weight.
    for (int ch = 0; ch < 2; ++ch) sum[ch] += static_cast<double>(in[static_cast<size_t>(2 * n + ch)]) / 32767 * w;
  }
  return {static_cast<int16_t>(std::clamp(sum[0], -1.0, 1.0) * 32767),
          static_cast<int16_t>(std::clamp(sum[1], -1.0, 1.0) * 32767)};
}

std::vector<int16_t> TapByTapFrames(const std::vector<int16_t>& in, int64_t from, int64_t to, int64_t first,
                                    int64_t count) {
  std::vector<int16_t> out;
  for (int64_t t = first; t < first + count; ++t) {
    const auto f = TapByTapFrame(in, from, to, t);
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

struct RatioCase {
  int64_t from, to;
};
// GoogleTest finds this by argument-dependent lookup and prints the rates in a failure instead of
// the raw bytes of the struct.
void PrintTo(const RatioCase& c, std::ostream* os) { *os << c.from << " to " << c.to; }

// Every common rate to the context's, down-sampling, a ratio with more
// phases than the resampler keeps weights for, and small odd ratios.
class ResamplingRatioTest : public ::testing::TestWithParam<RatioCase> {};

TEST_P(ResamplingRatioTest, EveryFrameIsTheTapByTapSum) {
  const auto [from, to] = GetParam();
  // Three blocks and a part: windows straddle block borders, and the
  // source positions pass through several powers of two, where the
  // fraction of a position loses bits.
  const std::vector<int16_t> in = Noise(3 * 4096 + 777);
  const std::string pcm = Pcm(in);
  Resampling r(std::make_shared<BytesReader>(pcm), static_cast<int64_t>(pcm.size()), from, to);
  const int64_t outFrames = r.Length() / 4;
  // An odd chunk, so that reads start at every phase.
  const auto out = audiotest::Samples(audiotest::ReadAll(r, 4 * 1021));
  ASSERT_EQ(static_cast<int64_t>(out.size()), 2 * outFrames);
  const auto want = TapByTapFrames(in, from, to, 0, outFrames);
  // Compared one by one, so that a failure names the first wrong frame and doesn't print two long
  // vectors.
  for (int64_t t = 0; t < outFrames; ++t) {
    ASSERT_EQ(out[static_cast<size_t>(2 * t)], want[static_cast<size_t>(2 * t)]) << "frame " << t;
    ASSERT_EQ(out[static_cast<size_t>(2 * t + 1)], want[static_cast<size_t>(2 * t + 1)]) << "frame " << t;
  }
  // Seeks back and forth read the same frames again.
  std::vector<uint8_t> buf(4 * 333);
  // Each start makes the resampler work out the phase from the frame number instead of stepping on
  // from the last one. The start 100 frames before the end gives a short read, so the expected
  // count comes from res.N. The 333 frames of a full read are odd, which leaves a last frame
  // without a partner to be summed alone.
  for (int64_t t : {outFrames / 2, int64_t{0}, outFrames - 100, outFrames / 3 + 1}) {
    SCOPED_TRACE(t);
    ASSERT_EQ(r.Seek(4 * t, Whence::Start).value(), 4 * t);
    const auto res = r.Read(buf);
    ASSERT_FALSE(res.Failed());
    const auto got = audiotest::Samples(std::string(reinterpret_cast<const char*>(buf.data()), res.N));
    EXPECT_EQ(got, TapByTapFrames(in, from, to, t, res.N / 4));
  }
}

// The phase count is the target rate over the common divisor: 44100 to 48000 share 300 and have
// 160 phases, while 44101 and 48000 share only 1 and have 48000, above the limit of 1024, so those
// weights are made anew for each frame.
INSTANTIATE_TEST_SUITE_P(Convert, ResamplingRatioTest,
                         ::testing::Values(RatioCase{44100, 48000}, RatioCase{22050, 48000}, RatioCase{11025, 48000},
                                           RatioCase{8000, 48000}, RatioCase{32000, 48000}, RatioCase{37800, 48000},
                                           RatioCase{48000, 44100}, RatioCase{96000, 48000}, RatioCase{44101, 48000},
                                           RatioCase{3, 7}, RatioCase{7, 3}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, and must
                           // differ within the suite: 44100To48000.
                           return std::to_string(info.param.from) + "To" + std::to_string(info.param.to);
                         });

// Far into a long source a position keeps fewer bits of its fraction than
// near its start, so weights made for a phase early on are slightly off
// there: a few dozen of two million frames would differ. Every frame is
// still the tap-by-tap sum.
TEST(Resampling, EveryFrameOfALongSourceIsTheTapByTapSum) {
  // Between 2^20 and 2^21 a double has 32 bits left for the fraction, against 52 between 1 and 2.
  for (const auto [from, to, frames] : {std::array<int64_t, 3>{44100, 48000, int64_t{1} << 21},
                                        std::array<int64_t, 3>{11025, 48000, int64_t{1} << 20}}) {
    SCOPED_TRACE(from);
    const std::vector<int16_t> in = Noise(frames);
    const std::string pcm = Pcm(in);
    Resampling r(std::make_shared<BytesReader>(pcm), static_cast<int64_t>(pcm.size()), from, to);
    const auto out = audiotest::Samples(audiotest::ReadAll(r, 1 << 16));
    ASSERT_EQ(static_cast<int64_t>(out.size()), r.Length() / 2);
    const auto want = TapByTapFrames(in, from, to, 0, r.Length() / 4);
    // All differences are counted but only the first three printed, as a wrong weight could spoil
    // millions of samples.
    int64_t differ = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i] == want[i]) continue;
      if (++differ <= 3) ADD_FAILURE() << "frame " << i / 2 << " channel " << i % 2 << ": " << out[i] << ", not " << want[i];
    }
    EXPECT_EQ(differ, 0);
  }
}

TEST(Resampling, SeekClampsAndTheEndReadsAsEndOfStream) {
  auto src = std::make_shared<BytesReader>(Pcm(Noise(1000)));
  Resampling r(src, 4000, 44100, 48000);
  const int64_t length = r.Length();
  // 4000 x 48000 / 44100 is 4353.7, cut to 4353 and then down to whole frames of 4 bytes.
  EXPECT_EQ(length, 4352);
  struct Case {
    int64_t offset;
    Whence whence;
    int64_t pos;
  };
  // The order matters: the last case moves on from the position the third one left, and its clamp
  // to the length puts the reader at the end for the read below.
  for (const Case& c : {Case{length + 100, Whence::Start, length}, Case{-5, Whence::Start, 0},
                        Case{-8, Whence::End, length - 8}, Case{1 << 20, Whence::Current, length}}) {
    EXPECT_EQ(r.Seek(c.offset, c.whence).value(), c.pos);
  }
  std::vector<uint8_t> buf(64);
  auto res = r.Read(buf);
  EXPECT_EQ(res.N, 0);
  EXPECT_TRUE(res.Ended());
}

// Jumps between cached and uncached blocks must read the right source
// bytes: with equal rates the output is the source itself.
TEST(Resampling, JumpsThroughTheBlockCacheReadTheRightBlocks) {
  // Has to equal the resampler's own block size, or the visits no longer fall on its block
  // borders.
  constexpr int64_t kBlock = 4096;
  std::vector<int16_t> in = Noise(10 * kBlock);
  auto src = std::make_shared<BytesReader>(Pcm(in));
  Resampling r(src, static_cast<int64_t>(in.size()) * 2, 48000, 48000);
  // The cache keeps four blocks. The first visit uses blocks 0 and 1, the second 4, 5 and 6 (its
  // window starts 8 frames early), which pushes block 0 out, so the third visit must seek back and
  // read it again.
  const std::vector<int64_t> visits = {0, 5 * kBlock, 0, 2 * kBlock + 10, 9 * kBlock, 1 * kBlock, 3 * kBlock};
  std::vector<uint8_t> buf(static_cast<size_t>(kBlock + 600) * 4);
  for (int64_t frame : visits) {
    SCOPED_TRACE(frame);
    ASSERT_TRUE(r.Seek(frame * 4, Whence::Start).has_value());
    auto res = r.Read(buf);
    ASSERT_FALSE(res.Failed());
    const auto got = audiotest::Samples(std::string(reinterpret_cast<const char*>(buf.data()), res.N));
    // Sized by what was read: from block 9 only 4096 frames remain, fewer than the buffer holds.
    // got.size() counts samples, two per frame.
    const std::vector<int16_t> want(in.begin() + 2 * frame, in.begin() + 2 * frame + static_cast<int64_t>(got.size()));
    ASSERT_EQ(got, want);
  }
}

TEST(Resampling, ToneKeepsItsFrequencyAndTheExactLength) {
  if (!audiotest::HaveTools({"sox"})) GTEST_SKIP() << "needs sox";
  const std::string dir = audiotest::TempDir();
  ASSERT_TRUE(
      audiotest::Run("sox -n -r 44100 -c 2 -b 16 -e signed -t raw " + dir + "/tone.raw synth 1 sine 1000 vol 0.5"));
  const std::string in = audiotest::ReadFile(dir + "/tone.raw");
  // One second of 4-byte frames at 44100 Hz, which must become one second at 48000 Hz, 192000
  // bytes.
  ASSERT_EQ(in.size(), 176400u);
  Resampling r(std::make_shared<BytesReader>(in), 176400, 44100, 48000);
  const std::string out = audiotest::ReadAll(r, 4096);
  EXPECT_EQ(out.size(), 192000u);
  audiotest::WriteFile(dir + "/out.raw", out);
  // sox estimates the frequency of one channel only.
  auto stat = audiotest::Run("sox -t raw -r 48000 -c 2 -b 16 -e signed " + dir + "/out.raw -n remix 1 stat");
  ASSERT_TRUE(stat);
  // The label is looked up with the run of spaces that sox prints in it.
  const auto freq = audiotest::StatValue(*stat, "Rough   frequency");
  ASSERT_TRUE(freq) << *stat;
  EXPECT_NEAR(*freq, 1000, 5);
  const auto rms = audiotest::StatValue(*stat, "RMS     amplitude");
  ASSERT_TRUE(rms) << *stat;
  // The RMS of a sine is its amplitude over the square root of 2, here about 0.354; a loss or gain
  // in the filter would show up here.
  EXPECT_NEAR(*rms, 0.5 / std::sqrt(2.0), 0.01);
}

// One source as raw bytes and the interleaved samples expected from it; mono and eight describe
// the layout of the source.
struct Stereo16Case {
  std::string name;
  bool mono, eight;
  std::vector<uint8_t> in;
  std::vector<int16_t> out;
};

class Stereo16Test : public ::testing::TestWithParam<Stereo16Case> {};

TEST_P(Stereo16Test, WidensToSixteenBitStereo) {
  const auto& c = GetParam();
  Stereo16 s(std::make_shared<BytesReader>(std::string(c.in.begin(), c.in.end())), c.mono, c.eight);
  EXPECT_EQ(audiotest::Samples(audiotest::ReadAll(s, 64)), c.out);
  // Seeking is in output bytes: one output frame back from the end.
  const int64_t outBytes = static_cast<int64_t>(c.out.size()) * 2;
  EXPECT_EQ(s.Seek(-4, Whence::End).value(), outBytes - 4);
  EXPECT_EQ(audiotest::Samples(audiotest::ReadAll(s, 64)), std::vector<int16_t>(c.out.end() - 2, c.out.end()));
}

// The 8-bit values are unsigned and fit b x 257 - 32768, which reaches both ends of the range: 0
// gives -32768, 1 gives -32511, 128 gives 128 and 255 gives 32767. A mono sample appears on both
// channels.
INSTANTIATE_TEST_SUITE_P(
    Convert, Stereo16Test,
    ::testing::Values(Stereo16Case{"Mono8", true, true, {0, 128, 255}, {-32768, -32768, 128, 128, 32767, 32767}},
                      Stereo16Case{"Mono16", true, false, {0x34, 0x12, 0x00, 0x80}, {0x1234, 0x1234, -32768, -32768}},
                      Stereo16Case{"Stereo8", false, true, {0, 255, 128, 1}, {-32768, 32767, 128, -32511}}),
    [](const auto& info) { return info.param.name; });

// A float source that reports the end together with its last values, not in a later empty read, so
// a converter has to use the values before it acts on the end. pos_ stays at or below the size,
// which keeps the unsigned subtraction in Read from wrapping.
class Floats final : public FloatReader {
 public:
  explicit Floats(std::vector<float> v) : v_(std::move(v)) {}
  stream::ReadResult Read(std::span<float> buf) override {
    const size_t n = std::min(buf.size(), v_.size() - pos_);
    std::copy_n(v_.begin() + static_cast<int64_t>(pos_), n, buf.begin());
    pos_ += n;
    return {static_cast<int64_t>(n), pos_ == v_.size() ? std::optional(stream::EndOfStream()) : std::nullopt};
  }

 private:
  std::vector<float> v_;
  size_t pos_ = 0;
};

TEST(Float32Reader, ConvertsTowardZeroAndSaturates) {
  const float nan = std::nanf("");
  auto r = NewReaderFromFloat32Reader(
      std::make_shared<Floats>(std::vector<float>{0.5f, -0.5f, 1.0f, -1.0f, 1.5f, -1.5f, nan, 0.00002f}));
  // Scaling is by 32767 and cuts toward zero: 0.5 gives 16383.5 and so 16383. Only values beyond
  // the range reach -32768, as -1.5 does, while -1.0 gives -32767. NaN becomes 0. Reads of 6 bytes
  // end in the middle of a stereo frame.
  EXPECT_EQ(audiotest::Samples(audiotest::ReadAll(*r, 6)),
            (std::vector<int16_t>{16383, -16383, 32767, -32767, 32767, -32768, 0, 0}));
}

TEST(Float32Reader, OneByteReadsGiveLowThenHighByte) {
  auto r = NewReaderFromFloat32Reader(std::make_shared<Floats>(std::vector<float>{0.5f, -0.25f}));
  std::vector<uint8_t> one(1);
  std::vector<uint8_t> got;
  // Two floats make four bytes, so the reader must hold a sample's high byte over to the next
  // call, and still hand out the last bytes after its source has reported the end.
  for (int i = 0; i < 4; ++i) {
    auto res = r->Read(one);
    ASSERT_EQ(res.N, 1);
    got.push_back(one[0]);
  }
  EXPECT_EQ(got, (std::vector<uint8_t>{0xff, 0x3f, 0x01, 0xe0}));  // 16383, -8191
  auto end = r->Read(one);
  EXPECT_EQ(end.N, 0);
  EXPECT_TRUE(end.Ended());
}

}  // namespace
}  // namespace veskel::audio::convert
