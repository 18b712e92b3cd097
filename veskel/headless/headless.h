// Drawing without a window or a GPU, for fuzz targets and tools that run
// code above the engine: the public Image over the real image layers and
// the engine's recording driver, which keeps every image's pixels in
// memory. The caller begins and ends frames; one driver serves the
// program.
//
//   veskel::headless::Frame frame;            // begins a frame, ends it when gone
//   auto screen = veskel::NewImage(320, 240);
//   game.Draw(*screen);
#pragma once

#include "base/error.h"

namespace veskel::headless {

// Begins a frame (the first call also makes the recording driver the
// engine's), and ends one by running its queued drawing on the driver.
base::Result<> BeginFrame();
base::Result<> EndFrame();

// Begins a frame when made and ends it when gone; a failure stops the
// program.
class Frame {
 public:
  Frame();
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
};

}  // namespace veskel::headless
