// The two plain shapes the runtime draws without assets: filled rectangles
// (fades, tints, overlays, popup backgrounds, widget lines) and a small
// image with rounded corners that the landscape widgets stretch as a
// nine-patch for the frames of their panels and popups. Colours are
// premultiplied 16-bit (0 to 65535). Frame-loop thread only.
//
//   shape::DrawRect(*screen, 0, 0, 960, 540, {0, 0, 0, 32768});   // half black
//   auto frame = shape::RoundedCornerImageForNinePatch(8, white, transparent);
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "veskel/color.h"

namespace veskel {
class Image;
}

namespace shape {

// Fills width x height from (x, y) of dst with the colour, blending over
// what is there; nothing for a transparent colour.
void DrawRect(veskel::Image& dst, int64_t x, int64_t y, int64_t width, int64_t height, veskel::RGBA64 colour);

// A new 3r x 3r image: the middle row and column bands (pixels r to
// 2r - 1) in the foreground colour, the four r x r corners shading from the
// foreground inside a quarter circle to the background outside it. A
// radius below 1 stops the program.
std::shared_ptr<veskel::Image> RoundedCornerImageForNinePatch(int64_t radius, veskel::RGBA64 foreground,
                                                              veskel::RGBA64 background);

// The 3r x 3r premultiplied RGBA bytes of that image, row by row.
std::vector<uint8_t> RoundedCornerPixels(int64_t radius, veskel::RGBA64 foreground, veskel::RGBA64 background);

// The background's share (0 inside the circle to 1 outside) of corner cell
// (i, j) of the 2r x 2r circle grid.
double CircleCoverage(int64_t radius, int64_t i, int64_t j);

}  // namespace shape
