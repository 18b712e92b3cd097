/*
 * Computes window placement with pure functions that keep no state, so results depend on the
 * arguments alone. For balloons, BalloonTypeOf supplies the margin and part size from which the
 * box is sized, and that size then goes into BoxPosition. For banners, the top from BannerY feeds
 * BannerTextPixelY, which changes from layout units to pixels at 3 pixels a unit.
 */
#include "internal/window/geometry.h"

#include <algorithm>
#include <cmath>

namespace window::detail {

double OpeningRate(WindowState state, int64_t count, int64_t maxCount) {
  const double part = static_cast<double>(count) / static_cast<double>(maxCount);
  switch (state) {
    case WindowState::Opening:
      return 1 - part;
    case WindowState::Opened:
      return 1;
    case WindowState::Closing:
      return part;
    default:
      return 0;
  }
}

BalloonType BalloonTypeOf(std::string_view name) {
  if (name == "normal") return BalloonType{4, 4, false, true, veskel::Rectangle{12, 0, 18, 5}};
  if (name == "think") return BalloonType{4, 4, false, true, veskel::Rectangle{18, 0, 24, 5}};
  if (name == "shout") return BalloonType{8, 8, true, false, {}};
  return BalloonType{};
}

namespace {

// For v of zero or more: 38 with unit 4 gives 41 / 4 * 4 = 40, and 40 stays 40.
int64_t RoundUp(int64_t v, int64_t unit) { return (v + unit - 1) / unit * unit; }

}  // namespace

BoxSize BalloonSizeFromContentSize(const BalloonType& type, int64_t tw, int64_t th) {
  const int64_t m = type.Margin;
  BoxSize box;
  box.Width = RoundUp(tw + 2 * m, type.PartSize);
  box.Height = RoundUp(th + 2 * m, type.PartSize);
  if (box.Width < BalloonMinWidth) {
    box.ContentOffsetX = (BalloonMinWidth - box.Width) / 2;
    box.Width = BalloonMinWidth;
  }
  // Half of what rounding added: a shout 12 high needs 28, gets 32, and the text moves down 2.
  // Across, only the widening to the minimum is shared out like this.
  box.ContentOffsetY = (box.Height - 2 * m - th) / 2;
  return box;
}

std::pair<int64_t, int64_t> BoxPosition(int64_t ax, int64_t ay, int64_t width, int64_t height, int64_t w3,
                                        int64_t ox) {
  int64_t left = ax - width / 2;
  if (left + width > w3 - ox) left = w3 - ox - width;
  // Must follow the right-edge check, so that a box wider than the screen keeps its left edge in
  // view.
  if (left < -ox) left = -ox;
  return {left, ay - height - 4};
}

ArrowPlace ArrowPlacement(int64_t ax, int64_t ay, int64_t partSize, int64_t w3, int64_t ox) {
  if (w3 - 14 < ox + ax + partSize) return ArrowPlace{ax - partSize, ay - 5, true};
  return ArrowPlace{ax + partSize, ay - 5, false};
}

veskel::GeoM GeoMForRate(double rate, int64_t cx, int64_t cy, int64_t ox, int64_t oy) {
  veskel::GeoM g;
  // The order matters: the centre goes to the origin, the scale acts there, and the last step puts
  // the centre back with the offset added.
  g.Translate(static_cast<double>(-cx), static_cast<double>(-cy));
  g.Scale(rate, rate);
  g.Translate(static_cast<double>(cx + ox), static_cast<double>(cy + oy));
  return g;
}

int64_t BannerY(std::string_view positionType, int64_t playerScreenY, int64_t screenHeight) {
  const int64_t sh = screenHeight / 3;
  if (positionType == "auto") {
    // Both bounds are exclusive: at 240 units high, 97 to 143 gives "top". The chosen name then
    // falls through to the comparisons below.
    positionType = playerScreenY > 2 * sh / 5 && playerScreenY < 3 * sh / 5 ? "top" : "middle";
  }
  const int64_t c = (sh - BannerHeight) / 2;
  // Half the free height in the band. For 240 units, c is 82 and t is 74, giving 8, 82 and 156.
  const int64_t t = (std::min(sh, BannerVisibleHeight) - BannerHeight) / 2;
  if (positionType == "top") return c - t;
  if (positionType == "middle") return c;
  if (positionType == "bottom") return c + t;
  return 0;
}

int64_t BannerImageX(int64_t screenWidth) { return (screenWidth / 3 - BannerImageWidth) / 2; }
int64_t BannerTextX(int64_t screenWidth) { return (screenWidth / 3 - BannerTextWidth) / 2; }

int64_t BannerTextPixelX(std::string_view textAlign, bool rtl, int64_t tx) {
  constexpr int64_t Inner = 3 * BannerPaddingX;                        // 12
  constexpr int64_t Middle = 3 * BannerTextWidth / 2;                   // 240
  constexpr int64_t InnerRight = 3 * BannerTextWidth - 3 * BannerPaddingX;  // 468
  const int64_t column = 3 * tx;
  // The centre is the same in both reading directions, so rtl is not consulted.
  if (textAlign == "center") return column + Middle;
  if (textAlign == "start") return column + (rtl ? InnerRight : Inner);
  if (textAlign == "end") return column + (rtl ? Inner : InnerRight);
  return column + Inner;
}

int64_t BannerTextPixelY(int64_t bannerTop, int64_t th, double scale, int64_t screenHeight) {
  int64_t y = 3 * (bannerTop + (BannerHeight - th) / 2);
  if (y < 0) y = 0;
  const auto height = static_cast<int64_t>(std::ceil(static_cast<double>(th) * 3 / 2 * scale));
  // Applied after the raise to 0, so for a text taller than the screen the bottom edge wins and y
  // goes negative.
  if (y > screenHeight - height) y = screenHeight - height;
  return y;
}

int64_t RowUnderPointer(int64_t x, int64_t y, int64_t w, int64_t h, int64_t bottomOffset, int64_t n) {
  const int64_t bandLeft = (w - 3 * ChoiceBalloonWidth) / 2;
  if (x < bandLeft || x >= bandLeft + 3 * ChoiceBalloonWidth) return -1;
  // The offset is in pixels, so it is added before the division into units.
  const int64_t v = (y + bottomOffset) / 3;
  const int64_t top = h / 3 - ChoiceBalloonHeight * n;
  // Rejecting v above the block first keeps the difference below from being negative; with n = 0
  // the block is empty and this returns -1.
  if (v < top || v >= h / 3) return -1;
  return (v - top) / ChoiceBalloonHeight;
}

}  // namespace window::detail
