#include "veskel/frametest/frametest.h"

#include "veskel/internal/buffered/buffered.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/mipmap/mipmap.h"
#include "veskel/internal/restorable/testing/gltesting.h"

namespace veskel::frametest {
namespace {

// The window and driver of the image tests, with the image layers pointed at it.
class Environment final : public restorable::GLEnvironment {
 public:
  void SetUp() override {
    restorable::GLEnvironment::SetUp();
    mipmap::SetGraphicsDriver(&Driver());
  }
};

}  // namespace

::testing::Environment* NewEnvironment() { return new Environment; }

base::Result<> BeginFrame() { return buffered::BeginFrame(restorable::GLEnvironment::Driver()); }

base::Result<> EndFrame() {
  return graphicsdriver::LockAndResetVertices([] { return buffered::EndFrame(restorable::GLEnvironment::Driver()); });
}

int64_t DriverDrawCalls() { return restorable::GLEnvironment::Driver().counts().draws; }

}  // namespace veskel::frametest
