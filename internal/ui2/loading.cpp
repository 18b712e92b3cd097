/*
 * Picks a square frame from a horizontal strip by the update count and draws it centred on the
 * target.
 */
#include "internal/ui2/loading.h"

#include "internal/ui2/canvas.h"
#include "internal/ui2/env.h"

namespace ui2 {

void Loading::Draw(Canvas& target) const {
  if (count_ < LoadingDelay) return;
  const std::shared_ptr<veskel::Image> strip = images_->BuiltInImage("loading");
  auto [sw, h] = strip->Size();
  // Frames are as wide as the strip is high. With none, the modulo below would divide by zero,
  // hence the early return.
  const int64_t frames = h > 0 ? sw / h : 0;
  if (frames == 0) return;
  // With 8 frames, counts 12 to 16 give frame 0, 17 gives frame 1, and 52 starts over, as 40 % 40
  // is 0.
  const int64_t index = ((count_ - LoadingDelay) % (LoadingFrameUpdates * frames)) / LoadingFrameUpdates;
  auto [w, th] = target.Size();
  veskel::CellDraw frame;
  frame.Cell = {index * h, 0, index * h + h, h};
  frame.Options.GeoM.Scale(LoadingScale, LoadingScale);
  frame.Options.GeoM.Translate((static_cast<double>(w) - LoadingScale * static_cast<double>(h)) * 0.5,
                               (static_cast<double>(th) - LoadingScale * static_cast<double>(h)) * 0.5);
  target.DrawImageCells(*strip, std::span<const veskel::CellDraw>(&frame, 1));
}

}  // namespace ui2
