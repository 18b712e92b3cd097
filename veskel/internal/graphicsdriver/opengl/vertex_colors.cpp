/*
 * Visits only the vertices named by the requested stretch of indices and stops at the first scale
 * that is not exactly 1, so an empty stretch gives true.
 */
#include "veskel/internal/graphicsdriver/opengl/vertex_colors.h"

#include "veskel/internal/graphicsdriver/graphicsdriver.h"

namespace veskel::graphicsdriver::opengl {

bool ColorScalesAreOne(std::span<const float> vertices, std::span<const uint16_t> indices, int offset, int length) {
  // Comes before subspan, which needs an offset and count inside the span. Adding as size_t keeps
  // two large ints from overflowing.
  if (offset < 0 || length < 0 || static_cast<size_t>(offset) + static_cast<size_t>(length) > indices.size()) {
    return false;
  }
  // The colour scale is the vertex's last four floats (A2).
  constexpr size_t colour = VertexFloatNum - 4;
  for (const uint16_t index : indices.subspan(static_cast<size_t>(offset), static_cast<size_t>(length))) {
    const size_t at = static_cast<size_t>(index) * VertexFloatNum;
    if (at + VertexFloatNum > vertices.size()) return false;
    const float* c = vertices.data() + at + colour;
    if (c[0] != 1 || c[1] != 1 || c[2] != 1 || c[3] != 1) return false;
  }
  return true;
}

}  // namespace veskel::graphicsdriver::opengl
