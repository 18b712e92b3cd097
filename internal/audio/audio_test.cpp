/*
 * Tests the audio manager by listening to what it mixes. The fixture feeds it files from a table
 * and gives it an output that moves on only when the test pumps frames, so time has two separate
 * clocks: ticks drive fades and clean-up, pumped frames drive playback. Sounds are constant levels
 * or ramps, so one sample tells the volume or the position. The last tests cover loop regions, the
 * looping stream and the process-wide instance.
 */
#include "internal/audio/audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "base/fatal.h"
#include "base/testing.h"
#include "internal/audio/cached_reader.h"
#include "veskel/audio/audio.h"
#include "veskel/audio/audiotest/audiotest.h"
#include "veskel/audio/output/output.h"

namespace audio {
namespace {

namespace va = veskel::audio;
namespace audiotest = veskel::audio::audiotest;

constexpr int64_t kRate = 48000;

// A 16-bit stereo WAV file at 48000 Hz whose frame i holds sample(i) on
// both channels.
std::string Wav(int64_t frames, const std::function<int16_t(int64_t)>& sample) {
  std::string out;
  // WAV numbers are little-endian, so the lowest byte goes first.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
  };
  // Four bytes a frame: two channels of two bytes.
  const auto data = static_cast<uint32_t>(frames * 4);
  out += "RIFF";
  // The RIFF size counts what follows its own field: 36 bytes of headers plus the samples, so 6000
  // frames give 24036.
  u32(36 + data);
  out += "WAVEfmt ";
  // The 16-byte format chunk: PCM (1), two channels, the rate, 48000 * 4 = 192000 bytes a second,
  // 4 bytes a frame, 16 bits a sample.
  u32(16);
  u16(1);
  u16(2);
  u32(kRate);
  u32(kRate * 4);
  u16(4);
  u16(16);
  out += "data";
  u32(data);
  for (int64_t i = 0; i < frames; ++i) {
    u16(static_cast<uint16_t>(sample(i)));
    u16(static_cast<uint16_t>(sample(i)));
  }
  return out;
}

// A constant wave makes any one sample a reading of the volume: level 10000 at the default master
// volume of 0.8 is heard as 8000.
std::string Level(int16_t v, int64_t frames) {
  return Wav(frames, [v](int64_t) { return v; });
}

// The manager over a caller-driven output and a table of files.
class AudioTest : public ::testing::Test {
 protected:
  AudioTest()
      : output_(va::output::NewManualContext(kRate)),
        hooked_(va::Context::NewWithOwnHooks(
            kRate,
            [this](int64_t, int, int) -> base::Result<std::shared_ptr<va::output::Context>> {
              return std::shared_ptr<va::output::Context>(output_);
            })),
        context_(hooked_.context),
        audio_(context_, [this](const std::string& path) -> std::shared_ptr<const std::string> {
          // Counts lookups of absent files too, so that a test can see which extensions were
          // tried.
          ++reads_[path];
          auto it = files_.find(path);
          // Hands out a copy of the bytes, so a test may later change the table without touching a
          // sound that already plays.
          return it == files_.end() ? nullptr : std::make_shared<const std::string>(it->second);
        }) {}

  // Runs the context's own hook before the manager's update; an error from either ends the tick
  // and is returned.
  base::Result<> Tick() {
    if (auto r = hooked_.RunBeforeUpdate(); !r) return r;
    return audio_.Update();
  }
  void Ticks(int n) {
    // The assertion returns from this helper alone; the calling test carries on, marked as failed.
    for (int i = 0; i < n; ++i) ASSERT_TRUE(Tick());
  }
  // The left sample of the next mixed frame.
  int Next() {
    // Waits until the output is filled before pumping, so the reading does not depend on timing. A
    // call moves playback on by one frame.
    output_->WaitFilled();
    return output_->Pump(1)[0];
  }
  // Samples alternate left and right, so the left one of frame i is at 2 * i.
  std::vector<int16_t> Frames(int64_t n) {
    output_->WaitFilled();
    return output_->Pump(n);
  }

