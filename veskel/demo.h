// The engine demo the program runs until the player is built: a 1280x720
// window titled "Veskel" cleared to a slowly changing colour at 60 frames
// per second until it is closed or Escape is pressed.
#pragma once

#include <cstdint>

#include "base/error.h"

namespace veskel {

// Shows `frames` frames, or with 0 runs until the window is closed. Fails
// when no window opens.
base::Result<> RunDemo(int64_t frames);

}  // namespace veskel
