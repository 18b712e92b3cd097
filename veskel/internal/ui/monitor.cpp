// Monitors of the run loop: the cached list, the monitor the window is on
// and the monitor under the cursor at start-up.
#include "base/fatal.h"
#include "veskel/internal/devicescale/devicescale.h"
#include "veskel/internal/platform/system.h"
#include "veskel/internal/ui/ui.h"

namespace veskel::ui {

void UserInterface::updateMonitors() {
  forgetWindowMonitor();
  monitors_.clear();
  for (platform::Monitor m : platform::Monitors()) {
    auto [x, y] = platform::MonitorPosition(m);
    monitors_.push_back({m, platform::CurrentVideoMode(m), x, y});
  }
  devicescale::ClearCache();
}

void UserInterface::ensureMonitors() {
  if (monitors_.empty()) updateMonitors();
}

const UserInterface::MonitorRecord* UserInterface::monitorFromPosition(int64_t x, int64_t y) {
  ensureMonitors();
  for (const MonitorRecord& r : monitors_) {
    if (r.X <= x && x < r.X + r.Mode.Width && r.Y <= y && y < r.Y + r.Mode.Height) return &r;
  }
  return nullptr;
}

platform::Monitor UserInterface::currentMonitor() {
  if (!window_) return initMonitor_;
  const auto now = std::chrono::steady_clock::now();
  if (windowMonitor_ && now - windowMonitorAt_ < std::chrono::seconds(1)) return *windowMonitor_;
  platform::Monitor m = monitorFromWindow();
  if (!m) m = platform::PrimaryMonitor();
  windowMonitor_ = m;
  windowMonitorAt_ = now;
  return m;
}

const UserInterface::MonitorRecord* UserInterface::recordOf(platform::Monitor monitor) {
  ensureMonitors();
  for (const MonitorRecord& r : monitors_) {
    if (r.M == monitor) return &r;
  }
  return nullptr;
}

platform::Monitor UserInterface::monitorFromWindow() {
  if (platform::Monitor m = window_->FullscreenMonitor()) return m;
  if (platform::Monitor m = monitorFromWindowByOS()) return m;
  auto [x, y] = window_->Position();
  if (const MonitorRecord* r = monitorFromPosition(x, y)) return r->M;
  return {};
}

platform::Monitor UserInterface::monitorFromWindowByOS() {
  std::optional<std::pair<int, int>> origin = platform::MonitorOriginOfWindow(*window_);
  if (!origin) return {};
  ensureMonitors();
  for (const MonitorRecord& r : monitors_) {
    if (r.X == origin->first && r.Y == origin->second) return r.M;
  }
  return {};
}

base::Result<platform::Monitor> UserInterface::initialMonitorByOS() {
  base::Result<std::pair<int, int>> cursor = platform::CursorPosition();
  if (!cursor) return std::unexpected(cursor.error());
  if (const MonitorRecord* r = monitorFromPosition(cursor->first, cursor->second)) return r->M;
  return platform::Monitor{};
}

double UserInterface::deviceScaleFactor(platform::Monitor monitor) {
  if (!monitor) return 1;
  // The listed place: the list is read again whenever a monitor comes or
  // goes.
  if (const MonitorRecord* r = recordOf(monitor)) return devicescale::GetAt(r->X, r->Y);
  auto [x, y] = platform::MonitorPosition(monitor);
  return devicescale::GetAt(x, y);
}

double UserInterface::DeviceScaleFactor() {
  if (!IsRunning()) return initialize(), initDeviceScaleFactor_;
  double s = 1;
  onMain([&] { s = deviceScaleFactor(currentMonitor()); });
  return s;
}

}  // namespace veskel::ui
