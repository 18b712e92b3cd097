// The window system seam of the engine: the window with its OpenGL 2.1
// context (or none, for drivers that present by themselves), its events,
// callbacks, size, position, fullscreen monitor and attributes, the
// monitors, and the lookup of GL entry points. Only this package touches
// the window system; the layers above take what they need from it as
// arguments (the OpenGL driver its entry-point resolver).
//
//   auto window = platform::Window::New({.Width = 1280, .Height = 720, .Title = "Veskel"});
//   if (!window) return window.error();
//   graphics.SetProcResolver(platform::Window::ProcAddress);
//   while (!(*window)->ShouldClose()) { ...; (*window)->SwapBuffers(); platform::PollEvents(); }
//
// Every call runs on the process's main thread. A window-system error in a
// call that cannot fail by contract (a setter, a query) stops the program
// with the window system's text. Callbacks run inside PollEvents,
// WaitEvents and the calls that change the window; a fault thrown by one
// never unwinds through the window system: it is kept and rethrown on the
// calling thread when that call returns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "veskel/internal/platform/monitor.h"

struct GLFWwindow;

namespace veskel::platform {

// Any GL entry point, to be cast to its own type.
using GLProc = void (*)();

struct WindowOptions {
  int Width = 0;
  int Height = 0;
  std::string Title;
  bool Visible = true;
  bool Decorated = true;
  bool Resizable = true;
  bool Floating = false;
  bool FocusOnShow = true;
  bool TransparentFramebuffer = false;
  // Minimise when a fullscreen window loses focus.
  bool AutoIconify = true;
  // An OpenGL 2.1 context current on the calling thread; false: no client
  // API (the driver presents by itself).
  bool OpenGL = true;
  // Escape asks the window to close.
  bool CloseOnEscape = false;
  // The window's class (see Window::SetClassName); empty: the window
  // system's default.
  std::string ClassName;
};

// How the cursor shows over the window.
enum class Cursor : int { Normal = 0, Hidden = 1, Disabled = 2 };

// A cursor of the window system's standard set; the zero value is none
// (the system's default arrow).
struct SystemCursor {
  void* Handle = nullptr;
  explicit operator bool() const { return Handle != nullptr; }
  bool operator==(const SystemCursor&) const = default;
};
enum class StandardCursor : int { IBeam, Crosshair, Hand, HResize, VResize };

// One icon picture: straight 8-bit RGBA, rows top to bottom.
struct IconImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;
};

// Initialises the window system once (again after Terminate). Window::New
// calls it.
base::Result<> Init();
// Releases the window system; every window must be gone.
void Terminate();
// Makes one of the standard cursors; the window system frees it at
// Terminate. The window system must be initialised.
base::Result<SystemCursor> NewStandardCursor(StandardCursor shape);
// Handles the pending events of every window.
void PollEvents();
// Waits for at least one event, then handles the pending ones.
void WaitEvents();
// WaitEvents for at most `seconds`.
void WaitEventsTimeout(double seconds);

class Window {
 public:
  // Opens the window; with OpenGL its context (8 alpha and 8 stencil bits)
  // is current on the calling thread.
  static base::Result<std::unique_ptr<Window>> New(const WindowOptions& options);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  // The entry point of that GL name in the current context; null when the
  // window system knows it to be missing (GLX hands out an address for any
  // name, so the caller checks the extensions it relies on).
  static GLProc ProcAddress(const char* name);
  // Kept for callers of the first seam; the same as platform::PollEvents.
  static void PollEvents();

  void MakeContextCurrent();
  // 0: swaps do not wait for the display; 1: each waits for one refresh.
  void SetSwapInterval(int interval);
  void SwapBuffers();
  bool ShouldClose() const;
  void SetShouldClose(bool close);
  std::pair<int, int> FramebufferSize() const;

  // Sizes and positions in device pixels.
  std::pair<int, int> Size() const;
  void SetSize(int width, int height);
  std::pair<int, int> Position() const;
  void SetPosition(int x, int y);
  // -1: no limit.
  void SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);
  // The monitor the window is fullscreen on; none when windowed.
  Monitor FullscreenMonitor() const;
  // Fullscreen on `monitor` at that video mode, or windowed (monitor none)
  // at (x, y) with that size.
  void SetMonitor(Monitor monitor, int x, int y, int width, int height, int refreshRate);
  void Show();
  void Maximize();
  void SetTitle(const std::string& title);
  // The class by which the desktop groups and names the program's windows:
  // X11's WM_CLASS, its instance and class parts both. Nothing on Windows,
  // where a window keeps the class it was made with (the window system's
  // own).
  void SetClassName(const std::string& name);
  // No images: the system's default icon.
  void SetIcon(std::span<const IconImage> images);
  void SetCursorMode(Cursor mode);
  // The cursor shown over the window; none: the system's default arrow.
  void SetCursor(SystemCursor cursor);
  void SetStickyInput(bool sticky);

  // Asks the window system to raise the window and give it the keyboard
  // focus.
  void Focus();
  bool Focused() const;
  bool Iconified() const;
  bool Decorated() const;
  bool Resizable() const;
  void SetResizable(bool resizable);
  bool TransparentFramebuffer() const;

  // The native window handle (a Win32 HWND; 0 on Linux).
  uintptr_t NativeHandle() const;

  // Callbacks (sizes in device pixels); an empty function removes one.
  void SetSizeCallback(std::function<void(int, int)> f);
  // The window moved to (x, y).
  void SetPositionCallback(std::function<void(int, int)> f);
  void SetFramebufferSizeCallback(std::function<void(int, int)> f);
  void SetCloseCallback(std::function<void()> f);

  // The window system's record of this window, for the other files of
  // this package (native.h).
  struct Native;
  Native& native() const { return *native_; }

 private:
  friend class InputDevices;
  explicit Window(std::unique_ptr<Native> native);
  GLFWwindow* GLFWHandle() const;

  std::unique_ptr<Native> native_;
};

}  // namespace veskel::platform
