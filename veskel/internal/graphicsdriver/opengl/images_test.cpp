// Driver images: sizes and IDs, uploads and read-back, disposal, and the
// operations the driver refuses.
#include <cstring>

#include "veskel/internal/graphicsdriver/opengl/gltest.h"

namespace veskel::graphicsdriver::opengl {
namespace {

using ImagesTest = DriverTest;

// The size GL gives the texture's level 0.
std::pair<int, int> TextureSize(TextureNative t) {
  // The raw calls below bypass the driver's context, which remembers the last texture it bound.
  // Putting the old binding back at the end keeps that memory true.
  GLint binding = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
  glBindTexture(GL_TEXTURE_2D, t);
  GLint w = 0;
  GLint h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(binding));
  return {w, h};
}

TEST_F(ImagesTest, TexturesArePowersOfTwoOfAtLeast16) {
  struct Case {
    int w, h, tw, th;
  };
  // The cases cover the floor of 16 (1 and 3 become 16), sides that are already powers of two and
  // stay (16 and 64), and sides just above one (17 becomes 32, 65 becomes 128). Width and height
  // are rounded separately.
  for (const Case& c : {Case{1, 1, 16, 16}, Case{17, 16, 32, 16}, Case{1000, 3, 1024, 16}, Case{64, 65, 64, 128}}) {
    Image& image = NewDriverImage(graphics_, c.w, c.h);
    EXPECT_EQ(TextureSize(image.Texture()), std::make_pair(c.tw, c.th)) << c.w << "x" << c.h;
    // The framebuffer size follows the texture, not the requested size, even though no framebuffer
    // has been made yet.
    EXPECT_EQ(image.FramebufferWidth(), c.tw);
    EXPECT_EQ(image.FramebufferHeight(), c.th);
    image.Dispose();
  }
}

TEST_F(ImagesTest, SizesOutOfRangeAreFatal) {
  const int max = graphics_.MaxImageSize();
  GLint glMax = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &glMax);
  EXPECT_EQ(max, glMax);

  // The requested size is checked here, before any rounding. A bad height gives the same text as a
  // bad width, so both expectations name x.
  EXPECT_EQ(PanicMessage([&] { (void)graphics_.NewImage(0, 5); }), "graphics: x must be positive");
  EXPECT_EQ(PanicMessage([&] { (void)graphics_.NewImage(5, -1); }), "graphics: x must be positive");
  // The internal size is checked: max + 1 rounds up to twice max.
  EXPECT_EQ(PanicMessage([&] { (void)graphics_.NewImage(max + 1, 1); }),
            base::Sprintf("opengl: width (%d) must be less than or equal to %d", 2 * max, max));
  EXPECT_EQ(PanicMessage([&] { (void)graphics_.NewImage(1, max + 1); }),
            base::Sprintf("opengl: height (%d) must be less than or equal to %d", 2 * max, max));
  // The screen keeps its exact size, so it has a lower bound of its own with a different message.
  EXPECT_EQ(PanicMessage([&] { (void)graphics_.NewScreenFramebufferImage(0, 100); }),
            "opengl: width (0) must be equal or more than 1");
  EXPECT_EQ(PanicMessage([&] { (void)graphics_.NewScreenFramebufferImage(100, 0); }),
            "opengl: height (0) must be equal or more than 1");
}

// Textures and the screen draw from one counter. Disposing ID 1 removes it from the lookup but
// does not free the number, so the image made after 1, 2 and 3 gets 4.
TEST_F(ImagesTest, IDsCountUpAcrossBothKindsAndAreNotReused) {
  Image& a = NewDriverImage(graphics_, 4, 4);
  base::Result<graphicsdriver::Image*> screen = graphics_.NewScreenFramebufferImage(kWidth, kHeight);
  ASSERT_TRUE(screen);
  Image& b = NewDriverImage(graphics_, 4, 4);
  EXPECT_EQ(a.ID(), 1);
  EXPECT_EQ((*screen)->ID(), 2);
  EXPECT_EQ(b.ID(), 3);
  a.Dispose();
  EXPECT_EQ(graphics_.ImageByID(1), nullptr);
  EXPECT_EQ(NewDriverImage(graphics_, 4, 4).ID(), 4);
}

