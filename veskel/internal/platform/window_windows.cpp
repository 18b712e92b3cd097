/*
 * Gives out the Win32 HWND that GLFW holds for the window, as a plain integer.
 */
#include <windows.h>

#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

#include "veskel/internal/platform/native.h"

namespace veskel::platform {

uintptr_t Window::Win32Handle() const { return reinterpret_cast<uintptr_t>(glfwGetWin32Window(native_->window)); }

}  // namespace veskel::platform
