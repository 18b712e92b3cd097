/*
 * Turns one frame into a list of cells, each a rectangle of the source with its own transform, and
 * hands the list to the canvas in one call. Scaling makes nine cells; repeating makes as many as
 * whole parts fit. Both place the cells in frame coordinates first, and geoM then places the
 * finished frame.
 */
#include "internal/ui/nine_patch.h"

#include <vector>

#include "internal/ui2/canvas.h"
#include "veskel/image.h"

namespace ui {
namespace {

// The class of row or column i of n: 0 first, 2 last (unless also first),
// 1 between.
int64_t RepeatClass(int64_t i, int64_t n) {
  // Tested before the last, so a single row or column counts as the first.
  if (i == 0) return 0;
  return i == n - 1 ? 2 : 1;
}

}  // namespace

void DrawNinePatches(Canvas& dst, const veskel::Image& src, int64_t width, int64_t height, const veskel::GeoM& geoM,
                     const veskel::ColorM* colorM, NinePatchType ninePatchType) {
  const veskel::Rectangle bounds = src.Bounds();
  const int64_t px = bounds.Dx() / 3, py = bounds.Dy() / 3;
  if (px == 0 || py == 0) return;
  auto part = [&](int64_t index) -> veskel::Rectangle {
    const int64_t i = index % 3, j = index / 3;
    return {bounds.MinX + i * px, bounds.MinY + j * py, bounds.MinX + (i + 1) * px, bounds.MinY + (j + 1) * py};
  };
  auto draw = [&](int64_t index, double sx, double sy, double tx, double ty) {
    veskel::CellDraw cell;
    cell.Cell = part(index);
    cell.Options.GeoM.Scale(sx, sy);
    cell.Options.GeoM.Translate(tx, ty);
    cell.Options.GeoM.Concat(geoM);
    if (colorM) cell.Options.ColorM = *colorM;
    return cell;
  };

  std::vector<veskel::CellDraw> cells;
  if (ninePatchType == NinePatchTypeScale) {
    const double w = static_cast<double>(width), h = static_cast<double>(height);
    const double pw = static_cast<double>(px), ph = static_cast<double>(py);
    // The space between the two unscaled corners, in parts: a width of 152 with 8-pixel parts
    // gives (152 - 16) / 8 = 17.
    const double sx = (w - 2 * pw) / pw, sy = (h - 2 * ph) / ph;
    cells = {
        draw(0, 1, 1, 0, 0),       draw(1, sx, 1, pw, 0),      draw(2, 1, 1, w - pw, 0),
        draw(3, 1, sy, 0, ph),     draw(4, sx, sy, pw, ph),    draw(5, 1, sy, w - pw, ph),
        draw(6, 1, 1, 0, h - ph),  draw(7, sx, 1, pw, h - ph), draw(8, 1, 1, w - pw, h - ph),
    };
  } else if (ninePatchType == NinePatchTypeRepeat) {
    const int64_t cols = width / px, rows = height / py;
    for (int64_t j = 0; j < rows; j++) {
      for (int64_t i = 0; i < cols; i++) {
        // Row and column class form the part's index: with 4 rows and 5 columns, j = 3 and i = 2
        // give 2 * 3 + 1 = 7, the bottom edge.
        cells.push_back(draw(RepeatClass(j, rows) * 3 + RepeatClass(i, cols), 1, 1, static_cast<double>(i * px),
                             static_cast<double>(j * py)));
      }
    }
  }
  if (!cells.empty()) dst.DrawImageCells(src, cells);
}

}  // namespace ui
