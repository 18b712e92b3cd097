// The choice of graphics driver at start-up, steered by the environment
// variable VESKEL_GRAPHICS_LIBRARY (unset, empty, "auto", "opengl",
// "directx" or "metal"; compared exactly). The drivers come from a list of
// candidates, each a library and a function that tries to make its driver
// (null when the library is not available here).
//
//   auto driver = ui::ChooseGraphicsDriver(ui::GraphicsDriverGetter(ui::Candidates(), transparent),
//                                          std::getenv("VESKEL_GRAPHICS_LIBRARY"));
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "base/error.h"

namespace veskel::graphicsdriver {
class Graphics;
}

namespace veskel::ui {

enum class GraphicsLibrary { DirectX, Metal, OpenGL };

struct GraphicsDriverCandidate {
  GraphicsLibrary Library;
  std::function<graphicsdriver::Graphics*()> TryMake;
};

// The drivers of this build, in the order "auto" tries them.
std::span<const GraphicsDriverCandidate> Candidates();

class GraphicsDriverGetter {
 public:
  // A transparent window can only be drawn by OpenGL.
  GraphicsDriverGetter(std::span<const GraphicsDriverCandidate> candidates, bool transparent)
      : candidates_(candidates), transparent_(transparent) {}

  // Direct3D 12 when it is there and the window is not transparent, else
  // OpenGL.
  graphicsdriver::Graphics* GetAuto() const;
  graphicsdriver::Graphics* GetDirectX() const;
  graphicsdriver::Graphics* GetMetal() const;
  graphicsdriver::Graphics* GetOpenGL() const;

 private:
  graphicsdriver::Graphics* get(GraphicsLibrary library) const;

  std::span<const GraphicsDriverCandidate> candidates_;
  bool transparent_;
};

// The driver VESKEL_GRAPHICS_LIBRARY asks for (`env`: its value, null when
// unset), or the error that ends start-up.
base::Result<graphicsdriver::Graphics*> ChooseGraphicsDriver(const GraphicsDriverGetter& getter, const char* env);

}  // namespace veskel::ui
