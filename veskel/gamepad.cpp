/*
 * Forwards the game's pad queries to the internal registry. A call looks the ID up afresh and
 * keeps nothing here, so a pad that has gone shows as a null lookup and takes the fallback value.
 */
#include "veskel/gamepad.h"

#include "veskel/internal/gamepad/gamepad.h"

namespace veskel {

// The casts below hand a public value straight to the mapping database's enums, so the numbering
// must agree; these asserts compare the last values.
static_assert(int(StandardGamepadButtonMax) == int(gamepaddb::StandardButtonMax));
static_assert(int(StandardGamepadAxisMax) == int(gamepaddb::StandardAxisMax));

std::vector<GamepadID> GamepadIDs() { return AppendGamepadIDs({}); }

std::vector<GamepadID> AppendGamepadIDs(std::vector<GamepadID> gamepadIDs) {
  return gamepad::AppendGamepadIDs(std::move(gamepadIDs));
}

std::string GamepadName(GamepadID id) {
  auto pad = gamepad::Get(id);
  return pad ? pad->Name() : "";
}

// A device with 12 buttons and 1 hat gives 12 + 4 * 1 = 16.
int GamepadButtonNum(GamepadID id) {
  auto pad = gamepad::Get(id);
  return pad ? pad->ButtonCount() + 4 * pad->HatCount() : 0;
}

bool IsGamepadButtonPressed(GamepadID id, GamepadButton button) {
  auto pad = gamepad::Get(id);
  if (!pad || button < 0) return false;
  int n = pad->ButtonCount();
  if (button < n) return pad->Button(button);
  // Each hat adds four buttons: up, right, down, left.
  int k = button - n;
  // With 12 buttons and 1 hat, button 13 gives k = 1: hat 0, bit 1, right. Button 16 gives k = 4,
  // so hat 1, which is not there.
  if (k / 4 >= pad->HatCount()) return false;
  return (pad->Hat(k / 4) & (1 << (k % 4))) != 0;
}

double StandardGamepadAxisValue(GamepadID id, StandardGamepadAxis axis) {
  auto pad = gamepad::Get(id);
  return pad ? pad->StandardAxisValue(static_cast<gamepaddb::StandardAxis>(axis)) : 0;
}

bool IsStandardGamepadButtonPressed(GamepadID id, StandardGamepadButton button) {
  auto pad = gamepad::Get(id);
  return pad && pad->IsStandardButtonPressed(static_cast<gamepaddb::StandardButton>(button));
}

bool IsStandardGamepadLayoutAvailable(GamepadID id) {
  auto pad = gamepad::Get(id);
  return pad && pad->IsStandardLayoutAvailable();
}

void VibrateGamepad(GamepadID gamepadID, const VibrateGamepadOptions& options) {
  if (auto pad = gamepad::Get(gamepadID)) {
    pad->Vibrate(options.Duration, options.StrongMagnitude, options.WeakMagnitude);
  }
}

}  // namespace veskel
