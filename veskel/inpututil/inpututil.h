// Press durations: how many ticks in a row a key or a standard gamepad
// button has been down, counted before every Update, so a game can ask
// whether something was pressed or released in this very tick.
//
//   if (veskel::inpututil::IsKeyJustPressed(veskel::KeyEnter)) confirm();
//   int64_t held = veskel::inpututil::KeyPressDuration(veskel::KeyArrowUp);
//
// The engine polls input once per frame, so when a frame runs two ticks
// both see the same keys: a key that went down shows 1 and then 2. Any
// thread may ask.
#pragma once

#include <cstdint>

#include "veskel/input.h"

namespace veskel::inpututil {

// The ticks in a row, this one included, for which the key has been down; 0
// while it is up. Virtual keys count while either of their pair is down.
// A number that is no key stops the program.
int64_t KeyPressDuration(Key key);
bool IsKeyJustPressed(Key key);
// Up in this tick and down in the one before.
bool IsKeyJustReleased(Key key);

// The same for a standard-layout button (0 to 16) of a gamepad; 0 for a
// gamepad that is not connected. A gamepad that goes away with a button
// down releases it: the tick after, the button was just released.
int64_t StandardGamepadButtonPressDuration(int64_t gamepad, int button);
bool IsStandardGamepadButtonJustPressed(int64_t gamepad, int button);
bool IsStandardGamepadButtonJustReleased(int64_t gamepad, int button);

}  // namespace veskel::inpututil
