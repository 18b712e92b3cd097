// The engine's input state: keys, mouse buttons, cursor, wheel and typed
// characters, sampled once per frame on the main thread and read by the
// game thread in game-screen coordinates.
//
// The run loop drives it:
//   input::CurrentState().Sampled.Poll(window, placement);   // main thread, after Window::PollEvents
//   ... per tick: Update, then
//   input::CurrentState().Sampled.ResetForTick();            // typed characters and wheel start afresh
//   input::CurrentState().Sampled.Stop();                    // the run has ended
//
// Keys, buttons and the cursor keep the frame's snapshot for all its ticks;
// characters and the wheel belong to the first tick after they arrive.
// Until the first poll (and after Stop) every query answers false, (0, 0)
// or nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "veskel/internal/input/keys.h"
#include "veskel/internal/platform/input.h"
#include "veskel/internal/platform/window.h"

namespace veskel::input {

using TouchID = int64_t;

// Where the game's screen lies on the window: the scale and the offsets in
// device pixels of the offscreen image on the window's back buffer, and
// the device scale of the window's monitor. A Scale of 0 means there is no
// screen yet.
struct ScreenPlacement {
  double Scale = 0;
  double OffsetX = 0;
  double OffsetY = 0;
  double DeviceScale = 1;
};

// The game-screen position of a cursor at (x, y) pixels of the window's
// client area, truncated toward zero; none while there is no screen (or
// the position is beyond the integers).
std::optional<std::pair<int64_t, int64_t>> GameCursor(double x, double y, const ScreenPlacement& placement);

class Input {
 public:
  Input() = default;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The per-frame poll (main thread, after the frame's event processing).
  // The first poll of a window starts receiving its typed characters and
  // scrolls. The cursor keeps its last position while there is no screen.
  void Poll(platform::Window& window, const ScreenPlacement& placement);
  // The end of a tick: typed characters and wheel offsets are dropped.
  void ResetForTick();
  // The run has ended: the window's devices are let go and the queries
  // answer as before the first poll.
  void Stop();

  // Whether the physical key was down at the last poll; false for the
  // virtual keys and for numbers that are no key.
  bool IsKeyPressed(Key key) const;
  // Whether mouse button 0 (left), 1 (right) or 2 (middle) was down.
  bool IsMouseButtonPressed(int button) const;
  std::pair<int64_t, int64_t> CursorPosition() const;
  // The wheel offsets of this tick: the last scroll's, (0, 0) without one.
  std::pair<double, double> Wheel() const;
  // `runes` followed by the characters typed during this tick.
  std::vector<char32_t> AppendInputChars(std::vector<char32_t> runes) const;
  // The desktop has no touches: `ids` unchanged, and (0, 0) for any ID.
  std::vector<TouchID> AppendTouchIDs(std::vector<TouchID> ids) const;
  std::pair<int64_t, int64_t> TouchPosition(TouchID id) const;

 private:
  void onChar(char32_t c);
  void onScroll(double x, double y);

  mutable std::shared_mutex m_;
  bool running_ = false;
  platform::Window* window_ = nullptr;
  std::unique_ptr<platform::InputDevices> devices_;
  std::array<bool, platform::PhysicalKeyCount> keyPressed_{};
  std::array<bool, platform::MouseButtonCount> mouseButtonPressed_{};
  double scrollX_ = 0;
  double scrollY_ = 0;
  int64_t cursorX_ = 0;
  int64_t cursorY_ = 0;
  std::vector<char32_t> runeBuffer_;
};

// The package's process-wide state: the input the public input functions
// read. The package reaches it through CurrentState() only; a test makes a
// fresh one (CreateState, SetCurrentState, DestroyState; see
// base/current.h).
struct State {
  Input Sampled;
};
State& CurrentState();
State* CreateState();
// Ends a state made by CreateState; the process default becomes current
// again when it was current.
void DestroyState(State* state);
// Makes state current; null makes the process default current again.
void SetCurrentState(State* state);

// The public meaning of a pressed key: a virtual key is down while its left
// or its right key is (Alt, Control, Shift, Meta); false for numbers that
// are no key.
bool IsKeyPressed(const Input& input, Key key);

}  // namespace veskel::input