  // The order of these members matters: audio_ comes last, so it is built after the table, output
  // and context it uses and destroyed before them.
  std::map<std::string, std::string> files_;
  std::map<std::string, int> reads_;
  std::shared_ptr<va::output::ManualContext> output_;
  va::Context::WithHooks hooked_;
  std::shared_ptr<va::Context> context_;
  Audio audio_;
};

TEST_F(AudioTest, FadeInRisesLinearlyToTheVolumeTimesTheFactors) {
  files_["audio/bgm/dc.wav"] = Level(10000, kRate);
  audio_.PlayBGM("dc", 1, 60);
  EXPECT_EQ(Next(), 0) << "before the first tick the fade is at its start";
  // Tick 30 is halfway, at 4000, and ticks 61 to 65 stay at 8000: the fade must not run past its
  // target.
  for (int k = 1; k <= 65; ++k) {
    ASSERT_TRUE(Tick());
    EXPECT_NEAR(Next(), 10000 * 0.8 * std::min(k, 60) / 60, 1) << "tick " << k;
  }
  audio_.SetBGMVolume(50);
  EXPECT_NEAR(Next(), 8000, 1) << "settings reach the music at the next tick";
  ASSERT_TRUE(Tick());
  EXPECT_NEAR(Next(), 4000, 1);
  audio_.MuteBGMMasterVolume();
  ASSERT_TRUE(Tick());
  EXPECT_EQ(Next(), 0);
  audio_.SetDefaultBGMMasterVolume();
  ASSERT_TRUE(Tick());
  EXPECT_NEAR(Next(), 4000, 1);
}

// The fade asked for and the number of ticks it really takes.
struct PauseCase {
  int64_t fade, ticks;
};

class PauseFade : public AudioTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseFade, FadesOutThenPauses) {
  const auto c = GetParam();
  files_["audio/bgm/dc.wav"] = Level(10000, kRate);
  audio_.PlayBGM("dc", 1, 0);
  ASSERT_TRUE(Tick());
  audio_.PauseBGM(c.fade);
  // The fade's target is reported, though the track is still loud.
  EXPECT_EQ(audio_.PlayingBGMVolume(), 0);
  // Stops one tick short of the end: a 10-tick fade is heard as 7200 after its first tick and 800
  // after its ninth, and the track still counts as playing.
  for (int64_t k = 1; k < c.ticks; ++k) {
    ASSERT_TRUE(Tick());
    EXPECT_NEAR(Next(), 8000.0 * static_cast<double>(c.ticks - k) / static_cast<double>(c.ticks), 1) << "tick " << k;
    EXPECT_TRUE(audio_.IsBGMPlaying());
    EXPECT_EQ(audio_.PlayingBGMName(), "dc");
  }
  // The last tick brings the volume to 0, pauses the track and clears its name together.
  ASSERT_TRUE(Tick());
  EXPECT_FALSE(audio_.IsBGMPlaying());
  EXPECT_EQ(audio_.PlayingBGMName(), "");
  EXPECT_EQ(Next(), 0);
}

// Fades of 0 and 5 are raised to the 10-tick minimum; 30 is taken as it is.
INSTANTIATE_TEST_SUITE_P(Cases, PauseFade, ::testing::Values(PauseCase{0, 10}, PauseCase{5, 10}, PauseCase{30, 30}));

