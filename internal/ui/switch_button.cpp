/*
 * Flips a stored state on a press and draws it as four layers: frame, coloured fill, handle and
 * caption. Update reports the new state through the callback; drawing reads it to choose the fill
 * colour, the handle's side and the text. A hidden switch neither reacts nor draws.
 */
#include "internal/ui/switch_button.h"

#include "internal/font/font.h"
#include "internal/input/input.h"
#include "internal/lang/lang.h"
#include "internal/ui/frame_images.h"
#include "internal/ui/nine_patch.h"
#include "internal/ui/units.h"
#include "internal/ui2/canvas.h"
#include "internal/ui2/color.h"
#include "veskel/image.h"

namespace ui {

void SwitchButton::Update(int64_t screenWidth) {
  if (!visible_ || !env_.Input.Triggered()) return;
  // At x 100, y 60 the region runs from (92, 52) to (156, 84).
  const veskel::Rectangle region = Rect(x_ - SwitchTouchExpand, y_ - SwitchTouchExpand,
                                        x_ + SwitchButtonWidth + SwitchTouchExpand,
                                        y_ + SwitchButtonHeight + SwitchTouchExpand);
  if (!IncludesInput(env_.Input, 0, 0, region, screenWidth)) return;
  // Flipped before the callback, so On() already returns the new state there.
  on_ = !on_;
  env_.Sound.PlaySE(std::string(SoundClick), 1);
  if (onToggled_) onToggled_(*this, on_);
}

void SwitchButton::DrawAsChild(Canvas& screen, int64_t offsetX, int64_t offsetY) {
  if (!visible_) return;
  const int64_t targetWidth = screen.Size().first;
  const int64_t x = x_ + offsetX, y = y_ + offsetY;
  DrawNinePatches(screen, *env_.Images.AssetImage(FrameOffImage), SwitchButtonWidth, SwitchButtonHeight,
                  PlaceImage(x, y, targetWidth), nullptr, NinePatchTypeScale);

  constexpr int64_t FillWidth = TileScale * SwitchButtonWidth - 6, FillHeight = TileScale * SwitchButtonHeight - 6;
  // The rectangle is given in screen pixels, so a right-to-left layout is mirrored here: with x =
  // 100 on 480 pixels the left edge is 480 - 300 - 3 - 138 = 39 instead of 303.
  const int64_t fillLeft = lang::IsCurrentLangRTL() ? targetWidth - TileScale * x - 3 - FillWidth : TileScale * x + 3;
  const veskel::RGBA64 fill = on_ ? veskel::RGBA64{15 * 257, 204 * 257, 15 * 257, 0xFFFF}
                                  : veskel::RGBA64{15 * 257, 15 * 257, 15 * 257, 0xFFFF};
  screen.DrawRect(fillLeft, TileScale * y + 3, FillWidth, FillHeight, fill);

  DrawNinePatches(screen, *env_.Images.AssetImage(FrameOnImage), SwitchHandleWidth, SwitchButtonHeight,
                  PlaceImage(on_ ? x + SwitchHandleWidth : x, y, targetWidth), nullptr, NinePatchTypeScale);

  font::DrawTextOptions op;
  op.Color = ui2::Premultiplied(ui2::White);
  // The caption starts in the half the handle leaves free: when on, the handle begins at pixel 72
  // and the text at 18; when off, the handle ends at 72 and the text starts at 90.
  screen.DrawText(on_ ? "ON" : "OFF", TextX(TileScale * x + (on_ ? 18 : 90), targetWidth), TileScale * y + 6, op);
}

}  // namespace ui
