// What only the OpenGL driver shows of drawing: the GL state an even-odd
// fill leaves and the screen image's rows. The pixel suite that both
// drivers run is in pixel_suite_test.cpp.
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

}  // namespace
}  // namespace veskel::graphicsdriver::opengl
