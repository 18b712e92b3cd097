// The window system's record of a window (the GLFW user pointer), shared
// by the files of this package: each set of callbacks keeps its functions
// here, so more sets (input) add fields without owning the record.
#pragma once

#include <GLFW/glfw3.h>

#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "veskel/internal/platform/window.h"

namespace veskel::platform {

struct Window::Native {
  GLFWwindow* window = nullptr;
  bool closeOnEscape = false;
  std::function<void(int, int)> onSize;
  std::function<void(int, int)> onPosition;
  std::function<void(int, int)> onFramebufferSize;
  std::function<void()> onClose;
};

// The record behind a GLFW window.
inline Window::Native& NativeOf(GLFWwindow* window) {
  return *static_cast<Window::Native*>(glfwGetWindowUserPointer(window));
}

// Runs `f` inside a window-system callback: a fault is kept (the first one
// wins) instead of unwinding through the window system.
void Guarded(const std::function<void()>& f);
// Rethrows the fault kept by a callback, on the calling thread.
void RethrowCallbackFault();

// The text of the window system's last error, or empty; taking it clears it.
std::string TakeError();
// Stops the program when the window system reported an error since the
// last check.
void CheckError(const char* what);

}  // namespace veskel::platform
