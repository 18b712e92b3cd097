/*
 * A lookup goes through one process-wide cache: a hit returns the stored factor, while a miss asks
 * the window system and keeps the outcome, the fallback 1 included, until ClearCache empties the
 * map.
 */
#include "veskel/internal/devicescale/devicescale.h"

#include "veskel/internal/platform/monitor.h"

namespace veskel::devicescale {
namespace {

constexpr int kAttempts = 5;

// The monitor at (x, y), else the first one; the scale of none is 1.
std::optional<float> monitorScaleAt(int x, int y) {
  std::vector<platform::Monitor> monitors = platform::Monitors();
  if (monitors.empty()) return std::nullopt;
  for (platform::Monitor m : monitors) {
    if (platform::MonitorPosition(m) == std::pair{x, y}) return platform::ContentScale(m);
  }
  return platform::ContentScale(monitors.front());
}

}  // namespace

double Cache::GetAt(int x, int y) {
  // Held during the reader call too, so that two threads asking for the same new position read the
  // monitor once.
  std::lock_guard lock(m_);
  if (auto it = cache_.find({x, y}); it != cache_.end()) return it->second;
  const double s = impl(x, y);
  cache_[{x, y}] = s;
  return s;
}

void Cache::ClearCache() {
  std::lock_guard lock(m_);
  cache_.clear();
}

double Cache::impl(int x, int y) {
  for (int i = 0; i < kAttempts; ++i) {
    std::optional<float> s = reader_(x, y);
    // Without a monitor there is nothing to wait for; only a reading of 0 is tried again.
    if (!s) return 1;
    if (*s != 0) return static_cast<double>(*s);
  }
  return 1;
}

namespace {
Cache& theCache() {
  static Cache cache(monitorScaleAt);
  return cache;
}
}  // namespace

double GetAt(int x, int y) { return theCache().GetAt(x, y); }

void ClearCache() { theCache().ClearCache(); }

}  // namespace veskel::devicescale
