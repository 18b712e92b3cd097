// The game's window: its size in device-independent pixels (DIP), size
// limits, resizing mode, title, icon, fullscreen, cursor mode and
// position. Before RunGame these store start settings; while the game
// runs they act on the window (from the game's thread).
//
//   veskel::SetWindowResizingMode(veskel::WindowResizingModeOnlyFullscreenEnabled);
//   veskel::SetWindowSizeLimits(480, 270, -1, -1);
//   veskel::SetWindowSize(1280, 720);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace veskel {

class Image;

enum WindowResizingMode : int {
  // Neither the user nor fullscreen changes the size.
  WindowResizingModeDisabled = 0,
  // Only the fullscreen switch changes it.
  WindowResizingModeOnlyFullscreenEnabled = 1,
  // The user can resize the window.
  WindowResizingModeEnabled = 2,
};

enum CursorMode : int {
  CursorModeVisible = 0,
  CursorModeHidden = 1,
  CursorModeCaptured = 2,
};

// The cursor over the window: the default arrow or one of the system's
// standard cursors.
enum CursorShape : int {
  CursorShapeDefault = 0,
  CursorShapeText = 1,
  CursorShapeCrosshair = 2,
  CursorShapePointer = 3,
  CursorShapeEWResize = 4,
  CursorShapeNSResize = 5,
};

// A width or height <= 0 stops the program. The size is kept inside the
// limits; it stays the windowed size while fullscreen.
void SetWindowSize(int64_t width, int64_t height);
std::pair<int64_t, int64_t> WindowSize();
// Negative: no limit. A minimum above its maximum gives way to it.
void SetWindowSizeLimits(int64_t minWidth, int64_t minHeight, int64_t maxWidth, int64_t maxHeight);
void WindowSizeLimits(int64_t* minWidth, int64_t* minHeight, int64_t* maxWidth, int64_t* maxHeight);
void SetWindowResizingMode(WindowResizingMode mode);
WindowResizingMode WindowResizingModeValue();
void SetWindowTitle(const std::string& title);
// The window's class, by which the desktop groups the program's windows and
// finds its name and icon (X11's WM_CLASS, instance and class both): given
// before the run, the window is made with it; while it runs, the window
// takes it at once. Empty: the window system's default. A Windows window
// keeps the class the window system made it with.
void SetWindowClassName(const std::string& name);
// Applied between frames while the window is not fullscreen.
void SetWindowIcon(std::vector<std::shared_ptr<Image>> images);
bool IsFullscreen();
// Fullscreen at the monitor's current video mode; leaving it restores the
// windowed size and position.
void SetFullscreen(bool fullscreen);
void SetCursorMode(CursorMode mode);
CursorMode CursorModeValue();
// Applied to the window at its creation, and at once while it runs.
void SetCursorShape(CursorShape shape);
CursorShape CursorShapeValue();
bool IsScreenTransparent();
// The current monitor's size in DIP.
std::pair<int64_t, int64_t> ScreenSizeInFullscreen();
// Relative to the current monitor's top-left corner; kept clear of the
// monitor's edges so the title bar stays reachable.
void SetWindowPosition(int64_t x, int64_t y);
std::pair<int64_t, int64_t> WindowPosition();
// Device pixels per DIP of the window's monitor.
double DeviceScaleFactor();

}  // namespace veskel
