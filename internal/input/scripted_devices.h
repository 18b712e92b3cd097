// Test support: a scripted stand-in for the engine's devices. A test holds
// and lets go of keys, buttons and the mouse, moves the cursor and sets the
// stick, then calls Tick, which counts press durations as the engine's
// hook does before every update.
//
//   input::ScriptedDevices devices;
//   input::State state(&devices);
//   devices.Hold(input::KeyEnter);
//   devices.Tick();
//   state.Update(1, 1);       // "action" is triggered
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "internal/input/devices.h"

namespace input {

class ScriptedDevices final : public Devices {
 public:
  void Hold(Key key) { keysHeld_[key] = true; }
  void Release(Key key) { keysHeld_[key] = false; }
  void HoldMouse(MouseButton button) { mouseHeld_[button] = true; }
  void ReleaseMouse(MouseButton button) { mouseHeld_[button] = false; }
  void MoveCursor(int64_t x, int64_t y) { cursor_ = {x, y}; }
  void SetWheel(double x, double y) { wheel_ = {x, y}; }
  void SetTouches(std::vector<std::pair<TouchID, std::pair<int64_t, int64_t>>> touches) {
    touches_ = std::move(touches);
  }
  // Connects a gamepad in the next free slot and returns its id.
  GamepadID Connect(std::string name, bool standard = true);
  void Disconnect(GamepadID id);
  void HoldButton(GamepadID id, StandardGamepadButton button) { pads_.at(id).held[button] = true; }
  void ReleaseButton(GamepadID id, StandardGamepadButton button) { pads_.at(id).held[button] = false; }
  void SetAxis(GamepadID id, StandardGamepadAxis axis, double value) { pads_.at(id).axes[axis] = value; }
  // Advances the press durations by one tick.
  void Tick();

  // Vibrations asked for, in order.
  std::vector<std::pair<GamepadID, VibrateGamepadOptions>> vibrations;

  bool IsKeyPressed(Key key) const override;
  int64_t KeyPressDuration(Key key) const override;
  bool IsKeyJustReleased(Key key) const override;
  std::pair<int64_t, int64_t> CursorPosition() const override { return cursor_; }
  bool IsMouseButtonPressed(MouseButton button) const override;
  std::pair<double, double> Wheel() const override { return wheel_; }
  std::vector<TouchID> TouchIDs() const override;
  std::pair<int64_t, int64_t> TouchPosition(TouchID id) const override;
  std::vector<GamepadID> GamepadIDs() const override;
  std::string GamepadName(GamepadID id) const override;
  bool IsStandardGamepadLayoutAvailable(GamepadID id) const override;
  double StandardGamepadAxisValue(GamepadID id, StandardGamepadAxis axis) const override;
  bool IsStandardGamepadButtonPressed(GamepadID id, StandardGamepadButton button) const override;
  int64_t StandardGamepadButtonPressDuration(GamepadID id, StandardGamepadButton button) const override;
  bool IsStandardGamepadButtonJustReleased(GamepadID id, StandardGamepadButton button) const override;
  void VibrateGamepad(GamepadID id, const VibrateGamepadOptions& options) override {
    vibrations.emplace_back(id, options);
  }

 private:
  struct Pad {
    std::string name;
    bool standard = true;
    std::array<bool, StandardGamepadButtonCount> held{};
    std::array<int64_t, StandardGamepadButtonCount> duration{};
    std::array<int64_t, StandardGamepadButtonCount> prevDuration{};
    std::array<double, StandardGamepadAxisCount> axes{};
  };
  static constexpr int KeyCount = KeyAlt + 1;

  std::array<bool, KeyCount> keysHeld_{};
  std::array<int64_t, KeyCount> keyDuration_{};
  std::array<int64_t, KeyCount> keyPrevDuration_{};
  std::array<bool, 3> mouseHeld_{};
  std::pair<int64_t, int64_t> cursor_{};
  std::pair<double, double> wheel_{};
  std::vector<std::pair<TouchID, std::pair<int64_t, int64_t>>> touches_;
  std::map<GamepadID, Pad> pads_;
};

}  // namespace input
