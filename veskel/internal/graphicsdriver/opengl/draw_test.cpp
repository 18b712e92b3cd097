// What only the OpenGL driver shows of drawing: the GL state an even-odd
// fill leaves and the screen image's rows. The pixel suite that both
// drivers run is in pixel_suite_test.cpp.
#include <cstdlib>
#include <utility>

#include "veskel/internal/graphicsdriver/opengl/gltest.h"

namespace veskel::graphicsdriver::opengl {
namespace {

using DrawTest = DriverTest;
TEST_F(DrawTest, AnEvenOddFillLeavesTheStencilTestOffWithATextureSizedBuffer) {
  constexpr int kSize = 32;
  auto src = NewImage(4, 4);
  Fill(*src, RGBA{20, 180, 60, 255});
  auto dst = NewImage(20, kSize);
  Fill(*dst, RGBA{0, 0, 0, 0});
  Quad q{0, 0, 20, kSize, 0, 0, 4, 4};
  q.State.EvenOdd = true;
  Draw(*dst, *src, q);
  Flush();

  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  // The stencil renderbuffer has the texture's size.
  const Image& image = DriverImageOf(graphics_, *dst);
  ASSERT_NE(image.Stencil(), 0u);
  auto bindRenderbuffer = Proc<PFNGLBINDRENDERBUFFEREXTPROC>("glBindRenderbufferEXT");
  auto getParameter = Proc<PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC>("glGetRenderbufferParameterivEXT");
  bindRenderbuffer(GL_RENDERBUFFER, image.Stencil());
  GLint w = 0;
  GLint h = 0;
  getParameter(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
  getParameter(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
  EXPECT_EQ(w, kSize);
  EXPECT_EQ(h, kSize);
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

// The program GL draws with now.
ProgramNative CurrentProgram() {
  GLint p = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &p);
  return static_cast<ProgramNative>(p);
}

TEST_F(DrawTest, OnlyADrawScalingByOneAtEveryVertexLeavesTheScaleOut) {
  auto src = NewImage(2, 2);
  Fill(*src, RGBA{200, 100, 50, 255});
  auto dst = NewImage(4, 4);
  const struct {
    std::array<float, 4> colour;
    bool identity;
  } cases[] = {{{1, 1, 1, 1}, true}, {{1, 1, 1, 0.5f}, false}, {{1, 0, 1, 1}, false}, {{1, 1, 1, 1}, true}};
  for (const auto& c : cases) {
    Quad q{0, 0, 4, 4, 0, 0, 2, 2};
    q.Color = c.colour;
    Draw(*dst, *src, q);
    Flush();
    const base::Result<ProgramNative> want =
        graphics_.BuiltinProgram({false, FilterNearest, AddressUnsafe, false, c.identity});
    ASSERT_TRUE(want);
    EXPECT_EQ(CurrentProgram(), *want) << c.colour[1] << " " << c.colour[3];
  }
}

// Draws that the queue makes into one driver call: one of them off one
// keeps the scale for all, so the others pass as they are and it is scaled.
TEST_F(DrawTest, ADrawOffOneKeepsTheScaleOfTheDrawsItIsBatchedWith) {
  auto src = NewImage(2, 1);
  const Pixels source = {{200, 100, 50, 255}, {40, 80, 120, 160}};
  Fill(*src, source);
  const Pixels halved = {{100, 50, 25, 128}, {20, 40, 60, 80}};
  for (const bool scaledFirst : {false, true}) {
    auto dst = NewImage(4, 1);
    Quad plain{0, 0, 2, 1, 0, 0, 2, 1};
    plain.State.Mode = CompositeModeCopy;
    Quad half{2, 0, 4, 1, 0, 0, 2, 1};
    half.State.Mode = CompositeModeCopy;
    half.Color = {1, 1, 1, 0.5f};
    Draw(*dst, *src, scaledFirst ? half : plain);
    Draw(*dst, *src, scaledFirst ? plain : half);
    const Pixels got = Read(*dst);
    EXPECT_EQ(Pixels(got.begin(), got.begin() + 2), source) << scaledFirst;
    for (size_t i = 0; i < halved.size(); i++) {
      const RGBA g = got[i + 2], w = halved[i];
      for (const auto& [gc, wc] : {std::pair{g.r, w.r}, {g.g, w.g}, {g.b, w.b}, {g.a, w.a}}) {
        EXPECT_LE(std::abs(gc - wc), 1) << "pixel " << i + 2 << " " << scaledFirst;
      }
    }
  }
}

// The program without the scale gives the bytes of the one with it for a
// scale of one: each filter, address mode and colour matrix drawn alone (no
// scale) and batched with a draw off one elsewhere (the scale of one
// multiplied), then compared byte for byte.
TEST_F(DrawTest, LeavingOutAScaleOfOneKeepsEveryByte) {
  constexpr int kSide = 5;
  Pixels source;
  for (int i = 0; i < kSide * kSide; i++) {
    const auto a = static_cast<uint8_t>(40 + i * 9);
    source.push_back({static_cast<uint8_t>(a * (i % 3) / 2), static_cast<uint8_t>(a * (i % 5) / 4),
                      static_cast<uint8_t>(a / (1 + i % 2)), a});
  }
  auto src = NewImage(kSide, kSide);
  Fill(*src, source);
  // Red raised past alpha, so that the matrix path's clamp to alpha acts.
  std::array<float, 16> body{};
  body[0] = 0.8f;
  body[5] = 1;
  body[10] = 0.6f;
  body[15] = 0.9f;
  const affine::ColorMPtr matrix =
      std::make_shared<affine::colorMImplBodyTranslate>(body, affine::Color4{0.3f, 0, 0.05f, 0});
  for (const affine::ColorMPtr& colorM : {affine::Identity(), matrix}) {
    for (const Filter filter : {FilterNearest, FilterLinear}) {
      for (const Address address : {AddressUnsafe, AddressClampToZero, AddressRepeat}) {
        // A fractional scale and an offset, so that the linear filter
        // blends and the address modes read outside the region.
        Quad q{0.5f, 0.25f, 13.5f, 11.75f, -1, -1, kSide + 1, kSide + 1};
        q.ColorM = colorM;
        q.State.Filter = filter;
        q.State.Address = address;
        q.State.SrcRegion = {0, 0, kSide, kSide};
        auto alone = NewImage(32, 16);
        Draw(*alone, *src, q);
        auto batched = NewImage(32, 16);
        Draw(*batched, *src, q);
        Quad other = q;
        other.DX0 += 16;
        other.DX1 += 16;
        other.Color = {1, 1, 1, 0.75f};
        Draw(*batched, *src, other);
        const Pixels a = Read(*alone);
        const Pixels b = Read(*batched);
        for (int y = 0; y < 16; y++) {
          for (int x = 0; x < 16; x++) {
            const auto at = static_cast<size_t>(y * 32 + x);
            ASSERT_EQ(a[at], b[at]) << "pixel " << x << "," << y << " filter " << filter << " address " << address
                                    << " matrix " << (colorM != affine::Identity());
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace veskel::graphicsdriver::opengl
