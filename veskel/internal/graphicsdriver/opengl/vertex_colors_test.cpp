// Which draws have the colour scale (1, 1, 1, 1) at every vertex they name.
#include "veskel/internal/graphicsdriver/opengl/vertex_colors.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace veskel::graphicsdriver::opengl {
namespace {

// Three vertices, each with its own colour scale.
std::vector<float> Vertices(std::array<float, 4> a, std::array<float, 4> b, std::array<float, 4> c) {
  std::vector<float> v;
  for (const auto& colour : {a, b, c}) {
    // Position and texture coordinates are not all 1, so comparing the wrong four floats of a
    // vertex would fail the "all one" row.
    v.insert(v.end(), {1, 2, 0.5f, 0.25f});
    v.insert(v.end(), colour.begin(), colour.end());
  }
  return v;
}

// Two rows differ only in whether the range reaches the zero-scaled vertex 0: offset 1 and length
// 3 read 1, 2, 1 from {0, 1, 2, 1}, but 2, 0, 1 from {1, 2, 0, 1}. The empty range starts at 3,
// the end of the indices, which is still a valid offset.
TEST(VertexColorsTest, EveryNamedVertexMustScaleByOne) {
  constexpr std::array<float, 4> one = {1, 1, 1, 1};
  const struct {
    const char* name;
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    // Both count indices, not vertices: offset 1 with length 3 needs four indices, so a list of
    // three is refused.
    int offset, length;
    bool want;
  } cases[] = {
      {"all one", Vertices(one, one, one), {0, 1, 2}, 0, 3, true},
      {"alpha below one at the last vertex", Vertices(one, one, {1, 1, 1, 0.999f}), {0, 1, 2}, 0, 3, false},
      {"red above one at the first", Vertices({1.5f, 1, 1, 1}, one, one), {0, 1, 2}, 0, 3, false},
      {"blue zero in the middle", Vertices(one, {1, 1, 0, 1}, one), {0, 1, 2}, 0, 3, false},
      {"the other vertex left out of the range", Vertices({0, 0, 0, 0}, one, one), {0, 1, 2, 1}, 1, 3, true},
      {"the other vertex inside the range", Vertices({0, 0, 0, 0}, one, one), {1, 2, 0, 1}, 1, 3, false},
      {"an index past the vertices", Vertices(one, one, one), {0, 1, 3}, 0, 3, false},
      {"a range past the indices", Vertices(one, one, one), {0, 1, 2}, 1, 3, false},
      {"a negative offset", Vertices(one, one, one), {0, 1, 2}, -1, 3, false},
      {"an empty range", Vertices({0, 0, 0, 0}, one, one), {0, 1, 2}, 3, 0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorScalesAreOne(c.vertices, c.indices, c.offset, c.length), c.want) << c.name;
  }
}

}  // namespace
}  // namespace veskel::graphicsdriver::opengl
