// The pixel suite: drawing through the real command queue into offscreen
// images, read back and compared with CPU references: composite modes,
// colour matrices, the even-odd rule, the scissor box, and the filters and
// address modes against a CPU model of the built-in shading's formulas over
// a nearest texel fetch (nearest exact, linear and screen within 1 of 255).
// Each driver's test binary compiles this file and instantiates PixelTest.
#include <algorithm>
#include <cmath>

#include "base/format.h"
#include "veskel/internal/graphicsdriver/drivertest/drivertest.h"

namespace veskel::graphicsdriver::drivertest {
namespace {

using Colour = std::array<double, 4>;

// Maps 0..255 to 0..1 without touching premultiplication, so callers get colours still scaled by
// their alpha.
Colour ToUnit(RGBA c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

// Clamps before scaling, so a sum such as 1.4 from an additive blend saturates at 255 as it would
// in an 8-bit target. Halves round up: 0.5 * 255 = 127.5 becomes 128.
RGBA ToBytes(const Colour& c) {
  auto b = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return {b(c[0]), b(c[1]), b(c[2]), b(c[3])};
}

// Every channel within `tolerance` of the expected one.
::testing::AssertionResult Near(const Pixels& got, const Pixels& want, int tolerance) {
  // The sizes are compared first because the loop indexes `want` by the positions of `got`.
  if (got.size() != want.size()) return ::testing::AssertionFailure() << "sizes differ";
  for (size_t i = 0; i < got.size(); i++) {
    const uint8_t g[] = {got[i].r, got[i].g, got[i].b, got[i].a};
    const uint8_t w[] = {want[i].r, want[i].g, want[i].b, want[i].a};
    for (int k = 0; k < 4; k++) {
      // The bytes are promoted to int before the subtraction, so a negative difference does not
      // wrap.
      if (std::abs(g[k] - w[k]) > tolerance) {
        return ::testing::AssertionFailure() << "pixel " << i << ": got " << ::testing::PrintToString(got[i])
                                             << ", want " << ::testing::PrintToString(want[i]);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The weight of one side of the blend for one channel; `channel` matters only to DstColor. An
// operation without a case yields -1, which none of the cases gives for colours in 0..1.
double Factor(Operation op, const Colour& s, const Colour& d, int channel) {
  switch (op) {
    case Operation::Zero:
      return 0;
    case Operation::One:
      return 1;
    case Operation::SrcAlpha:
      return s[3];
    case Operation::DstAlpha:
      return d[3];
    case Operation::OneMinusSrcAlpha:
      return 1 - s[3];
    case Operation::OneMinusDstAlpha:
      return 1 - d[3];
    case Operation::DstColor:
      return d[static_cast<size_t>(channel)];
  }
  return -1;
}

// Column i of a single row holds blend case i, so one draw covers every pair for a mode. With
// factors One and OneMinusSrcAlpha, the first pair gives green 64 + 100 * 127 / 255 = 113.8,
// stored as 114, and alpha 128 + 99.6, stored as 228.
TEST_P(PixelTest, EveryCompositeModeBlendsPremultipliedColours) {
  // Source and destination pairs, premultiplied.
  const Pixels sources = {{128, 64, 0, 128}, {255, 0, 0, 255}, {0, 0, 0, 0}, {30, 60, 90, 120}, {200, 100, 50, 200}};
  // Paired with the sources by index: the third pair has a transparent source and the fourth a
  // transparent destination, the two ends where alpha factors become 0 or 1.
  const Pixels dests = {{0, 100, 200, 200}, {0, 0, 255, 255}, {10, 20, 30, 40}, {0, 0, 0, 0}, {50, 150, 250, 255}};
  const int n = static_cast<int>(sources.size());
  auto src = NewImage(n, 1);
  Fill(*src, sources);

  for (int m = 0; m <= CompositeModeMax; m++) {
    const auto mode = static_cast<CompositeMode>(m);
    // Each mode needs a fresh destination, since the draw replaces the colours that the reference
    // blends with.
    auto dst = NewImage(n, 1);
    Fill(*dst, dests);
    Quad q{0, 0, static_cast<float>(n), 1, 0, 0, static_cast<float>(n), 1};
    q.State.Mode = mode;
    Draw(*dst, *src, q);

    const auto [sf, df] = Operations(mode);
    Pixels want;
    for (int i = 0; i < n; i++) {
      const Colour s = ToUnit(sources[static_cast<size_t>(i)]);
      const Colour d = ToUnit(dests[static_cast<size_t>(i)]);
      Colour r{};
      for (int c = 0; c < 4; c++) {
        const auto k = static_cast<size_t>(c);
        // Both factors come from the unblended s and d; writing into r keeps later channels from
        // seeing results of earlier ones.
        r[k] = s[k] * Factor(sf, s, d, c) + d[k] * Factor(df, s, d, c);
      }
      want.push_back(ToBytes(r));
    }
    // One step of 255 is allowed for the GPU's own rounding of the blend.
    EXPECT_TRUE(Near(Read(*dst), want, 1)) << CompositeModeName(mode);
  }
}

// The reference follows a fixed order: divide by alpha, apply the matrix, multiply by the new
// alpha, scale by the vertex colour, cap at alpha. Swapping the division and the matrix would
// change every translucent source, because the translation is defined on straight colour.
TEST_P(PixelTest, ColourMatrixActsOnStraightColourIncludingAlphaZero) {
  const Pixels sources = {{0, 0, 0, 0}, {255, 0, 0, 255}, {64, 32, 16, 128}, {10, 200, 90, 255}, {1, 1, 1, 2}};
  const int n = static_cast<int>(sources.size());
  auto src = NewImage(n, 1);
  Fill(*src, sources);

  // Red and green swapped, blue halved, alpha scaled by 0.75, then red
  // +0.1 and alpha +0.25.
  std::array<float, 16> body{};  // column by column
  // Element j * 4 + i feeds input channel j into output channel i, so index 1 is row 1 of column
  // 0.
  body[0 * 4 + 1] = 1;           // green <- red
  body[1 * 4 + 0] = 1;           // red <- green
  body[2 * 4 + 2] = 0.5f;
  body[3 * 4 + 3] = 0.75f;
  const Colour translate = {0.1, 0, 0, 0.25};
  const affine::ColorMPtr m = std::make_shared<affine::colorMImplBodyTranslate>(
      body, affine::Color4{static_cast<float>(translate[0]), 0, 0, static_cast<float>(translate[3])});
  const std::array<float, 4> vertexColour = {1, 0.5f, 1, 0.8f};

  auto dst = NewImage(n, 1);
  Fill(*dst, RGBA{0, 0, 0, 0});
  Quad q{0, 0, static_cast<float>(n), 1, 0, 0, static_cast<float>(n), 1};
  q.ColorM = m;
  q.Color = vertexColour;
  q.State.Mode = CompositeModeCopy;
  Draw(*dst, *src, q);

  Pixels want;
  for (RGBA p : sources) {
    Colour c = ToUnit(p);
    // Alpha zero has no straight colour, so dividing by 1 keeps it black and avoids 0 / 0. The
    // matrix then yields (0.1, 0, 0, 0.25), premultiplied (0.025, 0, 0, 0.25), and the vertex
    // colour brings it to (0.02, 0, 0, 0.2): bytes 5, 0, 0, 51.
    const double divisor = c[3] == 0 ? 1 : c[3];
    for (int k = 0; k < 3; k++) c[static_cast<size_t>(k)] /= divisor;
    Colour out{};
    for (int i = 0; i < 4; i++) {
      double v = translate[static_cast<size_t>(i)];
      for (int j = 0; j < 4; j++) v += body[static_cast<size_t>(j * 4 + i)] * c[static_cast<size_t>(j)];
      out[static_cast<size_t>(i)] = v;
    }
    // Only the three colours are multiplied, so out[3] is still the matrix's alpha for each of
    // them.
    for (int k = 0; k < 3; k++) out[static_cast<size_t>(k)] *= out[3];
    // The vertex colour, premultiplied.
    const double va = vertexColour[3];
    const Colour scale = {vertexColour[0] * va, vertexColour[1] * va, vertexColour[2] * va, va};
    for (int k = 0; k < 4; k++) out[static_cast<size_t>(k)] *= scale[static_cast<size_t>(k)];
    // A straight channel above 1 would end up larger than its alpha, which a premultiplied colour
    // must not be.
    for (int k = 0; k < 3; k++) out[static_cast<size_t>(k)] = std::min(out[static_cast<size_t>(k)], out[3]);
    want.push_back(ToBytes(out));
  }
  const Pixels got = Read(*dst);
  EXPECT_TRUE(Near(got, want, 1));
  // Transparent black becomes the translation's colour.
  EXPECT_GT(got[0].a, 0);
  // Checked apart from the reference, which would agree with a driver that skips transparent
  // pixels if it skipped them too.
  EXPECT_GT(got[0].r, 0);
}

// The vertex colour is given straight and its alpha also scales the colours: green is multiplied
// by 0.5 * 0.5 = 0.25, so 100 becomes 25, while red 200 becomes 100 and alpha 255 becomes 128.
TEST_P(PixelTest, VertexColourIsPremultipliedWithoutAMatrix) {
  auto src = NewImage(1, 1);
  Fill(*src, RGBA{200, 100, 50, 255});
  auto dst = NewImage(1, 1);
  Fill(*dst, RGBA{0, 0, 0, 0});
  Quad q{0, 0, 1, 1, 0, 0, 1, 1};
  q.Color = {1, 0.5f, 0, 0.5f};
  q.State.Mode = CompositeModeCopy;
  Draw(*dst, *src, q);
  EXPECT_TRUE(Near(Read(*dst), {ToBytes({200 / 255.0 * 0.5, 100 / 255.0 * 0.25, 0, 0.5})}, 1));
}

// Whether the pixel centre lies inside the triangle.
bool Covers(const std::array<std::array<float, 2>, 3>& t, int x, int y) {
  // For each edge the cross product tells on which side the centre lies. The first non-zero one
  // sets the expected sign, so both windings work, and a centre exactly on an edge's line is not
  // rejected by that edge.
  const double px = x + 0.5;
  const double py = y + 0.5;
  double sign = 0;
  for (int i = 0; i < 3; i++) {
    const auto& a = t[static_cast<size_t>(i)];
    const auto& b = t[static_cast<size_t>((i + 1) % 3)];
    const double cross = (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
    if (sign == 0) sign = cross;
    if (cross * sign < 0) return false;
  }
  return true;
}

// The reference counts how many triangles cover each pixel centre and expects colour only where
// the count is one.
TEST_P(PixelTest, EvenOddFillLeavesTheOverlapEmpty) {
  constexpr int kSize = 32;
  const RGBA colours[] = {{20, 180, 60, 255}, {200, 10, 90, 255}};
  std::shared_ptr<graphicscommand::Image> srcs[2];
  for (int i = 0; i < 2; i++) {
    srcs[i] = NewImage(4, 4);
    Fill(*srcs[i], colours[i]);
  }
  auto dst = NewImage(kSize, kSize);
  Fill(*dst, RGBA{0, 0, 0, 0});

  // No edge passes through a pixel centre.
  const std::array<std::array<float, 2>, 3> t1 = {{{0, 0}, {24.25f, 0}, {0, 24.25f}}};
  // Centre coordinates add up to whole numbers, while the slanted edges lie on x + y = 24.25 and x
  // + y = 40.25, and the straight ones at 0 and 8.25. No pixel therefore depends on the
  // rasteriser's tie rule.
  const std::array<std::array<float, 2>, 3> t2 = {{{8.25f, 8.25f}, {32, 8.25f}, {8.25f, 32}}};
  std::vector<float> vertices;
  for (const auto& t : {t1, t2}) {
    // A 4 x 4 image has a texture side of 16, so 2 / 16 is the middle of the image. All vertices
    // share it, which gives a flat colour.
    for (const auto& p : t) vertices.insert(vertices.end(), {p[0], p[1], 2.0f / 16, 2.0f / 16, 1, 1, 1, 1});
  }
  // Both triangles go into one draw, because the overlap has to be counted within a single fill.
  const uint16_t indices[] = {0, 1, 2, 3, 4, 5};
  for (int pass = 0; pass < 2; pass++) {
    // The second fill, in another colour, finds the stencil of the first
    // cleared again.
    const RGBA colour = colours[pass];
    // The destination is not cleared between passes. Stencil bits left by the first would flip the
    // parity of the second, and pixels covered once would keep the old colour.
    dst->DrawTriangles(
        {.Sources = {srcs[pass].get()}}, vertices, indices, affine::Identity(),
        {.Mode = CompositeModeCopy, .DstRegion = {0, 0, kSize, kSize}, .SrcRegion = {0, 0, 4, 4}, .EvenOdd = true});
    const Pixels got = Read(*dst);
    int once = 0;
    int twice = 0;
    for (int y = 0; y < kSize; y++) {
      for (int x = 0; x < kSize; x++) {
        const int covered = Covers(t1, x, y) + Covers(t2, x, y);
        once += covered == 1;
        twice += covered == 2;
        const RGBA want = covered == 1 ? colour : RGBA{0, 0, 0, 0};
        ASSERT_EQ(got[static_cast<size_t>(y * kSize + x)], want) << "pass " << pass << " pixel " << x << "," << y;
      }
    }
    // Each triangle covers 300 centres and they share 36, so 528 are covered once and 36 twice.
    // The bounds make sure that the comparison met both kinds.
    ASSERT_GT(once, 100);
    ASSERT_GT(twice, 20);
  }

}

TEST_P(PixelTest, ScissorTruncatesTheDestinationRegion) {
  constexpr int kSize = 64;
  const RGBA colour{255, 255, 255, 255};
  auto src = NewImage(1, 1);
  Fill(*src, colour);
  auto dst = NewImage(kSize, kSize);
  Fill(*dst, RGBA{0, 0, 0, 0});
  Quad q{0, 0, kSize, kSize, 0, 0, 1, 1};
  // Origin and size are truncated separately: x runs from 10 to 10 + 30 = 40. Truncating the far
  // edge instead, 10.7 + 30.9 = 41.6, would give 41 and fail at column 40.
  q.State.DstRegion = {10.7f, 20.2f, 30.9f, 40.5f};
  Draw(*dst, *src, q);

  const Pixels got = Read(*dst);
  for (int y = 0; y < kSize; y++) {
    for (int x = 0; x < kSize; x++) {
      const bool inside = x >= 10 && x < 40 && y >= 20 && y < 60;
      ASSERT_EQ(got[static_cast<size_t>(y * kSize + x)], (inside ? colour : RGBA{0, 0, 0, 0})) << x << "," << y;
    }
  }
}

// A power of two of at least 16, so image and texture have the same side and a texel position
// divided by it is a texture coordinate.
constexpr int kTexture = 16;

using Vec2 = std::array<double, 2>;

// A source texture whose every texel differs from its neighbours.
Pixels Pattern() {
  Pixels p;
  for (int y = 0; y < kTexture; y++) {
    for (int x = 0; x < kTexture; x++) {
      // Alpha falls from 255 to 165 at the far corner and never reaches 0, so a transparent result
      // can only come from the address mode, not from the texture.
      p.push_back({static_cast<uint8_t>((x * 53 + y * 17) % 256), static_cast<uint8_t>((x * 29 + y * 71) % 256),
                   static_cast<uint8_t>((x * 7 + y * 113) % 256), static_cast<uint8_t>(255 - (x + y) * 3)});
    }
  }
  return p;
}

// The CPU side of the fragment shader, positions in texture coordinates.
class Model {
 public:
  // The region is in texture coordinates, not pixels. The texels are kept by reference and must
  // outlive the model.
  Model(const Pixels& texels, Address address, const Region& region)
      : texels_(texels),
        address_(address),
        left_(region.X),
        top_(region.Y),
        right_(region.X + region.Width),
        bottom_(region.Y + region.Height) {}

  // GL_NEAREST with GL_CLAMP_TO_EDGE.
  Colour Fetch(const Vec2& p) const {
    // Positions outside the texture land on its border: 1.0 gives index 16, clamped to 15, and
    // anything negative gives 0.
    auto index = [](double v) { return std::clamp(static_cast<int>(std::floor(v * kTexture)), 0, kTexture - 1); };
    const RGBA c = texels_[static_cast<size_t>(index(p[1]) * kTexture + index(p[0]))];
    return {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
  }

  Vec2 Adjust(const Vec2& p) const {
    if (address_ != AddressRepeat) return p;
    auto wrap = [](double v, double o, double size) {
      const double d = v - o;
      // Rounding down, not towards zero, also wraps positions before the region. In texels, with
      // origin 4 and size 6, 2.25 has d = -1.75 and moves to 4 - 1.75 + 6 = 8.25, while 10 returns
      // to 4. The size must not be 0.
      return o + (d - size * std::floor(d / size));
    };
    return {wrap(p[0], left_, right_ - left_), wrap(p[1], top_, bottom_ - top_)};
  }

  Colour Nearest(Vec2 pos) const {
    if (address_ == AddressUnsafe) return Fetch(pos);
    pos = Adjust(pos);
    // The region is half open, so adjacent regions do not share an edge.
    if (left_ <= pos[0] && pos[0] < right_ && top_ <= pos[1] && pos[1] < bottom_) return Fetch(pos);
    return {0, 0, 0, 0};
  }

  Colour Linear(const Vec2& pos) const {
    const double t = 1.0 / kTexture;
    // The corners lie one texel apart around the position. The extra 1 / 512 of a texel moves p0
    // off the texel boundary when the position is exactly a texel centre, where rounding could
    // pick either neighbour.
    Vec2 p0 = {pos[0] - t / 2 + t / 512, pos[1] - t / 2 + t / 512};
    Vec2 p1 = {pos[0] + t / 2 + t / 512, pos[1] + t / 2 + t / 512};
    if (address_ != AddressUnsafe) {
      p0 = Adjust(p0);
      // Each corner wraps on its own, so a blend across the right edge takes its other half from
      // the left edge of the region.
      p1 = Adjust(p1);
    }
    Colour c0 = Fetch(p0), c1 = Fetch({p1[0], p0[1]}), c2 = Fetch({p0[0], p1[1]}), c3 = Fetch(p1);
    if (address_ != AddressUnsafe) {
      const Colour zero{};
      // Each edge blanks the two samples that share the offending coordinate: p0's x belongs to c0
      // and c2, its y to c0 and c1.
      if (p0[0] < left_) c0 = c2 = zero;
      if (p0[1] < top_) c0 = c1 = zero;
      if (right_ <= p1[0]) c1 = c3 = zero;
      if (bottom_ <= p1[1]) c2 = c3 = zero;
    }
    // At texel position 6.25, p0 is about 5.752, so texel 6 gets weight 0.752 and texel 5 the
    // rest. Wrapping keeps this fraction when the region's size is a whole number of texels.
    const Vec2 rate = {Fract(p0[0] * kTexture), Fract(p0[1] * kTexture)};
    return Mix(Mix(c0, c1, rate[0]), Mix(c2, c3, rate[0]), rate[1]);
  }

  Colour Screen(const Vec2& pos, double scale) const {
    const double t = 1.0 / kTexture;
    // Half a destination pixel in texture coordinates: 1 / 32 / 2.5 = 0.0125, with a pixel of 1 /
    // 40. The four fetches thus sit at the corners of the drawn pixel, not a texel apart as in
    // Linear.
    const double h = t / 2 / scale;
    const Vec2 p0 = {pos[0] - h + t / 512, pos[1] - h + t / 512};
    const Vec2 p1 = {pos[0] + h + t / 512, pos[1] + h + t / 512};
    const Colour c0 = Fetch(p0), c1 = Fetch({p1[0], p0[1]}), c2 = Fetch({p0[0], p1[1]}), c3 = Fetch(p1);
    const double centre = 1 - h;
    // A steeper ramp than Linear's, so most of a texel stays flat. At scale 2.5, column 2 has p0
    // at texel 0.802 and p1 at 1.202, and the rate is about 0.52, an even mix of both texels;
    // column 1, at 0.402, is clamped to 0.
    auto rate = [&](double p) { return std::clamp((Fract(p * kTexture) - centre) * scale + centre, 0.0, 1.0); };
    return Mix(Mix(c0, c1, rate(p0[0])), Mix(c2, c3, rate(p0[0])), rate(p0[1]));
  }

 private:
  static double Fract(double v) { return v - std::floor(v); }
  static Colour Mix(const Colour& a, const Colour& b, double r) {
    Colour m{};
    for (size_t i = 0; i < 4; i++) m[i] = a[i] * (1 - r) + b[i] * r;
    return m;
  }

  const Pixels& texels_;
  Address address_;
  double left_, top_, right_, bottom_;
};

int MaxDifference(RGBA a, RGBA b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

TEST_P(PixelTest, NearestAndLinearWithEveryAddressMode) {
  const Pixels texels = Pattern();
  auto src = NewImage(kTexture, kTexture);
  Fill(*src, texels);
  // The region (4, 4)-(10, 9) drawn from texels (2, 3)-(12, 11) at twice
  // the size, so the quad reaches past the region on every side.
  const Region pixelRegion{4, 4, 6, 5};
  // Sixteenths are exact in binary floating point, so the model's edge comparisons carry no
  // rounding error.
  const Region region{4.0f / kTexture, 4.0f / kTexture, 6.0f / kTexture, 5.0f / kTexture};
  constexpr int kW = 20, kH = 16;
  const double u0 = 2, v0 = 3, du = 10.0 / kW, dv = 8.0 / kH;

  for (Filter filter : {FilterNearest, FilterLinear}) {
    for (Address address : {AddressUnsafe, AddressClampToZero, AddressRepeat}) {
      const std::string name =
          base::Sprintf("filter %d, address %d", static_cast<int>(filter), static_cast<int>(address));
      auto dst = NewImage(kW, kH);
      Fill(*dst, RGBA{0, 0, 0, 0});
      Quad q{0, 0, kW, kH, 2, 3, 12, 11};
      q.State.Filter = filter;
      q.State.Address = address;
      q.State.Mode = CompositeModeCopy;
      q.State.SrcRegion = pixelRegion;
      Draw(*dst, *src, q);
      const Pixels got = Read(*dst);

      const Model model(texels, address, region);
      int transparent = 0;
      for (int y = 0; y < kH; y++) {
        for (int x = 0; x < kW; x++) {
          // Steps of half a texel put the samples at quarters (2.25, 2.75, ...), never on a texel
          // edge, which lets nearest be compared exactly. Pixel (0, 0) samples (2.25, 3.25):
          // unsafe reads texel (2, 3), clamping gives zero, and repeat reads texel (8, 8).
          const Vec2 pos = {(u0 + (x + 0.5) * du) / kTexture, (v0 + (y + 0.5) * dv) / kTexture};
          const RGBA want = ToBytes(filter == FilterNearest ? model.Nearest(pos) : model.Linear(pos));
          const RGBA g = got[static_cast<size_t>(y * kW + x)];
          transparent += g.a == 0;
          if (filter == FilterNearest) {
            ASSERT_EQ(g, want) << name << " pixel " << x << "," << y;
          } else {
            ASSERT_LE(MaxDifference(g, want), 1)
                << name << " pixel " << x << "," << y << ": got " << ::testing::PrintToString(g) << ", want "
                << ::testing::PrintToString(want);
          }
        }
      }
      // Nearest clamping to zero blanks what lies outside the region (linear
      // clears only the samples past the region's near edges); the other
      // modes draw everywhere.
      if (address == AddressClampToZero && filter == FilterNearest) {
        // The region covers 12 x 10 = 120 of the 320 pixels, leaving 200 blank, well above the
        // bound of 106.
        EXPECT_GT(transparent, kW * kH / 3) << name;
      } else if (address != AddressClampToZero) {
        EXPECT_EQ(transparent, 0) << name;
      }
    }
  }
}

TEST_P(PixelTest, ScreenFilterSharpensByTheScale) {
  const Pixels texels = Pattern();
  auto src = NewImage(kTexture, kTexture);
  Fill(*src, texels);
  // Scale 2.5: the destination's width over the source's.
  constexpr int kSize = 40;
  auto dst = NewImage(kSize, kSize);
  Fill(*dst, RGBA{0, 0, 0, 0});
  Quad q{0, 0, kSize, kSize, 0, 0, kTexture, kTexture};
  q.State.Filter = FilterScreen;
  q.State.Mode = CompositeModeCopy;
  // Neither the vertex colour nor a matrix apply to the screen filter.
  q.Color = {0.5f, 0.5f, 0.5f, 0.5f};
  Draw(*dst, *src, q);
  const Pixels got = Read(*dst);

  // Screen fetches without looking at the address mode or the region, so these two arguments do
  // not affect the result.
  const Model model(texels, AddressUnsafe, {0, 0, 1, 1});
  for (int y = 0; y < kSize; y++) {
    for (int x = 0; x < kSize; x++) {
      const Vec2 pos = {(x + 0.5) / kSize, (y + 0.5) / kSize};
      const RGBA want = ToBytes(model.Screen(pos, 2.5));
      const RGBA g = got[static_cast<size_t>(y * kSize + x)];
      ASSERT_LE(MaxDifference(g, want), 1) << "pixel " << x << "," << y << ": got " << ::testing::PrintToString(g)
                                           << ", want " << ::testing::PrintToString(want);
    }
  }
}

// Checks the half-open rule exactly on each edge, which the quarter-texel samples of the address
// mode test never hit.
TEST_P(PixelTest, ClampToZeroKeepsTheLeftAndTopEdgesOnly) {
  const Pixels texels = Pattern();
  auto src = NewImage(kTexture, kTexture);
  Fill(*src, texels);
  const Region region{4, 4, 6, 5};
  struct Case {
    float sx, sy;
    bool drawn;
  };
  // Every vertex samples the same position, exactly on an edge.
  const Case cases[] = {
      {4, 6.5f, true},    // left edge
      {7.5f, 4, true},    // top edge
      {10, 6.5f, false},  // right edge
      {7.5f, 9, false},   // bottom edge
  };
  for (const Case& c : cases) {
    auto dst = NewImage(2, 2);
    Fill(*dst, RGBA{0, 0, 0, 0});
    // Equal source corners leave nothing to interpolate, so all four pixels sample the edge
    // itself.
    Quad q{0, 0, 2, 2, c.sx, c.sy, c.sx, c.sy};
    q.State.Address = AddressClampToZero;
    q.State.Mode = CompositeModeCopy;
    q.State.SrcRegion = region;
    Draw(*dst, *src, q);
    // Truncation picks the texel that begins at or contains the position: (4, 6.5) reads column 4
    // of row 6, index 100.
    const RGBA want = c.drawn ? texels[static_cast<size_t>(static_cast<int>(c.sy) * kTexture + static_cast<int>(c.sx))]
                              : RGBA{0, 0, 0, 0};
    EXPECT_EQ(Read(*dst), Pixels(4, want)) << c.sx << "," << c.sy;
  }
}

}  // namespace
}  // namespace veskel::graphicsdriver::drivertest
