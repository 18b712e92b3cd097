/*
 * Builds and places the rule, the Back button and its key picture at the foot of an overlay. The
 * constructor leaves them all at the origin, so Layout must run before the first drawing and again
 * when the size changes.
 */
#include "internal/ui2/back_row.h"

#include "internal/ui2/canvas.h"
#include "internal/ui2/color.h"

namespace ui2 {
namespace {

constexpr int64_t BackWidth = 240;
constexpr int64_t BackHeight = 32;
constexpr int64_t RuleMargin = 16;
constexpr int64_t RuleFromBottom = 64;
constexpr int64_t BackFromBottom = 48;
constexpr int64_t GuideX = 32;
constexpr int64_t BackX = 80;

}  // namespace

void HorizontalLine::Draw(Canvas& target) const { target.DrawRect(X, Y, Width, 1, Premultiplied(White)); }

BackRow::BackRow(Env env, std::string soundName)
    : Back(NewTextButton(env, 0, 0, BackWidth, BackHeight, std::move(soundName))),
      Guide(env, 0, 0, input::KeyTypeCancel) {
  Back.SetScale(2);
  Back.SetTextAlign(TextAlignStart);
}

void BackRow::Layout(int64_t width, int64_t height) {
  // On 480 x 720 the rule runs from (16, 656) for 448 pixels, and the row below starts at y 672.
  Rule = {RuleMargin, height - RuleFromBottom, width - 2 * RuleMargin};
  Guide.SetX(GuideX);
  Guide.SetY(height - BackFromBottom);
  Back.SetX(BackX);
  Back.SetY(height - BackFromBottom);
}

}  // namespace ui2
