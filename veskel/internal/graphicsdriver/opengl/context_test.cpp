/*
 * Checks plain GL calls through the window fixture, with no driver code involved: clears must read
 * back as exact bytes, a scissored clear must change only its rectangle, and functions looked up
 * by name must work on a buffer object. The tests draw with clearTo and compare what ReadPixels
 * returns, a list of rows each kWidth pixels long.
 */
#include <array>

#include "veskel/internal/platform/glfixture.h"

namespace veskel::graphicsdriver::opengl {
namespace {

using platform::GLFixture;
using platform::RGBA;

using ContextTest = GLFixture;

// Scales bytes to GL's 0 to 1 range, so 51 becomes 0.2. glClear obeys the scissor test, so the
// caller's scissor state decides how much is filled.
void clearTo(RGBA c) {
  glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

TEST_F(ContextTest, ClearReadsBackExactBytes) {
  const RGBA colours[] = {
      {0, 0, 0, 0}, {255, 255, 255, 255}, {255, 0, 0, 255}, {51, 153, 230, 255}, {1, 128, 254, 17},
  };
  for (RGBA c : colours) {
    clearTo(c);
    std::vector<RGBA> pixels = ReadPixels(0, 0, kWidth, kHeight);
    for (size_t i = 0; i < pixels.size(); i++) {
      ASSERT_EQ(pixels[i], c) << "pixel " << i % kWidth << "," << i / kWidth;
    }
  }
}

TEST_F(ContextTest, ScissoredClearTouchesOnlyTheRectangle) {
  const RGBA outside{10, 20, 30, 255};
  const RGBA inside{200, 100, 50, 255};
  const int x0 = 5, y0 = 7, w = 20, h = 11;
  clearTo(outside);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x0, y0, w, h);
  clearTo(inside);
  glDisable(GL_SCISSOR_TEST);

  std::vector<RGBA> pixels = ReadPixels(0, 0, kWidth, kHeight);
  for (int y = 0; y < kHeight; y++) {
    for (int x = 0; x < kWidth; x++) {
      // The rectangle is half-open: columns 5 to 24 and rows 7 to 17 are inside, which is why (24,
      // 17) is inside below and (24, 18) is not.
      bool in = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
      ASSERT_EQ(pixels[static_cast<size_t>(y * kWidth + x)], in ? inside : outside) << "pixel " << x << "," << y;
    }
  }
  // A sub-rectangle read starts at its own corner.
  EXPECT_EQ(ReadPixels(x0, y0, 1, 1)[0], inside);
  EXPECT_EQ(ReadPixels(x0 - 1, y0, 1, 1)[0], outside);
  EXPECT_EQ(ReadPixels(x0 + w - 1, y0 + h - 1, 1, 1)[0], inside);
  EXPECT_EQ(ReadPixels(x0 + w - 1, y0 + h, 1, 1)[0], outside);
}

// Everything past OpenGL 1.1 comes through the window's resolver; a buffer
// object written and read back shows the resolved functions are callable.
TEST_F(ContextTest, EntryPointsResolvedByName) {
  auto genBuffers = Proc<PFNGLGENBUFFERSPROC>("glGenBuffers");
  auto bindBuffer = Proc<PFNGLBINDBUFFERPROC>("glBindBuffer");
  auto bufferData = Proc<PFNGLBUFFERDATAPROC>("glBufferData");
  auto bufferSubData = Proc<PFNGLBUFFERSUBDATAPROC>("glBufferSubData");
  auto getBufferSubData = Proc<PFNGLGETBUFFERSUBDATAPROC>("glGetBufferSubData");
  auto deleteBuffers = Proc<PFNGLDELETEBUFFERSPROC>("glDeleteBuffers");
  // Ends the test if a lookup recorded a failure, before any of the pointers is called.
  ASSERT_FALSE(HasFailure());

  GLuint buffer = 0;
  genBuffers(1, &buffer);
  ASSERT_NE(buffer, 0u);
  bindBuffer(GL_ARRAY_BUFFER, buffer);
  const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  bufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STATIC_DRAW);
  const std::uint8_t patch[3] = {90, 91, 92};
  // Replaces bytes 2 to 4, so 3, 4, 5 become 90, 91, 92 and both neighbours must survive.
  bufferSubData(GL_ARRAY_BUFFER, 2, sizeof patch, patch);

  std::array<std::uint8_t, 8> back{};
  getBufferSubData(GL_ARRAY_BUFFER, 0, back.size(), back.data());
  EXPECT_EQ(back, (std::array<std::uint8_t, 8>{1, 2, 90, 91, 92, 6, 7, 8}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  deleteBuffers(1, &buffer);
}

}  // namespace
}  // namespace veskel::graphicsdriver::opengl
