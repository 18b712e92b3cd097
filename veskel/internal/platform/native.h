// The window's GLFW handle, shared by the portable and the platform files
// of this package.
#pragma once

#include <GLFW/glfw3.h>

#include "veskel/internal/platform/window.h"

namespace veskel::platform {

struct Window::Native {
  GLFWwindow* window = nullptr;
};

}  // namespace veskel::platform
