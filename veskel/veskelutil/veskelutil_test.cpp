#include "veskel/veskelutil/veskelutil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace veskel::veskelutil {
namespace {

const auto* const environment = glframe::AddEnvironment();

// The cell of a code point: 6 x 16 pixels, 32 to a row.
struct Cell {
  int64_t X, Y;
};
Cell CellOf(int code) { return {code % 32 * 6, code / 32 * 16}; }

// Which rows of a code point's cell hold a glyph pixel.
std::vector<int64_t> InkedRows(const std::vector<uint8_t>& pixels, int code) {
  std::vector<int64_t> rows;
  const Cell c = CellOf(code);
  for (int64_t y = 0; y < 16; ++y) {
    for (int64_t x = 0; x < 6; ++x) {
      if (pixels[static_cast<size_t>(((c.Y + y) * DebugGlyphsWidth + c.X + x) * 4 + 3)] != 0) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

TEST(DebugGlyphs, UnpackToWhiteGlyphsOnTransparentCells) {
  base::Result<std::vector<uint8_t>> pixels = DebugGlyphPixels();
  ASSERT_TRUE(pixels) << pixels.error().Message();
  ASSERT_EQ(pixels->size(), size_t{192 * 128 * 4});
  for (size_t i = 0; i < pixels->size(); i += 4) {
    const uint32_t p = uint32_t((*pixels)[i]) << 24 | uint32_t((*pixels)[i + 1]) << 16 |
                       uint32_t((*pixels)[i + 2]) << 8 | (*pixels)[i + 3];
    ASSERT_TRUE(p == 0 || p == 0xffffffff) << "pixel " << i / 4 << " is " << std::hex << p;
  }
  struct Case {
    int code;
    std::vector<int64_t> rows;  // the first and last inked row; none: an empty cell
  } cases[] = {
      {0x00, {}},  {0x1f, {}}, {' ', {}}, {0x7f, {}}, {0x9f, {}}, {0xa0, {}},
      // Standing on the baseline 12 pixels down: the capital 7 pixels high,
      // 'g' 5 above it and 2 below, '_' in the last row below it.
      {'A', {5, 11}},
      {'g', {7, 13}},
      {'_', {13, 13}},
  };
  for (const Case& c : cases) {
    const std::vector<int64_t> rows = InkedRows(*pixels, c.code);
    if (c.rows.empty()) {
      EXPECT_EQ(rows, std::vector<int64_t>{}) << "U+" << std::hex << c.code;
    } else {
      EXPECT_EQ(rows.front(), c.rows.front()) << "U+" << std::hex << c.code;
      EXPECT_EQ(rows.back(), c.rows.back()) << "U+" << std::hex << c.code;
    }
  }
  // Every printable code point of the range has a glyph.
  for (int code = 0x21; code <= 0xff; ++code) {
    if (code < 0x7f || code > 0xa0) {
      EXPECT_FALSE(InkedRows(*pixels, code).empty()) << "U+" << std::hex << code;
    }
  }
}

TEST(DebugGlyphs, SetUpMakesTheGlyphImageAndTheWhiteImages) {
  glframe::Frame frame;
  const DebugImages& images = veskelutil::SetUp();
  EXPECT_EQ(&veskelutil::SetUp(), &images);
  ASSERT_TRUE(images.Glyphs && images.White && images.WhiteCentre);
  EXPECT_EQ(images.Glyphs->Size(), (std::pair<int64_t, int64_t>{192, 128}));
  base::Result<std::vector<uint8_t>> pixels = DebugGlyphPixels();
  ASSERT_TRUE(pixels);
  int64_t differing = 0;
  for (int64_t y = 0; y < 128; ++y) {
    for (int64_t x = 0; x < 192; ++x) {
      const RGBA at = images.Glyphs->At(x, y);
      differing += at.A != (*pixels)[static_cast<size_t>((y * 192 + x) * 4 + 3)];
    }
  }
  EXPECT_EQ(differing, 0) << "pixels of the glyph image differ from the picture";
  EXPECT_EQ(images.White->Size(), (std::pair<int64_t, int64_t>{3, 3}));
  for (int64_t y = 0; y < 3; ++y) {
    for (int64_t x = 0; x < 3; ++x) EXPECT_EQ(images.White->At(x, y), (RGBA{255, 255, 255, 255})) << x << "," << y;
  }
  EXPECT_EQ(images.WhiteCentre->Bounds(), (Rectangle{1, 1, 2, 2}));
  EXPECT_EQ(images.WhiteCentre->At(1, 1), (RGBA{255, 255, 255, 255}));
}

// Each glyph lands in its place: where the picture has ink, the screen has
// it, scaled; the space between is left as it was.
TEST(DebugPrint, DrawsEachGlyphInItsCellScaledAndBreaksLines) {
  glframe::Frame frame;
  base::Result<std::vector<uint8_t>> pixels = DebugGlyphPixels();
  ASSERT_TRUE(pixels);
  auto screen = NewImage(64, 80);
  DebugPrint(*screen, "AB\nC", 4, 8, 2);
  // The glyph picture's ink of `code` at (gx, gy) of its cell.
  auto inked = [&](int code, int64_t gx, int64_t gy) {
    const Cell c = CellOf(code);
    return (*pixels)[static_cast<size_t>(((c.Y + gy) * DebugGlyphsWidth + c.X + gx) * 4 + 3)] != 0;
  };
  struct Placed {
    int code;
    int64_t left, top;
  } placed[] = {{'A', 4, 8}, {'B', 16, 8}, {'C', 4, 40}};
  for (const Placed& p : placed) {
    SCOPED_TRACE(static_cast<char>(p.code));
    int64_t ink = 0;
    for (int64_t gy = 0; gy < 16; ++gy) {
      for (int64_t gx = 0; gx < 6; ++gx) {
        const bool drawn = screen->At(p.left + 2 * gx + 1, p.top + 2 * gy + 1).A != 0;
        EXPECT_EQ(drawn, inked(p.code, gx, gy)) << gx << "," << gy;
        ink += drawn;
      }
    }
    EXPECT_GT(ink, 0);
  }
  for (int64_t y = 0; y < 80; ++y) {
    EXPECT_EQ(screen->At(2, y).A, 0) << "left of the text, row " << y;
    EXPECT_EQ(screen->At(40, y).A, 0) << "right of the text, row " << y;
  }
}

}  // namespace
}  // namespace veskel::veskelutil
