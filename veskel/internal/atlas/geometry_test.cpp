/*
 * Checks the atlas's arithmetic without a graphics driver. Snapping is compared with a table of
 * exact results, and that scalar version then serves as the reference for the four-lane one and
 * for the quad writer, both compared by bits. Page sides and put-back thresholds are checked at
 * the values where they change, including the sizes that have to panic.
 */
#include "veskel/internal/atlas/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/fatal.h"

namespace veskel::atlas {
namespace {

TEST(AdjustDestinationPixelTest, SnapsToTheSixteenthGrid) {
  struct Case {
    float x;
    float want;
  };
  // The fraction above the floor picks the step, for negative values too: 10.2 has 0.2, past 3/16,
  // and gives 10 + 5/16 = 10.3125, while -0.5 has floor -1 and fraction 0.5, and gives -1 + 11/16
  // = -0.3125.
  const Case cases[] = {
      {10.0f, 10.0f},      {10.1f, 10.0f},      {10.2f, 10.3125f}, {10.5f, 10.6875f},
      {10.8f, 10.6875f},   {10.9f, 11.0f},      {-0.1f, 0.0f},     {-0.5f, -0.3125f},
      {-1.0f, -1.0f},      {0.1875f, 0.3125f},  {0.8125f, 1.0f},   {0.18749f, 0.0f},
      {1023.49f, 1023.3125f},
  };
  for (const Case& c : cases) {
    // Exact comparison is right here because the wanted values are multiples of 1/16, which a
    // float holds without rounding.
    EXPECT_EQ(AdjustDestinationPixel(c.x), c.want) << "x = " << c.x;
  }
  EXPECT_TRUE(std::isnan(AdjustDestinationPixel(std::numeric_limits<float>::quiet_NaN())));
  // Signs of zero and infinities stay as they are.
  const float inf = std::numeric_limits<float>::infinity();
  for (float x : {0.0f, -0.0f, inf, -inf}) {
    const float got = AdjustDestinationPixel(x);
    EXPECT_EQ(got, x) << "x = " << x;
    // The comparison above takes 0 and -0 as equal, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(got), std::signbit(x)) << "x = " << x;
  }
  EXPECT_EQ(AdjustDestinationPixel(16777216.0f), 16777216.0f);
  // Floor -1 and fraction 13/16, exactly the edge of the last band, which belongs to the band: -1
  // + 1 = 0.
  EXPECT_EQ(AdjustDestinationPixel(-0.1875f), 0.0f);
  EXPECT_FALSE(std::signbit(AdjustDestinationPixel(-0.1f)));
}

// Four at a time snap bit for bit as one at a time: every band of the
// fraction and its edges, both signs, the float grid's end (2^23, where
// fractions stop, and 2^31, where truncation to 32 bits overflows), zeros,
// infinities and NaN, in every lane.
TEST(AdjustDestinationPixelTest, FourAtATimeSnapAsOneAtATime) {
  std::vector<float> values = {0.0f,        -0.0f,        std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                               8388607.5f,  8388608.0f,   -8388607.5f, -8388608.0f,  2147483648.0f,
                               -2147483648.0f, 3e9f,      -3e9f,       1e-45f,       -1e-45f,
                               std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  for (int whole : {0, 1, -1, 7, -8, 1023, -1024, 65535, 4194303}) {
    // Steps of 1/64 are exact in a float, so for small whole parts the band edges are hit
    // precisely (3/16 is 12/64), and the nudges fall just to either side of them. Near 4194303 a
    // float holds only quarters, so there the nudges round away.
    for (float frac = 0; frac < 1; frac += 1.0f / 64) {
      for (float nudge : {-1e-4f, 0.0f, 1e-4f}) {
        values.push_back(static_cast<float>(whole) + frac + nudge);
        values.push_back(-(static_cast<float>(whole) + frac + nudge));
      }
    }
  }
  for (size_t i = 0; i < values.size(); ++i) {
    float four[4];
    // Lanes take values seven places apart, so one call mixes different kinds, and as i runs over
    // the whole list each value passes through each lane.
    for (int k = 0; k < 4; ++k) four[k] = values[(i + static_cast<size_t>(k) * 7) % values.size()];
    float want[4];
    // Worked out before the call below, which overwrites its input.
    for (int k = 0; k < 4; ++k) want[k] = AdjustDestinationPixel(four[k]);
    AdjustDestinationPixels4(four);
    for (int k = 0; k < 4; ++k) {
      uint32_t wantBits = 0, gotBits = 0;
      // Bits are compared because NaN is not equal to itself and 0 equals -0, so a float
      // comparison would reject a right NaN and miss a wrong sign.
      std::memcpy(&wantBits, &want[k], 4);
      std::memcpy(&gotBits, &four[k], 4);
      EXPECT_EQ(gotBits, wantBits) << "lane " << k << ": " << values[(i + static_cast<size_t>(k) * 7) % values.size()];
    }
  }
}

TEST(NewPageSideTest, DoublesFromTheMinimumAndKeepsToTheLimit) {
  struct Case {
    int borderedWidth, borderedHeight, minSize, maxSize, want;
  };
  // The longer side decides: 10 x 3000 goes 1024, 2048, 4096. A side equal to the page's still
  // fits.
  const Case cases[] = {
      {1024, 1024, 1024, 16384, 1024},  // a 1022 x 1022 image
      {1025, 1025, 1024, 16384, 2048},  // a 1023 x 1023 image
      {10, 3000, 1024, 16384, 4096},
      {16384, 2, 1024, 16384, 16384},
      // A limit that is not 1024 x 2^k: the page stops at the limit
      // instead of passing it (4096 here).
      {2502, 2502, 1024, 3000, 3000},
      {2000, 10, 1024, 3000, 2048},
      // A limit below 1024: pages never exceed it.
      {10, 10, 1024, 512, 512},
      {512, 512, 1024, 512, 512},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NewPageSide(c.borderedWidth, c.borderedHeight, c.minSize, c.maxSize), c.want)
        << c.borderedWidth << " x " << c.borderedHeight << " up to " << c.maxSize;
  }
}

TEST(NewPageSideTest, TooBigForTheLimitStopsTheProgram) {
  struct Case {
    int borderedWidth, borderedHeight, maxSize;
    std::string message;
  };
  // The message gives the image's own size, two less per side than the bordered one: 20 x 513 is
  // reported as 18 x 511. In that case the search already starts at the limit of 512, so it fails
  // without doubling once.
  const Case cases[] = {
      {16386, 10, 16384, "atlas: the image being put on an atlas is too big: width: 16384, height: 8"},
      {3001, 3001, 3000, "atlas: the image being put on an atlas is too big: width: 2999, height: 2999"},
      {20, 513, 512, "atlas: the image being put on an atlas is too big: width: 18, height: 511"},
  };
  for (const Case& c : cases) {
    try {
      NewPageSide(c.borderedWidth, c.borderedHeight, 1024, c.maxSize);
      // Reached only when the call returns; the panic otherwise jumps to the handler.
      ADD_FAILURE() << "no panic for " << c.borderedWidth << " x " << c.borderedHeight;
    } catch (const base::Panic& p) {
      EXPECT_EQ(p.message(), c.message);
    }
  }
}

TEST(PutBackThresholdTest, DoublesPerIsolationInSixtyFourBits) {
  // Ten times two to the count: 10 x 2^27 = 1342177280 is the last result below 2^31. From a count
  // of 31 on the threshold stays the same.
  EXPECT_EQ(PutBackThreshold(0), 10);
  EXPECT_EQ(PutBackThreshold(1), 20);
  EXPECT_EQ(PutBackThreshold(27), 1342177280);
  // From here on the product no longer fits 32 bits.
  EXPECT_EQ(PutBackThreshold(28), int64_t{2684354560});
  EXPECT_EQ(PutBackThreshold(31), int64_t{21474836480});
  EXPECT_EQ(PutBackThreshold(32), int64_t{21474836480});
  EXPECT_EQ(PutBackThreshold(1000), int64_t{21474836480});
}

// The quad built vertex by vertex, as a generic draw adjusts its vertices,
// is the oracle: the quad writer must give the same bits for every kind of
// transform, fraction band, sign of zero, NaN and texture side.
TEST(WriteAdjustedQuadTest, MatchesTheQuadAdjustedVertexByVertex) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    graphicsdriver::Quad q;
    float dx, dy, ox, oy;
    int textureWidth, textureHeight;
  };
  // The rows cover both paths of the writer. Zero skews, negative zeros included, take the one
  // that snaps four edges; a skew in b alone or in c alone must be enough to leave it. The offsets
  // are never -0, since equal bits are promised only without it.
  const Case cases[] = {
      {"translation in every snapping band", {0, 0, 8, 8, 1, 0, 0, 1, 10.1f, 20.3f, 1, 1, 1, 1}, 5, 7, 33, 65, 1024, 1024},
      {"fractions just below the bands", {3, 5, 35, 21, 1, 0, 0, 1, 0.18749f, 0.8124f, 1, 1, 1, 1}, 1, 1, 1, 1, 2048, 1024},
      {"negative position on the screen", {0, 0, 16, 16, 1, 0, 0, 1, -7.6f, -0.5f, 0.5f, 1, 1, 0.25f}, 0, 0, 17, 1, 4096, 4096},
      {"negative zero translation", {0, 0, 4, 4, -0.0f, 0, 0, -0.0f, -0.0f, -0.0f, 1, 1, 1, 1}, 0, 0, 1, 1, 1024, 1024},
      {"negative zero zeros and scale", {0, 0, 4, 4, 2, -0.0f, -0.0f, 3, 1.5f, 2.5f, 1, 1, 1, 1}, 0, 0, 1, 1, 1024, 1024},
      {"scale and flip", {8, 8, 40, 24, -1.5f, 0, 0, 0.75f, 100.9f, 3.2f, 1, 0, 1, 1}, 129, 257, 9, 9, 1024, 1024},
      {"rotation", {0, 0, 33, 17, 0.8660254f, -0.5f, 0.5f, 0.8660254f, 300.4f, 50.6f, 1, 1, 1, 1}, 1, 1, 1, 1, 1024, 512},
      {"skew only in b", {0, 0, 10, 10, 1, 0.3f, 0, 1, 1.1f, 2.2f, 1, 1, 1, 1}, 3, 3, 3, 3, 1024, 1024},
      {"skew only in c", {0, 0, 10, 10, 1, 0, -0.3f, 1, 1.1f, 2.2f, 1, 1, 1, 1}, 3, 3, 3, 3, 1024, 1024},
      {"beyond the float grid", {0, 0, 8, 8, 1, 0, 0, 1, 16777216.0f, -9e9f, 1, 1, 1, 1}, 1, 1, 1, 1, 1024, 1024},
      {"a texture side that is not a power of two", {0, 0, 8, 8, 1, 0, 0, 1, 0.4f, 0.6f, 1, 1, 1, 1}, 0, 0, 3, 5, 1000, 600},
      {"NaN translation", {0, 0, 8, 8, 1, 0, 0, 1, nan, 4, 1, 1, 1, 1}, 1, 1, 1, 1, 1024, 1024},
      {"NaN scale", {0, 0, 8, 8, nan, 0, 0, nan, 4, 4, 1, 1, 1, 1}, 1, 1, 1, 1, 1024, 1024},
      {"NaN skew", {0, 0, 8, 8, 1, nan, nan, 1, 4, 4, 1, 1, 1, 1}, 1, 1, 1, 1, 1024, 1024},
      {"infinite scale", {0, 0, 8, 8, inf, 0, 0, -inf, -inf, 4, 1, 1, 1, 1}, 1, 1, 1, 1, 1024, 1024},
      {"empty source", {5, 5, 5, 5, 1, 0, 0, 1, 2.7f, 2.7f, 1, 1, 1, 1}, 1, 1, 1, 1, 1024, 1024},
  };
  for (const Case& c : cases) {
    // The sides differ in some rows, so a width used in place of a height would show.
    const graphicsdriver::SideDivider byWidth(c.textureWidth), byHeight(c.textureHeight);
    float want[32];
    graphicsdriver::WriteQuad(c.q, want);
    for (int k = 0; k < 4; ++k) {
      float* p = want + 8 * k;
      // The offset is added before snapping, because the fraction that picks the band is that of
      // the position in the destination texture. The colour floats, 4 to 7 of a vertex, stay as
      // WriteQuad left them.
      p[0] = AdjustDestinationPixel(p[0] + c.dx);
      p[1] = AdjustDestinationPixel(p[1] + c.dy);
      p[2] = byWidth(p[2] + c.ox);
      p[3] = byHeight(p[3] + c.oy);
    }
    float got[32];
    WriteAdjustedQuad(c.q, c.dx, c.dy, c.ox, c.oy, byWidth, byHeight, got);
    for (int i = 0; i < 32; ++i) {
      uint32_t wantBits = 0, gotBits = 0;
      std::memcpy(&wantBits, &want[i], 4);
      std::memcpy(&gotBits, &got[i], 4);
      EXPECT_EQ(gotBits, wantBits) << c.name << ": float " << i << " is " << got[i] << ", want " << want[i];
    }
  }
}

}  // namespace
}  // namespace veskel::atlas
