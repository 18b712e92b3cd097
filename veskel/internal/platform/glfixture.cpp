#include "veskel/internal/platform/glfixture.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "base/format.h"

namespace veskel::platform {
namespace {

// A display that refuses a connection is asked again this often, this far
// apart: an X server at its client limit (a busy shared display, for a
// moment) takes new clients again as others end.
constexpr int OpenTries = 20;
constexpr std::chrono::milliseconds OpenPause{500};

}  // namespace

void GLFixture::SetUp() {
  // Windows keeps decorated windows wider than the framebuffer wanted here.
  const WindowOptions options{
      .Width = kWidth, .Height = kHeight, .Title = "glfixture", .Visible = false, .Decorated = false};
  base::Result<std::unique_ptr<Window>> window = Window::New(options);
  int tries = 1;
  for (; !window && tries < OpenTries; tries++) {
    std::this_thread::sleep_for(OpenPause);
    window = Window::New(options);
  }
  ASSERT_TRUE(window) << base::Sprintf("%s (in %d tries, %d ms apart); %s", window.error().Message(), tries,
                                       static_cast<int64_t>(OpenPause.count()), DisplayStateForTesting());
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
