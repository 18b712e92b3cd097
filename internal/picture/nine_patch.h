// The nine-patch drawing of "nine_patch_scale" pictures: the source cut
// into 3 x 3 equal parts, drawn as a frame of a given size.
#pragma once

#include <cstdint>

namespace veskel {
class ColorM;
class GeoM;
class Image;
}  // namespace veskel

namespace picture {

// Draws source as a width x height frame through geoM and colorM, source
// over and nearest: the four corners (a third of the source's width and
// height each, rounded down) unscaled, the edges and the centre stretched
// to fill. A source under 3 pixels wide or high has no parts and draws
// nothing.
void DrawNinePatches(veskel::Image& dst, const veskel::Image& source, int64_t width, int64_t height,
                     const veskel::GeoM& geoM, const veskel::ColorM& colorM);

}  // namespace picture
