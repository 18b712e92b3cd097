// The filters and address modes of the built-in programs against a CPU
// model of the same formulas over GL's nearest, clamped texel fetch:
// nearest exact, linear and screen within 1 of 255.
#include <cmath>

#include "base/format.h"
#include "veskel/internal/graphicsdriver/opengl/gltest.h"

namespace veskel::graphicsdriver::opengl {
namespace {

constexpr int kTexture = 16;

using Vec2 = std::array<double, 2>;
using Colour = std::array<double, 4>;

// A source texture whose every texel differs from its neighbours.
Pixels Pattern() {
  // The factors make each channel change from texel to texel. Alpha falls by 3 for each step right
  // or down, from 255 to 165 at the far corner, so it is never 0 and a transparent result can only
  // come from an address mode.
  Pixels p;
  for (int y = 0; y < kTexture; y++) {
    for (int x = 0; x < kTexture; x++) {
      p.push_back({static_cast<uint8_t>((x * 53 + y * 17) % 256), static_cast<uint8_t>((x * 29 + y * 71) % 256),
                   static_cast<uint8_t>((x * 7 + y * 113) % 256), static_cast<uint8_t>(255 - (x + y) * 3)});
    }
  }
  return p;
}

// The CPU side of the fragment shader, positions in texture coordinates.
class Model {
 public:
  Model(const Pixels& texels, Address address, const Region& region)
      : texels_(texels),
        address_(address),
        left_(region.X),
        top_(region.Y),
        right_(region.X + region.Width),
        bottom_(region.Y + region.Height) {}

