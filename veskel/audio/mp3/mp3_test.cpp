/*
 * Checks the MP3 stream against independent command-line tools. The fixture has sox synthesize a
 * signal, lame encode it and the mpg123 program decode it to reference samples, which the tests
 * compare with the stream's length, samples and seeks. Further tests cover resampling from 44100
 * Hz, files cut short and input that is not MP3; the last needs no tools and so stands outside the
 * fixture.
 */
#include "veskel/audio/mp3/mp3.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "veskel/audio/audiotest/audiotest.h"

namespace veskel::audio::mp3 {
namespace {

base::Result<std::shared_ptr<Stream>> DecodeFile(const std::string& path, int64_t rate = 48000) {
  return DecodeWithSampleRate(rate, std::make_shared<stream::BytesReader>(audiotest::ReadFile(path)));
}

class Mp3Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!audiotest::HaveTools({"sox", "lame", "mpg123"})) GTEST_SKIP() << "needs sox, lame and mpg123";
    dir_ = audiotest::TempDir();
  }
  // Encodes a sox-made signal with lame and decodes it with the mpg123
  // program to raw 16-bit samples.
  std::string Make(const std::string& name, const std::string& format, const std::string& effects,
                   const std::string& lameArgs) {
    const std::string base = dir_ + "/" + name;
    // Each step reads the file written by the one before, and the chain stops at the first
    // failure. The empty string tells the caller, which must check it before building paths.
    if (!audiotest::Run("sox -n -b 16 " + format + " " + base + ".wav " + effects) ||
        !audiotest::Run("lame --quiet " + lameArgs + " " + base + ".wav " + base + ".mp3") ||
        !audiotest::Run("mpg123 -q -w " + base + ".ref.wav " + base + ".mp3") ||
        !audiotest::Run("sox " + base + ".ref.wav -t raw " + base + ".ref.raw")) {
      return "";
    }
    return base;
  }
  std::string dir_;
};

TEST_F(Mp3Test, StereoAt48000EqualsTheMpg123Program) {
  for (const char* lame : {"-b 128", "-V 4"}) {  // constant and variable bit rate
    SCOPED_TRACE(lame);
    const std::string base = Make("s", "-r 48000 -c 2", "synth 1.3 sine 440 sine 1250 vol 0.6", lame);
    ASSERT_FALSE(base.empty());
    auto s = DecodeFile(base + ".mp3");
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    const auto ref = audiotest::Samples(audiotest::ReadFile(base + ".ref.raw"));
    EXPECT_EQ((*s)->Length(), static_cast<int64_t>(ref.size()) * 2) << "the exact length";
    const auto ours = audiotest::Samples(audiotest::ReadAll(**s));
    ASSERT_EQ(ours.size(), ref.size());
    // Samples may differ by one step of the 16-bit range, which leaves room for rounding.
    EXPECT_LE(audiotest::MaxDiff(ours, ref), 1);

    // A seek lands on the same sample as the reference, also backwards.
    for (int64_t at : {48000 * 4, 1000 * 4, 30000 * 4}) {
      // The stream stands at its end after ReadAll, so the first two seeks go backwards and the
      // third forwards.
      ASSERT_EQ((*s)->Seek(at, stream::Whence::Start).value(), at);
      std::vector<uint8_t> buf(4000);
      auto r = stream::ReadFull(**s, buf);
      ASSERT_EQ(r.N, 4000);
      const auto after = audiotest::Samples(std::string(reinterpret_cast<const char*>(buf.data()), 4000));
      // Byte offsets are halved to index 16-bit samples: byte 192000 is sample 96000, and 4000
      // bytes hold 2000 samples.
      EXPECT_LE(audiotest::MaxDiff(after, std::vector<int16_t>(ref.begin() + at / 2, ref.begin() + at / 2 + 2000)), 1)
          << "at byte " << at;
    }
  }
}

TEST_F(Mp3Test, MonoAt44100IsResampledToTheExactLength) {
  const std::string base = Make("m", "-r 44100 -c 1", "synth 1 sine 1000 vol 0.5", "-b 96");
  ASSERT_FALSE(base.empty());
  auto s = DecodeFile(base + ".mp3");
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  const int64_t frames = static_cast<int64_t>(audiotest::ReadFile(base + ".ref.raw").size()) / 2;  // mono
  // The reference is mono, while the stream is always stereo, hence 4 bytes per frame. 44100
  // frames would give 176400 * 48000 / 44100 = 192000 bytes; the last step rounds down to a whole
  // frame.
  const int64_t want = static_cast<int64_t>(static_cast<double>(frames * 4) * 48000 / 44100) / 4 * 4;
  EXPECT_EQ((*s)->Length(), want);
  const std::string out = audiotest::ReadAll(**s);
  EXPECT_EQ(static_cast<int64_t>(out.size()), want);
  audiotest::WriteFile(base + ".out.raw", out);
  auto stat = audiotest::Run("sox -t raw -r 48000 -c 2 -b 16 -e signed " + base + ".out.raw -n remix 1 stat");
  ASSERT_TRUE(stat);
  // Shows that the pitch survives: samples passed on without resampling would play at about 1088
  // Hz, outside the tolerance.
  EXPECT_NEAR(audiotest::StatValue(*stat, "Rough   frequency").value_or(0), 1000, 10);
}

TEST_F(Mp3Test, TruncatedFileDecodesWhatIsThere) {
  const std::string base = Make("t", "-r 48000 -c 2", "synth 1 sine 440 vol 0.5", "-b 128");
  ASSERT_FALSE(base.empty());
  const std::string whole = audiotest::ReadFile(base + ".mp3");
  // Two neighbouring cuts near the middle and one just before the end, so that the data breaks off
  // at different points within a frame.
  for (size_t cut : {whole.size() / 2, whole.size() / 2 + 1, whole.size() - 7}) {
    SCOPED_TRACE(cut);
    auto s = DecodeWithSampleRate(48000, std::make_shared<stream::BytesReader>(whole.substr(0, cut)));
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    // The scanned length is what reading gives, a broken last frame
    // included or not, and never more than the whole file's.
    const std::string pcm = audiotest::ReadAll(**s);
    EXPECT_EQ(static_cast<int64_t>(pcm.size()), (*s)->Length());
    // One second plus one frame of 1152 samples: 192000 + 4608 = 196608 bytes.
    EXPECT_LT((*s)->Length(), 48000 * 4 + 4 * 1152);
  }
}

TEST(Mp3, DataThatIsNotMp3IsAnError) {
  // No data at all, the start of a WAV header, and a run of 0x55 bytes, which never forms the set
  // bits of a frame sync.
  for (const std::string& bytes : {std::string(), std::string("RIFF....WAVEfmt "), std::string(5000, '\x55')}) {
    auto s = DecodeWithSampleRate(48000, std::make_shared<stream::BytesReader>(bytes));
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error().Message().rfind("mp3: ", 0), 0u) << s.error().Message();
  }
}

}  // namespace
}  // namespace veskel::audio::mp3
