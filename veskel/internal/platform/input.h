// The window's keyboard and mouse, as the engine's input poll reads them:
// which keys and mouse buttons are down and where the cursor is at the
// moment of asking, and the typed characters and wheel movements that
// event processing (Window::PollEvents) delivers to handlers.
//
//   auto devices = platform::InputDevices::New(window, {.Char = onChar, .Scroll = onScroll});
//   platform::Window::PollEvents();            // handlers run in here
//   bool down = devices->KeyDown(keyIndex);    // the engine's key numbers
//
// Keys are numbered as the engine numbers its physical keys: the letters A
// to Z first, then the other keys in alphabetical order of their names.
// Everything here runs on the thread that made the window.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "base/error.h"
#include "veskel/internal/platform/window.h"

namespace veskel::platform {

// The physical keys the window reports (the engine's keys 0 to 104) and the
// mouse buttons (left, right, middle).
inline constexpr int PhysicalKeyCount = 105;
inline constexpr int MouseButtonCount = 3;

struct InputHandlers {
  // A typed character, whatever the modifier keys.
  std::function<void(char32_t)> Char;
  // A wheel or touchpad scroll, as the window system reports its offsets.
  std::function<void(double, double)> Scroll;
};

class InputDevices {
 public:
  // Starts delivering the window's typed characters and scrolls to
  // `handlers`; they stop when the returned object or the window is
  // destroyed. One at a time per window. Once the window is gone, nothing
  // is down.
  static std::unique_ptr<InputDevices> New(Window& window, InputHandlers handlers);
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;
  ~InputDevices();

  // Whether the window is still there.
  bool Attached() const;
  // Whether the physical key `key` (0 to PhysicalKeyCount - 1) is down.
  bool KeyDown(int key) const;
  // Whether mouse button `button` (0 to MouseButtonCount - 1) is down.
  bool MouseButtonDown(int button) const;
  // The cursor relative to the window's client area, in pixels.
  std::pair<double, double> CursorPosition() const;

  struct Native;

 private:
  friend class Window;
  explicit InputDevices(std::unique_ptr<Native> native);
  // Called as the window goes: the devices let go of it.
  static void WindowDestroyed(GLFWwindow* window);

  std::unique_ptr<Native> native_;
};

// Whether a typed character is one a game receives: a letter, mark,
// number, punctuation or symbol of Unicode's general categories, or the
// space U+0020. Controls, format characters, other spaces, separators,
// surrogates and unassigned code points are dropped.
bool IsPrintable(char32_t c);

}  // namespace veskel::platform
