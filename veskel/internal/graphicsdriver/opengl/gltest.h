// Test support of the driver's own tests: a call counter in front of the
// driver's GL function table, and a fixture that runs a fresh driver
// through the real command queue on the test's thread (drivertest's
// drawing helpers).
#pragma once

#include <string_view>

#include "base/testing.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"
#include "veskel/internal/graphicsdriver/drivertest/drivertest.h"
#include "veskel/internal/graphicsdriver/opengl/functions.h"
#include "veskel/internal/graphicsdriver/opengl/graphics.h"
#include "veskel/internal/platform/glfixture.h"

namespace veskel::graphicsdriver::opengl {

using base::PanicMessage;
using drivertest::CustomProgram;
using drivertest::IdentityColorM;
using drivertest::Pixels;
using drivertest::Quad;
using platform::GLFixture;
using platform::RGBA;

// Counts the calls that go through a function table while it lives; the
// table's entries are restored when it is destroyed. One at a time.
class CallCounter {
 public:
  explicit CallCounter(Functions& gl);
  CallCounter(const CallCounter&) = delete;
  CallCounter& operator=(const CallCounter&) = delete;
  ~CallCounter();

  // Calls of one function by its GL name ("glBindTexture") since the
  // counter was made or last cleared.
  int operator[](std::string_view name) const;
  // The sum over every function.
  int Total() const;
  void Clear();

 private:
  Functions& gl_;
};

// A fresh driver, initialised through the real command queue, with the
// queue's drawing helpers.
class DriverTest : public GLFixture, protected drivertest::QueueDrawing {
 protected:
  void SetUp() override;
  void TearDown() override;

  Graphics graphics_;
};

// A vertex shader in the GLSL back end's naming: U7 is the projection, V0
// the source position, V1 the colour scale.
extern const char* const kCustomVertexShader;

// A driver image made directly, without the queue; fatal when it fails.
Image& NewDriverImage(Graphics& graphics, int width, int height);

// The driver image behind a queue image (after the flush that made it).
Image& DriverImageOf(const Graphics& graphics, const graphicscommand::Image& image);

}  // namespace veskel::graphicsdriver::opengl
