#include "veskel/inpututil/inpututil.h"

#include "base/current.h"
#include "veskel/gamepad.h"
#include "veskel/inpututil/durations.h"
#include "veskel/internal/hooks/hooks.h"

namespace veskel::inpututil {
namespace {

base::Current<State> current;

// The engine's gamepad registry, as the durations read it.
const GamepadSource engineGamepads{
    .ConnectedIDs = [] { return GamepadIDs(); },
    .ButtonPressed =
        [](int64_t id, int button) { return IsStandardGamepadButtonPressed(id, StandardGamepadButton(button)); },
};

static_assert(StandardGamepadButtonCount == StandardGamepadButtonMax + 1);

// The current durations advance before every Update. Keys are read as the
// game reads them (veskel::IsKeyPressed), so the virtual keys Alt, Control,
// Shift and Meta have durations of their own; gamepads come from the
// engine's registry, in its order.
[[maybe_unused]] const bool registered = [] {
  hooks::AppendHookOnBeforeUpdate([]() -> base::Result<> {
    CurrentState().Presses.Update([](int key) { return IsKeyPressed(static_cast<Key>(key)); }, engineGamepads);
    return {};
  });
  return true;
}();

}  // namespace

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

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
