// The press-duration record behind inpututil.h: one Update per tick from
// what is down now. The current state's record advances through a
// before-update hook over the engine's keys and gamepads; tests drive a
// record of their own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <shared_mutex>
#include <vector>

namespace veskel::inpututil {

inline constexpr int KeyCount = 109;
inline constexpr int StandardGamepadButtonCount = 17;

// Where the gamepads of an Update come from: the connected ones in the
// registry's order and whether a standard button of one is down. The
// before-update hook gives the engine's registry; an empty source has no
// gamepad connected.
struct GamepadSource {
  std::function<std::vector<int64_t>()> ConnectedIDs;
  std::function<bool(int64_t id, int button)> ButtonPressed;
};

class Durations {
 public:
  // One tick: keys from `keyPressed` (0 to KeyCount - 1), gamepads from
  // `gamepads`.
  void Update(const std::function<bool(int key)>& keyPressed, const GamepadSource& gamepads);

  int64_t KeyPressDuration(int key) const;
  bool IsKeyJustPressed(int key) const;
  bool IsKeyJustReleased(int key) const;
  int64_t StandardGamepadButtonPressDuration(int64_t gamepad, int button) const;
  bool IsStandardGamepadButtonJustPressed(int64_t gamepad, int button) const;
  bool IsStandardGamepadButtonJustReleased(int64_t gamepad, int button) const;

 private:
  using ButtonDurations = std::array<int64_t, StandardGamepadButtonCount>;

  static void checkKey(int key);
  static void checkButton(int button);
  // The button's duration in `durations`, 0 without an entry for the pad.
  static int64_t buttonDuration(const std::map<int64_t, ButtonDurations>& durations, int64_t gamepad, int button);

  mutable std::shared_mutex m_;
  std::array<int64_t, KeyCount> keyDurations_{};
  std::array<int64_t, KeyCount> prevKeyDurations_{};
  std::vector<int64_t> gamepadIDs_;
  std::map<int64_t, ButtonDurations> buttonDurations_;
  std::map<int64_t, ButtonDurations> prevButtonDurations_;
};

// The package's process-wide state: the durations the before-update hook
// advances from the keys and the engine's gamepad registry. The package
// reaches it through CurrentState() only; a test makes a fresh one
// (CreateState, SetCurrentState, DestroyState; see base/current.h).
struct State {
  Durations Presses;
};
State& CurrentState();
State* CreateState();
// Ends a state made by CreateState; the process default becomes current
// again when it was current.
void DestroyState(State* state);
// Makes state current; null makes the process default current again.
void SetCurrentState(State* state);

}  // namespace veskel::inpututil