// Track "a" is a ramp: the frame's index, so its position can be heard.
TEST_F(AudioTest, ResumeContinuesAndPlayStartsOver) {
  // The ramp ends at 19999, which still fits a 16-bit sample.
  files_["audio/bgm/a.wav"] = Wav(20000, [](int64_t i) { return static_cast<int16_t>(i); });
  files_["audio/bgm/b.wav"] = Level(5000, kRate);
  audio_.PlayBGM("a", 1, 0);
  ASSERT_TRUE(Tick());
  // Plays frames 0 to 999, so track "a" is left standing at frame 1000.
  const auto heard = Frames(1000);
  EXPECT_NEAR(heard[2 * 999], 999 * 0.8, 1);

  audio_.PlayBGM("b", 1, 0);
  EXPECT_NEAR(Next(), 4000, 1);
  audio_.ResumeBGM("a", 1, 0);
  EXPECT_EQ(audio_.PlayingBGMName(), "a");
  EXPECT_NEAR(Next(), 1000 * 0.8, 1) << "resumed where it was paused";

  // The current track is not restarted, and playing it again cancels a pause.
  audio_.PauseBGM(10);
  Ticks(3);
  audio_.PlayBGM("a", 1, 0);
  // More ticks than the cancelled 10-tick fade had left, so a pause still pending would show here.
  Ticks(15);
  EXPECT_TRUE(audio_.IsBGMPlaying());
  // Frame 1001: the reading above took frame 1000, and ticks without pumping do not move the
  // track.
  EXPECT_NEAR(Next(), 1001 * 0.8, 1);

  // Switching to "b" makes "a" no longer current, so playing it again rewinds it.
  audio_.PlayBGM("b", 1, 0);
  audio_.PlayBGM("a", 1, 0);
  EXPECT_EQ(Next(), 0) << "played again from its beginning";
}

// Music without loop tags loops the whole track; effects end.
TEST_F(AudioTest, MusicLoopsAndEffectsEnd) {
  files_["audio/bgm/a.wav"] = Wav(6000, [](int64_t i) { return static_cast<int16_t>(i); });
  files_["audio/se/b.wav"] = Level(5000, 3000);
  audio_.PlayBGM("a", 1, 0);
  audio_.PlaySE("b", 1);
  ASSERT_TRUE(Tick());
  // Exactly one pass of the track, so the next frame read must be its first again.
  const auto first = Frames(6000);
  EXPECT_NEAR(first[2 * 5999], 5999 * 0.8, 1);
  // The effect's last frame: 2999 * 0.8 from the ramp plus 5000 * 0.8 from the effect. Two rounded
  // values are added, hence the tolerance of 2.
  EXPECT_NEAR(first[2 * 2999], 2999 * 0.8 + 4000, 2);
  EXPECT_NEAR(first[2 * 3000], 3000 * 0.8, 1) << "the effect has ended";
  EXPECT_EQ(Next(), 0) << "the track starts again";
  EXPECT_NEAR(Next(), 0.8, 1);
  ASSERT_TRUE(Tick());
  EXPECT_TRUE(audio_.IsBGMPlaying());
}

TEST_F(AudioTest, NewTrackStartsAtTheMomentaryFadeValue) {
  files_["audio/bgm/a.wav"] = Level(10000, kRate);
  files_["audio/bgm/b.wav"] = Level(10000, kRate);
  audio_.PlayBGM("a", 1, 0);
  ASSERT_TRUE(Tick());
  audio_.PauseBGM(10);
  // Half of the 10-tick fade-out leaves the volume at 0.5, which is where "b" starts: 10000 * 0.8
  // * 0.5 = 4000. Rising to 1 over 10 ticks adds 0.05 a tick, so 4400 follows.
  Ticks(5);
  audio_.PlayBGM("b", 1, 10);
  EXPECT_NEAR(Next(), 4000, 1);
  ASSERT_TRUE(Tick());
  EXPECT_NEAR(Next(), 4400, 1);
}

TEST_F(AudioTest, StopSilencesEffectsButInterfaceSounds) {
  files_["audio/se/system/click.wav"] = Level(3000, kRate);
  files_["audio/se/door.wav"] = Level(5000, kRate);
  files_["audio/bgm/dc.wav"] = Level(1000, kRate);
  audio_.PlayBGM("dc", 1, 0);
  audio_.PlaySE("system/click", 1);
  audio_.PlaySE("door", 0.5);
  // The music gives 1000 * 0.8, the click 3000 * 0.8 and the door 5000 * 0.5 * 0.8.
  EXPECT_NEAR(Next(), 800 + 2400 + 2000, 2);
  audio_.Stop();
  // No tick has run since Stop, so the music's fade-out has not moved yet and it is still at 800.
  EXPECT_NEAR(Next(), 800 + 2400, 2) << "the door is silenced at once";
  // Stop's music fade takes the 10-tick minimum, after which the click alone is left.
  Ticks(10);
  EXPECT_FALSE(audio_.IsBGMPlaying());
  EXPECT_NEAR(Next(), 2400, 1);
}

