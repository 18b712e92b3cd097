// What the colour scales of a draw's vertices let the driver leave out: a
// draw whose every vertex scales by (1, 1, 1, 1) takes a program without
// the multiply, which gives the same bytes for less work per pixel.
#pragma once

#include <cstdint>
#include <span>

namespace veskel::graphicsdriver::opengl {

// Whether every vertex that indices[offset, offset + length) name has the
// colour scale (1, 1, 1, 1) exactly. An index range or vertex outside the
// spans is false.
bool ColorScalesAreOne(std::span<const float> vertices, std::span<const uint16_t> indices, int offset, int length);

}  // namespace veskel::graphicsdriver::opengl
