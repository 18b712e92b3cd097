/*
 * Checks the Vorbis decoder on files made on the spot with sox and oggenc, and the loop tag reader
 * on comments written by oggenc. Where samples are compared, oggdec's output of the same .ogg is
 * the reference, so what the lossy encoding changed plays no part. Other tests cover length,
 * pitch, seeking, refused channel counts and damaged input. Tests that need a command line tool
 * are skipped where it is missing.
 */
#include "veskel/audio/vorbis/vorbis.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "veskel/audio/audiotest/audiotest.h"

namespace veskel::audio::vorbis {
namespace {

// 48000 is the requested output rate, so a file at 48000 is not resampled and one at 44100 is.
base::Result<std::shared_ptr<Stream>> DecodeFile(const std::string& path) {
  return DecodeWithSampleRate(48000, std::make_shared<stream::BytesReader>(audiotest::ReadFile(path)));
}

// Skipping in SetUp also keeps the test body from running, so the tests can rely on the tools and
// on dir_.
class VorbisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!audiotest::HaveTools({"sox", "oggenc", "oggdec"})) GTEST_SKIP() << "needs sox, oggenc and oggdec";
    dir_ = audiotest::TempDir();
  }
  // A sox-made signal encoded by oggenc and decoded by oggdec to raw
  // 16-bit samples.
  std::string Make(const std::string& name, const std::string& format, const std::string& effects) {
    // Returns the path without an extension; callers add ".ogg" or ".ref.raw". The commands run in
    // order and the first failure stops the chain and gives an empty string, which each test
    // asserts against before using the path.
    const std::string base = dir_ + "/" + name;
    if (!audiotest::Run("sox -n -b 16 " + format + " " + base + ".wav " + effects) ||
        !audiotest::Run("oggenc -Q -q 3 -o " + base + ".ogg " + base + ".wav") ||
        !audiotest::Run("oggdec -Q -o " + base + ".ref.wav " + base + ".ogg") ||
        !audiotest::Run("sox " + base + ".ref.wav -t raw " + base + ".ref.raw")) {
      return "";
    }
    return base;
  }
  std::string dir_;
};

// Amplitudes stay at or below 0.5, where our conversion (x 32767 toward
// zero) and oggdec's (x 32768 to the nearest) differ by at most one.
TEST_F(VorbisTest, StereoAt48000EqualsOggdec) {
  // The two channels carry different tones, so swapped channels would show up as large
  // differences.
  const std::string base = Make("s", "-r 48000 -c 2", "synth 1.5 sine 440 sine 1250 vol 0.45");
  ASSERT_FALSE(base.empty());
  auto s = DecodeFile(base + ".ogg");
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  const auto ref = audiotest::Samples(audiotest::ReadFile(base + ".ref.raw"));
  // ref counts 16-bit samples and Length() counts bytes, hence the factor 2. 1.5 s at 48000 is
  // 72000 frames, 144000 samples or 288000 bytes.
  EXPECT_EQ((*s)->Length(), static_cast<int64_t>(ref.size()) * 2);
  const auto ours = audiotest::Samples(audiotest::ReadAll(**s));
  ASSERT_EQ(ours.size(), ref.size());
  EXPECT_LE(audiotest::MaxDiff(ours, ref), 1);

  // Seeks land on whole frames: an offset inside a frame goes back to its
  // start, so the channels never swap.
  for (int64_t at : {int64_t{36000 * 4}, int64_t{1000 * 4 + 2}, int64_t{4}}) {
    // A frame is 4 bytes. Offset 4002 lies inside frame 1000, so the seek must report 4000.
    const int64_t frame = at / 4;
    ASSERT_EQ((*s)->Seek(at, stream::Whence::Start).value(), frame * 4);
    std::vector<uint8_t> buf(4000);
    ASSERT_EQ(stream::ReadFull(**s, buf).N, 4000);
    const auto got = audiotest::Samples(std::string(reinterpret_cast<const char*>(buf.data()), 4000));
    // 4000 bytes are 1000 stereo frames or 2000 samples, and frame f starts at sample 2 * f of the
    // reference.
    EXPECT_LE(audiotest::MaxDiff(got, std::vector<int16_t>(ref.begin() + 2 * frame, ref.begin() + 2 * frame + 2000)), 1)
        << "at byte " << at;
  }
  // Past the end: the end of stream.
  ASSERT_TRUE((*s)->Seek((*s)->Length() + 400, stream::Whence::Start).has_value());
  // The seek past the end succeeds; it is the read after it that reports the end.
  std::vector<uint8_t> buf(64);
  EXPECT_TRUE((*s)->Read(buf).Ended());
}

