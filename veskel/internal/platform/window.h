// The window system seam of the engine: a window with an OpenGL 2.1 context
// (over GLFW), its events and the lookup of GL entry points. Only this
// package touches the window system; the layers above take what they need
// from it as arguments (the OpenGL driver its entry-point resolver).
//
//   auto window = platform::Window::New({.Width = 1280, .Height = 720, .Title = "Veskel"});
//   if (!window) return window.error();
//   graphics.SetProcResolver(platform::Window::ProcAddress);
//   while (!(*window)->ShouldClose()) { ...; (*window)->SwapBuffers(); platform::Window::PollEvents(); }
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "base/error.h"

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
  // Escape asks the window to close.
  bool CloseOnEscape = false;
};

class Window {
 public:
  // Opens the window with an OpenGL 2.1 context (8 alpha and 8 stencil
  // bits) current on the calling thread.
  static base::Result<std::unique_ptr<Window>> New(const WindowOptions& options);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  // The entry point of that GL name in the current context; null when the
  // window system knows it to be missing (GLX hands out an address for any
  // name, so the caller checks the extensions it relies on).
  static GLProc ProcAddress(const char* name);
  // Handles the pending events of every window.
  static void PollEvents();

  void MakeContextCurrent();
  // 0: swaps do not wait for the display; 1: each waits for one refresh.
  void SetSwapInterval(int interval);
  void SwapBuffers();
  bool ShouldClose() const;
  std::pair<int, int> FramebufferSize() const;
  // The window's HWND, for a driver that presents by itself (the Windows
  // build only).
  uintptr_t Win32Handle() const;

 private:
  struct Native;
  explicit Window(std::unique_ptr<Native> native);

  std::unique_ptr<Native> native_;
};

}  // namespace veskel::platform
