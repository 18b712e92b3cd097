// The drivers' pixel suite (drivertest/pixel_cases.cpp) run against this
// driver on the machine's Direct3D 12, offscreen: no window is needed.
#include "veskel/internal/graphicsdriver/directx/testing_windows.h"
#include "veskel/internal/graphicsdriver/drivertest/drivertest.h"

namespace veskel::graphicsdriver::directx {
namespace {

class DirectXHarness final : public drivertest::Harness {
 public:
  graphicsdriver::Graphics& Graphics() override { return TestGraphics(); }
  // TestGraphics initialised the driver.
  base::Result<> Initialize() override { return {}; }
};

std::unique_ptr<drivertest::Harness> NewDirectXHarness() { return std::make_unique<DirectXHarness>(); }

using drivertest::PixelTest;
INSTANTIATE_TEST_SUITE_P(DirectX, PixelTest, ::testing::Values(&NewDirectXHarness));

}  // namespace
}  // namespace veskel::graphicsdriver::directx