TEST_F(ImagesTest, UploadsAndReadBackThroughTheQueue) {
  auto image = NewImage(5, 3);
  Pixels pixels(15);
  // Each pixel gets a different colour, so a swapped row or column shows up in the comparison. The
  // largest red value is 14 * 16 = 224, which still fits a byte.
  for (size_t i = 0; i < pixels.size(); i++) {
    pixels[i] = {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i), 255};
  }
  Fill(*image, pixels);
  // Rectangles land in order: the second overwrites part of the first.
  const uint8_t patch[] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The patch is two pixels wide and one high at x 3, y 1, so it replaces elements 8 and 9 of the
  // row-by-row array and ends exactly at the right edge.
  image->ReplacePixels(patch, {}, 3, 1, 2, 1);
  pixels[1 * 5 + 3] = {1, 2, 3, 4};
  pixels[1 * 5 + 4] = {5, 6, 7, 8};
  EXPECT_EQ(Read(*image), pixels);
}

TEST_F(ImagesTest, UploadAfterADrawFlushesOnce) {
  Image& src = NewDriverImage(graphics_, 16, 16);
  Image& dst = NewDriverImage(graphics_, 16, 16);
  const std::vector<uint8_t> bytes(16 * 16 * 4, 200);
  const ReplacePixelsArgs args[] = {{bytes, {}, 0, 0, 16, 16}};
  // Each vertex is eight floats: position, texture coordinate and four colour factors. The four
  // corners form a 16x16 quad, drawn as two triangles that share the edge between vertices 1 and
  // 2.
  const float vertices[] = {0, 0,  0, 0, 1, 1, 1, 1, 16, 0,  1, 0, 1, 1, 1, 1,
                            0, 16, 0, 1, 1, 1, 1, 1, 16, 16, 1, 1, 1, 1, 1, 1};
  const uint16_t indices[] = {0, 1, 2, 1, 2, 3};
  ASSERT_TRUE(graphics_.SetVertices(vertices, indices));

  CallCounter calls(graphics_.GLContext().MutableGL());
  ASSERT_TRUE(graphics_.DrawTriangles(
      dst.ID(), {.Sources = {src.ID()}},
      {.Mode = CompositeModeCopy, .DstRegion = {0, 0, 16, 16}, .SrcRegion = {0, 0, 1, 1}}, IdentityColorM(), 6, 0));
  // Dropping the draw's own calls leaves only those of the uploads to be counted.
  calls.Clear();
  ASSERT_TRUE(src.ReplacePixels(args));
  EXPECT_EQ(calls["glFlush"], 1);
  EXPECT_EQ(calls["glTexSubImage2D"], 1);
  ASSERT_TRUE(src.ReplacePixels(args));
  // The counter was not cleared between the two uploads, so a total still at 1 means that the
  // second one did not flush: the first had reset drawCalled_.
  EXPECT_EQ(calls["glFlush"], 1);

  // An empty list does nothing and keeps the pending draw's flush.
  ASSERT_TRUE(graphics_.DrawTriangles(
      dst.ID(), {.Sources = {src.ID()}},
      {.Mode = CompositeModeCopy, .DstRegion = {0, 0, 16, 16}, .SrcRegion = {0, 0, 1, 1}}, IdentityColorM(), 6, 0));
  calls.Clear();
  // ReplacePixels returns on an empty list before it looks at drawCalled_, so the flag survives
  // for the real upload that follows.
  ASSERT_TRUE(src.ReplacePixels({}));
  EXPECT_EQ(calls.Total(), 0);
  ASSERT_TRUE(src.ReplacePixels(args));
  EXPECT_EQ(calls["glFlush"], 1);
}

