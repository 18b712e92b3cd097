// Devices: what the input state reads of the engine's keyboard, mouse,
// touches and gamepads, as the engine reports them at the last poll. The
// program hands the engine's own input to the state through this interface;
// tests hand it a scripted stand-in.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace input {

// The engine keys the runtime reads (the engine's key numbering by name).
enum Key : int {
  KeyA,
  KeyQ,
  KeyS,
  KeyW,
  KeyX,
  KeyZ,
  KeyArrowDown,
  KeyArrowLeft,
  KeyArrowRight,
  KeyArrowUp,
  KeyEnter,
  KeyEscape,
  KeyF4,
  KeySpace,
  KeyAlt,  // either Alt key
};

enum MouseButton : int {
  MouseButtonLeft = 0,
  MouseButtonRight = 1,
  MouseButtonMiddle = 2,
};

// Buttons of the standard gamepad layout.
enum StandardGamepadButton : int {
  StandardGamepadButtonRightBottom = 0,
  StandardGamepadButtonRightRight = 1,
  StandardGamepadButtonRightLeft = 2,
  StandardGamepadButtonRightTop = 3,
  StandardGamepadButtonFrontTopLeft = 4,
  StandardGamepadButtonFrontTopRight = 5,
  StandardGamepadButtonFrontBottomLeft = 6,
  StandardGamepadButtonFrontBottomRight = 7,
  StandardGamepadButtonCenterLeft = 8,
  StandardGamepadButtonCenterRight = 9,
  StandardGamepadButtonLeftStick = 10,
  StandardGamepadButtonRightStick = 11,
  StandardGamepadButtonLeftTop = 12,
  StandardGamepadButtonLeftBottom = 13,
  StandardGamepadButtonLeftLeft = 14,
  StandardGamepadButtonLeftRight = 15,
  StandardGamepadButtonCenterCenter = 16,
};
inline constexpr int StandardGamepadButtonCount = 17;

enum StandardGamepadAxis : int {
  StandardGamepadAxisLeftStickHorizontal = 0,
  StandardGamepadAxisLeftStickVertical = 1,  // negative is up
  StandardGamepadAxisRightStickHorizontal = 2,
  StandardGamepadAxisRightStickVertical = 3,
};
inline constexpr int StandardGamepadAxisCount = 4;

using GamepadID = int64_t;
using TouchID = int64_t;

struct VibrateGamepadOptions {
  int64_t DurationMillis = 0;
  double StrongMagnitude = 0;  // 0 to 1
  double WeakMagnitude = 0;    // 0 to 1
};

class Devices {
 public:
  virtual ~Devices() = default;

  virtual bool IsKeyPressed(Key key) const = 0;
  // Ticks the key has been held; 0 when up.
  virtual int64_t KeyPressDuration(Key key) const = 0;
  // Released in this tick.
  virtual bool IsKeyJustReleased(Key key) const = 0;

  // In logical screen pixels.
  virtual std::pair<int64_t, int64_t> CursorPosition() const = 0;
  virtual bool IsMouseButtonPressed(MouseButton button) const = 0;
  // The scroll offsets of this tick.
  virtual std::pair<double, double> Wheel() const = 0;
  virtual std::vector<TouchID> TouchIDs() const = 0;
  virtual std::pair<int64_t, int64_t> TouchPosition(TouchID id) const = 0;

  // Connected gamepads in slot order.
  virtual std::vector<GamepadID> GamepadIDs() const = 0;
  virtual std::string GamepadName(GamepadID id) const = 0;
  virtual bool IsStandardGamepadLayoutAvailable(GamepadID id) const = 0;
  // -1 to 1; 0 without a standard layout.
  virtual double StandardGamepadAxisValue(GamepadID id, StandardGamepadAxis axis) const = 0;
  virtual bool IsStandardGamepadButtonPressed(GamepadID id, StandardGamepadButton button) const = 0;
  virtual int64_t StandardGamepadButtonPressDuration(GamepadID id, StandardGamepadButton button) const = 0;
  virtual bool IsStandardGamepadButtonJustReleased(GamepadID id, StandardGamepadButton button) const = 0;
  virtual void VibrateGamepad(GamepadID id, const VibrateGamepadOptions& options) = 0;
};

}  // namespace input
