#include "veskel/audio/infinite_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace veskel::audio {
namespace {

using stream::ReadResult;
using stream::Whence;

// The ramp's 16-bit sample at an even byte offset: distinct along the
// stream, so that any misplaced byte shows.
int16_t RampValue(int64_t byte) { return static_cast<int16_t>(static_cast<uint16_t>(byte / 2 * 7 + 3)); }

uint8_t LoopRampByte(int64_t byte) {
  const auto u = static_cast<uint16_t>(RampValue(byte - byte % 2));
  return static_cast<uint8_t>(byte % 2 == 0 ? u : u >> 8);
}

// A ramp of `size` bytes giving at most `maxRead` bytes per read, and
// failing reads once `failAt` is passed when that is set.
class LoopRamp final : public stream::ReadSeeker {
 public:
  LoopRamp(int64_t size, int64_t maxRead = 1 << 30) : size_(size), maxRead_(maxRead) {}
  ReadResult Read(std::span<uint8_t> buf) override {
    ++reads_;
    if (failAt_ >= 0 && pos_ >= failAt_) return {0, base::Errorf("ramp: broken")};
    if (pos_ >= size_) return {0, stream::EndOfStream()};
    const int64_t n = std::min({static_cast<int64_t>(buf.size()), size_ - pos_, maxRead_});
    for (int64_t i = 0; i < n; ++i) buf[static_cast<size_t>(i)] = LoopRampByte(pos_ + i);
    pos_ += n;
    return {n, std::nullopt};
  }
  base::Result<int64_t> Seek(int64_t offset, Whence whence) override {
    pos_ = (whence == Whence::Start ? 0 : whence == Whence::Current ? pos_ : size_) + offset;
    return pos_;
  }
  int64_t pos_ = 0;
  int64_t failAt_ = -1;
  int64_t reads_ = 0;

 private:
  const int64_t size_;
  const int64_t maxRead_;
};

// What the endless stream holds at output byte `o`, worked out from the
// ramp alone: the intro and first pass, then the loop again and again with
// the tail after the loop end faded into the first frames of each pass.
struct Model {
  int64_t size, intro, loop;