TEST_F(VorbisTest, MonoAt44100IsWidenedAndResampled) {
  const std::string base = Make("m", "-r 44100 -c 1", "synth 1 sine 1000 vol 0.5");
  ASSERT_FALSE(base.empty());
  auto s = DecodeFile(base + ".ogg");
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  // The reference is still mono, at 2 bytes a frame.
  const int64_t frames = static_cast<int64_t>(audiotest::ReadFile(base + ".ref.raw").size()) / 2;
  // Widening to stereo makes 4 bytes of each frame, the rate change scales that, and the division
  // and product by 4 cut it to whole frames. For 44100 frames: 176400 bytes become 192000.
  const int64_t want = static_cast<int64_t>(static_cast<double>(frames * 4) * 48000 / 44100) / 4 * 4;
  EXPECT_EQ((*s)->Length(), want);
  const std::string out = audiotest::ReadAll(**s);
  EXPECT_EQ(static_cast<int64_t>(out.size()), want);
  audiotest::WriteFile(base + ".out.raw", out);
  auto stat = audiotest::Run("sox -t raw -r 48000 -c 2 -b 16 -e signed " + base + ".out.raw -n remix 1 stat");
  ASSERT_TRUE(stat);
  // Samples passed on without resampling would sound at about 1088 Hz (1000 * 48000 / 44100), well
  // outside the tolerance of 10.
  EXPECT_NEAR(audiotest::StatValue(*stat, "Rough   frequency").value_or(0), 1000, 10);
}

// The file itself is valid Vorbis and opens; it is DecodeWithSampleRate that turns down the
// channel count, after its trial read.
TEST_F(VorbisTest, SixChannelsAreRefused) {
  const std::string base = Make("six", "-r 48000 -c 6", "synth 0.2 sine 440");
  ASSERT_FALSE(base.empty());
  auto s = DecodeFile(base + ".ogg");
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().Message(), "vorbis: number of channels must be 1 or 2 but was 6");
}

TEST_F(VorbisTest, DamagedFilesGiveErrorsOrEndEarly) {
  const std::string base = Make("d", "-r 48000 -c 2", "synth 1 sine 440 vol 0.4");
  ASSERT_FALSE(base.empty());
  const std::string good = audiotest::ReadFile(base + ".ogg");
  struct Case {
    std::string name;
    std::string bytes;
  };
  std::string flipped = good;
  // XOR with a nonzero value changes each of these 200 bytes for certain. They sit in the middle,
  // so the start of the file stays intact.
  for (size_t i = good.size() / 2; i < good.size() / 2 + 200; ++i) flipped[i] = static_cast<char>(flipped[i] ^ 0x5a);
  for (const Case& c :
       {Case{"Empty", ""}, Case{"NotOgg", std::string(3000, 'x')}, Case{"HeadersOnly", good.substr(0, 4000)},
        Case{"Truncated", good.substr(0, good.size() / 2)}, Case{"Corrupted", flipped}}) {
    SCOPED_TRACE(c.name);
    auto s = DecodeWithSampleRate(48000, std::make_shared<stream::BytesReader>(c.bytes));
    // Both outcomes are allowed. An error must carry the package's prefix, which rfind with
    // position 0 tests as "starts with".
    if (!s) {
      EXPECT_EQ(s.error().Message().rfind("vorbis: ", 0), 0u) << s.error().Message();
      continue;
    }
    // Whatever decodes reads to an end, within the length.
    std::vector<uint8_t> buf(8192);
    int64_t total = 0;
    for (;;) {
      auto r = (*s)->Read(buf);
      // Added before Err is looked at, because the last bytes can arrive together with the end of
      // stream.
      total += r.N;
      if (r.Err) break;
    }
    // Not an equality: damaged data may decode to less than the length promised.
    EXPECT_LE(total, (*s)->Length());
  }
}

}  // namespace
}  // namespace veskel::audio::vorbis

