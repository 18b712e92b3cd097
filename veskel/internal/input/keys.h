// The engine's key numbering and key names. The numbers are those of the
// public veskel::Key: the 105 physical keys (the letters first, then the
// others in alphabetical order of their names) and four virtual keys (Alt,
// Control, Shift, Meta), which this layer calls KeyReserved0 to 3 and
// which no window reports.
#pragma once

#include <optional>
#include <string_view>

namespace veskel::input {

using Key = int;

inline constexpr Key KeyAltLeft = 26;
inline constexpr Key KeyAltRight = 27;
inline constexpr Key KeyControlLeft = 40;
inline constexpr Key KeyControlRight = 41;
inline constexpr Key KeyMetaLeft = 71;
inline constexpr Key KeyMetaRight = 72;
inline constexpr Key KeyShiftLeft = 100;
inline constexpr Key KeyShiftRight = 101;
inline constexpr Key KeyReserved0 = 105;  // Alt
inline constexpr Key KeyReserved1 = 106;  // Control
inline constexpr Key KeyReserved2 = 107;  // Shift
inline constexpr Key KeyReserved3 = 108;  // Meta
inline constexpr Key KeyMax = 108;
inline constexpr int KeyCount = KeyMax + 1;

inline bool IsValidKey(Key key) { return key >= 0 && key <= KeyMax; }

// The key's name ("A", "ArrowUp", "Digit0", "NumpadEnter", "Meta"); empty
// for a number that is no key.
std::string_view KeyName(Key key);

// The key of a name, in any case: every name KeyName gives and the older
// names "0" to "9", "apostrophe", "down", "graveaccent", "kp0" to "kp9",
// "kpadd", "kpdecimal", "kpdivide", "kpenter", "kpequal", "kpmultiply",
// "kpsubtract", "left", "leftbracket", "menu", "right", "rightbracket"
// and "up". None for anything else.
std::optional<Key> KeyNameToKeyCode(std::string_view name);

}  // namespace veskel::input
