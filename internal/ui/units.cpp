/*
 * Converts unit positions to pixels for drawing and pointer pixels back to units for hit tests.
 * All three conversions mirror about the target's centre line, so that what is drawn and what is
 * hit agree in right-to-left languages. The overloads without a flag ask for the current language
 * on every call.
 */
#include "internal/ui/units.h"

#include "internal/input/input.h"
#include "internal/lang/lang.h"
#include "veskel/geom.h"

namespace ui {

veskel::GeoM PlaceImage(int64_t x, int64_t y, int64_t targetWidth) {
  return PlaceImage(x, y, targetWidth, lang::IsCurrentLangRTL());
}

veskel::GeoM PlaceImage(int64_t x, int64_t y, int64_t targetWidth, bool mirror) {
  veskel::GeoM g;
  // Moves before scaling, so the position is scaled too: unit 20 lands on pixel 60.
  g.Translate(static_cast<double>(x), static_cast<double>(y));
  g.Scale(TileScale, TileScale);
  if (mirror) {
    const double w = static_cast<double>(targetWidth);
    // Brings the centre line to 0, flips and moves back, so x becomes targetWidth - x: 60 on a 480
    // pixel target goes to 420.
    g.Translate(-w / 2, 0);
    g.Scale(-1, 1);
    g.Translate(w / 2, 0);
  }
  return g;
}

int64_t TextX(int64_t x, int64_t targetWidth) { return TextX(x, targetWidth, lang::IsCurrentLangRTL()); }

int64_t TextX(int64_t x, int64_t targetWidth, bool mirror) { return mirror ? 2 * (targetWidth / 2) - x : x; }

bool IncludesInput(const input::State& input, int64_t offsetX, int64_t offsetY, const veskel::Rectangle& region,
                   int64_t screenWidth) {
  return IncludesInput(input, offsetX, offsetY, region, screenWidth, lang::IsCurrentLangRTL());
}

bool IncludesInput(const input::State& input, int64_t offsetX, int64_t offsetY, const veskel::Rectangle& region,
                   int64_t screenWidth, bool mirror) {
  auto [px, py] = input.Position();
  // Integer division truncates toward zero, as the unit conversion does.
  int64_t ux = px / TileScale;
  const int64_t uy = py / TileScale;
  // Mirrors in whole units: on 480 pixels, unit 133 becomes 160 - 133 = 27.
  if (mirror) ux = 2 * ((screenWidth / TileScale) / 2) - ux;
  return region.Contains(ux - offsetX, uy - offsetY);
}

}  // namespace ui
