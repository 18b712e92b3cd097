/*
 * Steps and draws the tap marker from a single tick count, which Update raises until the strip has
 * run through and Draw turns into a cell of the strip.
 */
#include "internal/gamestate/marker.h"

#include "internal/gamestate/arithmetic.h"
#include "internal/gamestate/map_layers.h"
#include "veskel/image.h"

namespace gamestate {
bool Marker::IsAnimationTerminated(const veskel::Image& strip) const {
  const int64_t cells = strip.Bounds().Dx() / MarkerSize;
  return animationFrame_ >= cells * MarkerAnimationInterval;
}

void Marker::Update(const veskel::Image& strip) {
  if (!IsAnimationTerminated(strip)) ++animationFrame_;
}

void Marker::Draw(veskel::Image& screen, const veskel::Image& strip, int64_t offsetX, int64_t offsetY) const {
  if (hidden_) return;
  const veskel::Rectangle bounds = strip.Bounds();
  // Dividing before multiplying holds each cell for its 4 ticks: frame 9 gives cell 2, 32 pixels
  // into the strip.
  const int64_t cellX = bounds.MinX + animationFrame_ / MarkerAnimationInterval * MarkerSize;
  const veskel::Rectangle cell =
      veskel::Rectangle{cellX, bounds.MinY, cellX + MarkerSize, bounds.MinY + MarkerSize}.Intersect(bounds);
  // Once the animation has run through, the cell lies past the strip.
  if (cell.Empty()) return;
  veskel::CellDraw draw{cell, {}};
  // Scaling comes before the translation, which is already in screen pixels and would otherwise be
  // enlarged too.
  draw.Options.GeoM.Scale(MapPixelScale, MapPixelScale);
  const int64_t tile = MapPixelScale * MapTilePixels;
  draw.Options.GeoM.Translate(static_cast<double>(WrappingAdd(WrappingMul(moveDstX_, tile), offsetX)),
                              static_cast<double>(WrappingAdd(WrappingMul(moveDstY_, tile), offsetY)));
  screen.DrawImageCells(strip, {&draw, 1});
}

}  // namespace gamestate
