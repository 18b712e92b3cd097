/*
 * Draws a key hint as one picture, chosen anew at each Draw from the device, the held state and,
 * for a gamepad, its type and button style. Update refreshes the device alone, so a change of
 * gamepad or style shows even without it. The pictures are found by names put together from those
 * parts.
 */
#include "internal/ui2/button_guide.h"

#include "internal/ui2/canvas.h"
#include "internal/ui2/node.h"
#include "veskel/image.h"

namespace ui2 {
namespace {

constexpr int64_t GuideInset = 8;

}  // namespace

// Anything but the keyboard counts as a gamepad until the first Update, which may set a device
// that draws nothing.
ButtonGuideImage::ButtonGuideImage(Env env, int64_t x, int64_t y, input::KeyType keyType)
    : env_(env),
      x_(x),
      y_(y),
      keyType_(keyType),
      device_(env.Input.LastDevice() == input::DeviceKeyboard ? input::DeviceKeyboard : input::DeviceGamepad) {}

void ButtonGuideImage::Update() { device_ = env_.Input.LastKeyDevice(); }

std::string ButtonGuideImage::GamepadButtonImageName(input::GamepadType type, input::StandardGamepadButton button,
                                                     bool pressed) {
  std::string face;
  if (button == input::StandardGamepadButtonRightRight) face = "right";
  if (button == input::StandardGamepadButtonRightBottom) face = "bottom";
  // The empty name tells Draw to show nothing; a make without a prefix below gets the plain
  // gamepad_ pictures.
  if (face.empty()) return "";
  std::string make;
  if (type == input::GamepadTypePlayStation) make = "ps";
  if (type == input::GamepadTypeXbox) make = "xb";
  return make + "gamepad_" + face + (pressed ? "_pressed" : "");
}

const veskel::Image& ButtonGuideImage::KeyboardImage(bool pressed) {
  // The map holds the image, so the returned reference stays valid as long as the guide does.
  std::shared_ptr<veskel::Image>& image = keyboardImages_[pressed];
  if (!image) image = env_.Images.BuiltInImage("keyboard_" + keyType_ + (pressed ? "_pressed" : ""));
  return *image;
}

void ButtonGuideImage::Draw(Canvas& target) {
  const bool pressed = pressed_ || env_.Input.KeyPressed(keyType_);
  // Owns the picture until it is drawn, since image is a bare pointer; it is looked up at each
  // draw because the make may change in between.
  std::shared_ptr<veskel::Image> gamepadImage;
  const veskel::Image* image = nullptr;
  if (device_ == input::DeviceKeyboard) {
    image = &KeyboardImage(pressed);
  } else if (device_ == input::DeviceGamepad) {
    const auto buttons =
        input::KeyTypeToStandardGamepadButtons(keyType_, env_.Input.CurrentGamepadStyle());
    if (buttons.empty()) return;
    const std::string name = GamepadButtonImageName(env_.Input.GetGamepadType(), buttons.front(), pressed);
    if (name.empty()) return;
    gamepadImage = env_.Images.BuiltInImage(name);
    image = gamepadImage.get();
  } else {
    return;
  }
  veskel::DrawImageOptions op;
  op.GeoM.Translate(static_cast<double>(x_ - GuideInset), static_cast<double>(y_ - GuideInset));
  // A picture 48 wide with x_ at 32 starts at 24 and, on a canvas 960 wide, mirrors to 960 - 24 -
  // 48 = 888.
  MirrorPicture(op.GeoM, target.Size().first, true, x_ - GuideInset, static_cast<double>(image->Size().first));
  target.DrawImage(*image, op);
}

}  // namespace ui2
