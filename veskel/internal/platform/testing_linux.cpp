#include "veskel/internal/platform/native.h"
#include "veskel/internal/platform/testing.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

namespace veskel::platform {

bool FocusForTesting(const Window* window) {
  // A connection of its own: the window system's is not for other threads.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  ::Window target = window ? glfwGetX11Window(window->native().window) : None;
  XSetInputFocus(display, target, RevertToNone, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

}  // namespace veskel::platform
