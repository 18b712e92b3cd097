/*
 * Fetches the window images from the asset store and draws pieces of them onto a target. A single
 * piece and a whole nine-patch frame both end in DrawImageCells; the frame is first cut into spans
 * along each axis, and each pairing of a row span with a column span becomes one cell.
 */
#include "internal/window/art.h"

#include <vector>

#include "internal/assets/assets.h"
#include "internal/window/geometry.h"
#include "veskel/image.h"

namespace window::detail {

Art Art::Load(assets::Store& store) {
  // The order must follow the fields of Art: all four have the same type, so a swap would still
  // compile.
  return Art{store.GetImage(BalloonImage), store.GetImage(ShoutImage), store.GetImage(FocusedImage),
             store.GetImage(BannerImage)};
}

const veskel::Image& Art::BoxImage(const BalloonType& type) const { return type.Shout ? *Shout : *Balloon; }

void DrawPart(veskel::Image& target, const veskel::Image& src, const veskel::Rectangle& part, const veskel::GeoM& geo,
              const veskel::ColorM& cm) {
  veskel::CellDraw draw{part, {}};
  draw.Options.GeoM = geo;
  draw.Options.ColorM = cm;
  target.DrawImageCells(src, std::span<const veskel::CellDraw>(&draw, 1));
}

namespace {

// The places of one axis: the near corner, the middle tiles, the far
// corner, each with its source range.
struct Span {
  int64_t At;
  int64_t From;
  int64_t To;
};

// The division rounds up. With c = 4 and b = 4, length 20 gives 11 / 4 + 1 = 3 middles at 4, 8 and
// 12 and the far corner at 16; length 22 gives a fourth at 16, partly under the corner at 18. b
// must not be 0.
std::vector<Span> Spans(int64_t at, int64_t length, int64_t c, int64_t b) {
  std::vector<Span> spans{{at, 0, c}};
  const int64_t middles = (length - 2 * c - 1) / b + 1;
  for (int64_t k = 0; k < middles; ++k) spans.push_back({at + c + k * b, c, c + b});
  spans.push_back({at + length - c, c + b, 2 * c + b});
  return spans;
}

}  // namespace

void DrawNinePatch(veskel::Image& target, const veskel::Image& src, int64_t x, int64_t y, int64_t width,
                   int64_t height, int64_t c, int64_t b, const veskel::GeoM& geo) {
  const veskel::Rectangle bounds = src.Bounds();
  const std::vector<Span> across = Spans(x, width, c, b);
  const std::vector<Span> down = Spans(y, height, c, b);
  std::vector<veskel::CellDraw> draws;
  draws.reserve(across.size() * down.size());
  // Far spans come last in both loops, so the far corners and edges cover the overlapping tiles.
  for (const Span& row : down) {
    for (const Span& column : across) {
      veskel::CellDraw draw;
      draw.Cell = veskel::Rectangle{bounds.MinX + column.From, bounds.MinY + row.From, bounds.MinX + column.To,
                                    bounds.MinY + row.To};
      // Placing comes before geo, so a scale in geo moves the tiles together with their size and
      // they still meet.
      draw.Options.GeoM.Translate(static_cast<double>(column.At), static_cast<double>(row.At));
      draw.Options.GeoM.Concat(geo);
      draws.push_back(draw);
    }
  }
  target.DrawImageCells(src, draws);
}

}  // namespace window::detail
