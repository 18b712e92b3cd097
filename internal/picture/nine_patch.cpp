/*
 * Cuts the source into nine equal cells and sends them to the target in one call. Placement works
 * out offset and scale along one side and serves columns and rows alike.
 */
#include "internal/picture/nine_patch.h"

#include <array>
#include <utility>

#include "veskel/colorm.h"
#include "veskel/geom.h"
#include "veskel/image.h"

namespace picture {
namespace {

// Where part i (0, 1, 2) of a side of `part` pixels goes on a side of
// `length`, and its scale.
std::pair<double, double> Placement(int i, int64_t part, int64_t length) {
  const double p = static_cast<double>(part), l = static_cast<double>(length);
  switch (i) {
    case 0:
      return {0, 1};
    case 1:
      // The middle fills what the two ends leave: a part of 8 on a length of 96 starts at 8 with
      // scale (96 - 16) / 8 = 10.
      return {p, (l - 2 * p) / p};
    default:
      return {l - p, 1};
  }
}

}  // namespace

void DrawNinePatches(veskel::Image& dst, const veskel::Image& source, int64_t width, int64_t height,
                     const veskel::GeoM& geoM, const veskel::ColorM& colorM) {
  const veskel::Rectangle bounds = source.Bounds();
  const int64_t partW = bounds.Dx() / 3, partH = bounds.Dy() / 3;
  if (partW == 0 || partH == 0) return;
  std::array<veskel::CellDraw, 9> cells;
  for (int j = 0; j < 3; ++j) {
    const auto [dy, sy] = Placement(j, partH, height);
    for (int i = 0; i < 3; ++i) {
      const auto [dx, sx] = Placement(i, partW, width);
      veskel::CellDraw& cell = cells[static_cast<size_t>(j * 3 + i)];
      // Counted from the bounds' minimum, since a frame of a strip does not start at 0.
      const int64_t x0 = bounds.MinX + i * partW, y0 = bounds.MinY + j * partH;
      cell.Cell = {x0, y0, x0 + partW, y0 + partH};
      // The order matters: stretch the cell, move it to its place in the frame, then apply the
      // picture's own transform to the whole.
      cell.Options.GeoM.Scale(sx, sy);
      cell.Options.GeoM.Translate(dx, dy);
      cell.Options.GeoM.Concat(geoM);
      cell.Options.ColorM = colorM;
    }
  }
  dst.DrawImageCells(source, cells);
}

}  // namespace picture
