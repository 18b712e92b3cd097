// The Direct3D 12 driver of the Windows build, over the system's
// d3d12.dll, dxgi.dll and d3dcompiler_47.dll: Get probes the machine once
// per process (the VESKEL_DIRECTX settings of directx.h apply) and returns
// the driver, or null when Direct3D 12 cannot be used, so that the library
// choice falls back to OpenGL.
//
//   if (graphicsdriver::Graphics* g = directx::Get()) return g;
//   return &opengl::CurrentState().Driver;
#pragma once

#include "veskel/internal/graphicsdriver/graphicsdriver.h"

namespace veskel::graphicsdriver::directx {

graphicsdriver::Graphics* Get();

}  // namespace veskel::graphicsdriver::directx
