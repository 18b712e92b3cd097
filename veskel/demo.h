// The engine demo the program runs until the player is built: a game of
// the engine in a 1280x720 window titled "Veskel" with the player's window
// rules (only the fullscreen switch resizes it, at least 480x270). It
// draws a still test picture at its logical size, which the engine scales
// to the window and centres: the left half red and the right half blue, a
// white square in the top-left corner and a green band along the bottom.
#pragma once

#include <cstdint>

#include "base/error.h"

namespace veskel {

struct DemoOptions {
  // Frames to show; 0 runs until the window is closed.
  int64_t Frames = 0;
  // The logical screen size.
  int64_t Width = 960;
  int64_t Height = 540;
};

base::Result<> RunDemo(const DemoOptions& options);

}  // namespace veskel
