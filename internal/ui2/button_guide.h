// ButtonGuideImage: the picture of the keyboard key or gamepad button that
// triggers a virtual key (the "cancel" key beside a Back button), following
// the key device used last and the connected gamepad's make and button
// style, drawn pressed while the key is held.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "internal/input/input.h"
#include "internal/ui2/env.h"

namespace ui2 {

class Canvas;

inline constexpr int64_t ButtonGuideWidth = 48;

class ButtonGuideImage {
 public:
  // The device is the keyboard when it was the last used device, else the
  // gamepad.
  ButtonGuideImage(Env env, int64_t x, int64_t y, input::KeyType keyType);

  int64_t X() const { return x_; }
  int64_t Y() const { return y_; }
  void SetX(int64_t x) { x_ = x; }
  void SetY(int64_t y) { y_ = y; }
  int64_t Width() const { return ButtonGuideWidth; }
  // Shows it pressed whatever the key.
  void SetPressed(bool pressed) { pressed_ = pressed; }
  input::Device Device() const { return device_; }

  // Follows the last used key device.
  void Update();
  // The picture, unscaled, from (x - 8, y - 8); in a right-to-left language
  // at the mirrored place, unflipped. Nothing for a device that is neither
  // keyboard nor gamepad, or a key without a face button of the gamepad.
  void Draw(Canvas& target);

  // The built-in image's name of a gamepad face button of a make; empty for
  // any other button.
  static std::string GamepadButtonImageName(input::GamepadType type, input::StandardGamepadButton button,
                                            bool pressed);

 private:
  const veskel::Image& KeyboardImage(bool pressed);

  Env env_;
  int64_t x_;
  int64_t y_;
  std::string keyType_;
  input::Device device_;
  bool pressed_ = false;
  // The keyboard pictures by pressed look, looked up once each.
  std::map<bool, std::shared_ptr<veskel::Image>> keyboardImages_;
};

}  // namespace ui2
