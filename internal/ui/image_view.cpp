/*
 * Draws the image through one matrix: its own scale first, then position plus offset in units,
 * then TileScale turning units into pixels.
 */
#include "internal/ui/image_view.h"

#include "internal/ui/units.h"
#include "internal/ui2/canvas.h"

namespace ui {

void ImageView::DrawAsChild(Canvas& screen, int64_t offsetX, int64_t offsetY) const {
  veskel::DrawImageOptions op;
  op.GeoM.Scale(scale_, scale_);
  op.GeoM.Translate(static_cast<double>(x_ + offsetX), static_cast<double>(y_ + offsetY));
  op.GeoM.Scale(TileScale, TileScale);
  op.Filter = filter_;
  screen.DrawImage(*image_, op);
}

}  // namespace ui
