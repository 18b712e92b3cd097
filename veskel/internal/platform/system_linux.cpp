// The Linux answers of the system seam, over X11 and the window system's
// monitor list.
#include <algorithm>
#include <string>
#include <thread>

#include "base/fatal.h"
#include "veskel/internal/platform/monitor.h"
#include "veskel/internal/platform/native.h"
#include "veskel/internal/platform/system.h"

// After the project's headers: X11 defines macros such as None and Bool.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

namespace veskel::platform {

base::Result<std::pair<int, int>> CursorPosition() {
  // Borrowed from GLFW, so it is not closed here. The X type below is spelled ::Window because
  // plain Window names the engine's class.
  Display* display = glfwGetX11Display();
  if (display == nullptr) return base::Fail("platform: CursorPosition: no X display");
  ::Window root = DefaultRootWindow(display);
  ::Window rootReturn = 0;
  ::Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int winX = 0;
  int winY = 0;
  unsigned int mask = 0;
  // XQueryPointer returns False when the pointer is not on the screen of `root`; the coordinates
  // would then not be relative to this root.
  if (!XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask)) {
    return base::Fail("platform: CursorPosition: the pointer is on another screen");
  }
  return std::pair{rootX, rootY};
}

base::Result<int> CaptionHeight() { return 0; }

// clock_nanosleep on CLOCK_MONOTONIC with an absolute time.
void SleepUntil(std::chrono::steady_clock::time_point deadline) { std::this_thread::sleep_until(deadline); }

std::optional<std::pair<int, int>> MonitorOriginOfWindow(const Window& window) {
  auto [wx, wy] = window.Position();
  auto [ww, wh] = window.Size();
  std::optional<std::pair<int, int>> best;
  // Below any real area, so the first listed monitor is taken even when the window overlaps none;
  // the result is empty only when the list is.
  long long bestArea = -1;
  for (Monitor m : Monitors()) {
    auto [mx, my] = MonitorPosition(m);
    VideoMode mode = CurrentVideoMode(m);
    // A 400x300 window at (1800,100) over two 1920x1080 monitors at (0,0) and (1920,0) overlaps
    // them by 120x300 = 36000 and 280x300 = 84000, so (1920,0) is returned. Without the clamp to
    // 0, two negative sides would multiply to a positive area.
    const long long w = std::max(0, std::min(wx + ww, mx + mode.Width) - std::max(wx, mx));
    const long long h = std::max(0, std::min(wy + wh, my + mode.Height) - std::max(wy, my));
    // Strictly greater: on a tie the monitor listed earlier stays.
    if (w * h > bestArea) {
      bestArea = w * h;
      best = std::pair{mx, my};
    }
  }
  return best;
}

uintptr_t Window::NativeHandle() const { return 0; }

void Window::SetClassName(const std::string& name) {
  Display* display = glfwGetX11Display();
  if (display == nullptr) base::Fatal("platform: SetClassName: no X display");
  // XClassHint takes non-const pointers, hence the two writable copies.
  std::string instance = name;
  std::string klass = name;
  XClassHint hint{instance.data(), klass.data()};
  XSetClassHint(display, glfwGetX11Window(native_->window), &hint);
  // Xlib buffers requests; the flush sends this one now.
  XFlush(display);
}

void HideConsoleWindow() {}

void BeforeInit() {}

}  // namespace veskel::platform
