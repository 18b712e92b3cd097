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

Frame::Frame() {
  base::Result<> r = buffered::BeginFrame(restorable::GLEnvironment::Driver());
  if (!r) base::Fatalf("glframe: BeginFrame failed: %v", r.error());
}

Frame::~Frame() noexcept(false) {
  base::Result<> r = graphicsdriver::LockAndResetVertices(
      [] { return buffered::EndFrame(restorable::GLEnvironment::Driver()); });
  if (!r) base::Fatalf("glframe: EndFrame failed: %v", r.error());
}

}  // namespace veskel::glframe
