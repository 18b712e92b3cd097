/*
 * Places and draws a message strip in whichever look its background asks for. Update stores the
 * player's height and advances the shared window states; Draw then turns that height into the
 * strip's top with BannerY, and image and text both hang from it. The image fades with the opening
 * rate, while the text appears only in the opened state.
 */
#include "internal/window/banner.h"

#include "internal/lang/lang.h"
#include "internal/window/art.h"
#include "veskel/image.h"

namespace window::detail {
namespace {

constexpr veskel::RGBA64 White{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
constexpr veskel::RGBA64 Black{0, 0, 0, 0xFFFF};
// A quarter-strength alpha: 0x40 times 257 is 0x4040, the 8-bit value widened to 16 bits.
constexpr veskel::RGBA64 Shadow{0, 0, 0, 0x40 * 257};

}  // namespace

Banner::Banner(const typingeffect::Host& host, data::UUID contentID, std::weak_ptr<Character> character,
               int64_t pictureID, std::string_view background, std::string_view positionType, std::string_view textAlign,
               InterpreterID interpreterID, const data::MessageStyle& style)
    : Window(host, contentID, interpreterID, style, std::move(character), pictureID, BannerMaxCount),
      background_(background),
      positionType_(positionType),
      textAlign_(textAlign) {}

void Banner::SetContent(const data::Game& game, const messagesyntax::GameStateValues& values) {
  if (!IsClosing()) typingEffect_.SetContent(game, values);
}

void Banner::Update(int64_t playerScreenY, Pictures* pictures) {
  playerScreenY_ = playerScreenY;
  Animate(pictures, true);
}

void Banner::Draw(veskel::Image& screen, const Art& art) const {
  const auto [screenWidth, screenHeight] = screen.Size();
  const int64_t top = BannerY(positionType_, playerScreenY_, screenHeight);
  const double rate = Rate();
  if (background_ == "banner" && rate > 0) {
    veskel::DrawImageOptions op;
    op.GeoM.Translate(static_cast<double>(BannerImageX(screenWidth)), static_cast<double>(top));
    // Scaling comes after the translation, so the layout-unit position is multiplied by 3 into
    // pixels along with the image.
    op.GeoM.Scale(3, 3);
    op.ColorM.Scale(1, 1, 1, rate);
    screen.DrawImage(*art.Banner, &op);
  }
  if (!IsOpened()) return;
  const bool transparent = background_ == "transparent";
  const double scale = transparent ? 3 : 2;
  const bool rtl = lang::IsRTL(language_->Current());
  const int64_t x = BannerTextPixelX(textAlign_, rtl, BannerTextX(screenWidth));
  // Size() gives layout units at scale 2, so the scale really drawn is passed too, to keep larger
  // text on the screen.
  const int64_t y = BannerTextPixelY(top, typingEffect_.Size().second, scale, screenHeight);
  typingEffect_.Draw(screen, x, y, scale, textAlign_, White, transparent ? std::optional(Black) : std::nullopt,
                     transparent ? std::optional(Shadow) : std::nullopt);
}

}  // namespace window::detail
