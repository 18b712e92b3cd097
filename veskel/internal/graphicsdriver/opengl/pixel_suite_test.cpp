// The drivers' pixel suite (drivertest/pixel_cases.cpp) run against this
// driver, in a hidden window whose OpenGL context is current on the test's
// thread.
#include "veskel/internal/graphicsdriver/drivertest/drivertest.h"
#include "veskel/internal/graphicsdriver/opengl/graphics.h"
#include "veskel/internal/platform/window.h"

namespace veskel::graphicsdriver::opengl {
namespace {

class GLHarness final : public drivertest::Harness {
 public:
  explicit GLHarness(std::unique_ptr<platform::Window> window) : window_(std::move(window)) {
    graphics_.SetProcResolver(platform::Window::ProcAddress);
  }
  graphicsdriver::Graphics& Graphics() override { return graphics_; }

 private:
  std::unique_ptr<platform::Window> window_;
  opengl::Graphics graphics_;
};

std::unique_ptr<drivertest::Harness> NewGLHarness() {
  base::Result<std::unique_ptr<platform::Window>> window = platform::Window::New(
      {.Width = 64, .Height = 48, .Title = "pixel suite", .Visible = false, .Decorated = false});
  if (!window) {
    ADD_FAILURE() << window.error().Message();
    return nullptr;
  }
  return std::make_unique<GLHarness>(std::move(*window));
}

using drivertest::PixelTest;
INSTANTIATE_TEST_SUITE_P(OpenGL, PixelTest, ::testing::Values(&NewGLHarness));

}  // namespace
}  // namespace veskel::graphicsdriver::opengl
