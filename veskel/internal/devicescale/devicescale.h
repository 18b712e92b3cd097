// Device scale factors of monitors (device pixels per device-independent
// pixel), cached by monitor position. A monitor that reports a content
// scale of 0 (the system does not know it yet) is asked again, up to five
// times, and then counts as 1.
//
//   double s = devicescale::GetAt(x, y);   // the monitor at (x, y)
//   devicescale::ClearCache();             // after a monitor change
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace veskel::devicescale {

// The content scale of the monitor at the desktop position (x, y) (the
// first listed monitor when none is there); 0 while unknown; none at all
// without a monitor.
using ScaleReader = std::function<std::optional<float>(int x, int y)>;

class Cache {
 public:
  explicit Cache(ScaleReader reader) : reader_(std::move(reader)) {}
  double GetAt(int x, int y);
  void ClearCache();

 private:
  double impl(int x, int y);

  ScaleReader reader_;
  std::mutex m_;
  std::map<std::pair<int, int>, double> cache_;
};

// The process's cache over the window system's monitors.
double GetAt(int x, int y);
void ClearCache();

}  // namespace veskel::devicescale
