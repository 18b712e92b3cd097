/*
 * Turns pointer and forced presses into an action and a sound, and draws the button as a face with
 * a caption over it. HandleInput is meant for one call a frame: it counts a force press down,
 * records where the pointer is held and, on a release that QualifiesAsTap accepts, ends in Fire.
 * Drawing leaves that press state alone; DrawAsChild reads it to pick the pressed look, builds the
 * transform for DrawFace and then calls DrawCaption. Positions are stored unmirrored, and
 * right-to-left languages are handled while drawing or hit testing.
 */
#include "internal/ui2/button.h"

#include <cmath>
#include <cstdlib>

#include "internal/font/font.h"
#include "internal/input/input.h"
#include "internal/lang/lang.h"
#include "internal/ui2/canvas.h"
#include "internal/ui2/nine_patch.h"
#include "veskel/image.h"

namespace ui2 {
namespace {

// The last pointer positions of a press that a tap compares.
constexpr size_t KeptPositions = 3;
// How far a tap may move, per axis.
constexpr int64_t TapSlop = 3;
constexpr uint8_t PressedCaptionOpacity = 127;
constexpr int64_t FramePadding = 8;

// Colour removed, then red, green and blue halved.
veskel::ColorM Greyed() {
  veskel::ColorM cm;
  cm.ChangeHSV(0, 0, 1);
  // Alpha is kept, unlike in DisabledImage, which halves it too.
  cm.Scale(0.5, 0.5, 0.5, 1);
  return cm;
}

uint8_t Half(uint8_t c) { return static_cast<uint8_t>(c / 2); }

}  // namespace

Button::Button(Env env, int64_t x, int64_t y, int64_t width, int64_t height, std::string soundName, Look look)
    : env_(env),
      x_(x),
      y_(y),
      width_(width),
      height_(height),
      image_(std::move(look.Image)),
      pressedImage_(std::move(look.PressedImage)),
      dropShadow_(look.DropShadow),
      soundName_(std::move(soundName)),
      showFrame_(look.ShowFrame) {}

Button NewImageButton(Env env, int64_t x, int64_t y, std::shared_ptr<veskel::Image> image,
                      std::shared_ptr<veskel::Image> pressedImage, std::string soundName) {
  // Read before the image is moved into the Look below; the image must not be null.
  auto [w, h] = image->Size();
  return Button(env, x, y, w, h, std::move(soundName),
                {.Image = std::move(image), .PressedImage = std::move(pressedImage), .ShowFrame = true,
                 .DropShadow = true});
}

Button NewButton(Env env, int64_t x, int64_t y, int64_t width, int64_t height, std::string soundName) {
  return Button(env, x, y, width, height, std::move(soundName), {.ShowFrame = true});
}

Button NewTextButton(Env env, int64_t x, int64_t y, int64_t width, int64_t height, std::string soundName) {
  return Button(env, x, y, width, height, std::move(soundName), {});
}

veskel::Rectangle Button::Region() const {
  // Without an image scale_ does not enter here; it sizes the caption alone.
  if (!image_) return Rect(x_, y_, x_ + width_, y_ + height_);
  auto [w, h] = image_->Size();
  return Rect(x_, y_, x_ + static_cast<int64_t>(std::floor(static_cast<double>(w) * scale_)),
              y_ + static_cast<int64_t>(std::floor(static_cast<double>(h) * scale_)));
}

veskel::Rectangle Button::InputRegion() const {
  const veskel::Rectangle r = Region();
  // A 40 by 40 image at 10, 10 spans 10 to 50 and, with the default of 10, takes input from 0 up
  // to but not including 60.
  return Rect(r.MinX - touchExpand_, r.MinY - touchExpand_, r.MaxX + touchExpand_, r.MaxY + touchExpand_);
}

void Button::ForcePress() {
  if (!visible_ || disabled_) return;
  pressing_ = true;
  // The next HandleInput lowers 5 to 4 and fires; the pressed look lasts until the fifth call
  // brings the count to 0.
  forcePressedCount_ = ForcePressFrames;
}

// Compares the release position with the kept ones, up to 3 off either way, and with the start,
// where the range is half open: from 100, ending at 97 passes and at 103 does not. The first check
// wants the pointer at rest, the second catches a slow drift that three frames would not show.
bool Button::QualifiesAsTap(int64_t offsetX, int64_t offsetY, int64_t screenWidth) const {
  auto [x, y] = env_.Input.Position();
  for (const Position& p : pressingOldPositions_) {
    if (std::abs(p.first - x) > TapSlop || std::abs(p.second - y) > TapSlop) return false;
  }
  if (!IncludesInput(env_.Input, offsetX, offsetY, InputRegion(), screenWidth)) return false;
  const int64_t dx = x - origPosition_.first, dy = y - origPosition_.second;
  return -TapSlop <= dx && dx < TapSlop && -TapSlop <= dy && dy < TapSlop;
}

bool Button::Fire() {
  // Copies: the action may drop the button.
  const OnPressed action = onPressed_;
  const std::string sound = soundName_;
  SoundPlayer& player = env_.Sound;
  if (action) action(*this);
  // The button may be gone by now, so just the locals are used.
  if (!sound.empty()) player.PlaySE(sound, 1);
  return true;
}

bool Button::HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) {
  // Counts down before the visibility check, so the pressed look of a hidden or disabled button
  // still runs out.
  if (forcePressedCount_ > 0) forcePressedCount_--;
  if (!visible_ || disabled_) return false;
  input::State& in = env_.Input;
  if (in.Released() || forcePressedCount_ > 0) {
    if (!pressing_) return false;
    // Cleared before Fire, because the action may destroy the button and because one press must
    // not fire twice.
    pressing_ = false;
    // A force press skips the tap test, as the pointer may be anywhere.
    if (forcePressedCount_ == 0 && !QualifiesAsTap(offsetX, offsetY, screenWidth)) return false;
    return Fire();
  }
  if (in.Pressed() && IncludesInput(in, offsetX, offsetY, InputRegion(), screenWidth)) {
    const Position position = in.Position();
    // A press that began elsewhere and slides in is not triggered here, so pressing_ stays false
    // and its release does nothing.
    if (in.Triggered()) {
      // The positions are those of the press that begins now.
      pressingOldPositions_.clear();
      origPosition_ = position;
      pressing_ = true;
    }
    pressingOldPositions_.push_back(position);
    while (pressingOldPositions_.size() > KeptPositions) pressingOldPositions_.pop_front();
    return false;
  }
  // Leaving the region ends the press for good: coming back is no new trigger.
  pressingOldPositions_.clear();
  pressing_ = false;
  return false;
}

