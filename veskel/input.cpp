/*
 * Forwards the game's input queries to the engine: key names go through the name functions in
 * input::, and the other queries read the Sampled member of input::CurrentState(). Nothing is kept
 * here between calls.
 */
#include "veskel/input.h"

#include "veskel/internal/input/input.h"
#include "veskel/internal/input/keys.h"

namespace veskel {

std::string String(Key key) { return std::string(input::KeyName(key)); }

std::optional<Key> KeyNameToKeyCode(std::string_view name) {
  // The cast relies on the engine's key numbers matching the Key enum, so the two must be
  // renumbered together.
  if (auto key = input::KeyNameToKeyCode(name)) return static_cast<Key>(*key);
  return std::nullopt;
}

bool IsKeyPressed(Key key) { return input::IsKeyPressed(input::CurrentState().Sampled, key); }

bool IsMouseButtonPressed(MouseButton button) { return input::CurrentState().Sampled.IsMouseButtonPressed(button); }

std::pair<int64_t, int64_t> CursorPosition() { return input::CurrentState().Sampled.CursorPosition(); }

std::pair<double, double> Wheel() { return input::CurrentState().Sampled.Wheel(); }

std::vector<char32_t> AppendInputChars(std::vector<char32_t> runes) {
  // Moved on rather than copied, so a caller's std::move of its own buffer is not wasted.
  return input::CurrentState().Sampled.AppendInputChars(std::move(runes));
}

std::vector<char32_t> InputChars() { return AppendInputChars({}); }

std::vector<TouchID> AppendTouchIDs(std::vector<TouchID> ids) { return input::CurrentState().Sampled.AppendTouchIDs(std::move(ids)); }

std::vector<TouchID> TouchIDs() { return AppendTouchIDs({}); }

std::pair<int64_t, int64_t> TouchPosition(TouchID id) { return input::CurrentState().Sampled.TouchPosition(id); }

}  // namespace veskel
