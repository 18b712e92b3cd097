// Keyboard, mouse, wheel and typed characters, as the game reads them.
// The engine samples them once per frame; every query of a frame's ticks
// answers from that sample. Positions are in the game screen's pixels, so
// a cursor on the black bars around a letterboxed screen lies just outside
// 0 .. the screen size. Typed characters and the wheel belong to one tick.
//
//   if (veskel::IsKeyPressed(veskel::KeyShift)) run();
//   auto [x, y] = veskel::CursorPosition();
//   for (char32_t c : veskel::InputChars()) text += c;
//
// Before the game runs, every query answers false, (0, 0) or nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veskel {

// A key: the physical keys, letters first and then the others in
// alphabetical order of their names, and four virtual keys that stand for
// either of a pair (KeyShift is down while ShiftLeft or ShiftRight is).
enum Key : int {
  KeyA = 0, KeyB = 1, KeyC = 2, KeyD = 3, KeyE = 4, KeyF = 5, KeyG = 6, KeyH = 7, KeyI = 8, KeyJ = 9,
  KeyK = 10, KeyL = 11, KeyM = 12, KeyN = 13, KeyO = 14, KeyP = 15, KeyQ = 16, KeyR = 17, KeyS = 18,
  KeyT = 19, KeyU = 20, KeyV = 21, KeyW = 22, KeyX = 23, KeyY = 24, KeyZ = 25, KeyAltLeft = 26,
  KeyAltRight = 27, KeyArrowDown = 28, KeyArrowLeft = 29, KeyArrowRight = 30, KeyArrowUp = 31,
  KeyBackquote = 32, KeyBackslash = 33, KeyBackspace = 34, KeyBracketLeft = 35, KeyBracketRight = 36,
  KeyCapsLock = 37, KeyComma = 38, KeyContextMenu = 39, KeyControlLeft = 40, KeyControlRight = 41,
  KeyDelete = 42, KeyDigit0 = 43, KeyDigit1 = 44, KeyDigit2 = 45, KeyDigit3 = 46, KeyDigit4 = 47,
  KeyDigit5 = 48, KeyDigit6 = 49, KeyDigit7 = 50, KeyDigit8 = 51, KeyDigit9 = 52, KeyEnd = 53, KeyEnter = 54,
  KeyEqual = 55, KeyEscape = 56, KeyF1 = 57, KeyF2 = 58, KeyF3 = 59, KeyF4 = 60, KeyF5 = 61, KeyF6 = 62,
  KeyF7 = 63, KeyF8 = 64, KeyF9 = 65, KeyF10 = 66, KeyF11 = 67, KeyF12 = 68, KeyHome = 69, KeyInsert = 70,
  KeyMetaLeft = 71, KeyMetaRight = 72, KeyMinus = 73, KeyNumLock = 74, KeyNumpad0 = 75, KeyNumpad1 = 76,
  KeyNumpad2 = 77, KeyNumpad3 = 78, KeyNumpad4 = 79, KeyNumpad5 = 80, KeyNumpad6 = 81, KeyNumpad7 = 82,
  KeyNumpad8 = 83, KeyNumpad9 = 84, KeyNumpadAdd = 85, KeyNumpadDecimal = 86, KeyNumpadDivide = 87,
  KeyNumpadEnter = 88, KeyNumpadEqual = 89, KeyNumpadMultiply = 90, KeyNumpadSubtract = 91, KeyPageDown = 92,
  KeyPageUp = 93, KeyPause = 94, KeyPeriod = 95, KeyPrintScreen = 96, KeyQuote = 97, KeyScrollLock = 98,
  KeySemicolon = 99, KeyShiftLeft = 100, KeyShiftRight = 101, KeySlash = 102, KeySpace = 103, KeyTab = 104,
  KeyAlt = 105, KeyControl = 106, KeyShift = 107, KeyMeta = 108,
  KeyMax = KeyMeta,

  // Older names of some keys.
  Key0 = KeyDigit0, Key1 = KeyDigit1, Key2 = KeyDigit2, Key3 = KeyDigit3, Key4 = KeyDigit4, Key5 = KeyDigit5,
  Key6 = KeyDigit6, Key7 = KeyDigit7, Key8 = KeyDigit8, Key9 = KeyDigit9, KeyApostrophe = KeyQuote,
  KeyDown = KeyArrowDown, KeyGraveAccent = KeyBackquote, KeyKP0 = KeyNumpad0, KeyKP1 = KeyNumpad1,
  KeyKP2 = KeyNumpad2, KeyKP3 = KeyNumpad3, KeyKP4 = KeyNumpad4, KeyKP5 = KeyNumpad5, KeyKP6 = KeyNumpad6,
  KeyKP7 = KeyNumpad7, KeyKP8 = KeyNumpad8, KeyKP9 = KeyNumpad9, KeyKPAdd = KeyNumpadAdd,
  KeyKPDecimal = KeyNumpadDecimal, KeyKPDivide = KeyNumpadDivide, KeyKPEnter = KeyNumpadEnter,
  KeyKPEqual = KeyNumpadEqual, KeyKPMultiply = KeyNumpadMultiply, KeyKPSubtract = KeyNumpadSubtract,
  KeyLeft = KeyArrowLeft, KeyLeftBracket = KeyBracketLeft, KeyMenu = KeyContextMenu,
  KeyRight = KeyArrowRight, KeyRightBracket = KeyBracketRight, KeyUp = KeyArrowUp,
};

// The key's name ("A", "ArrowUp", "NumpadEnter", "Meta"); empty for a
// number that is no key.
std::string String(Key key);

// The key of a name in any case: the names String gives and the older
// names ("0" to "9", "up", "kpenter", "graveaccent" ...). None for any
// other text.
std::optional<Key> KeyNameToKeyCode(std::string_view name);

enum MouseButton : int {
  MouseButtonLeft = 0,
  MouseButtonRight = 1,
  MouseButtonMiddle = 2,
};

using TouchID = int64_t;

// False for a number that is no key.
bool IsKeyPressed(Key key);
bool IsMouseButtonPressed(MouseButton button);
// The cursor in game-screen pixels, truncated toward zero.
std::pair<int64_t, int64_t> CursorPosition();
// The wheel offsets of this tick: those of the last wheel event, (0, 0)
// without one.
std::pair<double, double> Wheel();
// `runes` followed by the characters typed during this tick: letters,
// marks, numbers, punctuation, symbols and the space, never controls.
std::vector<char32_t> AppendInputChars(std::vector<char32_t> runes);
std::vector<char32_t> InputChars();
// The desktop has no touches.
std::vector<TouchID> AppendTouchIDs(std::vector<TouchID> ids);
std::vector<TouchID> TouchIDs();
std::pair<int64_t, int64_t> TouchPosition(TouchID id);

}  // namespace veskel
