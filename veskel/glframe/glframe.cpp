/*
 * Runs the image layers on the test environment's OpenGL driver, with frames passed straight to
 * the mipmap layer. The environment's SetUp must have run before a frame begins, since that is
 * where the mipmap layer is given the driver.
 */
#include "veskel/glframe/glframe.h"

#include <gtest/gtest.h>

#include "base/fatal.h"
#include "veskel/internal/mipmap/mipmap.h"
#include "veskel/internal/restorable/testing/gltesting.h"

namespace veskel::glframe {
namespace {

class Environment final : public restorable::GLEnvironment {
 public:
  void SetUp() override {
    restorable::GLEnvironment::SetUp();
    mipmap::SetGraphicsDriver(&Driver());
  }
};

}  // namespace

::testing::Environment* AddEnvironment() { return ::testing::AddGlobalTestEnvironment(new Environment); }

::testing::Environment* NewEnvironment() { return new Environment; }

// As the run loop's frames begin and end (ui/context.cpp).
base::Result<> BeginFrame() { return mipmap::BeginFrame(restorable::GLEnvironment::Driver()); }

base::Result<> EndFrame() { return mipmap::EndFrame(restorable::GLEnvironment::Driver()); }

int64_t DriverDrawCalls() { return restorable::GLEnvironment::Driver().counts().draws; }

Frame::Frame() {
  // A constructor has no result to return an error in, so a failure stops the program.
  if (base::Result<> r = BeginFrame(); !r) base::Fatalf("glframe: BeginFrame failed: %v", r.error());
}

Frame::~Frame() {
  // Errors of the frame's queued drawing can surface here, and a destructor cannot hand them on
  // either.
  if (base::Result<> r = EndFrame(); !r) base::Fatalf("glframe: EndFrame failed: %v", r.error());
}

}  // namespace veskel::glframe
