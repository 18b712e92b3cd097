/*
 * Holds the geometry the widgets share, asking for the current language at each call, so a
 * language switch takes effect without rebuilding any widget.
 */
#include "internal/ui2/node.h"

#include <algorithm>

#include "internal/input/input.h"
#include "internal/lang/lang.h"
#include "veskel/geom.h"

namespace ui2 {

veskel::Rectangle Rect(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

int64_t MirrorX(int64_t x, int64_t width) {
  // Unsigned arithmetic wraps, so an extreme x causes no signed overflow.
  return static_cast<int64_t>(2 * static_cast<uint64_t>(width / 2) - static_cast<uint64_t>(x));
}

bool IncludesInput(const input::State& input, int64_t offsetX, int64_t offsetY, const veskel::Rectangle& region,
                   int64_t screenWidth) {
  auto [x, y] = input.Position();
  if (lang::IsCurrentLangRTL()) x = MirrorX(x, screenWidth);
  return region.Contains(x - offsetX, y - offsetY);
}

void MirrorPicture(veskel::GeoM& geoM, int64_t targetWidth, bool unmirrored, int64_t left, double scaledWidth) {
  if (!lang::IsCurrentLangRTL()) return;
  const double w = static_cast<double>(targetWidth);
  if (unmirrored) {
    // With a target of 100, left 25 and width 15 the shift is 35, which moves the box from 25..40
    // to 60..75.
    geoM.Translate(w - 2 * static_cast<double>(left) - scaledWidth, 0);
    return;
  }
  geoM.Translate(-w / 2, 0);
  geoM.Scale(-1, 1);
  geoM.Translate(w / 2, 0);
}

}  // namespace ui2
