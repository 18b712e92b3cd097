// The keys and buttons of each virtual key, and the make of a gamepad by
// its name.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "internal/input/input.h"

namespace input {
namespace {

using B = StandardGamepadButton;

// "action" and "cancel" swap their face buttons between the two styles.
B FaceButton(KeyType keyType, GamepadStyle style) {
  // Whatever is not "action" is treated as "cancel" here, so the caller must pass one of the two;
  // KeyTypeToStandardGamepadButtons does.
  const bool action = keyType == KeyTypeAction;
  if (style == GamepadStyleBottomAction) {
    return action ? StandardGamepadButtonRightBottom : StandardGamepadButtonRightRight;
  }
  if (style == GamepadStyleRightAction) {
    return action ? StandardGamepadButtonRightRight : StandardGamepadButtonRightBottom;
  }
  // Reached for a style that is neither of the two named ones, whichever key was asked for.
  base::Fatal("not reached");
}

}  // namespace

// A key may serve two names: X answers both "cancel" and "right_right", Z both "action" and
// "right_bottom", so one press can trigger both.
std::vector<Key> KeyTypeToKeys(KeyType keyType) {
  if (keyType == KeyTypeUp) return {KeyArrowUp};
  if (keyType == KeyTypeDown) return {KeyArrowDown};
  if (keyType == KeyTypeLeft) return {KeyArrowLeft};
  if (keyType == KeyTypeRight) return {KeyArrowRight};
  if (keyType == KeyTypeAction) return {KeyEnter, KeySpace, KeyZ};
  if (keyType == KeyTypeCancel) return {KeyX};
  if (keyType == KeyTypeHome) return {KeyEscape};
  if (keyType == KeyTypeFullscreen) return {KeyF4};
  if (keyType == KeyTypeRightTop) return {KeyS};
  if (keyType == KeyTypeRightLeft) return {KeyA};
  if (keyType == KeyTypeRightRight) return {KeyX};
  if (keyType == KeyTypeRightBottom) return {KeyZ};
  if (keyType == KeyTypeFrontTopLeft) return {KeyQ};
  if (keyType == KeyTypeFrontTopRight) return {KeyW};
  return {};
}

std::vector<StandardGamepadButton> KeyTypeToStandardGamepadButtons(KeyType keyType, GamepadStyle style) {
  if (keyType == KeyTypeUp) return {StandardGamepadButtonLeftTop};
  if (keyType == KeyTypeDown) return {StandardGamepadButtonLeftBottom};
  if (keyType == KeyTypeLeft) return {StandardGamepadButtonLeftLeft};
  if (keyType == KeyTypeRight) return {StandardGamepadButtonLeftRight};
  // Just these two depend on the style, so an unknown style stops the program for them while
  // "right_bottom" and the rest still answer.
  if (keyType == KeyTypeAction || keyType == KeyTypeCancel) return {FaceButton(keyType, style)};
  if (keyType == KeyTypeHome) {
    return {IsNintendoSwitch ? StandardGamepadButtonCenterLeft : StandardGamepadButtonCenterRight};
  }
  if (keyType == KeyTypeRightTop) return {StandardGamepadButtonRightTop};
  if (keyType == KeyTypeRightLeft) return {StandardGamepadButtonRightLeft};
  if (keyType == KeyTypeRightRight) return {StandardGamepadButtonRightRight};
  if (keyType == KeyTypeRightBottom) return {StandardGamepadButtonRightBottom};
  if (keyType == KeyTypeFrontTopLeft) return {StandardGamepadButtonFrontTopLeft};
  if (keyType == KeyTypeFrontTopRight) return {StandardGamepadButtonFrontTopRight};
  return {};
}

GamepadType GamepadTypeFromName(std::string_view name) {
  // Searched in the whole name first, because the phrase has a space in it and would not survive
  // the split into tokens below. It also wins over the tokens: a name with both this phrase and
  // "PS4" gives the Switch.
  if (name.find("Nintendo Switch") != std::string_view::npos) return GamepadTypeNintendoSwitch;
  // Tokens are split at spaces only, so "PS/PS2" needs an entry of its own.
  static constexpr std::array<std::string_view, 11> playStation = {
      "PS", "PS1", "PS2", "PS3", "PS4", "PS5", "PS/PS2", "DualShock", "DualSense", "PlayStation", "Playstation"};
  static constexpr std::array<std::string_view, 3> xbox = {"Xbox", "X-Box", "XInput"};
  static constexpr std::array<std::string_view, 2> joyCon = {"Joy-Con", "Joy-Cons"};
  auto among = [](std::string_view token, auto& list) {
    for (std::string_view w : list) {
      if (token == w) return true;
    }
    return false;
  };
  size_t start = 0;
  // In "Sony DualSense" (14 characters) the tokens start at 0 and 5; no space follows the second,
  // so end is 14, start becomes 15 and the loop ends. An empty name gives one empty token.
  while (start <= name.size()) {
    size_t end = name.find(' ', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view token = name.substr(start, end - start);
    start = end + 1;
    // Leading or doubled spaces give empty tokens; start has already moved past them.
    if (token.empty()) continue;
    // Only a full pair of brackets is removed: "(PS4)" becomes "PS4", while "(Xbox" stays as it is
    // and matches nothing.
    if (token.size() >= 2 && token.front() == '(' && token.back() == ')') token = token.substr(1, token.size() - 2);
    if (among(token, playStation)) return GamepadTypePlayStation;
    if (among(token, xbox)) return GamepadTypeXbox;
    if (among(token, joyCon)) return GamepadTypeNintendoSwitch;
  }
  return GamepadTypeOther;
}

}  // namespace input
