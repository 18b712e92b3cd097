#include "veskel/inpututil/inpututil.h"

#include <mutex>

#include "base/current.h"
#include "veskel/internal/hooks/hooks.h"
#include "veskel/inpututil/durations.h"

namespace veskel::inpututil {
namespace {

base::Current<State> current;

// The current durations advance before every Update. Keys are read as the
// game reads them (veskel::IsKeyPressed), so the virtual keys Alt, Control,
// Shift and Meta have durations of their own.
[[maybe_unused]] const bool registered = [] {
  hooks::AppendHookOnBeforeUpdate([]() -> base::Result<> {
    State& state = CurrentState();
    GamepadSource gamepads;
    {
      std::lock_guard lock(state.GamepadsM);
      gamepads = state.Gamepads;
    }
    state.Presses.Update([](int key) { return IsKeyPressed(static_cast<Key>(key)); }, gamepads);
    return {};
  });
  return true;
}();

}  // namespace

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

void SetGamepadSource(GamepadSource source) {
  State& state = CurrentState();
  std::lock_guard lock(state.GamepadsM);
  state.Gamepads = std::move(source);
}

int64_t KeyPressDuration(Key key) { return CurrentState().Presses.KeyPressDuration(key); }
bool IsKeyJustPressed(Key key) { return CurrentState().Presses.IsKeyJustPressed(key); }
bool IsKeyJustReleased(Key key) { return CurrentState().Presses.IsKeyJustReleased(key); }

int64_t StandardGamepadButtonPressDuration(int64_t gamepad, int button) {
  return CurrentState().Presses.StandardGamepadButtonPressDuration(gamepad, button);
}
bool IsStandardGamepadButtonJustPressed(int64_t gamepad, int button) {
  return CurrentState().Presses.IsStandardGamepadButtonJustPressed(gamepad, button);
}
bool IsStandardGamepadButtonJustReleased(int64_t gamepad, int button) {
  return CurrentState().Presses.IsStandardGamepadButtonJustReleased(gamepad, button);
}

}  // namespace veskel::inpututil