  int64_t end() const { return loop == 0 ? size : std::min(intro + loop, size); }
  int64_t tailFrames() const {
    if (loop == 0 || intro + loop > size) return 0;
    return std::min<int64_t>({1024, intro + loop, size - (intro + loop)}) / 4;
  }
  int64_t source(int64_t o) const { return o < end() ? o : intro + (o - end()) % (end() - intro); }
  int16_t sample(int64_t o) const {
    const int64_t p = source(o);
    const int64_t r = p - intro;
    if (o < end() || r >= tailFrames() * 4) return RampValue(p);
    const double w = 1.0 - static_cast<double>(r / 4) / static_cast<double>(tailFrames());
    return static_cast<int16_t>(RampValue(intro + loop + r) * w + RampValue(p) * (1 - w));
  }
};

struct LoopCase {
  std::string name;
  int64_t size, intro, loop, readSize, maxRead;
};

class LoopRead : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopRead, EveryByteFollowsTheLoop) {
  const auto& c = GetParam();
  auto src = std::make_shared<LoopRamp>(c.size, c.maxRead);
  auto loop = NewInfiniteLoopWithIntro(src, c.intro, c.loop);
  const Model m{c.size, c.intro / 4 * 4, c.loop / 4 * 4};
  std::vector<uint8_t> buf(static_cast<size_t>(c.readSize));
  std::vector<uint8_t> out;
  const int64_t want = 4 * c.size + 3000;
  int emptyReads = 0;
  while (static_cast<int64_t>(out.size()) < want) {
    const ReadResult r = loop->Read(buf);
    ASSERT_FALSE(r.Err) << r.Err->Message();
    ASSERT_EQ(r.N % 2, 0);
    emptyReads = r.N == 0 ? emptyReads + 1 : 0;
    ASSERT_LT(emptyReads, 3) << "the loop keeps returning nothing";
    // No read runs over the end of a pass.
    const auto o = static_cast<int64_t>(out.size());
    if (r.N > 0 && o >= m.end()) {
      ASSERT_EQ((o - m.end()) / (m.end() - m.intro), (o + r.N - 1 - m.end()) / (m.end() - m.intro)) << "at " << o;
    } else if (r.N > 0) {
      ASSERT_LE(o + r.N, m.end()) << "at " << o;
    }
    out.insert(out.end(), buf.begin(), buf.begin() + r.N);
  }
  for (int64_t o = 0; o + 1 < want; o += 2) {
    const auto got = static_cast<int16_t>(out[static_cast<size_t>(o)] | out[static_cast<size_t>(o) + 1] << 8);
    ASSERT_EQ(got, m.sample(o)) << "output byte " << o << ", source byte " << m.source(o);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoopRead,
                         ::testing::Values(
                             // Whole stream: byte 0 follows the last byte, nothing after the end to blend.
                             LoopCase{"WholeStream", 4000, 0, 4000, 1000, 1 << 30},
                             // A full tail of 256 frames after the loop end; odd buffer sizes.
                             LoopCase{"IntroAndLoop", 20000, 4000, 10000, 333, 1 << 30},
                             LoopCase{"LargeReads", 20000, 4000, 10000, 65536, 1 << 30},
                             // The source gives odd counts: the odd byte is carried to the next read.
                             LoopCase{"OddSourceReads", 20000, 4000, 10000, 512, 3},
                             LoopCase{"OneByteSourceReads", 16000, 4000, 10000, 64, 1},
                             // Only 25 frames after the loop end: the fade runs over those.
                             LoopCase{"ShortTail", 14100, 4000, 10000, 700, 1 << 30},
                             // Half a frame after the loop end: nothing to blend with.
                             LoopCase{"TailBelowOneFrame", 14002, 4000, 10000, 700, 1 << 30},
                             // The source ends before the loop end: back to the loop start there.
                             LoopCase{"SourceEndsFirst", 9000, 4000, 10000, 1024, 1 << 30},
                             // No loop length: the loop runs from its start to the source's end.
                             LoopCase{"NoLoopLength", 9000, 4000, 0, 1024, 7},
                             // Lengths that are not whole frames are rounded down.
                             LoopCase{"UnalignedLengths", 20000, 4003, 10002, 1000, 1 << 30}),
                         [](const auto& info) { return info.param.name; });

TEST(InfiniteLoop, FirstFramesAfterTheJumpStartWithTheTail) {
  auto loop = NewInfiniteLoopWithIntro(std::make_shared<LoopRamp>(20000), 4000, 10000);
  std::vector<uint8_t> intro(14000), after(8);
  ASSERT_EQ(stream::ReadFull(*loop, intro).N, 14000);
  ASSERT_EQ(loop->Read(after).N, 8);
  // Frame 0 is the frame at 14000; frame 1 is 255/256 of the frame at 14004.
  EXPECT_EQ(static_cast<int16_t>(after[0] | after[1] << 8), RampValue(14000));
  EXPECT_EQ(static_cast<int16_t>(after[4] | after[5] << 8),
            static_cast<int16_t>(RampValue(14004) * (255.0 / 256) + RampValue(4004) / 256.0));
}

struct SeekCase {
  std::string name;
  int64_t loop, offset;
  Whence whence;
  int64_t want;
};

class LoopSeek : public ::testing::TestWithParam<SeekCase> {};

TEST_P(LoopSeek, LandsInsideTheLoop) {
  const auto& c = GetParam();
  auto src = std::make_shared<LoopRamp>(20000);
  auto loop = NewInfiniteLoopWithIntro(src, 4000, c.loop);
  std::vector<uint8_t> first(100);
  ASSERT_EQ(loop->Read(first).N, 100);
  auto got = loop->Seek(c.offset, c.whence);
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ(*got, c.want);
  EXPECT_EQ(src->pos_, c.want);
  std::vector<uint8_t> next(2);
  ASSERT_EQ(loop->Read(next).N, 2);
  EXPECT_EQ(static_cast<int16_t>(next[0] | next[1] << 8), RampValue(c.want));
}

INSTANTIATE_TEST_SUITE_P(Cases, LoopSeek,
                         ::testing::Values(SeekCase{"FoldedIntoTheLoop", 10000, 4000 + 3 * 10000 + 8, Whence::Start,
                                                    4008},
                                           SeekCase{"InsideTheIntro", 10000, 1236, Whence::Start, 1236},
                                           SeekCase{"AtTheLoopStart", 10000, 4000, Whence::Start, 4000},
                                           SeekCase{"FromTheCurrentPosition", 10000, 20000, Whence::Current, 10100},
                                           SeekCase{"NoLoopLengthKeepsTheTarget", 0, 15000, Whence::Start, 15000}),
                         [](const auto& info) { return info.param.name; });

TEST(InfiniteLoop, SeekErrors) {
  auto loop = NewInfiniteLoopWithIntro(std::make_shared<LoopRamp>(20000), 4000, 10000);
  auto fromEnd = loop->Seek(0, Whence::End);
  ASSERT_FALSE(fromEnd);
  EXPECT_TRUE(fromEnd.error().Message().starts_with("audio: ")) << fromEnd.error().Message();
  auto negative = loop->Seek(-4, Whence::Start);
  ASSERT_FALSE(negative);
  EXPECT_EQ(negative.error().Message(), "audio: position must >= 0");
}

TEST(InfiniteLoop, StartingAtOrPastTheLoopEndIsRefused) {
  auto src = std::make_shared<LoopRamp>(20000);
  src->pos_ = 14000;
  auto loop = NewInfiniteLoopWithIntro(src, 4000, 10000);
  std::vector<uint8_t> buf(16);
  const ReadResult r = loop->Read(buf);
  EXPECT_EQ(r.N, 0);
  ASSERT_TRUE(r.Err);
  EXPECT_EQ(r.Err->Message(), "audio: stream position must be less than the specified length");
}

TEST(InfiniteLoop, SeekPausesTheBlendUntilTheNextPass) {
  auto loop = NewInfiniteLoopWithIntro(std::make_shared<LoopRamp>(20000), 4000, 10000);
  std::vector<uint8_t> pass(14000), head(4);
  ASSERT_EQ(stream::ReadFull(*loop, pass).N, 14000);
  ASSERT_TRUE(loop->Seek(4000, Whence::Start));
  ASSERT_EQ(loop->Read(head).N, 4);
  EXPECT_EQ(static_cast<int16_t>(head[0] | head[1] << 8), RampValue(4000)) << "blended after a seek";
  std::vector<uint8_t> rest(10000 - 4);
  ASSERT_EQ(stream::ReadFull(*loop, rest).N, 10000 - 4);
  ASSERT_EQ(loop->Read(head).N, 4);
  EXPECT_EQ(static_cast<int16_t>(head[0] | head[1] << 8), RampValue(14000)) << "not blended at the next pass";
}

TEST(InfiniteLoop, SourceFailureIsReturned) {
  auto src = std::make_shared<LoopRamp>(20000);
  src->failAt_ = 2000;
  auto loop = NewInfiniteLoopWithIntro(src, 4000, 10000);
  std::vector<uint8_t> buf(1000);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(loop->Read(buf).N, 1000);
  const ReadResult r = loop->Read(buf);
  EXPECT_EQ(r.N, 0);
  ASSERT_TRUE(r.Err);
  EXPECT_EQ(r.Err->Message(), "ramp: broken");
}

// A loop start at or past the source's end leaves nothing to repeat: the
// loop ends instead of answering with empty reads for ever.
TEST(InfiniteLoop, NothingToRepeatEndsTheStream) {
  for (const int64_t loopLength : {int64_t{0}, int64_t{8000}}) {
    auto loop = NewInfiniteLoopWithIntro(std::make_shared<LoopRamp>(4000), 4000, loopLength);
    std::vector<uint8_t> buf(1500);
    int64_t total = 0;
    ReadResult r;
    for (int i = 0; i < 10 && !r.Err; ++i) {
      r = loop->Read(buf);
      total += r.N;
    }
    ASSERT_TRUE(r.Err) << "loop length " << loopLength;
    EXPECT_TRUE(r.Ended()) << r.Err->Message();
    EXPECT_EQ(total, 4000);
  }
}

}  // namespace
}  // namespace veskel::audio
