/*
 * Checks players, buffering and mixing through the public context, using sources whose samples are
 * known in advance, so that the output can be compared frame by frame. Most tests pump a manual
 * context themselves, while the fill task still reads the sources on its own thread; where a
 * result depends on a refill they call WaitFilled, and the sources lock their state. The last test
 * instead opens outputs chosen by an environment variable and lets real time drive the playing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "veskel/audio/audiotest/audiotest.h"
#include "veskel/audio/output/output.h"

namespace veskel::audio::output {
namespace {

constexpr int64_t kRate = 48000;
// The capacity of a player's buffer in frames: 24000 at this rate, or 96000 bytes.
constexpr int64_t kHalfSecond = kRate / 2;

// A PCM source whose frame i holds (i % 30000, -(i % 30000)), or a constant
// pair, optionally failing once `failAt` bytes were delivered.
class Source final : public stream::Reader {
 public:
  // A negative `failAt` means the source never fails.
  Source(int64_t frames, int64_t failAt = -1) : frames_(frames), failAt_(failAt) {}
  Source(int64_t frames, int16_t left, int16_t right) : frames_(frames), left_(left), right_(right), constant_(true) {}

  // The end is reported together with the last bytes, not by a further empty read. The player
  // therefore knows that the stream has ended while it still holds data, and can stop on the very
  // frame that empties its buffer.
  stream::ReadResult Read(std::span<uint8_t> buf) override {
    std::lock_guard lock(m_);
    const int64_t size = frames_ * 4;
    if (failAt_ >= 0 && pos_ >= failAt_) return {0, base::Error::New("source: broken")};
    if (pos_ >= size) return {0, stream::EndOfStream()};
    int64_t n = std::min<int64_t>(static_cast<int64_t>(buf.size()), size - pos_);
    // Cuts the read short at the failure point, so exactly `failAt_` bytes are delivered and the
    // error comes alone from the next read.
    if (failAt_ >= 0) n = std::min(n, failAt_ - pos_);
    for (int64_t i = 0; i < n; ++i) buf[static_cast<size_t>(i)] = byteAt(pos_ + i);
    pos_ += n;
    return {n, pos_ == size ? std::optional(stream::EndOfStream()) : std::nullopt};
  }
  int64_t pos() {
    std::lock_guard lock(m_);
    return pos_;
  }

 private:
  // Works out each byte from its position, so a read may begin or end inside a frame. Samples are
  // little-endian, left before right: frame 1000 is E8 03 for 1000, then 18 FC for -1000.
  uint8_t byteAt(int64_t b) const {
    const int64_t frame = b / 4;
    int16_t v = constant_ ? (b % 4 < 2 ? left_ : right_) : static_cast<int16_t>(frame % 30000);
    if (!constant_ && b % 4 >= 2) v = static_cast<int16_t>(-v);
    const auto u = static_cast<uint16_t>(v);
    return static_cast<uint8_t>(b % 2 == 0 ? u : u >> 8);
  }

  // The fill task may be reading while the test asks for pos().
  std::mutex m_;
  const int64_t frames_;
  const int64_t failAt_ = -1;
  int16_t left_ = 0, right_ = 0;
  bool constant_ = false;
  int64_t pos_ = 0;
};

// The left samples a non-constant Source gives for `count` frames starting at frame `from`.
std::vector<int16_t> Ramp(int64_t from, int64_t count) {
  std::vector<int16_t> r;
  for (int64_t i = from; i < from + count; ++i) r.push_back(static_cast<int16_t>(i % 30000));
  return r;
}

struct FillCase {
  std::string name;
  int64_t frames;      // length of the stream
  // The smaller of the stream's length and half a second.
  int64_t readAtPlay;  // frames read when Play returns
  bool playing;
};

class FillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillTest, PlayFillsHalfASecondBeforeReturning) {
  const FillCase& c = GetParam();
  auto out = NewManualContext(kRate);
  auto src = std::make_shared<Source>(c.frames);
  auto p = out->NewPlayer(src);
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_EQ(src->pos(), 0) << "a new player reads nothing";
  p->Play();
  EXPECT_EQ(src->pos(), c.readAtPlay * 4);
  EXPECT_EQ(p->IsPlaying(), c.playing);
  // An empty stream has ended with nothing buffered, so Play leaves the player stopped and there
  // is nothing to hear.
  if (!c.playing) return;
  // All of it is heard in order, across the refills, and the player stops
  // once its last buffered frame is mixed.
  std::vector<int16_t> heard;
  while (static_cast<int64_t>(heard.size()) < c.frames) {
    // Each pump takes up to 4800 frames, more than the 3000 (an eighth of the buffer) that make a
    // refill due. Waiting for a full pass first keeps the buffer from running dry, which would put
    // silence into `heard`.
    out->WaitFilled();
    const auto left =
        audiotest::LeftSamples(out->Pump(std::min<int64_t>(4800, c.frames - static_cast<int64_t>(heard.size()))));
    heard.insert(heard.end(), left.begin(), left.end());
  }
  EXPECT_EQ(heard, Ramp(0, c.frames));
  // Holds without another fill pass, because the end of the stream was already known when the last
  // frame was mixed.
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_TRUE(p->Close().has_value());
}

INSTANTIATE_TEST_SUITE_P(Output, FillTest,
                         ::testing::Values(FillCase{"LongStream", 3 * kRate, kHalfSecond, true},
                                           FillCase{"ExactlyHalfASecond", kHalfSecond, kHalfSecond, true},
                                           FillCase{"ShortStream", 1000, 1000, true},
                                           FillCase{"EmptyStream", 0, 0, false}),
                         [](const auto& info) { return info.param.name; });

struct MixCase {
  std::string name;
  std::vector<std::pair<int16_t, double>> players;  // constant sample and volume
  int16_t expected;
};

class MixTest : public ::testing::TestWithParam<MixCase> {};

TEST_P(MixTest, SumsScaledSamplesAndClampsOnce) {
  const MixCase& c = GetParam();
  auto out = NewManualContext(kRate);
  std::vector<std::shared_ptr<Player>> players;
  for (const auto& [sample, volume] : c.players) {
    // The right channel is the negated sample; -32768 has no 16-bit counterpart and wraps back to
    // itself. The loop below compares the left channel.
    auto p = out->NewPlayer(std::make_shared<Source>(kRate, sample, static_cast<int16_t>(-sample)));
    p->SetVolume(volume);
    p->Play();
    players.push_back(p);
  }
  const auto mixed = out->Pump(100);
  for (size_t i = 0; i < mixed.size(); i += 2) {
    ASSERT_EQ(mixed[i], c.expected) << "frame " << i / 2;
  }
}

// Clamping belongs after the sum: 30000 + 30000 = 60000 becomes 32767, and 20000 at volume 3 does
// too. -32768 must pass unchanged, as it is still in range.
INSTANTIATE_TEST_SUITE_P(Output, MixTest,
                         ::testing::Values(MixCase{"Silence", {}, 0},
                                           MixCase{"OnePlayerUnchanged", {{12345, 1.0}}, 12345},
                                           MixCase{"MostNegative", {{-32768, 1.0}}, -32768},
                                           MixCase{"HalfVolume", {{10000, 0.5}}, 5000},
                                           MixCase{"TwoPlayersAdd", {{1000, 1.0}, {-300, 1.0}}, 700},
                                           MixCase{"PeakAboveOneClamps", {{30000, 1.0}, {30000, 1.0}}, 32767},
                                           MixCase{"PeakBelowMinusOneClamps", {{-30000, 1.0}, {-30000, 1.0}}, -32768},
                                           MixCase{"LoudVolumeClamps", {{20000, 3.0}}, 32767},
                                           MixCase{"MutedPlayer", {{20000, 0.0}, {100, 1.0}}, 100}),
                         [](const auto& info) { return info.param.name; });

TEST(Output, ResetDropsTheBufferAndPlayGoesOnFromTheStream) {
  auto out = NewManualContext(kRate);
  auto src = std::make_shared<Source>(3 * kRate);
  auto p = out->NewPlayer(src);
  p->Play();
  EXPECT_EQ(audiotest::LeftSamples(out->Pump(10)), Ramp(0, 10));
  p->Reset();
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_EQ(audiotest::LeftSamples(out->Pump(10)), std::vector<int16_t>(10, 0));
  // Read after Reset, when the stopped player is no longer refilled and the position stands still.
  // The stream is not rewound, so the next Play goes on from here and the frames dropped with the
  // buffer are lost.
  const int64_t at = src->pos() / 4;
  EXPECT_GE(at, kHalfSecond);
  p->Play();
  EXPECT_EQ(audiotest::LeftSamples(out->Pump(10)), Ramp(at, 10)) << "nothing of the dropped buffer is heard";
}

// Volume is applied while mixing, not while filling, so halving it during the pause changes the
// samples already buffered. Playing resumes at frame 10; at half volume 11 becomes 5.5 and rounds
// to 6, and 13 becomes 6.5 and rounds to 6 as well.
TEST(Output, PauseKeepsTheBufferAndVolumeActsOnBufferedData) {
  auto out = NewManualContext(kRate);
  auto p = out->NewPlayer(std::make_shared<Source>(kRate));
  p->Play();
  EXPECT_EQ(audiotest::LeftSamples(out->Pump(10)), Ramp(0, 10));
  p->Pause();
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_EQ(audiotest::LeftSamples(out->Pump(10)), std::vector<int16_t>(10, 0));
  p->SetVolume(0.5);
  p->Play();
  std::vector<int16_t> half;
  // Rounded to the nearest, ties to even.
  for (int16_t v : Ramp(10, 10)) half.push_back(static_cast<int16_t>(std::lrint(v * 0.5)));
  EXPECT_EQ(audiotest::LeftSamples(out->Pump(10)), half);
}

TEST(Output, ReadFailureBecomesThePlayersErrorAndClosesIt) {
  struct Case {
    std::string name;
    int64_t failAt;  // bytes delivered before the failure
  };
  // The first case fails inside Play, after 250 frames, so the player never starts. The second
  // lets Play fill the buffer with 24000 frames and fails 100 frames into a later top-up.
  for (const Case& c : {Case{"DuringPlay", 1000}, Case{"DuringRefill", (kHalfSecond + 100) * 4}}) {
    SCOPED_TRACE(c.name);
    auto out = NewManualContext(kRate);
    auto p = out->NewPlayer(std::make_shared<Source>(3 * kRate, c.failAt));
    p->Play();
    // Each round plays 2400 frames, so the second one frees enough of the buffer for the refill
    // that meets the failure. The bound of 20 rounds keeps the test from hanging if the error
    // never comes.
    for (int i = 0; i < 20 && p->IsPlaying(); ++i) {
      out->Pump(kRate / 20);
      out->WaitFilled();
    }
    EXPECT_FALSE(p->IsPlaying());
    ASSERT_TRUE(p->Err().has_value());
    EXPECT_EQ(p->Err()->Message(), "source: broken");
    p->Play();
    EXPECT_FALSE(p->IsPlaying()) << "a failed player does not start again";
    // Closing the failed player again is allowed and still returns the read error, which outlives
    // the buffer.
    const auto closed = p->Close();
    ASSERT_FALSE(closed.has_value());
    EXPECT_EQ(closed.error().Message(), "source: broken");
  }
}

// Silence whose reads from `blockAt` bytes on wait until Open().
class GatedSource final : public stream::Reader {
 public:
  explicit GatedSource(int64_t blockAt) : blockAt_(blockAt) {}

  // Reads before the gate are cut to end exactly at `blockAt_`, so the one that blocks has
  // delivered nothing yet. Waiting on the condition variable releases m_, which lets WaitEntered
  // and Open in meanwhile.
  stream::ReadResult Read(std::span<uint8_t> buf) override {
    std::unique_lock lock(m_);
    if (pos_ >= blockAt_) {
      entered_ = true;
      cv_.notify_all();
      cv_.wait(lock, [&] { return open_; });
    }
    const int64_t n = pos_ < blockAt_ ? std::min<int64_t>(static_cast<int64_t>(buf.size()), blockAt_ - pos_)
                                      : static_cast<int64_t>(buf.size());
    std::fill_n(buf.begin(), n, uint8_t{0});
    pos_ += n;
    return {n, std::nullopt};
  }
  void WaitEntered() {
    std::unique_lock lock(m_);
    // `entered_` stays set, so this also returns when the read reached the gate first.
    cv_.wait(lock, [&] { return entered_; });
  }
  void Open() {
    std::lock_guard lock(m_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  const int64_t blockAt_;
  int64_t pos_ = 0;
  bool entered_ = false;
  bool open_ = false;
};

TEST(Output, AClosedPlayerIsNotHeldByAFillPassInProgress) {
  auto out = NewManualContext(kRate);
  // The gate lies exactly at the buffer's capacity: Play fills the buffer without touching it, and
  // the first refill blocks.
  auto gated = std::make_shared<GatedSource>(kHalfSecond * 4);
  auto first = out->NewPlayer(gated);
  auto other = std::make_shared<Source>(kRate);
  std::weak_ptr<Source> watch = other;
  // The source is moved in, leaving the test only the weak pointer; the player then decides how
  // long the stream lives. The gated player was created first, so a pass reaches it first.
  auto second = out->NewPlayer(std::move(other));
  first->Play();
  second->Play();
  // The pass this starts tops up the first player and waits in its read,
  // with the second player still to come.
  out->Pump(kRate / 4);
  gated->WaitEntered();
  ASSERT_TRUE(second->Close().has_value());
  second.reset();
  // Fails if a pass held every player from its start, since the blocked pass would then keep the
  // second one and its stream alive.
  EXPECT_TRUE(watch.expired()) << "closed and released, its stream goes at once";
  gated->Open();
  // Could not return before the gate opens, as the blocked pass has to finish first.
  out->WaitFilled();
  EXPECT_TRUE(first->IsPlaying());
}

TEST(Output, SuspendedOutputAdvancesNoPlayer) {
  auto out = NewManualContext(kRate);
  auto p = out->NewPlayer(std::make_shared<Source>(kRate));
  p->Play();
  ASSERT_TRUE(out->Suspend().has_value());
  EXPECT_EQ(audiotest::LeftSamples(out->Pump(10)), std::vector<int16_t>(10, 0));
  EXPECT_TRUE(p->IsPlaying()) << "players keep their state";
  ASSERT_TRUE(out->Resume().has_value());
  // Starts at frame 0, which shows that the pump during the suspension took nothing from the
  // buffer.
  EXPECT_EQ(audiotest::LeftSamples(out->Pump(10)), Ramp(0, 10));
}

}  // namespace
}  // namespace veskel::audio::output

namespace veskel::audio::output {
namespace {

// Replaces any value already set, for the whole process, so each case has to set its own before
// calling Open.
void SetOutputVariable(const std::string& value) {
#ifdef _WIN32
  _putenv_s("VESKEL_AUDIO_OUTPUT", value.c_str());
#else
  setenv("VESKEL_AUDIO_OUTPUT", value.c_str(), 1);
#endif
}

// An output that cannot be opened is no reason to end the game: the null
// output stands in, clocked by the timer, after one log line.
TEST(Open, UnavailableOutputFallsBackToNullWithOneLogLine) {
  struct Case {
    std::string name;
    std::string variable;
  };
  for (const Case& c :
       {Case{"UnwritableWavFile", "wav:/nonexistent-folder/x/out.wav"}, Case{"UnknownOutput", "no-such-output"}}) {
    SCOPED_TRACE(c.name);
    SetOutputVariable(c.variable);
    ::testing::internal::CaptureStderr();
    auto out = Open(kRate, 2, 2);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(out.has_value()) << out.error().Message();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    // rfind with position 0 matches only at the start of the text. The second check catches a
    // prefix written twice, once by the log line and once by the error inside it.
    EXPECT_EQ(log.rfind("audio: ", 0), 0u) << log;
    EXPECT_NE(log.rfind("audio: audio: ", 0), 0u) << "one prefix: " << log;
    EXPECT_NE(log.find("; playing to the null output\n"), std::string::npos) << log;
    // The null output mixes in time: a short stream plays to its end.
    auto p = (*out)->NewPlayer(std::make_shared<Source>(kRate / 50));
    p->Play();
    // The stream lasts 20 ms; the loop allows about 5 s for a slow machine and leaves as soon as
    // the player stops.
    for (int i = 0; i < 500 && p->IsPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_FALSE((*out)->Err().has_value());
  }
  SetOutputVariable("null");
  // The variable names a usable output here, so the refusal comes from the single channel: a wrong
  // format is an error and does not fall back to the null output.
  EXPECT_FALSE(Open(kRate, 1, 2).has_value()) << "only 16-bit stereo";
}

}  // namespace
}  // namespace veskel::audio::output
