// Test support of the driver's Windows tests: one driver for the whole test
// program, probed with the default settings and initialised once. Under
// vkd3d a device's shader-visible descriptor heap takes many seconds
// to make, so the tests share it as the engine does.
#pragma once

#include "veskel/internal/graphicsdriver/directx/graphics_windows.h"

namespace veskel::graphicsdriver::directx {

// Fatal when the machine has no Direct3D 12.
Graphics& TestGraphics();

// The identity colour matrix as the driver sees it, for direct draws.
const ColorM& IdentityColorM();

}  // namespace veskel::graphicsdriver::directx
