// NoDevices: input devices that are never used, for code that runs the
// input state without a window (the fuzz targets): no key, button, pointer,
// touch or gamepad is ever down.
//
//   input::NoDevices devices;
//   input::State state(&devices);
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "internal/input/devices.h"

namespace input {

class NoDevices final : public Devices {
 public:
  bool IsKeyPressed(Key) const override { return false; }
  int64_t KeyPressDuration(Key) const override { return 0; }
  bool IsKeyJustReleased(Key) const override { return false; }
  std::pair<int64_t, int64_t> CursorPosition() const override { return {0, 0}; }
  bool IsMouseButtonPressed(MouseButton) const override { return false; }
  std::pair<double, double> Wheel() const override { return {0, 0}; }
  std::vector<TouchID> TouchIDs() const override { return {}; }
  std::pair<int64_t, int64_t> TouchPosition(TouchID) const override { return {0, 0}; }
  std::vector<GamepadID> GamepadIDs() const override { return {}; }
  std::string GamepadName(GamepadID) const override { return ""; }
  bool IsStandardGamepadLayoutAvailable(GamepadID) const override { return false; }
  double StandardGamepadAxisValue(GamepadID, StandardGamepadAxis) const override { return 0; }
  bool IsStandardGamepadButtonPressed(GamepadID, StandardGamepadButton) const override { return false; }
  int64_t StandardGamepadButtonPressDuration(GamepadID, StandardGamepadButton) const override { return 0; }
  bool IsStandardGamepadButtonJustReleased(GamepadID, StandardGamepadButton) const override { return false; }
  void VibrateGamepad(GamepadID, const VibrateGamepadOptions&) override {}
};

}  // namespace input