  // GL_NEAREST with GL_CLAMP_TO_EDGE.
  Colour Fetch(const Vec2& p) const {
    // Floors to a texel index and clamps it to the texture: 1.0 gives 16, which becomes 15, and a
    // negative position gives 0.
    auto index = [](double v) { return std::clamp(static_cast<int>(std::floor(v * kTexture)), 0, kTexture - 1); };
    const RGBA c = texels_[static_cast<size_t>(index(p[1]) * kTexture + index(p[0]))];
    return {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
  }

  Vec2 Adjust(const Vec2& p) const {
    if (address_ != AddressRepeat) return p;
    // Wraps v into the range from o up to o + size. In texels, with o = 4 and size = 6, position 2
    // gives d = -2, floor(-2 / 6) = -1 and so 4 + 4 = 8. Truncating instead of flooring would
    // leave positions before o outside the region.
    auto wrap = [](double v, double o, double size) {
      const double d = v - o;
      return o + (d - size * std::floor(d / size));
    };
    return {wrap(p[0], left_, right_ - left_), wrap(p[1], top_, bottom_ - top_)};
  }

  Colour Nearest(Vec2 pos) const {
    // Skips the region altogether; only the clamp in Fetch applies.
    if (address_ == AddressUnsafe) return Fetch(pos);
    pos = Adjust(pos);
    // Half-open, so the left and top edges are drawn and the right and bottom ones are not.
    // Wrapped positions fall inside.
    if (left_ <= pos[0] && pos[0] < right_ && top_ <= pos[1] && pos[1] < bottom_) return Fetch(pos);
    return {0, 0, 0, 0};
  }

  Colour Linear(const Vec2& pos) const {
    const double t = 1.0 / kTexture;
    // The two corners lie half a texel either side of the position. The extra 1/512 of a texel
    // keeps them off texel boundaries: at the centre of texel 4, p0 is at about 4.002 and p1 at
    // 5.002, so texel 4 gets nearly all the weight.
    Vec2 p0 = {pos[0] - t / 2 + t / 512, pos[1] - t / 2 + t / 512};
    Vec2 p1 = {pos[0] + t / 2 + t / 512, pos[1] + t / 2 + t / 512};
    if (address_ != AddressUnsafe) {
      // Each corner wraps by itself, so a blend across the region's edge takes texels from the
      // opposite side.
      p0 = Adjust(p0);
      p1 = Adjust(p1);
    }
    Colour c0 = Fetch(p0), c1 = Fetch({p1[0], p0[1]}), c2 = Fetch({p0[0], p1[1]}), c3 = Fetch(p1);
    if (address_ != AddressUnsafe) {
      const Colour zero{};
      // c0 and c2 share p0's column, c0 and c1 its row, and likewise for p1. p0 is tested only
      // against the left and top, p1 only against the right and bottom.
      if (p0[0] < left_) c0 = c2 = zero;
      if (p0[1] < top_) c0 = c1 = zero;
      if (right_ <= p1[0]) c1 = c3 = zero;
      if (bottom_ <= p1[1]) c2 = c3 = zero;
    }
    // How far p0 lies into its texel is the weight of the samples at p1, horizontally and then
    // vertically.
    const Vec2 rate = {Fract(p0[0] * kTexture), Fract(p0[1] * kTexture)};
    return Mix(Mix(c0, c1, rate[0]), Mix(c2, c3, rate[0]), rate[1]);
  }

  Colour Screen(const Vec2& pos, double scale) const {
    const double t = 1.0 / kTexture;
    // Half a destination pixel in texture coordinates. At a scale of 2.5 that is 0.0125, so the
    // corners are 0.4 texels apart and often fall in the same texel.
    const double h = t / 2 / scale;
    const Vec2 p0 = {pos[0] - h + t / 512, pos[1] - h + t / 512};
    const Vec2 p1 = {pos[0] + h + t / 512, pos[1] + h + t / 512};
    const Colour c0 = Fetch(p0), c1 = Fetch({p1[0], p0[1]}), c2 = Fetch({p0[0], p1[1]}), c3 = Fetch(p1);
    const double centre = 1 - h;
    // Steepens the blend by the scale. At 2.5 the centre is 0.9875: a fraction of 0.7 gives (0.7 -
    // 0.9875) * 2.5 + 0.9875, about 0.27, and one below about 0.59 clamps to 0, leaving p0's texel
    // alone.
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

  // Only a reference: the pixels have to outlive the model.
  const Pixels& texels_;
  Address address_;
  double left_, top_, right_, bottom_;
};

RGBA ToBytes(const Colour& c) {
  // Rounds to the nearest byte, so 0.5 becomes 128; clamping first keeps the cast in range.
  auto b = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return {b(c[0]), b(c[1]), b(c[2]), b(c[3])};
}

int MaxDifference(RGBA a, RGBA b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

using FilterTest = DriverTest;

TEST_F(FilterTest, NearestAndLinearWithEveryAddressMode) {
  const Pixels texels = Pattern();
  auto src = NewImage(kTexture, kTexture);
  Fill(*src, texels);
  // The region (4, 4)-(10, 9) drawn from texels (2, 3)-(12, 11) at twice
  // the size, so the quad reaches past the region on every side.
  const Region pixelRegion{4, 4, 6, 5};
  // The same region as fractions of the texture, which is what the model works in, while the quad
  // takes pixels.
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
          // The pixel's centre, as the rasterizer samples it. Each pixel steps half a texel, from
          // 2.25 across and 3.25 down, so no sample falls on a texel boundary and the nearest
          // filter can be compared exactly.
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
        // The region covers 12 of 20 columns and 10 of 16 rows, so 200 of the 320 pixels should be
        // blank, well above the bound of 106.
        EXPECT_GT(transparent, kW * kH / 3) << name;
      } else if (address != AddressClampToZero) {
        EXPECT_EQ(transparent, 0) << name;
      }
    }
  }
}

TEST_F(FilterTest, ScreenFilterSharpensByTheScale) {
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

  // Screen reads neither the address mode nor the region, so these arguments have no effect on the
  // result.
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

TEST_F(FilterTest, ClampToZeroKeepsTheLeftAndTopEdgesOnly) {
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
    Quad q{0, 0, 2, 2, c.sx, c.sy, c.sx, c.sy};
    q.State.Address = AddressClampToZero;
    q.State.Mode = CompositeModeCopy;
    q.State.SrcRegion = region;
    Draw(*dst, *src, q);
    // Truncating gives the texel that starts at the edge: (4, 6.5) is column 4 of row 6, index
    // 100.
    const RGBA want = c.drawn ? texels[static_cast<size_t>(static_cast<int>(c.sy) * kTexture + static_cast<int>(c.sx))]
                              : RGBA{0, 0, 0, 0};
    EXPECT_EQ(Read(*dst), Pixels(4, want)) << c.sx << "," << c.sy;
  }
}

}  // namespace
}  // namespace veskel::graphicsdriver::opengl
