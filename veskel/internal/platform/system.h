// The operating system's answers the window layer asks for beside the
// window system: the cursor position on the desktop, the height of a
// window's caption, the monitor the system places a window on, and the
// console window, and a sleep to a moment of the monotonic clock. One file
// per target answers them: Win32 calls on Windows; on Linux, X11, the
// window system's monitor list and the C library.
#pragma once

#include <chrono>
#include <optional>
#include <utility>

#include "base/error.h"

namespace veskel::platform {

class Window;

// The cursor on the desktop in device pixels (Win32 GetCursorPos; X11
// XQueryPointer on the root window).
base::Result<std::pair<int, int>> CursorPosition();
// The height of a window caption (Win32 GetSystemMetrics(SM_CYCAPTION),
// where 0 is an error). 0 on Linux: the window manager keeps the frame
// outside the client area it places, so no caption needs room.
base::Result<int> CaptionHeight();
// The top-left corner of the monitor the system counts the window on (the
// nearest one, Win32 MonitorFromWindow and GetMonitorInfoW; on Linux the
// listed monitor with the largest overlap of the window). None when there
// is no such monitor.
std::optional<std::pair<int, int>> MonitorOriginOfWindow(const Window& window);
// Releases the console window when this process owns it (Windows made it
// for the process), never a console inherited from a parent; every failure
// is ignored. Nothing on Linux.
void HideConsoleWindow();
// Sleeps until `deadline` of the monotonic clock (at once when it has
// passed), to within a fraction of a millisecond: the frame pacer's wait.
// Windows' plain sleeps round to the system's timer tick (15.6 ms unless
// raised), so there a high-resolution waitable timer does the wait.
void SleepUntil(std::chrono::steady_clock::time_point deadline);
// Runs before the window system is first initialised (Windows: keeps the
// XInput library loaded for the life of the process, see the file).
void BeforeInit();

}  // namespace veskel::platform
