/*
 * Checks which players a context keeps, what its hooks do and where seeking lands, on an output
 * that the test itself drives. A ramp source, whose samples tell their own position, feeds a
 * player; Pump takes frames from the output and RampLeft gives the ones that should have come.
 * Tick runs the before-update hooks, where stopped players are dropped and stored errors surface.
 * Weak pointers to the sources show when a player has really been released.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/fatal.h"
#include "veskel/audio/audio.h"
#include "veskel/audio/audiotest/audiotest.h"
#include "veskel/internal/hooks/hooks.h"

namespace veskel::audio {
namespace {

// In frames per second. A frame is 4 bytes, two 16-bit samples, so one second of a source is
// 192000 bytes.
constexpr int64_t kRate = 48000;

// The hooks of `registry` as a context registers with them.
Context::Hooks HooksOf(hooks::Registry& registry) {
  // The lambdas refer to the registry, which must exist while Context::New registers through them;
  // the context does not keep them afterwards.
  return {[&](hooks::Hook f) { registry.AppendHookOnBeforeUpdate(std::move(f)); },
          [&](hooks::Hook f) { registry.OnSuspendAudio(std::move(f)); },
          [&](hooks::Hook f) { registry.OnResumeAudio(std::move(f)); }};
}

// Frame i of a ramp holds (i % 30000, -(i % 30000)).
int16_t RampSample(int64_t byte) {
  // Taking the frame number modulo 30000 keeps it within int16_t. Byte 120006 lies in frame 30001,
  // so the value is 1, and as the third byte of its frame it belongs to the right sample, -1.
  const auto v = static_cast<int16_t>(byte / 4 % 30000);
  return byte % 4 < 2 ? v : static_cast<int16_t>(-v);
}

// A ramp of `size` bytes that records where it was sought to.
class Ramp : public ReadSeeker {
 public:
  explicit Ramp(int64_t size) : size_(size) {}
  ReadResult Read(std::span<uint8_t> buf) override {
    std::lock_guard lock(m_);
    // The end comes with no bytes, on the read after the one that delivered the last of them.
    if (pos_ >= size_) return {0, EndOfStream()};
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(buf.size()), size_ - pos_);
    for (int64_t i = 0; i < n; ++i) {
      const int64_t b = pos_ + i;
      // The sample is worked out for each byte, so a read may start or stop in the middle of one.
      // Byte 7 is the high half of the sample at byte 6, which is -1, and so reads 0xFF.
      const auto u = static_cast<uint16_t>(RampSample(b - b % 2));
      buf[static_cast<size_t>(i)] = static_cast<uint8_t>(b % 2 == 0 ? u : u >> 8);
    }
    pos_ += n;
    return {n, std::nullopt};
  }
  base::Result<int64_t> Seek(int64_t offset, Whence whence) override {
    std::lock_guard lock(m_);
    // Only seeks from the start are recorded, so seeks() lists absolute byte offsets.
    if (whence == Whence::Start) seeks_.push_back(offset);
    // A position past the end is accepted; the next Read then answers with the end.
    pos_ = (whence == Whence::Start ? 0 : whence == Whence::Current ? pos_ : size_) + offset;
    return pos_;
  }
  int64_t pos() {
    std::lock_guard lock(m_);
    return pos_;
  }
  std::vector<int64_t> seeks() {
    std::lock_guard lock(m_);
    return seeks_;
  }

 private:
  std::mutex m_;
  const int64_t size_;
  int64_t pos_ = 0;
  std::vector<int64_t> seeks_;
};

// A stream that cannot seek, failing after `failAt` bytes when asked to.
class Plain : public Reader {
 public:
  // The default of -1 gives a stream that neither fails nor ends.
  explicit Plain(int64_t failAt = -1) : failAt_(failAt) {}
  ReadResult Read(std::span<uint8_t> buf) override {
    if (failAt_ >= 0 && pos_ >= failAt_) return {0, base::Error::New("plain: broken")};
    int64_t n = static_cast<int64_t>(buf.size());
    // Cuts the read short so that exactly failAt_ good bytes are delivered before the error.
    if (failAt_ >= 0) n = std::min(n, failAt_ - pos_);
    std::fill_n(buf.begin(), n, uint8_t{1});
    pos_ += n;
    return {n, std::nullopt};
  }

 private:
  const int64_t failAt_;
  int64_t pos_ = 0;
};

// Frame i starts at byte 4 * i with its left sample, so this is what Pump's left channel must hold
// from firstFrame on.
std::vector<int16_t> RampLeft(int64_t firstFrame, int64_t frames) {
  std::vector<int16_t> r;
  for (int64_t i = firstFrame; i < firstFrame + frames; ++i) r.push_back(RampSample(i * 4));
  return r;
}

// A context with its own hooks over a caller-driven output.
class ContextTest : public ::testing::Test {
 protected:
  ContextTest()
      : output_(output::NewManualContext(kRate)),
        context_(Context::New(
            kRate, HooksOf(hooks_),
            [this](int64_t rate, int channels, int bytes) -> base::Result<std::shared_ptr<output::Context>> {
              EXPECT_EQ(rate, kRate);
              EXPECT_EQ(channels, 2);
              EXPECT_EQ(bytes, 2);
              // Counted before the possible failure, so opens_ counts attempts. The factory keeps
              // only a device that opened, and a later call tries again.
              ++opens_;
              if (openError_) return base::Fail(*openError_);
              return std::shared_ptr<output::Context>(output_);
            })) {}

  base::Result<> Tick() { return hooks_.RunBeforeUpdateHooks(); }

  hooks::Registry hooks_;
  std::shared_ptr<output::ManualContext> output_;
  int opens_ = 0;
  std::optional<base::Error> openError_;
  // Declared last because its initializer uses hooks_ and output_, and the opener reaches the
  // other members through this. It is also destroyed first, while they still exist.
  std::shared_ptr<Context> context_;
};

// The context made here lasts until the process ends, so no other test in the same program can
// call NewContext; the fixture uses Context::New instead. The fatal stop arrives here as a
// base::Panic.
TEST(NewContext, SecondContextStopsTheProgram) {
  auto first = NewContext(kRate);
  EXPECT_EQ(first->SampleRate(), kRate);
  try {
    NewContext(44100);
    FAIL() << "a second context was made";
  } catch (const base::Panic& p) {
    EXPECT_EQ(p.message(), "audio: context is already created");
  }
}

TEST_F(ContextTest, NewPlayerOpensAndReadsNothing) {
  auto src = std::make_shared<Ramp>(4000);
  auto p = context_->NewPlayer(src);
  EXPECT_FALSE(p->IsPlaying());
  p->Pause();
  // Closing a player that was never played succeeds and still opens no device.
  EXPECT_TRUE(p->Close().has_value());
  EXPECT_FALSE(p->Err().has_value());
  EXPECT_EQ(opens_, 0);
  EXPECT_EQ(src->pos(), 0);
  EXPECT_TRUE(Tick().has_value());
}

TEST_F(ContextTest, PlayTwiceStartsOnce) {
  auto src = std::make_shared<Ramp>(4 * kRate * 4);
  auto p = context_->NewPlayer(src);
  p->Play();
  // Half of 48000 frames at 4 bytes each is 96000 bytes. The source holds four seconds, so a
  // second fill would be seen as a further move of its position.
  const int64_t afterFirst = src->pos();
  EXPECT_EQ(afterFirst, kRate / 2 * 4) << "half a second is buffered before Play returns";
  p->Play();
  EXPECT_EQ(src->pos(), afterFirst);
  EXPECT_EQ(opens_, 1);
  // Registered once: a second entry would share its source with the first.
  EXPECT_TRUE(Tick().has_value());
  EXPECT_TRUE(p->IsPlaying());
}

TEST_F(ContextTest, EndedPlayerStopsAndIsReleasedOnceItsOwnerLetsGo) {
  auto src = std::make_shared<Ramp>(1000 * 4);
  std::weak_ptr<Ramp> watch = src;
  // The source is moved in, so the test keeps no reference of its own and the weak pointer expires
  // as soon as the player lets go.
  auto p = context_->NewPlayer(std::move(src));
  p->Play();
  p.reset();  // still playing: it goes on
  ASSERT_TRUE(Tick().has_value());
  EXPECT_FALSE(watch.expired()) << "a playing player is kept by the registry";
  // Takes all 1000 frames, after which the player counts as stopped and the next Tick can drop it.
  EXPECT_EQ(audiotest::LeftSamples(output_->Pump(1000)), RampLeft(0, 1000));
  ASSERT_TRUE(Tick().has_value());
  EXPECT_TRUE(watch.expired()) << "the stopped player was dropped, closed and released";
}

TEST_F(ContextTest, EndedPlayerStartedAgainBeforeTheTickStaysOneRegisteredPlayer) {
  auto src = std::make_shared<Ramp>(1000 * 4);
  std::weak_ptr<Ramp> watch = src;
  auto p = context_->NewPlayer(std::move(src));
  p->Play();
  EXPECT_EQ(audiotest::LeftSamples(output_->Pump(1000)), RampLeft(0, 1000));
  ASSERT_FALSE(p->IsPlaying()) << "the stream ended";
  // The ramp stands at its end, so without the rewind there would be nothing left to play.
  ASSERT_TRUE(p->Rewind().has_value());
  // addPlayingPlayer finds the old entry and only gives it a new stamp. A second entry would list
  // the source twice and set the shared-source error.
  p->Play();  // before the hook has dropped the ended entry
  p.reset();
  ASSERT_TRUE(Tick().has_value()) << "a player does not share a source with itself";
  EXPECT_FALSE(watch.expired()) << "the restarted player is still kept by the registry";
  EXPECT_EQ(audiotest::LeftSamples(output_->Pump(1000)), RampLeft(0, 1000));
  ASSERT_TRUE(Tick().has_value());
  EXPECT_TRUE(watch.expired());
}

TEST_F(ContextTest, ReleasingAStoppedPlayerClosesItAtOnce) {
  auto src = std::make_shared<Ramp>(100000);
  std::weak_ptr<Ramp> watch = src;
  auto p = context_->NewPlayer(std::move(src));
  p->Play();
  p->Pause();
  p.reset();
  // No Tick has run, so the pause and the release alone must have removed the registry's reference
  // too.
  EXPECT_TRUE(watch.expired());
}

// Two players may hold one source as long as only one is registered as playing. Play returns
// nothing, so the clash that registering b finds is stored in the context and comes out of the
// next Tick.
TEST_F(ContextTest, SharedSourceEndsTheRunAtTheNextTick) {
  auto src = std::make_shared<Ramp>(100000);
  auto a = context_->NewPlayer(src);
  auto b = context_->NewPlayer(src);
  a->Play();
  ASSERT_TRUE(Tick().has_value());
  b->Play();
  const auto r = Tick();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().Message(), "audio: a same source is used by multiple Player");
}

TEST_F(ContextTest, SeekKeepsPlayingFromTheNewPositionOnly) {
  auto src = std::make_shared<Ramp>(4 * kRate * 4);
  auto p = context_->NewPlayer(src);
  p->Play();
  EXPECT_EQ(audiotest::LeftSamples(output_->Pump(10)), RampLeft(0, 10));
  ASSERT_TRUE(p->Seek(std::chrono::seconds(2)).has_value());
  EXPECT_TRUE(p->IsPlaying());
  // Two seconds are 96000 frames, or byte 384000.
  EXPECT_EQ(src->seeks().back(), 2 * kRate * 4);
  // Half a second was already buffered, so frames from 10 onwards would appear here if the seek
  // had kept any of it.
  EXPECT_EQ(audiotest::LeftSamples(output_->Pump(10)), RampLeft(2 * kRate, 10)) << "nothing of the old buffer";

  p->Pause();
  ASSERT_TRUE(p->Seek(std::chrono::milliseconds(500)).has_value());
  EXPECT_FALSE(p->IsPlaying()) << "a paused player stays paused";
  p->Play();
  EXPECT_EQ(audiotest::LeftSamples(output_->Pump(10)), RampLeft(kRate / 2, 10));
  ASSERT_TRUE(p->Rewind().has_value());
  EXPECT_EQ(audiotest::LeftSamples(output_->Pump(10)), RampLeft(0, 10));
}

// A seek rounds its offset down to a whole frame and then adds the part of a frame that the device
// had already read. Otherwise the device, waiting for a right sample, would get a left one and the
// channels would swap.
TEST_F(ContextTest, SeekKeepsTheSubFramePhase) {
  struct Case {
    std::string name;
    int64_t delivered;                // bytes the device read
    std::chrono::nanoseconds offset;  // asked
    int64_t sought;                   // byte offset the source is sought to
  };
  // For the third case, 30 microseconds are 1.44 frames, rounded down to 1, or 4 bytes. Of the 6
  // bytes delivered, 2 go beyond a whole frame, so the source is sought to 4 + 2 = 6.
  for (const Case& c : {Case{"OddSampleCount", 6, std::chrono::nanoseconds(0), 2},
                        Case{"WholeFrames", 8, std::chrono::nanoseconds(0), 0},
                        Case{"PartOfAFrameRoundsDown", 6, std::chrono::microseconds(30), 4 + 2},
                        Case{"OneSecond", 4, std::chrono::seconds(1), 4 * kRate}}) {
    SCOPED_TRACE(c.name);
    // The source is just as long as the bytes to deliver, so Play reads exactly that many and then
    // meets the end.
    auto src = std::make_shared<Ramp>(c.delivered);
    auto p = context_->NewPlayer(src);
    p->Play();
    ASSERT_TRUE(p->Seek(c.offset).has_value());
    EXPECT_EQ(src->seeks(), std::vector<int64_t>{c.sought});
  }
}

// Plain is a Reader without Seek. Seeking it is treated as a programming error: the program stops,
// and no failed result is returned.
TEST_F(ContextTest, SeekingAnUnseekableSourceStopsTheProgram) {
  auto p = context_->NewPlayer(std::make_shared<Plain>());
  try {
    (void)p->Seek(std::chrono::seconds(1));
    FAIL() << "no stop";
  } catch (const base::Panic& panic) {
    EXPECT_EQ(panic.message(), "audio: the source must be seekable when seeking");
  }
}

TEST_F(ContextTest, SuspendAndResume) {
  // Before the device is open only the token moves: a device opened later
  // plays.
  ASSERT_TRUE(hooks_.SuspendAudio().has_value());
  // Suspending sends the context's token and resuming takes it back, so the two are called in
  // pairs.
  ASSERT_TRUE(hooks_.ResumeAudio().has_value());
  auto p = context_->NewPlayer(std::make_shared<Ramp>(kRate * 4));
  p->Play();
  EXPECT_EQ(audiotest::LeftSamples(output_->Pump(5)), RampLeft(0, 5));
  // Once open, the whole output pauses and goes on where it stood.
  ASSERT_TRUE(hooks_.SuspendAudio().has_value());
  // A suspended output gives silence and uses up no frames, which is why the pump after the resume
  // starts at frame 5 and not at 10.
  EXPECT_EQ(audiotest::LeftSamples(output_->Pump(5)), std::vector<int16_t>(5, 0));
  ASSERT_TRUE(hooks_.ResumeAudio().has_value());
  EXPECT_EQ(audiotest::LeftSamples(output_->Pump(5)), RampLeft(5, 5));
}

TEST_F(ContextTest, FailuresEndTheRunAtTheNextTick) {
  // A device that cannot be opened: Play and SetVolume keep the error for
  // the hook; Seek returns it.
  openError_ = base::Error::New("no device");
  auto p = context_->NewPlayer(std::make_shared<Ramp>(4000));
  const auto seek = p->Seek(std::chrono::seconds(0));
  ASSERT_FALSE(seek.has_value());
  EXPECT_EQ(seek.error().Message(), "no device");
  // Seek handed its error to the caller and stored nothing in the context, so the run goes on.
  ASSERT_TRUE(Tick().has_value());
  // SetVolume has no result to return; its error waits in the context for the next Tick.
  p->SetVolume(0.5);
  auto r = Tick();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().Message(), "no device");
}

TEST_F(ContextTest, ReadFailureEndsTheRunAtTheNextTick) {
  // Fails after 192000 bytes, one second of sound. Play buffers only half a second, so the failure
  // comes in a later refill and not in Play itself.
  auto p = context_->NewPlayer(std::make_shared<Plain>(kRate * 4));
  p->Play();
  // Each round plays a tenth of a second and waits for the refill before asking again. Twenty
  // rounds are two seconds, twice what the source holds, and the limit keeps a missed failure from
  // looping forever.
  for (int i = 0; i < 20 && p->IsPlaying(); ++i) {
    output_->Pump(kRate / 10);
    output_->WaitFilled();
  }
  EXPECT_FALSE(p->IsPlaying());
  const auto r = Tick();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().Message(), "plain: broken");
  // Reporting the error through the hook does not use it up; Close returns it again.
  const auto closed = p->Close();
  ASSERT_FALSE(closed.has_value());
  EXPECT_EQ(closed.error().Message(), "plain: broken");
}

}  // namespace
}  // namespace veskel::audio

namespace veskel::audio {
namespace {

// A context of one's own that goes away takes its playing players with it,
// and its hooks, still registered, do nothing.
TEST(Context, GoingAwayReleasesItsPlayersAndQuietsItsHooks) {
  // Outlives the context on purpose, so that the hooks can be run after it is gone.
  hooks::Registry registry;
  auto out = output::NewManualContext(48000);
  auto src = std::make_shared<Ramp>(48000 * 4);
  std::weak_ptr<Ramp> watch = src;
  {
    auto context = Context::New(48000, HooksOf(registry),
                                [out](int64_t, int, int) -> base::Result<std::shared_ptr<output::Context>> {
                                  return std::shared_ptr<output::Context>(out);
                                });
    auto p = context->NewPlayer(std::move(src));
    p->Play();
    p.reset();  // playing: the registry keeps it
    EXPECT_FALSE(watch.expired());
  }
  // The test still holds the output, so it is the context's end, not the output's, that released
  // the player and its source.
  EXPECT_TRUE(watch.expired());
  // Each hook fails to lock its weak pointer to the context and returns success without touching
  // the device.
  EXPECT_TRUE(registry.RunBeforeUpdateHooks().has_value());
  EXPECT_TRUE(registry.SuspendAudio().has_value());
  EXPECT_TRUE(registry.ResumeAudio().has_value());
}

}  // namespace
}  // namespace veskel::audio
