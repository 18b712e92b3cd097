/*
 * Checks the coverage curve and the corner bytes as plain computation, then the finished image and
 * the rectangle drawing through the graphics engine. The last two tests open a frame before they
 * make and read images; the others need none. Expected bytes are worked out from the 16-bit
 * colours.
 */
#include "internal/shape/shape.h"

#include <gtest/gtest.h>

#include "base/testing.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace veskel {
// Placed in the colour's own namespace, where googletest finds it by argument-dependent lookup.
// The int conversions print the bytes as numbers instead of characters.
void PrintTo(const RGBA& c, std::ostream* os) {
  *os << "(" << int{c.R} << ", " << int{c.G} << ", " << int{c.B} << ", " << int{c.A} << ")";
}
}  // namespace veskel

namespace shape {
namespace {

const auto* const environment = veskel::glframe::AddEnvironment();

constexpr veskel::RGBA64 White{65535, 65535, 65535, 65535};
constexpr veskel::RGBA64 Clear{0, 0, 0, 0};

veskel::RGBA PixelAt(const std::vector<uint8_t>& pix, int64_t size, int64_t i, int64_t j) {
  const uint8_t* p = &pix[static_cast<size_t>((j * size + i) * 4)];
  return {p[0], p[1], p[2], p[3]};
}

TEST(CircleCoverage, IsASmoothStepAcrossTheCircleEdge) {
  // Every step is exact in a double, so equality holds: t is (0.5 - 0.25) / 2 = 0.125, and (3 -
  // 0.25) x 0.125² is 0.04296875.
  EXPECT_EQ(CircleCoverage(1, 0, 0), 0.04296875);
  EXPECT_EQ(CircleCoverage(1, 1, 1), 0.04296875);
  // The centre of the outermost cell is 7.5 from the circle's centre both ways, far enough for the
  // clamp to give a full 1.
  EXPECT_EQ(CircleCoverage(8, 0, 0), 1);
  EXPECT_EQ(CircleCoverage(8, 7, 7), 0);
  EXPECT_EQ(CircleCoverage(8, 15, 15), 1);
  // This cell's centre is about 7.9 from the circle's centre, within half a pixel of the radius,
  // so both colours have a share.
  const double edge = CircleCoverage(8, 1, 3);
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, 1);
}

TEST(RoundedCornerPixels, RadiusOneKeepsItsCornersNearTheForeground) {
  const std::vector<uint8_t> pix = RoundedCornerPixels(1, White, Clear);
  for (int64_t j = 0; j < 3; j++) {
    for (int64_t i = 0; i < 3; i++) {
      const bool corner = i != 1 && j != 1;
      // 65535 x (1 - 0.04296875) / 257 = 244.04
      const uint8_t v = corner ? 244 : 255;
      EXPECT_EQ(PixelAt(pix, 3, i, j), (veskel::RGBA{v, v, v, v})) << i << ", " << j;
    }
  }
}

TEST(RoundedCornerPixels, RadiusEightIsBackgroundOutsideAndForegroundNextToTheBands) {
  // The components of both colours are multiples of 257, such as 128 x 257 = 32896 and 100 x 257 =
  // 25700, so the division to bytes loses nothing.
  const veskel::RGBA64 fg{65535, 32896, 0, 65535};
  const veskel::RGBA64 bg{0, 0, 25700, 25700};
  const std::vector<uint8_t> pix = RoundedCornerPixels(8, fg, bg);
  const veskel::RGBA fgBytes{255, 128, 0, 255}, bgBytes{0, 0, 100, 100};
  EXPECT_EQ(PixelAt(pix, 24, 0, 0), bgBytes);
  EXPECT_EQ(PixelAt(pix, 24, 23, 0), bgBytes);
  EXPECT_EQ(PixelAt(pix, 24, 0, 23), bgBytes);
  EXPECT_EQ(PixelAt(pix, 24, 23, 23), bgBytes);
  EXPECT_EQ(PixelAt(pix, 24, 7, 7), fgBytes);
  // Pixel 16 is circle cell 8, next to the centre; without the shift over the middle band it would
  // count as a cell outside the circle.
  EXPECT_EQ(PixelAt(pix, 24, 16, 16), fgBytes);
  EXPECT_EQ(PixelAt(pix, 24, 12, 0), fgBytes) << "band";
  EXPECT_EQ(PixelAt(pix, 24, 0, 12), fgBytes) << "band";
  EXPECT_EQ(base::PanicMessage([] { (void)RoundedCornerPixels(0, White, Clear); }),
            "shape: radius must be positive but 0");
}

TEST(RoundedCornerImageForNinePatch, HoldsThePixels) {
  veskel::glframe::Frame frame;
  auto image = RoundedCornerImageForNinePatch(8, White, Clear);
  ASSERT_EQ(image->Size(), (std::pair<int64_t, int64_t>{24, 24}));
  EXPECT_EQ(image->At(0, 0), (veskel::RGBA{0, 0, 0, 0}));
  EXPECT_EQ(image->At(7, 7), (veskel::RGBA{255, 255, 255, 255}));
  // In the bottom row but within the column band, so it stays in the foreground colour.
  EXPECT_EQ(image->At(12, 23), (veskel::RGBA{255, 255, 255, 255}));
}

TEST(DrawRect, FillsBlendsAndSkipsTransparentColours) {
  veskel::glframe::Frame frame;
  auto dst = veskel::NewImage(8, 8);
  dst->Fill({0, 0, 65535, 65535});
  DrawRect(*dst, 2, 1, 3, 4, {65535, 0, 0, 65535});
  // Covers the whole image, so a transparent colour that changed anything would show in the pixels
  // below.
  DrawRect(*dst, 0, 0, 8, 8, {0, 0, 0, 0});
  // Overlaps the red rectangle in the single pixel (4, 4), so blending is checked over red there
  // and over blue elsewhere.
  DrawRect(*dst, 4, 4, 4, 4, {0, 32768, 0, 32768});
  for (int64_t y = 0; y < 8; y++) {
    for (int64_t x = 0; x < 8; x++) {
      veskel::RGBA want{0, 0, 255, 255};
      if (x >= 2 && x < 5 && y >= 1 && y < 5) want = {255, 0, 0, 255};
      // Comes after the red case because it takes the colour found so far as its destination.
      if (x >= 4 && y >= 4) {
        // Half green over the earlier colour: source + destination x (1 - 0.5).
        want = {static_cast<uint8_t>(want.R / 2), 128, static_cast<uint8_t>(want.B / 2 + 1), 255};
      }
      veskel::RGBA got = dst->At(x, y);
      // One step of tolerance allows for rounding half of 255 and for the 1 added to blue at (4,
      // 4), where no blue is left. Alpha is compared exactly, since an opaque image stays opaque.
      EXPECT_NEAR(got.R, want.R, 1) << x << ", " << y;
      EXPECT_NEAR(got.G, want.G, 1) << x << ", " << y;
      EXPECT_NEAR(got.B, want.B, 1) << x << ", " << y;
      EXPECT_EQ(got.A, want.A) << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace shape