TEST_F(ImagesTest, TheScreenRefusesUploadsAndDisposesNothing) {
  base::Result<graphicsdriver::Image*> s = graphics_.NewScreenFramebufferImage(kWidth, kHeight);
  ASSERT_TRUE(s);
  Image& screen = *static_cast<Image*>(*s);
  const std::vector<uint8_t> bytes(4, 0);
  const ReplacePixelsArgs args[] = {{bytes, {}, 0, 0, 1, 1}};
  base::Result<> r = screen.ReplacePixels(args);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "opengl: ReplacePixels cannot be called on the screen");

  // Reading makes its framebuffer record, which names the default one.
  std::vector<uint8_t> buf(kWidth * kHeight * 4);
  ASSERT_TRUE(screen.ReadPixels(buf));
  CallCounter calls(graphics_.GLContext().MutableGL());
  // With the record in place, Dispose reaches its comparison with the default framebuffer. No GL
  // call at all also shows that the screen has no texture or stencil to delete.
  screen.Dispose();
  EXPECT_EQ(calls.Total(), 0);
  EXPECT_EQ(graphics_.ImageByID(1), nullptr);
}

TEST_F(ImagesTest, DisposeReleasesEveryObject) {
  Image& src = NewDriverImage(graphics_, 16, 16);
  Image& dst = NewDriverImage(graphics_, 16, 16);
  const float vertices[] = {0, 0, 0, 0, 1, 1, 1, 1, 16, 0, 1, 0, 1, 1, 1, 1, 0, 16, 0, 1, 1, 1, 1, 1};
  const uint16_t indices[] = {0, 1, 2};
  ASSERT_TRUE(graphics_.SetVertices(vertices, indices));
  // One even-odd draw is enough to give the destination both a framebuffer and a stencil
  // renderbuffer, so Dispose has all three kinds of object to release.
  ASSERT_TRUE(graphics_.DrawTriangles(dst.ID(), {.Sources = {src.ID()}},
                                      {.DstRegion = {0, 0, 16, 16}, .SrcRegion = {0, 0, 1, 1}, .EvenOdd = true},
                                      IdentityColorM(), 3, 0));
  // The handles are copied now because Dispose destroys the image they are read from.
  const TextureNative texture = dst.Texture();
  const RenderbufferNative stencil = dst.Stencil();
  ASSERT_NE(stencil, 0u);
  GLint framebuffer = 0;
  // Image does not expose its framebuffer handle. The draw leaves the destination bound, so GL can
  // be asked for it; zero would mean the window's framebuffer.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  ASSERT_NE(framebuffer, 0);

  CallCounter calls(graphics_.GLContext().MutableGL());
  dst.Dispose();
  EXPECT_EQ(calls["glDeleteFramebuffersEXT"], 1);
  EXPECT_EQ(calls["glDeleteTextures"], 1);
  EXPECT_EQ(calls["glDeleteRenderbuffersEXT"], 1);
  // The delete counts show that the calls were made; these queries show that they named the right
  // objects.
  EXPECT_FALSE(glIsTexture(texture));
  auto isRenderbuffer = Proc<PFNGLISRENDERBUFFEREXTPROC>("glIsRenderbufferEXT");
  auto isFramebuffer = Proc<PFNGLISFRAMEBUFFEREXTPROC>("glIsFramebufferEXT");
  EXPECT_FALSE(isRenderbuffer(stencil));
  EXPECT_FALSE(isFramebuffer(static_cast<GLuint>(framebuffer)));
}

TEST_F(ImagesTest, IsInvalidatedIsFatal) {
  Image& image = NewDriverImage(graphics_, 4, 4);
  EXPECT_EQ(PanicMessage([&] { image.IsInvalidated(); }), "opengl: isTexture is not implemented");
}

}  // namespace
}  // namespace veskel::graphicsdriver::opengl
