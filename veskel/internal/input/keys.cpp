/*
 * Translates between key numbers and key names using two constant tables. KeyName indexes the
 * first table directly; KeyNameToKeyCode searches the same table without regard to case, then
 * falls back to the table of older names. The tables are never written, so the lookups share no
 * changing state.
 */
#include "veskel/internal/input/keys.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace veskel::input {
namespace {

// The position in the array is the key's number, so the order must match the constants in keys.h.
// A name left out would shift those after it and leave an empty string at the end, with no compile
// error.
constexpr std::array<std::string_view, KeyCount> keyNames = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z", "AltLeft", "AltRight", "ArrowDown", "ArrowLeft", "ArrowRight", "ArrowUp", "Backquote",
    "Backslash", "Backspace", "BracketLeft", "BracketRight", "CapsLock", "Comma", "ContextMenu", "ControlLeft",
    "ControlRight", "Delete", "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7",
    "Digit8", "Digit9", "End", "Enter", "Equal", "Escape", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9",
    "F10", "F11", "F12", "Home", "Insert", "MetaLeft", "MetaRight", "Minus", "NumLock", "Numpad0", "Numpad1",
    "Numpad2", "Numpad3", "Numpad4", "Numpad5", "Numpad6", "Numpad7", "Numpad8", "Numpad9", "NumpadAdd",
    "NumpadDecimal", "NumpadDivide", "NumpadEnter", "NumpadEqual", "NumpadMultiply", "NumpadSubtract", "PageDown",
    "PageUp", "Pause", "Period", "PrintScreen", "Quote", "ScrollLock", "Semicolon", "ShiftLeft", "ShiftRight",
    "Slash", "Space", "Tab", "Alt", "Control", "Shift", "Meta",
};

// The older names, lower case, and the keys they stand for.
constexpr std::pair<std::string_view, Key> aliases[] = {
    {"0", 43},           {"1", 44},           {"2", 45},        {"3", 46},          {"4", 47},
    {"5", 48},           {"6", 49},           {"7", 50},        {"8", 51},          {"9", 52},
    {"apostrophe", 97},  {"down", 28},        {"graveaccent", 32}, {"kp0", 75},     {"kp1", 76},
    {"kp2", 77},         {"kp3", 78},         {"kp4", 79},      {"kp5", 80},        {"kp6", 81},
    {"kp7", 82},         {"kp8", 83},         {"kp9", 84},      {"kpadd", 85},      {"kpdecimal", 86},
    {"kpdivide", 87},    {"kpenter", 88},     {"kpequal", 89},  {"kpmultiply", 90}, {"kpsubtract", 91},
    {"left", 29},        {"leftbracket", 35}, {"menu", 39},     {"right", 30},      {"rightbracket", 36},
    {"up", 31},
};

std::string lowerCase(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which a plain char above 127 may be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string_view KeyName(Key key) { return IsValidKey(key) ? keyNames[static_cast<size_t>(key)] : ""; }

std::optional<Key> KeyNameToKeyCode(std::string_view name) {
  const std::string lower = lowerCase(name);
  for (Key key = 0; key < KeyCount; key++) {
    if (lowerCase(keyNames[static_cast<size_t>(key)]) == lower) return key;
  }
  // Only the input is lowered here, so an alias spelt with a capital would never match. "KP0"
  // becomes "kp0", matches no name above, and yields 75, the key named "Numpad0".
  for (const auto& [alias, key] : aliases) {
    if (alias == lower) return key;
  }
  return std::nullopt;
}

}  // namespace veskel::input
