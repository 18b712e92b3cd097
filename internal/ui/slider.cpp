/*
 * Converts between a value and a place on the track in both directions. HandleOffset turns the
 * value into units, for the hit test and for drawing alike; ValueFromInput turns the pointer back
 * into a value during a drag. Update moves the drag state on, and drawing only reads it.
 */
#include "internal/ui/slider.h"

#include "base/format.h"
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

int64_t Slider::HandleOffset() const {
  if (max_ == min_) return 0;
  // Multiplied before the integer division to keep precision: width 80, range 0 to 100 and value
  // 50 give 80 * 50 / 100 = 40.
  return width_ * (value_ - min_) / (max_ - min_);
}

int64_t Slider::ValueFromInput(int64_t screenWidth) const {
  int64_t ux = env_.Input.Position().first / TileScale;
  // Mirrored about the middle of the screen: at 480 pixels (160 units), 50 becomes 110.
  if (lang::IsCurrentLangRTL()) ux = 2 * ((screenWidth / TileScale) / 2) - ux;
  const int64_t rel = ux - x_;
  if (rel <= 0) return min_;
  if (rel >= width_) return max_;
  return min_ + (max_ - min_) * rel / width_;
}

void Slider::Update(int64_t screenWidth) {
  const input::State& in = env_.Input;
  const int64_t hx = x_ + HandleOffset();
  if (in.Pressed() && dragging_) {
    const int64_t v = ValueFromInput(screenWidth);
    if (v < 0) {
      dragging_ = false;
      return;
    }
    // Stored before the callback, so Value() already agrees with v there.
    value_ = v;
    if (onValueChanged_) onValueChanged_(*this, v);
  } else if (in.Triggered()) {
    // A press only starts the drag; the value first moves on a later held frame. A press outside
    // the handle sets false.
    dragging_ = IncludesInput(in, 0, 0, Rect(hx - 6, y_ - 3, hx + 6, y_ + 9), screenWidth);
  } else if (in.Released() && dragging_) {
    if (onReleased_) onReleased_(*this, value_);
  } else {
    dragging_ = false;
  }
}

void Slider::DrawAsChild(Canvas& screen, int64_t offsetX, int64_t offsetY) {
  const int64_t targetWidth = screen.Size().first;
  const int64_t x = x_ + offsetX, y = y_ + offsetY;
  DrawNinePatches(screen, *env_.Images.AssetImage(FrameOffImage), width_, SliderHeight, PlaceImage(x, y, targetWidth),
                  nullptr, NinePatchTypeScale);
  DrawNinePatches(screen, *env_.Images.AssetImage(dragging_ ? FrameOnImage : FrameOffImage), SliderHandleSize,
                  SliderHandleSize, PlaceImage(x + HandleOffset() - SliderHandleSize / 2, y - 2, targetWidth),
                  nullptr, NinePatchTypeScale);
  font::DrawTextOptions op;
  op.Color = ui2::Premultiplied(ui2::White);
  // The gap of 24 is in pixels, added after the units are scaled.
  const int64_t captionX = TileScale * (x + width_) + 24;
  screen.DrawText(base::Sprintf("%d%%", value_), TextX(captionX, targetWidth),
                  TileScale * y - 6, op);
}

}  // namespace ui
