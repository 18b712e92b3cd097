// Draws that only write transparent black over their scissor rectangle
// become a scissored glClear: which draws qualify, and that the pixels are
// those of the drawn quad either way.
#include "veskel/internal/graphicsdriver/opengl/zero_fill.h"

#include <cmath>
#include <vector>

#include "veskel/internal/graphicsdriver/opengl/gltest.h"
#include "veskel/internal/graphicsdriver/vertices.h"

namespace veskel::graphicsdriver::opengl {
namespace {

// Four vertices of the rectangle (x0, y0)-(x1, y1) in the order
// QuadIndices pairs with, all with colour scale `c`.
std::vector<float> Rect(float x0, float y0, float x1, float y1, float c) {
  // Corners a, b, c, d: a and b share y0, c and d share y1, a and c share x0, b and d share x1.
  // With 8 floats a vertex, d starts at float 24.
  return {x0, y0, 0, 0, c, c, c, c, x1, y0, 1, 0, c, c, c, c,
          x0, y1, 0, 1, c, c, c, c, x1, y1, 1, 1, c, c, c, c};
}

// One call of WritesZeroOverScissor and its expected answer. No length is stored: the draw runs
// from `offset` to the end of `indices`, so rows choose the length through the list they give.
struct ZeroFillCase {
  const char* name;
  std::vector<float> vertices;
  std::vector<uint16_t> indices;
  int offset;
  ZeroFillDraw draw;
  ScissorRect scissor;
  bool want;
};

// Fields not named keep defaults that qualify, so a row using this is refused for its geometry or
// indices alone. Clear ignores the colour scales, which is why its rows can pass 1.
const ZeroFillDraw kClear{.Mode = CompositeModeClear};
const ZeroFillDraw kCopy{.Mode = CompositeModeCopy};
const std::vector<uint16_t> kQuad(QuadIndices.begin(), QuadIndices.end());

// Checks the predicate on plain data, without the driver fixture that ZeroFillDrawTest uses.
class ZeroFillTest : public ::testing::TestWithParam<ZeroFillCase> {};

TEST_P(ZeroFillTest, TellsWhetherTheScissorEndsTransparent) {
  const ZeroFillCase& c = GetParam();
  // Twelve indices with offset 6 give length 6, one quad; the same twelve with offset 0 give 12,
  // which is refused.
  EXPECT_EQ(WritesZeroOverScissor(c.vertices, c.indices, c.offset, static_cast<int>(c.indices.size()) - c.offset,
                                  c.draw, c.scissor),
            c.want);
}

// NaN does not equal itself, so a rectangle whose x0 is NaN already fails the a[0] == c[0]
// comparison.
const float kNaN = std::nanf("");

// Most refusals break one condition and keep the others. The slanted quad's corner bounds still
// cover its 1 x 1 scissor, so only the axis check (0 against 2 in y) refuses it; the short
// rectangle fails on 16 <= 15. The mirrored one passes because the bounds are sorted first. Each
// name becomes part of a test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Draws, ZeroFillTest,
    ::testing::Values(
        ZeroFillCase{"ClearCoveringTheScissor", Rect(0, 0, 16, 8, 1), kQuad, 0, kClear, {0, 0, 16, 8}, true},
        ZeroFillCase{"CopyOfZeroColour", Rect(0, 0, 16, 8, 0), kQuad, 0, kCopy, {0, 0, 16, 8}, true},
        ZeroFillCase{"RectangleLargerThanTheScissor", Rect(-3, -3, 40, 40, 0), kQuad, 0, kCopy, {2, 2, 4, 4}, true},
        ZeroFillCase{"MirroredRectangle", Rect(16, 8, 0, 0, 0), kQuad, 0, kCopy, {0, 0, 16, 8}, true},
        ZeroFillCase{"SecondQuadOfTheList",
                     [] {
                       // The first quad covers just 1 x 1, so the row is true only if the offset
                       // picks the second quad, vertices 4 to 7.
                       std::vector<float> v = Rect(0, 0, 1, 1, 1);
                       std::vector<float> w = Rect(0, 0, 16, 8, 1);
                       v.insert(v.end(), w.begin(), w.end());
                       return v;
                     }(),
                     {0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7}, 6, kClear, {0, 0, 16, 8}, true},
        ZeroFillCase{"CopyOfAColour", Rect(0, 0, 16, 8, 0.5f), kQuad, 0, kCopy, {0, 0, 16, 8}, false},
        ZeroFillCase{"CopyWithOneColourScaleNotZero",
                     [] {
                       std::vector<float> v = Rect(0, 0, 16, 8, 0);
                       // Float 3 * 8 + 7 = 31 is the last scale of the last corner, so a loop that
                       // ended early would miss it.
                       v[3 * VertexFloatNum + 7] = 1;
                       return v;
                     }(),
                     kQuad, 0, kCopy, {0, 0, 16, 8}, false},
        ZeroFillCase{"SourceOverOfZeroColourKeepsTheDestination", Rect(0, 0, 16, 8, 0), kQuad, 0,
                     ZeroFillDraw{.Mode = CompositeModeSourceOver}, {0, 0, 16, 8}, false},
        ZeroFillCase{"RectangleAPixelShortOfTheScissor", Rect(0, 0, 15, 8, 1), kQuad, 0, kClear, {0, 0, 16, 8},
                     false},
        ZeroFillCase{"RectangleBelowTheScissor", Rect(0, 1, 16, 9, 1), kQuad, 0, kClear, {0, 0, 16, 8}, false},
        ZeroFillCase{"SlantedQuad",
                     {0, 0, 0, 0, 1, 1, 1, 1, 16, 2, 0, 0, 1, 1, 1, 1, 0, 8, 0, 0, 1, 1, 1, 1, 16, 10, 0, 0, 1, 1, 1, 1},
                     kQuad, 0, kClear, {0, 0, 1, 1}, false},
        ZeroFillCase{"TrianglesNotSharingAnEdge", Rect(0, 0, 16, 8, 1), {0, 1, 2, 0, 2, 3}, 0, kClear, {0, 0, 1, 1},
                     false},
        ZeroFillCase{"TwoQuads",
                     [] {
                       // Either quad alone would qualify; the pair is refused because the length
                       // is 12, not 6.
                       std::vector<float> v = Rect(0, 0, 16, 8, 1);
                       std::vector<float> w = Rect(0, 0, 16, 8, 1);
                       v.insert(v.end(), w.begin(), w.end());
                       return v;
                     }(),
                     {0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7}, 0, kClear, {0, 0, 16, 8}, false},
        ZeroFillCase{"IndexBeyondTheVertices", Rect(0, 0, 16, 8, 1), {0, 1, 2, 1, 2, 4}, 0, kClear, {0, 0, 1, 1},
                     false},
        ZeroFillCase{"NaNPosition", Rect(kNaN, 0, 16, 8, 1), kQuad, 0, kClear, {0, 0, 1, 1}, false},
        ZeroFillCase{"ColourMatrix", Rect(0, 0, 16, 8, 0), kQuad, 0,
                     ZeroFillDraw{.Mode = CompositeModeCopy, .IdentityColorM = false}, {0, 0, 16, 8}, false},
        ZeroFillCase{"CustomShader", Rect(0, 0, 16, 8, 0), kQuad, 0,
                     ZeroFillDraw{.Mode = CompositeModeClear, .CustomShader = true}, {0, 0, 16, 8}, false},
        ZeroFillCase{"EvenOdd", Rect(0, 0, 16, 8, 0), kQuad, 0,
                     ZeroFillDraw{.Mode = CompositeModeClear, .EvenOdd = true}, {0, 0, 16, 8}, false},
        ZeroFillCase{"ScreenFilter", Rect(0, 0, 16, 8, 0), kQuad, 0,
                     ZeroFillDraw{.Mode = CompositeModeCopy, .Filter = FilterScreen}, {0, 0, 16, 8}, false}),
    [](const ::testing::TestParamInfo<ZeroFillCase>& info) { return std::string(info.param.name); });

// Real draws onto a filled 8 x 8 image: the pixels read back, and whether
// the driver cleared instead of drawing.
struct ZeroFillDrawCase {
  const char* name;
  Quad quad;
  // True expects one glClear and no glDrawElements, false the reverse.
  bool cleared;
  // The read-back pixel at (x, y) is transparent when inside this box
  // (x0, y0, x1, y1), else the fill colour.
  std::array<int, 4> zeroBox;
};

// DriverTest is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would add a second ::testing::Test base.
class ZeroFillDrawTest : public DriverTest, public ::testing::WithParamInterface<ZeroFillDrawCase> {};

// No channel is 0, so a kept pixel differs from a cleared one in every channel.
constexpr RGBA kFillColour{40, 90, 200, 255};

TEST_P(ZeroFillDrawTest, LeavesThePixelsOfTheDraw) {
  const ZeroFillDrawCase& c = GetParam();
  auto src = NewImage(4, 4);
  // An opaque white source means that transparent results come from the mode or the colour scale,
  // not from empty texels.
  Fill(*src, RGBA{255, 255, 255, 255});
  auto dst = NewImage(8, 8);
  Fill(*dst, kFillColour);
  // Flushed before the counter exists, so the fills above do not add to its counts.
  Flush();

  CallCounter calls(graphics_.GLContext().MutableGL());
  Draw(*dst, *src, c.quad);
  Flush();
  EXPECT_EQ(calls["glClear"], c.cleared ? 1 : 0);
  EXPECT_EQ(calls["glDrawElements"], c.cleared ? 0 : 1);

  // Read after the counts are checked, so the read-back cannot affect them.
  const Pixels got = Read(*dst);
  const auto [x0, y0, x1, y1] = c.zeroBox;
  for (int y = 0; y < 8; y++) {
    for (int x = 0; x < 8; x++) {
      // The box is half-open: {2, 2, 6, 6} takes x and y from 2 to 5, and {0, 0, 0, 0} holds no
      // pixel.
      const RGBA want = x0 <= x && x < x1 && y0 <= y && y < y1 ? RGBA{0, 0, 0, 0} : kFillColour;
      EXPECT_EQ(got[static_cast<size_t>(y * 8 + x)], want) << "at (" << x << ", " << y << ")";
    }
  }
}

// `colour` is the scale of all four channels. Copy needs it to be 0 to write transparent black,
// while Clear does so with 1 as well.
Quad ZeroQuad(float x0, float y0, float x1, float y1, CompositeMode mode, float colour) {
  Quad q{x0, y0, x1, y1, 0, 0, 4, 4};
  q.Color = {colour, colour, colour, colour};
  q.State.Mode = mode;
  return q;
}

// Region is position and size, unlike the corner pairs of zeroBox: region {2, 2, 4, 4} matches box
// {2, 2, 6, 6}.
Quad WithRegion(Quad q, Region r) {
  q.State.DstRegion = r;
  return q;
}

INSTANTIATE_TEST_SUITE_P(
    Draws, ZeroFillDrawTest,
    ::testing::Values(
        ZeroFillDrawCase{"CopyOfZeroColourClearsTheImage", ZeroQuad(0, 0, 8, 8, CompositeModeCopy, 0), true,
                         {0, 0, 8, 8}},
        // Fill of (2, 2)-(6, 6): exactly its 16 pixels.
        ZeroFillDrawCase{"ClearsOnlyTheRegion",
                         WithRegion(ZeroQuad(0, 0, 8, 8, CompositeModeClear, 1), {2, 2, 4, 4}), true,
                         {2, 2, 6, 6}},
        ZeroFillDrawCase{"QuadSmallerThanTheRegionIsDrawn", ZeroQuad(0, 0, 5, 3, CompositeModeClear, 1), false,
                         {0, 0, 5, 3}},
        ZeroFillDrawCase{"SourceOverOfZeroColourKeepsEveryPixel", ZeroQuad(0, 0, 8, 8, CompositeModeSourceOver, 0),
                         false, {0, 0, 0, 0}},
        // The colour scale applies after the matrix: transparent, but drawn.
        ZeroFillDrawCase{"ColourMatrixIsDrawn",
                         [] {
                           Quad q = ZeroQuad(0, 0, 8, 8, CompositeModeCopy, 0);
                           // A matrix other than the identity rules out the clear, though the zero
                           // scale still leaves all 64 pixels transparent.
                           q.ColorM = affine::Identity()->Translate(0, 0, 0, 1);
                           return q;
                         }(),
                         false, {0, 0, 8, 8}}),
    [](const ::testing::TestParamInfo<ZeroFillDrawCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veskel::graphicsdriver::opengl
