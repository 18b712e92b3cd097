// The game's view of its gamepads. A pad is known by its ID, which stays the
// same while it is connected; the engine reads every pad once per frame, so
// all ticks of a frame see the same state. Numbered buttons and hats are
// the device's own; the standard layout (face buttons, shoulders, triggers,
// D-pad, sticks) exists for pads the controller mapping database knows.
//
//   for (veskel::GamepadID id : veskel::GamepadIDs())
//     if (veskel::IsStandardGamepadButtonPressed(id, veskel::StandardGamepadButtonRightBottom)) Jump();
//
// A query with an ID that has no pad gives 0, false or "".
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace veskel {

using GamepadID = int64_t;

// Numbered buttons. After a device's own buttons come four per hat, in the
// order up, right, down, left, so numbers above GamepadButtonMax are valid.
enum GamepadButton : int {
  GamepadButton0 = 0, GamepadButton1, GamepadButton2, GamepadButton3, GamepadButton4, GamepadButton5,
  GamepadButton6, GamepadButton7, GamepadButton8, GamepadButton9, GamepadButton10, GamepadButton11,
  GamepadButton12, GamepadButton13, GamepadButton14, GamepadButton15, GamepadButton16, GamepadButton17,
  GamepadButton18, GamepadButton19, GamepadButton20, GamepadButton21, GamepadButton22, GamepadButton23,
  GamepadButton24, GamepadButton25, GamepadButton26, GamepadButton27, GamepadButton28, GamepadButton29,
  GamepadButton30, GamepadButton31,
  GamepadButtonMax = GamepadButton31,
};

enum StandardGamepadButton : int {
  StandardGamepadButtonRightBottom = 0,   // bottom face button of the right cluster
  StandardGamepadButtonRightRight = 1,    // right face button
  StandardGamepadButtonRightLeft = 2,     // left face button
  StandardGamepadButtonRightTop = 3,      // top face button
  StandardGamepadButtonFrontTopLeft = 4,  // left shoulder
  StandardGamepadButtonFrontTopRight = 5,
  StandardGamepadButtonFrontBottomLeft = 6,  // left trigger
  StandardGamepadButtonFrontBottomRight = 7,
  StandardGamepadButtonCenterLeft = 8,   // back / select
  StandardGamepadButtonCenterRight = 9,  // start
  StandardGamepadButtonLeftStick = 10,   // left stick pressed
  StandardGamepadButtonRightStick = 11,
  StandardGamepadButtonLeftTop = 12,  // D-pad up
  StandardGamepadButtonLeftBottom = 13,
  StandardGamepadButtonLeftLeft = 14,
  StandardGamepadButtonLeftRight = 15,
  StandardGamepadButtonCenterCenter = 16,  // guide / home
  StandardGamepadButtonMax = StandardGamepadButtonCenterCenter,
};

// Stick axes in -1 ... +1; the vertical ones are negative when pushed up.
enum StandardGamepadAxis : int {
  StandardGamepadAxisLeftStickHorizontal = 0,
  StandardGamepadAxisLeftStickVertical = 1,
  StandardGamepadAxisRightStickHorizontal = 2,
  StandardGamepadAxisRightStickVertical = 3,
  StandardGamepadAxisMax = StandardGamepadAxisRightStickVertical,
};

struct VibrateGamepadOptions {
  std::chrono::nanoseconds Duration{0};
  double StrongMagnitude = 0;
  double WeakMagnitude = 0;
};

// The connected pads' IDs in increasing order.
std::vector<GamepadID> GamepadIDs();
// The same IDs appended to `gamepadIDs`.
std::vector<GamepadID> AppendGamepadIDs(std::vector<GamepadID> gamepadIDs);
// The mapping database's name for the pad, else the device's own.
std::string GamepadName(GamepadID id);
// The device's buttons plus four per hat.
int GamepadButtonNum(GamepadID id);
bool IsGamepadButtonPressed(GamepadID id, GamepadButton button);
// 0 and false for a pad without a standard layout.
double StandardGamepadAxisValue(GamepadID id, StandardGamepadAxis axis);
bool IsStandardGamepadButtonPressed(GamepadID id, StandardGamepadButton button);
bool IsStandardGamepadLayoutAvailable(GamepadID id);
// Vibration has no effect on the supported platforms; it returns at once.
void VibrateGamepad(GamepadID gamepadID, const VibrateGamepadOptions& options);

}  // namespace veskel
