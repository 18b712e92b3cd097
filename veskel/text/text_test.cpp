// The glyph cache and text drawing on the real image layers, with a scripted
// face whose glyphs are boxes covering their bounds (partly covered pixels
// get partial alpha), read back from the GPU.
#include "veskel/text/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "veskel/internal/hooks/hooks.h"
#include "veskel/glframe/glframe.h"
#include "veskel/text/testing/gl.h"

namespace veskel::text {
namespace {

::testing::Environment* const environment = veskel::glframe::AddEnvironment();

// Coverage of the span [left, right) (26.6, destination pixels) in column x.
uint8_t Coverage(Fixed left, Fixed right, int64_t x) {
  const int64_t lo = std::max<int64_t>(left, x * 64), hi = std::min<int64_t>(right, (x + 1) * 64);
  return hi <= lo ? 0 : static_cast<uint8_t>((hi - lo) * 255 / 64);
}

class BoxMask final : public Mask {
 public:
  BoxMask(Fixed left, Fixed top, Fixed right, Fixed bottom) : l_(left), t_(top), r_(right), b_(bottom) {}
  Rectangle Bounds() const override { return {FixedFloor(l_), FixedFloor(t_), FixedCeil(r_), FixedCeil(b_)}; }
  uint8_t AlphaAt(int64_t x, int64_t y) const override {
    return static_cast<uint8_t>(Coverage(l_, r_, x) * Coverage(t_, b_, y) / 255);
  }

 private:
  Fixed l_, t_, r_, b_;
};

class BoxFace final : public Face {
 public:
  std::map<char32_t, FixedRect> bounds;
  std::map<std::pair<char32_t, char32_t>, Fixed> kerning;
  mutable int boundsAsked = 0;

