/*
 * Dims what is already drawn with one translucent black rectangle.
 */
#include "internal/ui/frame_images.h"

#include "internal/ui2/canvas.h"

namespace ui {

void DrawBackdrop(Canvas& screen) {
  auto [w, h] = screen.Size();
  // 128 * 257 is 0x8080, the alpha widened to 16 bits.
  screen.DrawRect(0, 0, w, h, {0, 0, 0, 128 * 257});
}

}  // namespace ui
