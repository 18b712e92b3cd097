#include "veskel/internal/platform/glfixture.h"

#include <cstdio>

namespace veskel::platform {

void GLFixture::SetUp() {
  // Windows keeps decorated windows wider than the framebuffer wanted here.
  base::Result<std::unique_ptr<Window>> window = Window::New(
      {.Width = kWidth, .Height = kHeight, .Title = "glfixture", .Visible = false, .Decorated = false});
  ASSERT_TRUE(window) << window.error().Message();
  window_ = std::move(*window);
  EXPECT_EQ(window_->FramebufferSize(), (std::pair<int, int>{kWidth, kHeight}));

  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  int major = 0;
  int minor = 0;
  ASSERT_EQ(std::sscanf(version, "%d.%d", &major, &minor), 2) << version;
  ASSERT_GE(major * 10 + minor, 21) << version;
}

void GLFixture::TearDown() { window_.reset(); }

std::vector<RGBA> GLFixture::ReadPixels(int x, int y, int width, int height) {
  std::vector<RGBA> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  return pixels;
}

}  // namespace veskel::platform