TEST_F(AudioTest, SameEffectTwiceIsHeardTwiceAndStopSilencesTheSecond) {
  files_["audio/se/knock.wav"] = Level(4000, kRate);
  audio_.PlaySE("knock", 1);
  audio_.SetSEVolume(50);
  EXPECT_NEAR(Next(), 3200, 1) << "an effect's volume is fixed when it starts";
  // The second knock takes the first one's place in the manager's map; the first keeps its volume
  // of 3200, and this one gets 4000 * 0.8 * 0.5 = 1600.
  audio_.PlaySE("knock", 1);
  EXPECT_NEAR(Next(), 3200 + 1600, 2);
  // Reaches the knock still in the map, the second; the first plays on.
  audio_.Stop();
  EXPECT_NEAR(Next(), 3200, 1);
}

// After a whole first play, Ogg and WAV effects play from their decoded
// copy: the damaged file behind them is not decoded again. MP3 is.
TEST_F(AudioTest, OggAndWavEffectsAreCachedAfterAWholePlay) {
  if (!audiotest::HaveTools({"sox", "oggenc", "lame"})) GTEST_SKIP() << "needs sox, oggenc and lame";
  const std::string dir = audiotest::TempDir();
  ASSERT_TRUE(audiotest::Run("sox -n -b 16 -r 48000 -c 2 " + dir + "/t.wav synth 0.1 sine 440 vol 0.5"));
  ASSERT_TRUE(audiotest::Run("oggenc -Q -o " + dir + "/t.ogg " + dir + "/t.wav"));
  ASSERT_TRUE(audiotest::Run("lame --quiet " + dir + "/t.wav " + dir + "/t.mp3"));
  // MP3 must come last: its second play fails on purpose, and the kept error would silence the
  // manager for any case after it.
  for (const std::string ext : {".wav", ".ogg", ".mp3"}) {
    SCOPED_TRACE(ext);
    const std::string path = "audio/se/t" + ext;
    // Replaces the whole table, so just one extension exists; an MP3 left beside the others would
    // be found first.
    files_ = {{path, audiotest::ReadFile(dir + "/t" + ext)}};
    audio_.PlaySE("t", 1);
    // 9600 frames, twice the length of the 0.1-second effect, so it is read to its end and its
    // decoded copy is filed.
    Frames(kRate / 5);
    ASSERT_TRUE(Tick());
    // The entry is damaged rather than removed, because the manager looks for the file before it
    // looks for the decoded copy.
    files_[path] = "damaged";
    audio_.PlaySE("t", 1);
    const auto r = Tick();
    if (ext == ".mp3") {
      ASSERT_FALSE(r);
      EXPECT_TRUE(r.error().Message().starts_with("audio: decode error: audio/se/t.mp3, ")) << r.error().Message();
      return;
    }
    ASSERT_TRUE(r) << r.error().Message();
    int peak = 0;
    for (int16_t s : Frames(kRate / 10)) peak = std::max(peak, std::abs(s));
    // The half-volume sine peaks near 16384, about 13100 after the factor 0.8, so 8000 leaves a
    // wide margin.
    EXPECT_GT(peak, 8000) << "the cached effect is heard";
  }
}

TEST_F(AudioTest, AnEffectStoppedEarlyIsNotCached) {
  // Two seconds of sound, of which nothing is pumped before Stop closes the player, so the copying
  // reader does not reach the end.
  files_["audio/se/long.wav"] = Level(1000, 2 * kRate);
  audio_.PlaySE("long", 1);
  audio_.Stop();
  files_["audio/se/long.wav"] = "damaged";
  audio_.PlaySE("long", 1);
  const auto r = Tick();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Message().starts_with("audio: decode error: audio/se/long.wav, wav: ")) << r.error().Message();
}

