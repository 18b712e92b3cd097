// Test support of the driver's Windows tests: one driver for the whole test
// program, probed with the default settings and initialised once (under
// vkd3d a device's shader-visible descriptor heap takes many seconds to
// make, so the tests share it as the engine does), and drivertest's
// identity colour matrix for direct draws.
#pragma once

#include "veskel/internal/graphicsdriver/directx/graphics_windows.h"
#include "veskel/internal/graphicsdriver/drivertest/drivertest.h"

namespace veskel::graphicsdriver::directx {

// Fatal when the machine has no Direct3D 12.
Graphics& TestGraphics();

using drivertest::IdentityColorM;

}  // namespace veskel::graphicsdriver::directx
