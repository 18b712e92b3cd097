// Test support for code above the engine (not product code): the public
// Image over the real image layers and OpenGL driver without the run loop.
// One hidden window with an OpenGL context serves the whole test program;
// a test begins and ends frames by hand, and pixels drawn in a frame can be
// read back with Image::At before it ends.
//
//   const auto* env = veskel::glframe::AddEnvironment();   // namespace scope
//   TEST(Thing, Draws) {
//     veskel::glframe::Frame frame;
//     auto dst = veskel::NewImage(4, 4);
//     ...
//     EXPECT_EQ(dst->At(0, 0), ...);
//   }
#pragma once

#include <cstdint>

#include "base/error.h"

namespace testing {
class Environment;
}

namespace veskel::glframe {

// Registers the window and driver with GoogleTest; once per test program.
::testing::Environment* AddEnvironment();
// The same environment unregistered, for a program that sets it up itself
// (a benchmark); the caller owns it.
::testing::Environment* NewEnvironment();

// Begins a frame, and ends one by running its queued drawing on the GPU.
base::Result<> BeginFrame();
base::Result<> EndFrame();
// The draw calls that have reached the driver so far (batches, not draws).
int64_t DriverDrawCalls();

// Begins a frame when made and ends it when gone; a failure stops the
// program.
class Frame {
 public:
  Frame();
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
};

}  // namespace veskel::glframe
