// The graphics drivers of this build. A driver joins by one line here; the
// Direct3D 12 driver (Windows) goes in front of OpenGL, so "auto" tries it
// first.
#include "veskel/internal/graphicsdriver/opengl/graphics.h"
#if defined(_WIN32)
#include "veskel/internal/graphicsdriver/directx/directx_windows.h"
#endif
#include "veskel/internal/platform/window.h"
#include "veskel/internal/ui/graphics_library.h"

namespace veskel::ui {
namespace {

graphicsdriver::Graphics* openGL() {
  graphicsdriver::opengl::Graphics& g = graphicsdriver::opengl::CurrentState().Driver;
  g.SetProcResolver(platform::Window::ProcAddress);
  return &g;
}

const GraphicsDriverCandidate kCandidates[] = {
#if defined(_WIN32)
    {GraphicsLibrary::DirectX, graphicsdriver::directx::Get},
#endif
    {GraphicsLibrary::OpenGL, openGL},
};

}  // namespace

std::span<const GraphicsDriverCandidate> Candidates() { return kCandidates; }

}  // namespace veskel::ui
