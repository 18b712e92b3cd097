/*
 * Answers the input state's device queries by passing each one on to the Veskel engine at the
 * moment it is asked; nothing is stored here between calls. Keys are translated name by name, so
 * their numbers may differ from the engine's. Mouse buttons, gamepad buttons and axes go through
 * by number instead, so their values in devices.h have to equal the engine's. EngineDevices hands
 * out the one shared object, which the program gives to SetDevices before the first tick.
 */
#include "internal/input/engine_devices.h"

#include <chrono>

#include "veskel/gamepad.h"
#include "veskel/input.h"
#include "veskel/inpututil/inpututil.h"

namespace input {
namespace {

veskel::Key EngineKey(Key key) {
  switch (key) {
    case KeyA: return veskel::KeyA;
    case KeyQ: return veskel::KeyQ;
    case KeyS: return veskel::KeyS;
    case KeyW: return veskel::KeyW;
    case KeyX: return veskel::KeyX;
    case KeyZ: return veskel::KeyZ;
    case KeyArrowDown: return veskel::KeyArrowDown;
    case KeyArrowLeft: return veskel::KeyArrowLeft;
    case KeyArrowRight: return veskel::KeyArrowRight;
    case KeyArrowUp: return veskel::KeyArrowUp;
    case KeyEnter: return veskel::KeyEnter;
    case KeyEscape: return veskel::KeyEscape;
    case KeyF4: return veskel::KeyF4;
    case KeySpace: return veskel::KeySpace;
    case KeyAlt: return veskel::KeyAlt;
  }
  // Only a number outside the enum gets here. The switch has no default, so a compiler can warn
  // when a new Key lacks its case.
  return veskel::KeyAlt;
}

class Engine final : public Devices {
 public:
  bool IsKeyPressed(Key key) const override { return veskel::IsKeyPressed(EngineKey(key)); }
  int64_t KeyPressDuration(Key key) const override { return veskel::inpututil::KeyPressDuration(EngineKey(key)); }
  bool IsKeyJustReleased(Key key) const override { return veskel::inpututil::IsKeyJustReleased(EngineKey(key)); }

  std::pair<int64_t, int64_t> CursorPosition() const override { return veskel::CursorPosition(); }
  bool IsMouseButtonPressed(MouseButton button) const override {
    return veskel::IsMouseButtonPressed(static_cast<veskel::MouseButton>(button));
  }
  std::pair<double, double> Wheel() const override { return veskel::Wheel(); }
  std::vector<TouchID> TouchIDs() const override { return veskel::TouchIDs(); }
  std::pair<int64_t, int64_t> TouchPosition(TouchID id) const override { return veskel::TouchPosition(id); }

  std::vector<GamepadID> GamepadIDs() const override { return veskel::GamepadIDs(); }
  std::string GamepadName(GamepadID id) const override { return veskel::GamepadName(id); }
  bool IsStandardGamepadLayoutAvailable(GamepadID id) const override {
    return veskel::IsStandardGamepadLayoutAvailable(id);
  }
  double StandardGamepadAxisValue(GamepadID id, StandardGamepadAxis axis) const override {
    return veskel::StandardGamepadAxisValue(id, static_cast<veskel::StandardGamepadAxis>(axis));
  }
  bool IsStandardGamepadButtonPressed(GamepadID id, StandardGamepadButton button) const override {
    return veskel::IsStandardGamepadButtonPressed(id, static_cast<veskel::StandardGamepadButton>(button));
  }
  int64_t StandardGamepadButtonPressDuration(GamepadID id, StandardGamepadButton button) const override {
    return veskel::inpututil::StandardGamepadButtonPressDuration(id, button);
  }
  bool IsStandardGamepadButtonJustReleased(GamepadID id, StandardGamepadButton button) const override {
    return veskel::inpututil::IsStandardGamepadButtonJustReleased(id, button);
  }
  void VibrateGamepad(GamepadID id, const VibrateGamepadOptions& options) override {
    // The whole milliseconds become a typed duration, 50 giving 50 ms; the magnitudes pass
    // unchanged and are expected within 0 to 1.
    veskel::VibrateGamepad(id, {.Duration = std::chrono::milliseconds(options.DurationMillis),
                                .StrongMagnitude = options.StrongMagnitude,
                                .WeakMagnitude = options.WeakMagnitude});
  }
};

}  // namespace

Devices& EngineDevices() {
  // Built at the first call and kept until the program exits, so a State that holds its address
  // does not outlast it during the run.
  static Engine engine;
  return engine;
}

}  // namespace input
