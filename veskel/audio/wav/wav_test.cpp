/*
 * Tests the WAV reader mostly on files put together byte by byte, so that sizes, padding and
 * format fields can be set wrong on purpose. U32 and U16 encode numbers, Chunk and Fmt build
 * chunks from them, Riff wraps the chunks in the file header, and Decode runs the result from
 * memory. Two parameterised suites cover refused headers and output lengths. The last test
 * compares with sox and is skipped without it.
 */
#include "veskel/audio/wav/wav.h"

#include <gtest/gtest.h>

#include "veskel/audio/audiotest/audiotest.h"

namespace veskel::audio::wav {
namespace {

// Little-endian, as RIFF stores numbers: the cast keeps the low byte of each shift, so 0x0102
// becomes 02 01 00 00.
std::string U32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}
std::string U16(uint16_t v) { return U32(v).substr(0, 2); }

// The size field leaves out the pad byte: a body of 7 bytes declares 7 and takes 16 bytes in all
// with its 8-byte header. `pad` false imitates writers that omit the byte.
std::string Chunk(const std::string& id, const std::string& body, bool pad = true) {
  std::string c = id + U32(static_cast<uint32_t>(body.size())) + body;
  if (pad && body.size() % 2 == 1) c.push_back('\0');
  return c;
}
// Without `extra` the body is the 16 bytes the decoder requires. The byte rate and block size,
// 192000 and 4 for 16-bit stereo at 48000, are filled in properly though the decoder does not look
// at them. Tag 1 is linear PCM.
std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& extra = "") {
  return Chunk("fmt ", U16(tag) + U16(channels) + U32(rate) + U32(rate * channels * bits / 8) +
                           U16(static_cast<uint16_t>(channels * bits / 8)) + U16(bits) + extra);
}
// The size counts "WAVE" as well as the chunks, hence the 4. The decoder checks the two ids around
// this field but not the field.
std::string Riff(const std::string& chunks) {
  return "RIFF" + U32(static_cast<uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

// The source can seek, so the decoder measures the real end of the input and does not rely on the
// declared data size alone.
base::Result<std::shared_ptr<Stream>> Decode(const std::string& bytes, int64_t rate = 48000) {
  return DecodeWithSampleRate(rate, std::make_shared<stream::BytesReader>(bytes));
}

struct ErrorCase {
  std::string name;
  std::string bytes;
  std::string message;
};

class WavErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(WavErrorTest, RefusesWithTheHeaderError) {
  const auto& c = GetParam();
  auto s = Decode(c.bytes);
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().Message(), c.message);
}

const std::string kData = Chunk("data", std::string(8, '\x10'));

// The two huge sizes claim about 4 GiB over a few bytes; the decoder skips in small pieces, so it
// meets the end of the input without holding that much. Float has 32 bits as well, yet reports the
// format because the tag is checked before the bit depth. HugeFmtSize takes a good chunk's body,
// cutting off its 8-byte header to declare another size.
INSTANTIATE_TEST_SUITE_P(
    Wav, WavErrorTest,
    ::testing::Values(
        ErrorCase{"ShorterThanTwelveBytes", "RIFF\0\0\0\0WAV", "wav: invalid header"},
        ErrorCase{"NoRiff", "RIFX" + U32(4) + "WAVE", "wav: invalid header: 'RIFF' not found"},
        ErrorCase{"NoWave", "RIFF" + U32(4) + "AVI ", "wav: invalid header: 'WAVE' not found"},
        ErrorCase{"EndsBeforeData", Riff(Fmt(1, 2, 48000, 16)), "wav: invalid header"},
        ErrorCase{"EndsInAChunkHeader", Riff(Fmt(1, 2, 48000, 16) + "da"), "wav: invalid header"},
        ErrorCase{"ShortFmt", Riff(Chunk("fmt ", std::string(14, '\0')) + kData),
                  "wav: invalid header: maybe non-PCM file?"},
        ErrorCase{"TruncatedFmt", Riff("fmt " + U32(16) + std::string(10, '\0')), "wav: invalid header"},
        ErrorCase{"HugeFmtSize", Riff("fmt " + U32(0xfffffff0u) + Fmt(1, 2, 48000, 16).substr(8)),
                  "wav: invalid header"},
        ErrorCase{"HugeOtherChunk", Riff("LIST" + U32(0xffffffffu) + "abc"), "wav: invalid header"},
        ErrorCase{"Float", Riff(Fmt(3, 2, 48000, 32) + kData), "wav: format must be linear PCM"},
        ErrorCase{"SixChannels", Riff(Fmt(1, 6, 48000, 16) + kData), "wav: channel num must be 1 or 2 but was 6"},
        ErrorCase{"TwentyFourBits", Riff(Fmt(1, 2, 48000, 24) + kData),
                  "wav: bits per sample must be 8 or 16 but was 24"},
        ErrorCase{"SampleRateZero", Riff(Fmt(1, 2, 0, 16) + kData), "wav: invalid header: sample rate is 0"}),
    [](const auto& info) { return info.param.name; });

struct LengthCase {
  std::string name;
  std::string fmt;  // empty: no "fmt " chunk
  uint32_t dataBytes;
  // In bytes after conversion, whereas dataBytes is the size stored in the file.
  int64_t length;
};

class WavLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(WavLengthTest, LengthInSixteenBitStereoAtTheRequestedRate) {
  const auto& c = GetParam();
  auto s = Decode(Riff(c.fmt + Chunk("data", std::string(c.dataBytes, '\x01'))));
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  EXPECT_EQ((*s)->Length(), c.length);
  // Reading to the end must give exactly as many bytes as Length() promised, also after widening
  // and resampling.
  EXPECT_EQ(static_cast<int64_t>(audiotest::ReadAll(**s).size()), c.length);
}

// The first case: 88200 bytes are 44100 mono frames, 176400 bytes as stereo, and 192000 after
// going from 44100 to 48000. Mono to stereo doubles the size and so does 8 to 16 bits, so 1000
// bytes of 8-bit mono become 4000. With no "fmt " chunk ahead of the data the defaults apply:
// 8-bit stereo at the requested rate.
INSTANTIATE_TEST_SUITE_P(Wav, WavLengthTest,
                         ::testing::Values(LengthCase{"Mono16At44100OneSecond", Fmt(1, 1, 44100, 16), 88200, 192000},
                                           LengthCase{"Stereo16At48000", Fmt(1, 2, 48000, 16), 4800, 4800},
                                           LengthCase{"Mono8At48000", Fmt(1, 1, 48000, 8), 1000, 4000},
                                           LengthCase{"Stereo8At48000", Fmt(1, 2, 48000, 8), 1000, 2000},
                                           LengthCase{"DataBeforeFmtIsEightBitStereo", "", 1000, 2000}),
                         [](const auto& info) { return info.param.name; });

TEST(Wav, OtherChunksAreSkippedAndCountInTheHeader) {
  std::string pcm;
  // 64 different values (the largest is 189), so data read from one byte too early or too late
  // cannot match.
  for (int i = 0; i < 64; ++i) pcm.push_back(static_cast<char>(i * 3));
  struct Case {
    std::string name;
    std::string before;
  };
  // The odd list moves the first data byte: it is at offset 60 with the pad byte and 59 without.
  // In the unpadded case the byte after the list is the "f" of "fmt ", which the decoder has to
  // keep as the start of the next id.
  for (const Case& c : {Case{"EvenList", Chunk("LIST", "INFOabcd")}, Case{"OddListPadded", Chunk("LIST", "INFOabc")},
                        Case{"OddListUnpadded", Chunk("LIST", "INFOabc", false)}, Case{"FmtWithExtraBytes", ""}}) {
    SCOPED_TRACE(c.name);
    // The 5 extra bytes make a body of 21, so this case covers both the skipped rest of a format
    // chunk and its pad byte.
    const std::string fmt = c.name == "FmtWithExtraBytes" ? Fmt(1, 2, 48000, 16, U16(0) + "xyz") : Fmt(1, 2, 48000, 16);
    auto s = Decode(Riff(c.before + fmt + Chunk("data", pcm) + Chunk("junk", "trailing")));
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    EXPECT_EQ(audiotest::ReadAll(**s), pcm) << "the data and nothing after it";
    // Seeking is relative to the first data byte.
    EXPECT_EQ((*s)->Seek(8, stream::Whence::Start).value(), 8);
    EXPECT_EQ(audiotest::ReadAll(**s), pcm.substr(8));
    EXPECT_EQ((*s)->Seek(1000, stream::Whence::Start).value(), 64) << "past the end: the data size";
    std::vector<uint8_t> buf(16);
    EXPECT_TRUE((*s)->Read(buf).Ended());
    // Counted back from the end of the data chunk, 64 - 4, and not from the end of the file, where
    // the junk chunk lies.
    EXPECT_EQ((*s)->Seek(-4, stream::Whence::End).value(), 60);
    EXPECT_EQ(audiotest::ReadAll(**s), pcm.substr(60));
  }
}

TEST(Wav, DeclaredDataBeyondTheFileCountsWhatIsThere) {
  // The data chunk is added outside Riff to give it a false size. The input has 144 bytes and the
  // data starts at 44, which leaves 100.
  auto s = Decode(Riff(Fmt(1, 2, 48000, 16)) + "data" + U32(0xffffffffu) + std::string(100, '\x02'));
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  EXPECT_EQ((*s)->Length(), 100);
  EXPECT_EQ(audiotest::ReadAll(**s).size(), 100u);
}

TEST(Wav, MatchesSoxSamples) {
  if (!audiotest::HaveTools({"sox"})) GTEST_SKIP() << "needs sox";
  const std::string dir = audiotest::TempDir();
  ASSERT_TRUE(audiotest::Run("sox -n -r 48000 -c 2 -b 16 " + dir + "/a.wav synth 0.5 sine 440 sine 660 vol 0.7"));
  ASSERT_TRUE(audiotest::Run("sox " + dir + "/a.wav -t raw " + dir + "/a.raw"));
  auto s = Decode(audiotest::ReadFile(dir + "/a.wav"));
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  // 16-bit stereo at the requested rate needs no conversion, so the bytes must be identical, with
  // no tolerance.
  EXPECT_EQ(audiotest::ReadAll(**s), audiotest::ReadFile(dir + "/a.raw"));

  // A 44.1 kHz mono tone comes out at 48 kHz with its pitch and length.
  ASSERT_TRUE(audiotest::Run("sox -n -r 44100 -c 1 -b 16 " + dir + "/m.wav synth 1 sine 1000 vol 0.5"));
  auto m = Decode(audiotest::ReadFile(dir + "/m.wav"));
  ASSERT_TRUE(m.has_value()) << m.error().Message();
  // 48000 frames of 4 bytes. The tone must also stay near 1000 Hz; left at its old rate it would
  // come out at about 1088.
  EXPECT_EQ((*m)->Length(), 192000);
  audiotest::WriteFile(dir + "/m.raw", audiotest::ReadAll(**m));
  // The raw file has no header, so its rate, channels and sample format are spelled out for sox.
  // remix 1 measures one channel.
  auto stat = audiotest::Run("sox -t raw -r 48000 -c 2 -b 16 -e signed " + dir + "/m.raw -n remix 1 stat");
  ASSERT_TRUE(stat);
  EXPECT_NEAR(audiotest::StatValue(*stat, "Rough   frequency").value_or(0), 1000, 5);
  EXPECT_NEAR(audiotest::StatValue(*stat, "Length (seconds)").value_or(0), 1.0, 1e-9);
}

}  // namespace
}  // namespace veskel::audio::wav
