// Drawing through the real command queue into offscreen images, read back
// and compared with a CPU reference: composite modes, colour matrices, the
// even-odd rule, the scissor box and the screen image.
#include <algorithm>
#include <cmath>

#include "veskel/internal/graphicsdriver/opengl/gltest.h"

namespace veskel::graphicsdriver::opengl {
namespace {

using DrawTest = DriverTest;
using Colour = std::array<double, 4>;

Colour ToUnit(RGBA c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

RGBA ToBytes(const Colour& c) {
  auto b = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return {b(c[0]), b(c[1]), b(c[2]), b(c[3])};
}

// Every channel within `tolerance` of the expected one.
::testing::AssertionResult Near(const Pixels& got, const Pixels& want, int tolerance) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << "sizes differ";
  for (size_t i = 0; i < got.size(); i++) {
    const uint8_t g[] = {got[i].r, got[i].g, got[i].b, got[i].a};
    const uint8_t w[] = {want[i].r, want[i].g, want[i].b, want[i].a};
    for (int k = 0; k < 4; k++) {
      if (std::abs(g[k] - w[k]) > tolerance) {
        return ::testing::AssertionFailure() << "pixel " << i << ": got " << ::testing::PrintToString(got[i])
                                             << ", want " << ::testing::PrintToString(want[i]);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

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

TEST_F(DrawTest, EveryCompositeModeBlendsPremultipliedColours) {
  // Source and destination pairs, premultiplied.
  const Pixels sources = {{128, 64, 0, 128}, {255, 0, 0, 255}, {0, 0, 0, 0}, {30, 60, 90, 120}, {200, 100, 50, 200}};
  const Pixels dests = {{0, 100, 200, 200}, {0, 0, 255, 255}, {10, 20, 30, 40}, {0, 0, 0, 0}, {50, 150, 250, 255}};
  const int n = static_cast<int>(sources.size());
  auto src = NewImage(n, 1);
  Fill(*src, sources);

  for (int m = 0; m <= CompositeModeMax; m++) {
    const auto mode = static_cast<CompositeMode>(m);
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
        r[k] = s[k] * Factor(sf, s, d, c) + d[k] * Factor(df, s, d, c);
      }
      want.push_back(ToBytes(r));
    }
    EXPECT_TRUE(Near(Read(*dst), want, 1)) << CompositeModeName(mode);
  }
}

TEST_F(DrawTest, ColourMatrixActsOnStraightColourIncludingAlphaZero) {
  const Pixels sources = {{0, 0, 0, 0}, {255, 0, 0, 255}, {64, 32, 16, 128}, {10, 200, 90, 255}, {1, 1, 1, 2}};
  const int n = static_cast<int>(sources.size());
  auto src = NewImage(n, 1);
  Fill(*src, sources);

  // Red and green swapped, blue halved, alpha scaled by 0.75, then red
  // +0.1 and alpha +0.25.
  std::array<float, 16> body{};  // column by column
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
    const double divisor = c[3] == 0 ? 1 : c[3];
    for (int k = 0; k < 3; k++) c[static_cast<size_t>(k)] /= divisor;
    Colour out{};
    for (int i = 0; i < 4; i++) {
      double v = translate[static_cast<size_t>(i)];
      for (int j = 0; j < 4; j++) v += body[static_cast<size_t>(j * 4 + i)] * c[static_cast<size_t>(j)];
      out[static_cast<size_t>(i)] = v;
    }
    for (int k = 0; k < 3; k++) out[static_cast<size_t>(k)] *= out[3];
    // The vertex colour, premultiplied.
    const double va = vertexColour[3];
    const Colour scale = {vertexColour[0] * va, vertexColour[1] * va, vertexColour[2] * va, va};
    for (int k = 0; k < 4; k++) out[static_cast<size_t>(k)] *= scale[static_cast<size_t>(k)];
    for (int k = 0; k < 3; k++) out[static_cast<size_t>(k)] = std::min(out[static_cast<size_t>(k)], out[3]);
    want.push_back(ToBytes(out));
  }
  const Pixels got = Read(*dst);
  EXPECT_TRUE(Near(got, want, 1));
  // Transparent black becomes the translation's colour.
  EXPECT_GT(got[0].a, 0);
  EXPECT_GT(got[0].r, 0);
}

TEST_F(DrawTest, VertexColourIsPremultipliedWithoutAMatrix) {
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

TEST_F(DrawTest, EvenOddFillLeavesTheOverlapEmpty) {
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
  const std::array<std::array<float, 2>, 3> t2 = {{{8.25f, 8.25f}, {32, 8.25f}, {8.25f, 32}}};
  std::vector<float> vertices;
  for (const auto& t : {t1, t2}) {
    for (const auto& p : t) vertices.insert(vertices.end(), {p[0], p[1], 2.0f / 16, 2.0f / 16, 1, 1, 1, 1});
  }
  const uint16_t indices[] = {0, 1, 2, 3, 4, 5};
  for (int pass = 0; pass < 2; pass++) {
    // The second fill, in another colour, finds the stencil of the first
    // cleared again.
    const RGBA colour = colours[pass];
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
    ASSERT_GT(once, 100);
    ASSERT_GT(twice, 20);
  }

  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  // The stencil renderbuffer has the texture's size.
  const Image& image = DriverImageOf(graphics_, *dst);
  ASSERT_NE(image.stencil(), 0u);
  auto bindRenderbuffer = Proc<PFNGLBINDRENDERBUFFEREXTPROC>("glBindRenderbufferEXT");
  auto getParameter = Proc<PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC>("glGetRenderbufferParameterivEXT");
  bindRenderbuffer(GL_RENDERBUFFER, image.stencil());
  GLint w = 0;
  GLint h = 0;
  getParameter(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
  getParameter(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
  EXPECT_EQ(w, kSize);
  EXPECT_EQ(h, kSize);
}

TEST_F(DrawTest, ScissorTruncatesTheDestinationRegion) {
  constexpr int kSize = 64;
  const RGBA colour{255, 255, 255, 255};
  auto src = NewImage(1, 1);
  Fill(*src, colour);
  auto dst = NewImage(kSize, kSize);
  Fill(*dst, RGBA{0, 0, 0, 0});
  Quad q{0, 0, kSize, kSize, 0, 0, 1, 1};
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

TEST_F(DrawTest, DrawsIntoTheScreenFromItsBottomRow) {
  auto screen = graphicscommand::NewScreenFramebufferImage(kWidth, kHeight);
  auto src = NewImage(2, 2);
  const RGBA top{255, 0, 0, 255};
  const RGBA bottom{0, 0, 255, 255};
  Fill(*src, Pixels{top, top, bottom, bottom});
  // Rows 0..23 of the screen image take source row 0.
  Quad q{0, 0, kWidth, kHeight, 0, 0, 2, 2};
  q.State.Mode = CompositeModeCopy;
  Draw(*screen, *src, q);
  const Pixels got = Read(*screen);
  screen->Dispose();

  // Image row 0 is framebuffer row 0, the window's bottom row.
  const Pixels window = ReadPixels(0, 0, kWidth, kHeight);
  EXPECT_EQ(got, window);
  EXPECT_EQ(window[0], top);
  EXPECT_EQ(window[static_cast<size_t>((kHeight - 1) * kWidth)], bottom);
}

}  // namespace
}  // namespace veskel::graphicsdriver::opengl
