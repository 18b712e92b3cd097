// Monitors as the window system lists them, and what the engine reads of
// them: position in the virtual desktop and current video mode (device
// pixels) and the content scale (device pixels per device-independent
// pixel).
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace veskel::platform {

// A monitor handle; the zero value is none.
struct Monitor {
  void* Handle = nullptr;
  explicit operator bool() const { return Handle != nullptr; }
  bool operator==(const Monitor&) const = default;
};

struct VideoMode {
  int Width = 0;
  int Height = 0;
  int RefreshRate = 0;
};

// In the window system's order; the first is the primary monitor.
std::vector<Monitor> Monitors();
Monitor PrimaryMonitor();
std::pair<int, int> MonitorPosition(Monitor monitor);
VideoMode CurrentVideoMode(Monitor monitor);
// The horizontal content scale; 0 when the system does not know it yet.
float ContentScale(Monitor monitor);
// Called on the main thread whenever a monitor is connected or
// disconnected.
void SetMonitorCallback(std::function<void()> f);

}  // namespace veskel::platform
