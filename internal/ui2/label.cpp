/*
 * Measures a line of text and draws it over an optional background box. Region works in unmirrored
 * coordinates around the anchor x_; DrawAsChild adds the offset and mirrors box and text
 * separately for right-to-left languages.
 */
#include "internal/ui2/label.h"

#include <cmath>

#include "base/fatal.h"
#include "internal/font/font.h"
#include "internal/lang/lang.h"
#include "internal/ui2/canvas.h"

namespace ui2 {

int64_t Label::Width() const {
  // A default-constructed lang_ stands for the current interface language.
  const languagetag::Language& lang = lang_ == languagetag::Language() ? lang::Get() : lang_;
  return font::MeasureSizeWithScale(static_cast<int64_t>(std::trunc(scale_)), text_, lang).first;
}

veskel::Rectangle Label::Region() const {
  auto [w, h] = font::MeasureSizeWithScale(1, text_, lang::Get());
  // The padding is not scaled: a text 40 wide at scale 1.5 with padding 8 gives 76, and a centred
  // label then starts 38 left of x_.
  const double wf = static_cast<double>(w) * scale_ + 2 * static_cast<double>(paddingX_);
  const auto width = static_cast<int64_t>(std::trunc(wf));
  int64_t left;
  if (textAlign_ == TextAlignStart) {
    left = x_;
  } else if (textAlign_ == TextAlignEnd) {
    left = x_ - width;
  } else if (textAlign_ == TextAlignCenter) {
    left = x_ - static_cast<int64_t>(std::trunc(0.5 * wf));
  } else {
    base::Fatal("not reached");
  }
  return Rect(left, y_, left + width, y_ + static_cast<int64_t>(std::trunc(scale_ * static_cast<double>(h))));
}

void Label::DrawAsChild(Canvas& target, int64_t offsetX, int64_t offsetY) {
  if (!visible_) return;
  const int64_t targetWidth = target.Size().first;
  const bool rtl = lang::IsCurrentLangRTL();
  if (backgroundColor_) {
    const veskel::Rectangle r = Region();
    int64_t x0 = offsetX + r.MinX, x1 = offsetX + r.MaxX;
    if (rtl) {
      // Left and right edges swap: in a 960 wide target, 100..180 becomes 780..860. The new left
      // edge is held aside because x0 is still needed for the new right one.
      const int64_t mirrored0 = targetWidth - x1;
      x1 = targetWidth - x0;
      x0 = mirrored0;
    }
    target.DrawRect(x0, offsetY + r.MinY, x1 - x0, r.Dy(), Premultiplied(*backgroundColor_));
  }
  // Checked after the box, so that an empty label still shows its background.
  if (text_.empty()) return;
  int64_t tx = offsetX + x_;
  // Moves the text inside the box by the padding on its anchored side; centred text needs no
  // shift, as its padding is equal on both sides.
  if (textAlign_ == TextAlignEnd) tx -= paddingX_;
  if (textAlign_ == TextAlignStart) tx += paddingX_;
  if (rtl) tx = MirrorX(tx, targetWidth);
  font::DrawTextOptions op;
  op.Scale = scale_;
  op.LineHeight = lineHeight_;
  op.TextAlign = textAlign_;
  op.Color = Premultiplied(color_);
  op.Language = lang_;
  target.DrawText(text_, tx, offsetY + y_, op);
}

}  // namespace ui2
