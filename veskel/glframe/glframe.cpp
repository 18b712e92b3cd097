#include "veskel/glframe/glframe.h"

#include <gtest/gtest.h>

#include "base/fatal.h"
#include "veskel/internal/buffered/buffered.h"
#include "veskel/internal/graphicsdriver/vertices.h"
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

base::Result<> BeginFrame() { return buffered::BeginFrame(restorable::GLEnvironment::Driver()); }

base::Result<> EndFrame() {
  // As the run loop's frame ends (ui/context.cpp).
  const mipmap::LayerLock lock;
  mipmap::EndHeldRedraws();
  return graphicsdriver::LockAndResetVertices([] { return buffered::EndFrame(restorable::GLEnvironment::Driver()); });
}

int64_t DriverDrawCalls() { return restorable::GLEnvironment::Driver().counts().draws; }

Frame::Frame() {
  if (base::Result<> r = BeginFrame(); !r) base::Fatalf("glframe: BeginFrame failed: %v", r.error());
}

Frame::~Frame() {
  if (base::Result<> r = EndFrame(); !r) base::Fatalf("glframe: EndFrame failed: %v", r.error());
}

}  // namespace veskel::glframe