const veskel::Image& Button::DisabledImage() {
  // Built at the first use and kept, which holds because image_ is set in the constructor alone;
  // callers must have an image.
  if (!disabledImage_) {
    auto [w, h] = image_->Size();
    disabledImage_ = veskel::NewImage(w, h);
    veskel::DrawImageOptions op;
    op.ColorM.ChangeHSV(0, 0, 1);
    op.ColorM.Scale(0.5, 0.5, 0.5, 0.5);
    disabledImage_->DrawImage(*image_, &op);
  }
  return *disabledImage_;
}

void Button::DrawFace(Canvas& target, const veskel::GeoM& geoM, bool pressedLook) {
  // A custom face comes before the image and the frame, and is told of the pressed look but not of
  // disabled_.
  if (imageFunc_) {
    imageFunc_(target, geoM, pressedLook ? Greyed() : veskel::ColorM());
    return;
  }
  if (image_) {
    veskel::DrawImageOptions op;
    op.GeoM = geoM;
    if (disabled_) {
      target.DrawImage(DisabledImage(), op);
    } else if (pressedLook && pressedImage_) {
      target.DrawImage(*pressedImage_, op);
    } else {
      if (pressedLook) op.ColorM = Greyed();
      target.DrawImage(*image_, op);
    }
    return;
  }
  // Only a press of the pointer lights the frame; a force press keeps it off.
  const bool lit = pressing_ && forcePressedCount_ == 0;
  const std::shared_ptr<veskel::Image> frame = env_.Images.AssetImage(lit ? FrameOnImage : FrameOffImage);
  const veskel::ColorM grey = Greyed();
  DrawNinePatches(target, *frame, width_, height_, &geoM, disabled_ ? &grey : nullptr);
}

void Button::DrawCaption(Canvas& target, int64_t offsetX, int64_t offsetY, uint8_t opacity) const {
  const int64_t h = font::MeasureSizeWithScale(1, text_, lang::Get()).second;
  const int64_t pad = showFrame_ ? FramePadding : 0;
  int64_t tx = offsetX + x_;
  if (textAlign_ == TextAlignEnd) tx += width_ - pad;
  if (textAlign_ == TextAlignStart) tx += pad;
  if (textAlign_ == TextAlignCenter) tx += width_ / 2;
  const bool rtl = lang::IsCurrentLangRTL();
  if (rtl) tx = MirrorX(tx, target.Size().first);
  // With a text height of 18 at scale 1, scale 2 and a button 32 high, (32 - 36) / 2 = -2, so a
  // caption taller than the button sticks out evenly.
  const int64_t ty = offsetY + y_ + (height_ - static_cast<int64_t>(std::floor(static_cast<double>(h) * scale_))) / 2;

  Color color = textColor_;
  color.A = static_cast<uint8_t>(uint32_t{opacity} * color.A / 255);
  if (disabled_) {
    // An own disabled colour replaces the press fade as well; without one the already faded colour
    // is halved, alpha included.
    color = textDisabledColor_ ? *textDisabledColor_ : Color{Half(color.R), Half(color.G), Half(color.B), Half(color.A)};
  }
  font::DrawTextOptions op;
  op.Scale = scale_;
  op.TextAlign = textAlign_;
  // Drawn first so that the caption covers it; a scale below 1 floors to a shift of 0.
  if (dropShadow_) {
    const auto shift = static_cast<int64_t>(std::floor(scale_));
    op.Color = Premultiplied(Black);
    target.DrawText(text_, rtl ? tx - shift : tx + shift, ty + shift, op);
  }
  op.Color = Premultiplied(color);
  target.DrawText(text_, tx, ty, op);
}

void Button::DrawAsChild(Canvas& target, int64_t offsetX, int64_t offsetY) {
  if (!visible_) return;
  const bool pressedLook = pressing_ || forcePressedCount_ > 0;
  uint8_t opacity = 255;
  if (showFrame_) {
    veskel::GeoM geoM;
    // Scaling comes before the translation, else the position would be scaled too. A nine-patch
    // frame is not scaled, as its parts are fitted to width_ and height_.
    if (image_) geoM.Scale(scale_, scale_);
    geoM.Translate(static_cast<double>(offsetX + x_), static_cast<double>(offsetY + y_));
    // The face's drawn width: the scaled image's, else the frame's.
    const double faceWidth = image_ ? scale_ * static_cast<double>(image_->Size().first) : static_cast<double>(width_);
    MirrorPicture(geoM, target.Size().first, unmirrored_, offsetX + x_, faceWidth);
    DrawFace(target, geoM, pressedLook);
  } else if (pressedLook) {
    // A button with a face shows the press there, so the caption fades only without one.
    opacity = PressedCaptionOpacity;
  }
  if (!text_.empty()) DrawCaption(target, offsetX, offsetY, opacity);
}

}  // namespace ui2
