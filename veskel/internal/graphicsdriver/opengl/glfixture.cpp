#include "veskel/internal/graphicsdriver/opengl/glfixture.h"

#include <cstdio>
#include <string>

namespace veskel::graphicsdriver::opengl {
namespace {

std::string lastError;

void recordError(int code, const char* description) {
  lastError = std::to_string(code) + ": " + description;
}

}  // namespace

// GLFW stays initialised for the life of the test program: under Wine,
// glfwTerminate unloads xinput1_4.dll while a thread of that library still
// runs, which crashes the process as it exits.
void GLFixture::SetUp() {
  glfwSetErrorCallback(recordError);
  ASSERT_EQ(glfwInit(), GLFW_TRUE) << "glfwInit: " << lastError;

  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  // Windows keeps decorated windows wider than the framebuffer wanted here.
  glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
  glfwWindowHint(GLFW_ALPHA_BITS, 8);
  glfwWindowHint(GLFW_STENCIL_BITS, 8);
  window_ = glfwCreateWindow(kWidth, kHeight, "glfixture", nullptr, nullptr);
  ASSERT_NE(window_, nullptr) << "glfwCreateWindow: " << lastError;
  glfwMakeContextCurrent(window_);

  int width = 0;
  int height = 0;
  glfwGetFramebufferSize(window_, &width, &height);
  ASSERT_EQ(width, kWidth);
  ASSERT_EQ(height, kHeight);

  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  int major = 0;
  int minor = 0;
  ASSERT_EQ(std::sscanf(version, "%d.%d", &major, &minor), 2) << version;
  ASSERT_GE(major * 10 + minor, 21) << version;
}

void GLFixture::TearDown() {
  if (window_ != nullptr) {
    glfwMakeContextCurrent(nullptr);
    glfwDestroyWindow(window_);
    window_ = nullptr;
  }
}

std::vector<RGBA> GLFixture::ReadPixels(int x, int y, int width, int height) {
  std::vector<RGBA> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  return pixels;
}

}  // namespace veskel::graphicsdriver::opengl
