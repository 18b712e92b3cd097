/*
 * Draws a message balloon in one of two forms: one with an arrow, sized from its text and placed
 * by its tip, or a choice row with a fixed place and size. SetContent passes the text to the
 * typing effect and refreshes the size; Draw then works out the place, paints the box through the
 * opening scale and adds the text once the balloon is open. Positions are kept in layout units,
 * three screen pixels each. The box is kept in an offscreen image between frames, which SetContent
 * drops when the content size changes.
 */
#include "internal/window/balloon.h"

#include "internal/lang/lang.h"
#include "internal/window/art.h"
#include "veskel/image.h"

namespace window::detail {
namespace {

constexpr veskel::RGBA64 DefaultTextColor{0x4040, 0x4040, 0x4040, 0xFFFF};

}  // namespace

Balloon::Balloon(const typingeffect::Host& host, data::UUID contentID, std::string_view type,
                 std::weak_ptr<Character> c, int64_t pictureID, InterpreterID interpreterID,
                 const data::MessageStyle& style)
    : Window(host, contentID, interpreterID, style, std::move(c), pictureID, BalloonMaxCount),
      type_(BalloonTypeOf(type)) {}

std::unique_ptr<Balloon> Balloon::WithArrow(const typingeffect::Host& host, data::UUID contentID,
                                            std::string_view type, std::weak_ptr<Character> character,
                                            int64_t pictureID, InterpreterID interpreterID,
                                            const data::MessageStyle& style, std::string_view coordinateType, int64_t x,
                                            int64_t y, double anchorX, double anchorY) {
  std::unique_ptr<Balloon> b(new Balloon(host, contentID, type, std::move(character), pictureID, interpreterID, style));
  b->hasArrow_ = true;
  b->coordinateType_ = coordinateType;
  b->x_ = x, b->y_ = y;
  b->anchorX_ = anchorX, b->anchorY_ = anchorY;
  return b;
}

std::unique_ptr<Balloon> Balloon::ForChoice(const typingeffect::Host& host, int64_t x, int64_t y, int64_t width,
                                            int64_t height, data::UUID contentID, std::string_view type,
                                            InterpreterID interpreterID, const data::MessageStyle& style,
                                            bool checked) {
  // A choice has no speaker and no picture, and hasArrow_ is not set here, so SetContent keeps the
  // size given.
  std::unique_ptr<Balloon> b(new Balloon(host, contentID, type, {}, 0, interpreterID, style));
  b->forChoice_ = true;
  b->x_ = x, b->y_ = y;
  b->width_ = width, b->height_ = height;
  b->checked_ = checked;
  return b;
}

void Balloon::SetContent(const data::Game& game, const messagesyntax::GameStateValues& values) {
  // A closing balloon keeps its last text and size.
  if (IsClosing()) return;
  typingEffect_.SetContent(game, values);
  const std::pair<int64_t, int64_t> size = typingEffect_.Size();
  // Only the arrow form follows its content; the offsets found here shift the text in Draw.
  if (hasArrow_) {
    const detail::BoxSize box = BalloonSizeFromContentSize(type_, size.first, size.second);
    width_ = box.Width, height_ = box.Height;
    contentOffsetX_ = box.ContentOffsetX, contentOffsetY_ = box.ContentOffsetY;
  }
  // Draw makes the box image anew when it is gone; without this an old image would be drawn at the
  // old size.
  if (size != lastContentSize_) offscreen_.reset();
  lastContentSize_ = size;
}

std::pair<int64_t, int64_t> Balloon::ArrowPosition(int64_t w3, int64_t h3, int64_t ox, int64_t oy) {
  if (coordinateType_ == "map") return {x_, y_};
  if (coordinateType_ == "screen") {
    // The anchor is a fraction of the screen. With w3 = 320, anchorX 0.5, x_ = 10 and ox = -40 the
    // result is 160 + 10 + 40 = 210; ox is taken off because Draw adds it again for the text,
    // giving 170 on screen.
    return {static_cast<int64_t>(static_cast<double>(w3) * anchorX_) + x_ - ox,
            static_cast<int64_t>(static_cast<double>(h3) * anchorY_) + y_ - oy};
  }
  // The tip follows the character at half its width. Once the character is gone, the last tip
  // found is used, so the balloon stays where it was.
  if (std::shared_ptr<Character> c = Speaker()) {
    const auto [cx, cy] = c->DrawPosition();
    const auto [cw, ch] = c->Size();
    lastTip_ = {cx + cw / 2, cy};
  }
  return lastTip_;
}

void Balloon::Draw(veskel::Image& screen, int64_t ox, int64_t oy, bool focused, const Art& art) {
  if (width_ == 0 || height_ == 0) return;
  const auto [screenWidth, screenHeight] = screen.Size();
  const int64_t w3 = screenWidth / 3, h3 = screenHeight / 3;
  const int64_t s = type_.PartSize;
  const bool rtl = lang::IsRTL(language_->Current());

  int64_t left = x_, top = y_;
  std::pair<int64_t, int64_t> tip;
  if (hasArrow_) {
    tip = ArrowPosition(w3, h3, ox, oy);
    std::tie(left, top) = BoxPosition(tip.first, tip.second, width_, height_, w3, ox);
  }
  const double rate = Rate();
  // An arrow balloon passes a point near its tip to the scaling, the other form the middle of its
  // box: left 10 and width 100 give 60.
  const veskel::GeoM scaling = hasArrow_ ? GeoMForRate(rate, tip.first, tip.second + 5, ox, oy)
                                         : GeoMForRate(rate, left + width_ / 2, top + height_ / 2, ox, oy);
  // A place in layout units through the opening scale, enlarged to pixels.
  auto placed = [&](double x, double y) {
    veskel::GeoM g;
    // The order matters: the place and the opening scale are in layout units, so the enlargement
    // to pixels comes last.
    g.Translate(x, y);
    g.Concat(scaling);
    g.Scale(3, 3);
    return g;
  };

  if (rate > 0) {
    const veskel::Image& box = art.BoxImage(type_);
    // The tiles are joined once at layout size, so later frames draw a single image however large
    // the box is.
    if (!offscreen_) {
      offscreen_ = veskel::NewImage(width_, height_);
      DrawNinePatch(*offscreen_, box, 0, 0, width_, height_, s, s, veskel::GeoM{});
    }
    veskel::DrawImageOptions op;
    op.GeoM = placed(static_cast<double>(left), static_cast<double>(top));
    // Halving blue tints the checked row's box towards yellow; the mark drawn below is not tinted.
    if (checked_) op.ColorM.Scale(1, 1, 0.5, 1);
    screen.DrawImage(*offscreen_, &op);

    if (focused && IsOpened()) {
      // The frame lies one unit outside the box on each side, hence corners of s + 1.
      // DrawNinePatch places the tiles at left - 1 and top - 1 itself, so g holds only the
      // scaling.
      veskel::GeoM g = scaling;
      g.Scale(3, 3);
      DrawNinePatch(screen, *art.Focused, left - 1, top - 1, width_ + 2, height_ + 2, s + 1, s, g);
    }
    if (checked_) {
      // At the row's end: its right in a language written left to right,
      // its left in one written right to left, where the text ends.
      const int64_t markX = rtl ? left + 4 : left + width_ - 16;
      DrawPart(screen, box, CheckMark, placed(static_cast<double>(markX), static_cast<double>(top + 4)));
    }
    if (hasArrow_ && type_.HasArrowArt) {
      const ArrowPlace arrow = ArrowPlacement(tip.first, tip.second, s, w3, ox);
      veskel::GeoM g;
      if (arrow.Mirrored) {
        // Mirroring sends 0 to the width onto minus the width to 0; the shift brings the arrow
        // back to start at 0 before it is placed.
        g.Scale(-1, 1);
        g.Translate(static_cast<double>(BalloonArrowWidth), 0);
      }
      g.Translate(static_cast<double>(arrow.Left), static_cast<double>(arrow.Top));
      g.Concat(scaling);
      g.Scale(3, 3);
      DrawPart(screen, box, type_.Arrow, g);
    }
  }

  // The text waits for the full opening, as its position does not go through scaling.
  if (IsOpened()) {
    const int64_t m = type_.Margin;
    // Text starts at the inner right edge when written right to left. With left 10, width_ 100, m
    // 4, offset 2 and ox 0, x is 3 * 104 = 312, against 3 * 16 = 48 otherwise.
    const int64_t x = 3 * (rtl ? left + width_ - m - contentOffsetX_ : left + m + contentOffsetX_) + 3 * ox;
    const int64_t y = 3 * (top + m + contentOffsetY_) + 3 * oy;
    typingEffect_.Draw(screen, x, y, 2, "start", DefaultTextColor, std::nullopt, std::nullopt);
  }
}

}  // namespace window::detail
