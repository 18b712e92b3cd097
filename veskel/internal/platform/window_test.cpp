#include "veskel/internal/platform/window.h"

#include <cstring>

#include "veskel/internal/platform/glfixture.h"

namespace veskel::platform {
namespace {

using WindowTest = GLFixture;

TEST_F(WindowTest, ResolvesEntryPointsOfTheCurrentContext) {
  // Past OpenGL 1.1 and from the framebuffer-object extension, as the
  // OpenGL driver asks for them.
  for (const char* name : {"glCreateProgram", "glBindFramebufferEXT", "glGenBuffers"}) {
    EXPECT_NE(Window::ProcAddress(name), nullptr) << name;
  }
  // The entry point works in this context.
  auto getIntegerv = reinterpret_cast<decltype(&glGetIntegerv)>(Window::ProcAddress("glGetIntegerv"));
  GLint viewport[4] = {};
  getIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kWidth);
  EXPECT_EQ(viewport[3], kHeight);
}

TEST_F(WindowTest, ASecondWindowTakesTheContextAndGivesItBack) {
  // Undecorated: Windows keeps decorated windows wider than this.
  base::Result<std::unique_ptr<Window>> other =
      Window::New({.Width = 32, .Height = 16, .Visible = false, .Decorated = false});
  ASSERT_TRUE(other) << other.error().Message();
  EXPECT_EQ((*other)->FramebufferSize(), (std::pair<int, int>{32, 16}));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 32);  // the new window's context is current
  EXPECT_FALSE((*other)->ShouldClose());
  other->reset();
  window_->MakeContextCurrent();
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kWidth);
}

}  // namespace
}  // namespace veskel::platform
