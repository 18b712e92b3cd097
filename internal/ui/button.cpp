/*
 * Turns pointer input and an owner's key presses into a pressed flag, which both the firing and
 * the drawing read. HandleInput sets the flag when a press begins inside the hit region and clears
 * it on release, and Release does the latter for keys; both end in Fire. DrawAsChild picks the
 * face or frame from the disabled and pressed state and then puts the caption on top. Places are
 * held in units and turned into pixels when drawing, and one mirroring rule serves drawing and hit
 * test, so the two agree in right-to-left languages.
 */
#include "internal/ui/button.h"

#include <cmath>

#include "internal/font/font.h"
#include "internal/input/input.h"
#include "internal/lang/lang.h"
#include "internal/ui/frame_images.h"
#include "internal/ui/nine_patch.h"
#include "internal/ui/units.h"
#include "internal/ui2/canvas.h"
#include "veskel/image.h"

namespace ui {
namespace {

// Grey of the same luma, then half as bright: a disabled frame, or a
// pressed image without a pressed face.
veskel::ColorM GreyedDark() {
  veskel::ColorM m;
  m.ChangeHSV(0, 0, 1);
  m.Scale(0.5, 0.5, 0.5, 1);
  return m;
}

}  // namespace

Button::Button(Env env, int64_t x, int64_t y, int64_t width, int64_t height, std::string soundName, Faces faces)
    : Image(std::move(faces.Image)),
      PressedImage(std::move(faces.PressedImage)),
      env_(env),
      x_(x),
      y_(y),
      width_(width),
      height_(height),
      dropShadow_(faces.DropShadow),
      soundName_(std::move(soundName)),
      showFrame_(faces.ShowFrame) {}

veskel::Rectangle Button::InputRegion() const {
  // A button at x 16, 120 wide and grown by 2 is hit from unit 14 up to, but not including, 138.
  return Rect(x_ - touchExpand_, y_ - touchExpand_, x_ + width_ + touchExpand_, y_ + height_ + touchExpand_);
}

bool Button::Mirrored() const { return mirrorOnRTL_ && lang::IsCurrentLangRTL(); }

void Button::Fire() {
  // The callback must leave the button alive, because soundName_ is read after it.
  if (onPressed_) onPressed_(*this);
  if (!soundName_.empty()) env_.Sound.PlaySE(soundName_, 1);
}

void Button::Release() {
  if (!pressing_) return;
  // Cleared before Fire, so the callback already sees the button as not pressed.
  pressing_ = false;
  Fire();
}

bool Button::HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) {
  if (!visible_ || disabled_) return false;
  const input::State& in = env_.Input;
  if (in.Released()) {
    if (!pressing_) return false;
    // The press ends wherever the pointer is let go, but a release outside the region neither
    // fires nor claims the input.
    pressing_ = false;
    if (!IncludesInput(in, offsetX, offsetY, InputRegion(), screenWidth, Mirrored())) return false;
    Fire();
    return true;
  }
  if (in.Pressed()) {
    // The region is tested on the first frame of a press alone. A press that slides out stays
    // claimed, and one that began elsewhere and slides in does not start the button.
    if (in.Triggered()) pressing_ = IncludesInput(in, offsetX, offsetY, InputRegion(), screenWidth, Mirrored());
    return pressing_;
  }
  return false;
}

void Button::DrawAsChild(Canvas& screen, int64_t offsetX, int64_t offsetY) {
  if (!visible_) return;
  int64_t opacity = 255;
  if (showFrame_) {
    veskel::DrawImageOptions op;
    op.GeoM = PlaceImage(x_ + offsetX, y_ + offsetY, screen.Size().first, Mirrored());
    if (Image) {
      const veskel::Image* face = Image.get();
      // Disabled wins over pressed. Without a DisabledImage the normal face stays, and the fainter
      // caption is what shows the state.
      if (disabled_) {
        if (DisabledImage) face = DisabledImage.get();
      } else if (pressing_) {
        if (PressedImage) {
          face = PressedImage.get();
        } else {
          op.ColorM = GreyedDark();
        }
      }
      screen.DrawImage(*face, op);
    } else {
      const veskel::ColorM greyed = GreyedDark();
      DrawNinePatches(screen, *env_.Images.AssetImage(pressing_ ? FrameOnImage : FrameOffImage), width_, height_,
                      op.GeoM, disabled_ ? &greyed : nullptr, NinePatchTypeScale);
    }
  } else if (pressing_) {
    // With no frame to change, the caption at about half opacity is the sign of a press.
    opacity = 127;
  }
  DrawCaption(screen, offsetX, offsetY, opacity);
}

void Button::DrawCaption(Canvas& screen, int64_t offsetX, int64_t offsetY, int64_t opacity) {
  if (text_.empty()) return;
  const int64_t targetWidth = screen.Size().first;
  const languagetag::Language& lang = Lang == languagetag::Language() ? lang::Get() : Lang;
  const int64_t th = font::MeasureSizeWithScale(1, text_, lang).second;
  const bool mirrored = Mirrored();
  const int64_t x = TextX(TileScale * (x_ + offsetX) + (TileScale * width_) / 2, targetWidth, mirrored);
  // Centres the text in pixels: at 3 pixels a unit, a height of 20 and a text 16 high at scale 1
  // give (60 - 32) / 2 = 14 pixels above it.
  const int64_t y = TileScale * (y_ + offsetY) +
                    (TileScale * height_ - static_cast<int64_t>(std::trunc(2 * static_cast<double>(th) * scale_))) / 2;
  int64_t alpha = opacity * textColor_.A / 255;
  if (disabled_) alpha /= 2;

  font::DrawTextOptions op;
  op.Scale = TextScale * scale_;
  op.TextAlign = TextAlignCenter;
  op.Language = Lang;
  if (dropShadow_) {
    const auto d = static_cast<int64_t>(std::trunc(2 * scale_));
    // Drawn before the caption so that it lies underneath; the sideways shift flips with
    // mirroring.
    op.Color = ui2::Premultiplied(ui2::Black);
    screen.DrawText(text_, mirrored ? x - d : x + d, y + d, op);
  }
  op.Color = ui2::Premultiplied({textColor_.R, textColor_.G, textColor_.B, static_cast<uint8_t>(alpha)});
  screen.DrawText(text_, x, y, op);
}

Button NewImageButton(Env env, int64_t x, int64_t y, std::shared_ptr<veskel::Image> image,
                      std::shared_ptr<veskel::Image> pressedImage, std::string soundName) {
  // The size is read before image is moved into the faces below. image must not be null, while a
  // null pressedImage makes a press show the greyed face.
  auto [w, h] = image->Size();
  return Button(env, x, y, w, h, std::move(soundName),
                {.Image = std::move(image), .PressedImage = std::move(pressedImage), .DropShadow = true});
}

Button NewButton(Env env, int64_t x, int64_t y, int64_t width, int64_t height, std::string soundName) {
  return Button(env, x, y, width, height, std::move(soundName), {});
}

Button NewTextButton(Env env, int64_t x, int64_t y, int64_t width, int64_t height, std::string soundName) {
  return Button(env, x, y, width, height, std::move(soundName), {.ShowFrame = false});
}

}  // namespace ui