  FixedRect BoundsOf(char32_t r) const {
    auto it = bounds.find(r);
    return it != bounds.end() ? it->second : FixedRect{0, FixedInt(-8), FixedInt(4), 0};
  }
  MaskedGlyph Glyph(FixedPoint dot, char32_t r) const override {
    const FixedRect b = BoundsOf(r);
    auto mask = std::make_shared<BoxMask>(dot.X + b.MinX, dot.Y + b.MinY, dot.X + b.MaxX, dot.Y + b.MaxY);
    const Rectangle dst = mask->Bounds();
    return MaskedGlyph{dst, mask, dst.MinX, dst.MinY, FixedInt(5), true};
  }
  BoundsResult GlyphBounds(char32_t r) const override {
    ++boundsAsked;
    return {BoundsOf(r), FixedInt(5), true};
  }
  AdvanceResult GlyphAdvance(char32_t) const override { return {FixedInt(5), true}; }
  Fixed Kern(char32_t prev, char32_t r) const override {
    auto it = kerning.find({prev, r});
    return it != kerning.end() ? it->second : 0;
  }
  FaceMetrics Metrics() const override { return {FixedInt(10), FixedInt(8), FixedInt(2)}; }
};

// The caches hold faces by identity for the whole run, so every test gets a
// face of its own that lives as long as the program.
BoxFace& NewFace() {
  static std::vector<std::unique_ptr<BoxFace>> faces;
  return *faces.emplace_back(std::make_unique<BoxFace>());
}

constexpr RGBA64 Red{0xFFFF, 0, 0, 0xFFFF};

// The alpha of each pixel of dst's row y.
std::vector<int> AlphaRow(const Image& dst, int64_t y) {
  std::vector<int> row;
  for (int64_t x = 0; x < dst.Bounds().MaxX; ++x) row.push_back(dst.At(x, y).A);
  return row;
}

class TextTest : public ::testing::Test {
 protected:
  veskel::glframe::Frame frame_;
};

TEST_F(TextTest, ANewlineBPlacesBAtTheLineStartOneLineLowerWithoutKerning) {
  BoxFace& face = NewFace();
  face.kerning[{U'A', U'B'}] = FixedInt(3);
  face.kerning[{U'A', U'\n'}] = FixedInt(2);
  face.kerning[{U'\n', U'B'}] = FixedInt(7);
  auto dst = NewImage(16, 24);
  Draw(*dst, "A\nB", face, 2, 9, Red);
  for (int64_t y = 0; y < 24; ++y) {
    for (int64_t x = 0; x < 16; ++x) {
      // A's box: x 2..6, rows 1..9; B's: the same columns, rows 11..19.
      const bool inA = x >= 2 && x < 6 && y >= 1 && y < 9;
      const bool inB = x >= 2 && x < 6 && y >= 11 && y < 19;
      const RGBA want = inA || inB ? RGBA{255, 0, 0, 255} : RGBA{};
      ASSERT_EQ(dst->At(x, y), want) << x << ", " << y;
    }
  }
}

TEST_F(TextTest, ASpaceIsCachedWithoutImageAndOnlyAdvances) {
  BoxFace& face = NewFace();
  face.bounds[U' '] = {0, 0, FixedInt(5), 0};
  auto dst = NewImage(16, 10);
  Draw(*dst, " A", face, 0, 9, Red);
  EXPECT_TRUE(HasGlyphImage(face, U' '));
  EXPECT_EQ(Stats(face).Images, 2);
  EXPECT_EQ(Stats(face).Rasterised, 1);
  std::vector<int> want(16, 0);
  std::fill(want.begin() + 5, want.begin() + 9, 255);
  EXPECT_EQ(AlphaRow(*dst, 5), want);
}

TEST_F(TextTest, DrawingTwiceRasterisesAndMeasuresOnce) {
  BoxFace& face = NewFace();
  auto dst = NewImage(32, 10);
  Draw(*dst, "abca", face, 0, 9, Red);
  const int asked = face.boundsAsked;
  EXPECT_EQ(Stats(face).Rasterised, 3);
  Draw(*dst, "abca", face, 0, 9, Red);
  CacheGlyphs(face, "cab");
  EXPECT_EQ(Stats(face).Rasterised, 3);
  EXPECT_EQ(face.boundsAsked, asked);
  EXPECT_EQ(face.boundsAsked, 3);
}

TEST_F(TextTest, AGlyphStartingAtMinus2Point25PixelsIsPlacedAtMinus3) {
  BoxFace& face = NewFace();
  // 2 pixels wide from -2.25 to -0.25, 3 high above the baseline.
  face.bounds[U'x'] = {-144, FixedInt(-3), -16, 0};
  auto dst = NewImage(16, 8);
  Draw(*dst, "x", face, 10, 5, Red);
  // The picture is 3 wide (2 rounded up, and one more for the fraction) with
  // the edge at 0.75 in its first pixel; it lands at 10 - 3 = 7.
  std::vector<int> want(16, 0);
  want[7] = 63, want[8] = 255, want[9] = 191;
  EXPECT_EQ(AlphaRow(*dst, 3), want);
}

TEST_F(TextTest, DrawWithoutOptionsDrawsAtTheOriginSourceOver) {
  BoxFace& face = NewFace();
  auto dst = NewImage(8, 10);
  dst->Fill(RGBA64{0, 0, 0xFFFF, 0xFFFF});
  // Half a pixel wide below the baseline: with the dot at (0, 0) it covers
  // half of the top-left pixel, and white shows over the blue at half alpha.
  face.bounds[U'g'] = {0, 0, 32, FixedInt(2)};
  DrawWithOptions(*dst, "g", face, nullptr);
  const RGBA got = dst->At(0, 0);
  EXPECT_NEAR(got.R, 127, 2);
  EXPECT_NEAR(got.B, 255, 1);
  EXPECT_EQ(dst->At(1, 0), (RGBA{0, 0, 255, 255}));
  EXPECT_EQ(dst->At(0, 2), (RGBA{0, 0, 255, 255}));
}

// A text of n distinct runes, starting at `first`.
std::string Distinct(char32_t first, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    char32_t r = first + static_cast<char32_t>(i);
    std::string one;
    if (r < 0x80) {
      one += static_cast<char>(r);
    } else {
      one += static_cast<char>(0xE0 | (r >> 12));
      one += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
      one += static_cast<char>(0x80 | (r & 0x3F));
    }
    s += one;
  }
  return s;
}

void RunTicks(int n) {
  for (int i = 0; i < n; ++i) ASSERT_TRUE(hooks::RunBeforeUpdateHooks());
}

TEST_F(TextTest, EvictionDropsOnlyEntriesOlderThanSixtyTicksAboveFiveHundredTwelve) {
  BoxFace& face = NewFace();
  auto dst = NewImage(4, 4);
  const int64_t start = text::Ticks();
  CacheGlyphs(face, Distinct(0x4E00, 300));  // used at t0
  RunTicks(60);
  EXPECT_EQ(text::Ticks(), start + 60);
  CacheGlyphs(face, Distinct(0x5000, 212));  // used at t0 + 60
  EXPECT_EQ(Stats(face).Images, 512);
  // 513 entries at t0 + 60: the oldest were used at exactly t - 60 and stay.
  Draw(*dst, "A", face, 0, 0, Red);
  EXPECT_EQ(Stats(face).Images, 513);
  // One tick later the 300 of t0 are below t - 60 and go.
  RunTicks(1);
  Draw(*dst, "A", face, 0, 0, Red);
  EXPECT_EQ(Stats(face).Images, 213);
  EXPECT_FALSE(HasGlyphImage(face, 0x4E00));
  EXPECT_TRUE(HasGlyphImage(face, 0x5000));
  EXPECT_TRUE(HasGlyphImage(face, U'A'));
}

TEST_F(TextTest, FiveHundredTwelveEntriesAndCacheGlyphsDropNothing) {
  BoxFace& face = NewFace();
  auto dst = NewImage(4, 4);
  CacheGlyphs(face, Distinct(0x4E00, 511));
  RunTicks(100);
  Draw(*dst, "A", face, 0, 0, Red);
  EXPECT_EQ(Stats(face).Images, 512);
  // CacheGlyphs never evicts, however many it adds; the next Draw does.
  CacheGlyphs(face, Distinct(0x6000, 100));
  EXPECT_EQ(Stats(face).Images, 612);
  Draw(*dst, "A", face, 0, 0, Red);
  EXPECT_EQ(Stats(face).Images, 101);
}

}  // namespace
}  // namespace veskel::text
