#include "veskel/internal/graphicsdriver/opengl/zero_fill.h"

#include <algorithm>

#include "veskel/internal/graphicsdriver/graphicsdriver.h"

namespace veskel::graphicsdriver::opengl {

bool WritesZeroOverScissor(std::span<const float> vertices, std::span<const uint16_t> indices, int offset,
                           int length, const ZeroFillDraw& draw, const ScissorRect& scissor) {
  if (draw.CustomShader || draw.EvenOdd || !draw.IdentityColorM || draw.Filter == FilterScreen) return false;
  if (draw.Mode != CompositeModeClear && draw.Mode != CompositeModeCopy) return false;
  if (length != 6 || offset < 0 || static_cast<size_t>(offset) + 6 > indices.size()) return false;
  const uint16_t* q = indices.data() + offset;
  // Triangles (a, b, c) and (b, c, d): with a and d opposite corners of a
  // rectangle they cover it without gap or overlap.
  if (q[3] != q[1] || q[4] != q[2]) return false;
  const float* corner[4];
  const uint16_t ids[4] = {q[0], q[1], q[2], q[5]};
  for (int i = 0; i < 4; i++) {
    const size_t at = static_cast<size_t>(ids[i]) * VertexFloatNum;
    if (at + VertexFloatNum > vertices.size()) return false;
    corner[i] = vertices.data() + at;
  }
  const float* a = corner[0];
  const float* b = corner[1];
  const float* c = corner[2];
  const float* d = corner[3];
  // a-b and c-d horizontal, a-c and b-d vertical.
  if (!(a[1] == b[1] && c[1] == d[1] && a[0] == c[0] && b[0] == d[0])) return false;
  if (draw.Mode == CompositeModeCopy) {
    for (const float* v : corner) {
      for (int k = 4; k < 8; k++) {
        if (v[k] != 0) return false;
      }
    }
  }
  // Every pixel centre of the scissor rectangle lies inside the rectangle
  // (NaN compares false and keeps the draw).
  const float x0 = std::min(a[0], b[0]), x1 = std::max(a[0], b[0]);
  const float y0 = std::min(a[1], c[1]), y1 = std::max(a[1], c[1]);
  const auto sx0 = static_cast<float>(scissor.X), sy0 = static_cast<float>(scissor.Y);
  const auto sx1 = static_cast<float>(static_cast<int64_t>(scissor.X) + scissor.Width);
  const auto sy1 = static_cast<float>(static_cast<int64_t>(scissor.Y) + scissor.Height);
  return x0 <= sx0 && sx1 <= x1 && y0 <= sy0 && sy1 <= y1;
}

}  // namespace veskel::graphicsdriver::opengl
