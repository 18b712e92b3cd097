/*
 * Counts for how many updates in a row each key and standard gamepad button has been down, and
 * derives just-pressed and just-released from the counts. Update saves the current counts as the
 * previous ones, then polls the callbacks. It holds m_ exclusively and the queries share it, so no
 * query sees a half-done update.
 */
#include "veskel/inpututil/durations.h"

#include <algorithm>
#include <mutex>

#include "base/fatal.h"

namespace veskel::inpututil {

void Durations::Update(const std::function<bool(int key)>& keyPressed, const GamepadSource& gamepads) {
  // The callbacks run with m_ held, so they must not query this object: that would lock the same
  // mutex again and could deadlock.
  std::unique_lock lock(m_);
  prevKeyDurations_ = keyDurations_;
  for (int key = 0; key < KeyCount; key++) {
    int64_t& d = keyDurations_[static_cast<size_t>(key)];
    // Counted in unsigned arithmetic: a key held for 2^63 ticks wraps.
    d = keyPressed(key) ? static_cast<int64_t>(static_cast<uint64_t>(d) + 1) : 0;
  }

  prevButtonDurations_ = buttonDurations_;
  gamepadIDs_.clear();
  if (gamepads.ConnectedIDs) gamepadIDs_ = gamepads.ConnectedIDs();
  for (int64_t id : gamepadIDs_) {
    ButtonDurations& durations = buttonDurations_[id];  // zeros for a new pad
    for (int button = 0; button < StandardGamepadButtonCount; button++) {
      int64_t& d = durations[static_cast<size_t>(button)];
      const bool down = gamepads.ButtonPressed && gamepads.ButtonPressed(id, button);
      d = down ? static_cast<int64_t>(static_cast<uint64_t>(d) + 1) : 0;
    }
  }
  // A pad that is gone loses its current counts, but the previous ones last until the next update.
  // A button held for 5 updates then reads 0 now and 5 before, so it counts as just released.
  std::erase_if(buttonDurations_, [&](const auto& entry) {
    return std::find(gamepadIDs_.begin(), gamepadIDs_.end(), entry.first) == gamepadIDs_.end();
  });
}

void Durations::checkKey(int key) {
  if (key < 0 || key >= KeyCount) base::Fatalf("inpututil: key out of range: %d", key);
}

void Durations::checkButton(int button) {
  if (button < 0 || button >= StandardGamepadButtonCount) {
    base::Fatalf("inpututil: standard gamepad button out of range: %d", button);
  }
}

int64_t Durations::buttonDuration(const std::map<int64_t, ButtonDurations>& durations, int64_t gamepad,
                                  int button) {
  // A pad without an entry reads as 0, the same as a button that is up.
  auto it = durations.find(gamepad);
  return it == durations.end() ? 0 : it->second[static_cast<size_t>(button)];
}

int64_t Durations::KeyPressDuration(int key) const {
  checkKey(key);
  std::shared_lock lock(m_);
  return keyDurations_[static_cast<size_t>(key)];
}

bool Durations::IsKeyJustPressed(int key) const { return KeyPressDuration(key) == 1; }

bool Durations::IsKeyJustReleased(int key) const {
  checkKey(key);
  std::shared_lock lock(m_);
  // Held for 3 updates and then let go: 3 before and 0 now gives true, until the next update saves
  // the 0.
  return keyDurations_[static_cast<size_t>(key)] == 0 && prevKeyDurations_[static_cast<size_t>(key)] > 0;
}

int64_t Durations::StandardGamepadButtonPressDuration(int64_t gamepad, int button) const {
  checkButton(button);
  std::shared_lock lock(m_);
  return buttonDuration(buttonDurations_, gamepad, button);
}

bool Durations::IsStandardGamepadButtonJustPressed(int64_t gamepad, int button) const {
  return StandardGamepadButtonPressDuration(gamepad, button) == 1;
}

bool Durations::IsStandardGamepadButtonJustReleased(int64_t gamepad, int button) const {
  checkButton(button);
  std::shared_lock lock(m_);
  return buttonDuration(buttonDurations_, gamepad, button) == 0 &&
         buttonDuration(prevButtonDurations_, gamepad, button) > 0;
}

}  // namespace veskel::inpututil
