// Test support for code above the engine that draws with veskel::Image (not
// product code): one hidden window with the OpenGL driver for the whole test
// program, and frames begun and ended by hand. Images are made and drawn
// inside a frame, as under the run loop, and read back with At.
//
//   ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(veskel::frametest::NewEnvironment());
//   class SpriteTest : public veskel::frametest::FrameTest {};  // each test runs inside a frame
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "base/error.h"

namespace veskel::frametest {

// Opens the window and hands the image layers the driver; owned by GoogleTest.
// A benchmark calls its SetUp itself.
::testing::Environment* NewEnvironment();

// Starts a frame, and ends one by running its queued drawing on the GPU.
base::Result<> BeginFrame();
base::Result<> EndFrame();
// The draw calls that have reached the driver so far (batches, not draws).
int64_t DriverDrawCalls();

// Each test body runs inside a frame; after it one more whole frame runs, so
// that deferred disposals of the test are done before the next test.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { ExpectDone(BeginFrame()); }
  void TearDown() override {
    ExpectDone(EndFrame());
    ExpectDone(BeginFrame());
    ExpectDone(EndFrame());
  }
  // Ends the frame so far and begins the next, so what was drawn can be read.
  void NextFrame() {
    ExpectDone(EndFrame());
    ExpectDone(BeginFrame());
  }

 private:
  static void ExpectDone(const base::Result<>& r) { ASSERT_TRUE(r) << r.error().Message(); }
};

}  // namespace veskel::frametest
