// DrawNinePatches: draws a source image cut into a 3 x 3 grid of equal
// parts as a frame of a given size, corners kept, the widgets' frames and
// the picture layer's nine-patch pictures. The grid is cut within the
// source's bounds, so a source may be one frame of a sheet; a remainder row
// or column of the source is never drawn.
//
//   ui::DrawNinePatches(screen, *frame, 152, 124, ui::PlaceImage(x, y, w), nullptr, ui::NinePatchTypeScale);
#pragma once

#include <cstdint>
#include <string_view>

#include "internal/ui/env.h"

namespace veskel {
class ColorM;
class GeoM;
}  // namespace veskel

namespace ui {

// How the edges and the centre fill the frame.
using NinePatchType = std::string_view;
// Stretched along their length (the centre both ways).
inline constexpr NinePatchType NinePatchTypeScale = "scale";
// Tiled unscaled; a remainder of the size stays empty.
inline constexpr NinePatchType NinePatchTypeRepeat = "repeat";

// Draws the frame of width x height source pixels through geoM onto dst,
// with colorM (identity when null). Any other type, and a source smaller
// than 3 pixels on a side, draw nothing.
void DrawNinePatches(Canvas& dst, const veskel::Image& src, int64_t width, int64_t height, const veskel::GeoM& geoM,
                     const veskel::ColorM* colorM, NinePatchType ninePatchType);

}  // namespace ui