// A call that fails, and how the error it leaves behind must begin; the name labels the test case.
struct ErrorCase {
  std::string name;
  std::function<void(Audio&)> act;
  std::string want;
};

class StickyError : public AudioTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(StickyError, EndsEverySoundAndIsReturnedEveryTick) {
  files_["audio/se/ok.wav"] = Level(4000, kRate);
  files_["audio/se/bad.ogg"] = "OggS damaged";
  files_["audio/bgm/dc.wav"] = Level(4000, kRate);
  GetParam().act(audio_);
  // Two ticks show that returning the error does not clear it.
  for (int i = 0; i < 2; ++i) {
    const auto r = Tick();
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Message().starts_with(GetParam().want)) << r.error().Message();
  }
  // Both files are good and would be heard; the kept error makes these calls return at once.
  audio_.PlaySE("ok", 1);
  audio_.PlayBGM("dc", 1, 0);
  EXPECT_EQ(Next(), 0) << "nothing plays after the error";
}

// The game takes the error as its tick's own: once taken, the next tick has
// none and the manager plays again.
TEST_P(StickyError, TakenItIsGoneAndTheManagerPlaysAgain) {
  files_["audio/se/ok.wav"] = Level(4000, kRate);
  files_["audio/se/bad.ogg"] = "OggS damaged";
  GetParam().act(audio_);
  std::optional<base::Error> taken = audio_.TakeError();
  ASSERT_TRUE(taken.has_value());
  EXPECT_TRUE(taken->Message().starts_with(GetParam().want)) << taken->Message();
  EXPECT_FALSE(audio_.TakeError().has_value()) << "taken once";
  // Shows that the failed call left nothing behind that would raise the error again.
  ASSERT_TRUE(Tick());
  audio_.PlaySE("ok", 1);
  EXPECT_NEAR(Next(), 3200, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, StickyError,
                         ::testing::Values(ErrorCase{"MissingEffect", [](Audio& a) { a.PlaySE("nope", 1); },
                                                     "audio: audio/se/nope not found"},
                                           ErrorCase{"MissingMusic", [](Audio& a) { a.PlayBGM("nope", 1, 0); },
                                                     "audio: audio/bgm/nope not found"},
                                           ErrorCase{"DamagedEffect", [](Audio& a) { a.PlaySE("bad", 1); },
                                                     "audio: decode error: audio/se/bad.ogg, vorbis: "}),
                         [](const auto& info) { return info.param.name; });

TEST_F(AudioTest, ExtensionsAreTriedInOrder) {
  files_["audio/se/x.wav"] = Level(4000, kRate);
  audio_.PlaySE("x", 1);
  EXPECT_NEAR(Next(), 3200, 1);
  // One lookup each: the manager asked for MP3 and Ogg before it found the WAV file.
  EXPECT_EQ(reads_["audio/se/x.mp3"], 1);
  EXPECT_EQ(reads_["audio/se/x.ogg"], 1);
  // A damaged file ends the search with an error; the good WAV file beside it is not used instead.
  files_["audio/se/y.ogg"] = "damaged";
  files_["audio/se/y.wav"] = Level(4000, kRate);
  audio_.PlaySE("y", 1);
  EXPECT_FALSE(Tick()) << "the Ogg file comes before the WAV file";
}

// The tags start and length are in frames, while streamLength and the wanted region are in bytes.
struct LoopCase {
  std::string name;
  int64_t start, length, streamLength;
  LoopRegion want;
};

class LoopTags : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopTags, GiveTheLoopRegion) {
  const auto& c = GetParam();
  const LoopRegion got = LoopFor("audio/bgm/x.ogg", c.start, c.length, c.streamLength);
  EXPECT_EQ(got.intro, c.want.intro);
  EXPECT_EQ(got.length, c.want.length);
}

// Bytes in one second of decoded sound, 192000. The tag 96000 is thus 2 seconds, and a stream of
// 20 seconds holds 960000 frames, the first start that counts as past the end.
constexpr int64_t kSeconds = kRate * 4;

