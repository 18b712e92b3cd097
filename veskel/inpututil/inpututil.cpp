#include "veskel/inpututil/inpututil.h"

#include <mutex>

#include "veskel/internal/hooks/hooks.h"
#include "veskel/inpututil/durations.h"

namespace veskel::inpututil {
namespace {

std::mutex gamepadSourceMutex;

GamepadSource& gamepadSource() {
  static GamepadSource source;
  return source;
}

// The process's durations advance before every Update. Keys are read as the
// game reads them (veskel::IsKeyPressed), so the virtual keys Alt, Control,
// Shift and Meta have durations of their own.
[[maybe_unused]] const bool registered = [] {
  hooks::AppendHookOnBeforeUpdate([]() -> base::Result<> {
    GamepadSource gamepads;
    {
      std::lock_guard lock(gamepadSourceMutex);
      gamepads = gamepadSource();
    }
    TheDurations().Update([](int key) { return IsKeyPressed(static_cast<Key>(key)); }, gamepads);
    return {};
  });
  return true;
}();

}  // namespace

Durations& TheDurations() {
  static Durations durations;
  return durations;
}

void SetGamepadSource(GamepadSource source) {
  std::lock_guard lock(gamepadSourceMutex);
  gamepadSource() = std::move(source);
}

int64_t KeyPressDuration(Key key) { return TheDurations().KeyPressDuration(key); }
bool IsKeyJustPressed(Key key) { return TheDurations().IsKeyJustPressed(key); }
bool IsKeyJustReleased(Key key) { return TheDurations().IsKeyJustReleased(key); }

int64_t StandardGamepadButtonPressDuration(int64_t gamepad, int button) {
  return TheDurations().StandardGamepadButtonPressDuration(gamepad, button);
}
bool IsStandardGamepadButtonJustPressed(int64_t gamepad, int button) {
  return TheDurations().IsStandardGamepadButtonJustPressed(gamepad, button);
}
bool IsStandardGamepadButtonJustReleased(int64_t gamepad, int button) {
  return TheDurations().IsStandardGamepadButtonJustReleased(gamepad, button);
}

}  // namespace veskel::inpututil
