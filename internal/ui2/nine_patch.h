// The nine-patch drawer of the frames of buttons and popups.
#pragma once

#include <cstdint>

namespace veskel {
class ColorM;
class GeoM;
class Image;
}  // namespace veskel

namespace ui2 {

class Canvas;

// Cuts source into a 3 x 3 grid of equal parts (from its coordinate origin)
// and draws them row by row, left to right, as a frame of width x height:
// the corners keep their size, the edges and the centre stretch. Each part
// is scaled, moved to its place, then transformed by geoM when given; colorM,
// when given, applies to every part. A source less than 3 pixels wide or
// high has no parts and draws nothing.
void DrawNinePatches(Canvas& target, const veskel::Image& source, int64_t width, int64_t height,
                     const veskel::GeoM* geoM, const veskel::ColorM* colorM);

}  // namespace ui2
