/*
 * Turns a source image into nine scaled cells and hands them to the canvas in one call, with
 * Placement working out one axis at a time so that columns and rows follow the same rule.
 */
#include "internal/ui2/nine_patch.h"

#include <array>

#include "internal/ui2/canvas.h"
#include "veskel/image.h"

namespace ui2 {
namespace {

// Where part i (0, 1, 2) of a side of `part` pixels goes on a side of
// `length`, and its scale.
std::pair<double, double> Placement(int i, int64_t part, int64_t length) {
  const double p = static_cast<double>(part), l = static_cast<double>(length);
  switch (i) {
    case 0:
      return {0, 1};
    case 1:
      // A part of 10 on a length of 100 starts at 10 with scale 80 / 10 = 8 and so ends at 90,
      // where the last part begins.
      return {p, (l - 2 * p) / p};
    default:
      return {l - p, 1};
  }
}

}  // namespace

void DrawNinePatches(Canvas& target, const veskel::Image& source, int64_t width, int64_t height,
                     const veskel::GeoM* geoM, const veskel::ColorM* colorM) {
  auto [sw, sh] = source.Size();
  const int64_t pw = sw / 3, ph = sh / 3;
  // Also keeps Placement from dividing by zero: a side of 2 gives 2 / 3 = 0.
  if (pw == 0 || ph == 0) return;
  std::array<veskel::CellDraw, 9> cells;
  for (int j = 0; j < 3; j++) {
    const auto [dy, sy] = Placement(j, ph, height);
    for (int i = 0; i < 3; i++) {
      const auto [dx, sx] = Placement(i, pw, width);
      veskel::CellDraw& cell = cells[j * 3 + i];
      cell.Cell = {i * pw, j * ph, (i + 1) * pw, (j + 1) * ph};
      cell.Options.GeoM.Scale(sx, sy);
      cell.Options.GeoM.Translate(dx, dy);
      if (geoM) cell.Options.GeoM.Concat(*geoM);
      if (colorM) cell.Options.ColorM = *colorM;
    }
  }
  target.DrawImageCells(source, cells);
}

}  // namespace ui2
