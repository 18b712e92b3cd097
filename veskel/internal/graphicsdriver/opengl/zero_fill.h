// Draws that only write transparent black over their whole scissor
// rectangle (the frame's Clear of an image, a Fill with a zero colour): the
// driver does them with a scissored glClear, which llvmpipe and real GPUs
// do without running a shader per pixel.
#pragma once

#include <cstdint>
#include <span>

#include "veskel/internal/graphicsdriver/draw_state.h"

namespace veskel::graphicsdriver::opengl {

// The rectangle a draw writes, in framebuffer pixels, as glScissor takes it.
struct ScissorRect {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
};

// What the zero-fill test needs of a draw besides its vertices.
struct ZeroFillDraw {
  CompositeMode Mode = CompositeModeSourceOver;
  graphicsdriver::Filter Filter = FilterNearest;
  bool EvenOdd = false;
  bool CustomShader = false;
  bool IdentityColorM = true;
};

// Whether the draw of indices[offset, offset + length) over `vertices`
// leaves exactly transparent black in every pixel of `scissor`: one quad
// (indices a b c b c d) of an axis-aligned rectangle that covers the
// scissor rectangle, built-in shading without a colour matrix, and either
// the Clear mode or the Copy mode with every vertex colour scale 0 (the
// sampled colour times 0). Anything else, NaN positions included, is false.
bool WritesZeroOverScissor(std::span<const float> vertices, std::span<const uint16_t> indices, int offset,
                           int length, const ZeroFillDraw& draw, const ScissorRect& scissor);

}  // namespace veskel::graphicsdriver::opengl
