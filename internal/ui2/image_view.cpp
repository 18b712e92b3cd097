/*
 * Places a scaled picture, measuring it in whole pixels and mirroring it at draw time.
 */
#include "internal/ui2/image_view.h"

#include <cmath>

#include "internal/ui2/canvas.h"

namespace ui2 {

veskel::Rectangle ImageView::Region() const {
  auto [w, h] = image_->Size();
  // Rounding up covers a partly filled last pixel: 15 pixels at scale 1.5 are 22.5, so 23.
  return Rect(x_, y_, x_ + static_cast<int64_t>(std::ceil(static_cast<double>(w) * scale_)),
              y_ + static_cast<int64_t>(std::ceil(static_cast<double>(h) * scale_)));
}

void ImageView::DrawAsChild(Canvas& target, int64_t offsetX, int64_t offsetY) {
  if (!visible_) return;
  veskel::DrawImageOptions op;
  // Scaled before it is moved, so that the offset stays in unscaled target pixels.
  op.GeoM.Scale(scale_, scale_);
  op.GeoM.Translate(static_cast<double>(offsetX + x_), static_cast<double>(offsetY + y_));
  MirrorPicture(op.GeoM, target.Size().first, unmirrored_, offsetX + x_,
                scale_ * static_cast<double>(image_->Size().first));
  op.Filter = filter_;
  target.DrawImage(*image_, op);
}

}  // namespace ui2
