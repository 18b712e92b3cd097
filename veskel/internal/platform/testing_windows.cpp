/*
 * Asks Win32 about the window behind a GLFW handle, and gives the empty answer for what Windows
 * does not offer these tests.
 */
#include "veskel/internal/platform/native.h"
#include "veskel/internal/platform/testing.h"

#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>

namespace veskel::platform {

// Windows gives the focus only to the foreground program's own request.
bool FocusForTesting(const Window*) { return false; }

bool ShownForTesting(const Window& window) {
  // Reads the visible style, so a window covered by others still counts.
  return IsWindowVisible(glfwGetWin32Window(window.native().window)) != 0;
}

std::optional<std::vector<uint64_t>> CursorImageForTesting(const Window& window) {
  HWND hwnd = glfwGetWin32Window(window.native().window);
  // GetCursor reads the calling thread's cursor, and a message sent within one thread runs the
  // window procedure before SendMessageW returns.
  if (GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) return std::nullopt;
  SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return std::vector<uint64_t>{reinterpret_cast<uintptr_t>(GetCursor())};
}

std::optional<std::pair<std::string, std::string>> ClassNameForTesting(const Window&) { return std::nullopt; }

std::unique_ptr<XResources> SetXResourcesForTesting(const std::string&) { return nullptr; }

}  // namespace veskel::platform