INSTANTIATE_TEST_SUITE_P(
    Cases, LoopTags,
    ::testing::Values(LoopCase{"IntroAndLoop", 96000, 480000, 20 * kSeconds, {2 * kSeconds, 10 * kSeconds}},
                      LoopCase{"OnlyLength", 0, 480000, 20 * kSeconds, {0, 10 * kSeconds}},
                      LoopCase{"NoTags", 0, 0, 20 * kSeconds, {0, 20 * kSeconds}},
                      // No length: from the start to the track's end.
                      LoopCase{"OnlyStart", 96000, 0, 20 * kSeconds, {2 * kSeconds, 0}},
                      // A start at or past the end loops the whole track.
                      LoopCase{"StartAtTheEnd", 960000, 480000, 20 * kSeconds, {0, 20 * kSeconds}},
                      LoopCase{"StartPastTheEnd", int64_t{1} << 62, 480000, 20 * kSeconds, {0, 20 * kSeconds}},
                      LoopCase{"HugeLength", 96000, int64_t{1} << 62, 20 * kSeconds, {2 * kSeconds, 20 * kSeconds}}),
    [](const auto& info) { return info.param.name; });

// Looping seeks back into its source: a decoded stream loops for ever,
// while the copying reader of a first cached play cannot and stops the
// program with its text.
TEST(LoopingStreamTest, LoopsASeekableStreamAndRefusesTheCopyingReader) {
  auto bytes = std::make_shared<const std::string>("abcdefgh");
  struct Case {
    std::string name;
    std::shared_ptr<va::stream::Reader> src;
    std::string panic;
  } cases[] = {
      {"decoded", std::make_shared<va::stream::BytesReader>(bytes), "(no panic)"},
      {"copying", std::make_shared<CachedReader>(std::make_shared<va::stream::BytesReader>(bytes), 8, [](std::string) {}),
       "audio: the looping audio is not seekable: perhaps is the cache used?"},
  };
  // LoopingStream stops the program through base::Fatal, which PanicMessage turns into text here;
  // a call that returns normally gives "(no panic)".
  for (const auto& c : cases) {
    std::shared_ptr<va::stream::Reader> loop;
    EXPECT_EQ(base::PanicMessage([&] { loop = LoopingStream(c.src, 4, 4); }), c.panic) << c.name;
    // The refused reader never got as far as the assignment, so there is no loop to read.
    if (!loop) continue;
    // With an intro of 4 bytes and a loop of 4, 16 bytes are "abcd" once and "efgh" three times,
    // enough to seek back twice.
    std::string read(16, '\0');
    auto r = va::stream::ReadFull(*loop, std::span(reinterpret_cast<uint8_t*>(read.data()), read.size()));
    EXPECT_EQ(r.N, 16) << c.name;
    EXPECT_EQ(read, "abcdefghefghefgh") << c.name;
  }
}

}  // namespace
}  // namespace audio

namespace audio {
namespace {

// The process's instance: made once, over the process's context; its
// first error stays.
TEST(TheAudio, StartsOnceAndKeepsItsError) {
  // No file exists for this instance, so the first sound asked for fails.
  Start([](const std::string&) -> std::shared_ptr<const std::string> { return nullptr; });
  // A second Start must stop the program rather than replace the running instance; FAIL is reached
  // if it returns.
  try {
    Start([](const std::string&) -> std::shared_ptr<const std::string> { return nullptr; });
    FAIL() << "started twice";
  } catch (const base::Panic& p) {
    EXPECT_EQ(p.message(), "audio: the audio is already started");
  }
  // The lookup fails before the track becomes current, so the name stays empty and nothing counts
  // as playing.
  PlayBGM("title", 1, 30);
  EXPECT_EQ(PlayingBGMName(), "");
  EXPECT_FALSE(IsBGMPlaying());
  for (int i = 0; i < 2; ++i) {
    const auto r = Update();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "audio: audio/bgm/title not found");
  }
}

}  // namespace
}  // namespace audio
