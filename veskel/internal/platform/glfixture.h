// Test support for code that draws with OpenGL: a GoogleTest fixture that
// opens a hidden window with an OpenGL 2.1 (or newer, compatibility)
// context current on the test's thread, resolves entry points by name and
// reads pixels back. It brings the GL headers with the OpenGL 1.1
// functions, which tests call directly. A display that refuses the window
// (an X server at its client limit) is asked again for up to ten seconds;
// the test fails then with the display's state.
#pragma once

#define GLFW_INCLUDE_GLEXT
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "veskel/internal/platform/pixel.h"
#include "veskel/internal/platform/window.h"

namespace veskel::platform {

// What the window system's server tells of its state without a connection:
// on X, the display, the clients connected to it and the connections
// waiting to be taken (the kernel's record of its sockets), and the
// machine's load. Empty where there is nothing to tell (Windows).
std::string DisplayStateForTesting();

class GLFixture : public ::testing::Test {
 protected:
  // The size of the window's framebuffer.
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;

  void SetUp() override;
  void TearDown() override;

  // Resolves an entry point by name, as the driver does for everything past
  // OpenGL 1.1. Returns null (and fails the test) when it is missing.
  template <typename F>
  F Proc(const char* name) {
    GLProc p = Window::ProcAddress(name);
    EXPECT_NE(p, nullptr) << "missing OpenGL entry point " << name;
    return reinterpret_cast<F>(p);
  }

  // The pixels of a rectangle of the read framebuffer, bottom row first.
  std::vector<RGBA> ReadPixels(int x, int y, int width, int height);

  std::unique_ptr<Window> window_;
};

}  // namespace veskel::platform