namespace veskel::audio::vorbis {
namespace {

struct TagCase {
  std::string name;
  std::vector<std::string> comments;
  LoopTags want;
};

class LoopTagsTest : public ::testing::TestWithParam<TagCase> {};

// Tags written by oggenc, read back from the file's comment header.
TEST_P(LoopTagsTest, FirstTagsWithDigits) {
  if (!audiotest::HaveTools({"sox", "oggenc"})) GTEST_SKIP() << "needs sox and oggenc";
  const auto& c = GetParam();
  const std::string base = audiotest::TempDir() + "/tags";
  std::string options;
  // The single quotes keep a comment with a space, such as "LOOPLENGTH=7 frames", one shell
  // argument. A comment in a case must not contain a single quote itself.
  for (const auto& comment : c.comments) options += " -c '" + comment + "'";
  ASSERT_TRUE(audiotest::Run("sox -n -b 16 -r 48000 -c 2 " + base + ".wav synth 0.1 sine 440"));
  ASSERT_TRUE(audiotest::Run("oggenc -Q" + options + " -o " + base + ".ogg " + base + ".wav"));
  auto tags = ReadLoopTags(std::make_shared<stream::BytesReader>(audiotest::ReadFile(base + ".ogg")));
  ASSERT_TRUE(tags) << tags.error().Message();
  EXPECT_EQ(tags->Start, c.want.Start);
  EXPECT_EQ(tags->Length, c.want.Length);
}

// In FirstWithDigitsWins the "x" is no digit, so the search moves on to the next comment, returns
// 12 and does not reach 99. In DigitsEndTheValue the number stops at the "s" or the space. The
// search is case-sensitive, so the lower-case and mixed-case spellings leave both values at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoopTagsTest,
    ::testing::Values(TagCase{"Both", {"TITLE=x", "LOOPSTART=96000", "LOOPLENGTH=480000"}, {96000, 480000}},
                      TagCase{"OnlyLength", {"LOOPLENGTH=480000"}, {0, 480000}},
                      TagCase{"None", {"TITLE=LOOP"}, {0, 0}},
                      TagCase{"FirstWithDigitsWins", {"LOOPSTART=x", "LOOPSTART=12", "LOOPSTART=99"}, {12, 0}},
                      TagCase{"DigitsEndTheValue", {"LOOPSTART=44100s", "LOOPLENGTH=7 frames"}, {44100, 7}},
                      TagCase{"ExactSpelling", {"loopstart=5", "LoopLength=6"}, {0, 0}}),
    [](const auto& info) { return info.param.name; });

TEST(LoopTags, UnreadableValuesAndFilesAreErrors) {
  // Comes before the tool check because it needs no made file, so it runs on machines without sox
  // as well.
  EXPECT_FALSE(ReadLoopTags(std::make_shared<stream::BytesReader>(std::string("OggS not really"))));
  if (!audiotest::HaveTools({"sox", "oggenc"})) GTEST_SKIP() << "needs sox and oggenc";
  const std::string base = audiotest::TempDir() + "/big";
  ASSERT_TRUE(audiotest::Run("sox -n -b 16 -r 48000 -c 2 " + base + ".wav synth 0.1 sine 440"));
  // 2^62 has 19 digits. After 18 nines the next digit would pass it, so the parser refuses there,
  // before the 64-bit value can overflow.
  ASSERT_TRUE(audiotest::Run("oggenc -Q -c LOOPSTART=99999999999999999999999 -o " + base + ".ogg " + base + ".wav"));
  auto tags = ReadLoopTags(std::make_shared<stream::BytesReader>(audiotest::ReadFile(base + ".ogg")));
  ASSERT_FALSE(tags);
  EXPECT_EQ(tags.error().Message(), "vorbis: LOOPSTART= value is too large");
}

}  // namespace
}  // namespace veskel::audio::vorbis
