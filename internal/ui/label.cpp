/*
 * Draws the text in pixels from its unit position, shadow first so that the text covers it, and
 * draws nothing when hidden or empty.
 */
#include "internal/ui/label.h"

#include "internal/font/font.h"
#include "internal/lang/lang.h"
#include "internal/ui2/canvas.h"

namespace ui {

void Label::DrawAsChild(Canvas& screen, int64_t offsetX, int64_t offsetY) {
  if (!visible_ || Text.empty()) return;
  const int64_t width = screen.Size().first;
  const int64_t x = TextX(TileScale * (x_ + offsetX), width);
  const int64_t y = TileScale * (y_ + offsetY);
  font::DrawTextOptions op;
  op.Scale = TextScale * Scale;
  op.TextAlign = TextAlign;
  if (DropShadow) {
    op.Color = ui2::Premultiplied({0, 0, 0, 128});
    // The shadow is offset by one pixel, not one unit: to the left for right-to-left languages,
    // otherwise to the right.
    screen.DrawText(Text, lang::IsCurrentLangRTL() ? x - 1 : x + 1, y + 1, op);
  }
  op.Color = ui2::Premultiplied(Color);
  screen.DrawText(Text, x, y, op);
}

}  // namespace ui
