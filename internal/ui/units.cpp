#include "internal/ui/units.h"

#include "internal/input/input.h"
#include "internal/lang/lang.h"
#include "veskel/geom.h"

namespace ui {

veskel::GeoM PlaceImage(int64_t x, int64_t y, int64_t targetWidth) {
  veskel::GeoM g;
  g.Translate(static_cast<double>(x), static_cast<double>(y));
  g.Scale(TileScale, TileScale);
  if (lang::IsCurrentLangRTL()) {
    const double w = static_cast<double>(targetWidth);
    g.Translate(-w / 2, 0);
    g.Scale(-1, 1);
    g.Translate(w / 2, 0);
  }
  return g;
}

int64_t TextX(int64_t x, int64_t targetWidth) {
  if (!lang::IsCurrentLangRTL()) return x;
  return 2 * (targetWidth / 2) - x;
}

bool IncludesInput(const input::State& input, int64_t offsetX, int64_t offsetY, const veskel::Rectangle& region,
                   int64_t screenWidth) {
  auto [px, py] = input.Position();
  // Integer division truncates toward zero, as the unit conversion does.
  int64_t ux = px / TileScale;
  const int64_t uy = py / TileScale;
  if (lang::IsCurrentLangRTL()) ux = 2 * ((screenWidth / TileScale) / 2) - ux;
  return region.Contains(ux - offsetX, uy - offsetY);
}

}  // namespace ui
