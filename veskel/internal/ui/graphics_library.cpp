#include "veskel/internal/ui/graphics_library.h"

#include <string>

namespace veskel::ui {
namespace {

constexpr const char* kEnvName = "VESKEL_GRAPHICS_LIBRARY";

}  // namespace

graphicsdriver::Graphics* GraphicsDriverGetter::get(GraphicsLibrary library) const {
  for (const GraphicsDriverCandidate& c : candidates_) {
    if (c.Library != library) continue;
    if (graphicsdriver::Graphics* g = c.TryMake()) return g;
  }
  return nullptr;
}

graphicsdriver::Graphics* GraphicsDriverGetter::GetAuto() const {
  if (!transparent_) {
    if (graphicsdriver::Graphics* g = GetDirectX()) return g;
  }
  return GetOpenGL();
}

graphicsdriver::Graphics* GraphicsDriverGetter::GetDirectX() const {
  if (transparent_) return nullptr;
  return get(GraphicsLibrary::DirectX);
}

graphicsdriver::Graphics* GraphicsDriverGetter::GetMetal() const { return get(GraphicsLibrary::Metal); }

graphicsdriver::Graphics* GraphicsDriverGetter::GetOpenGL() const { return get(GraphicsLibrary::OpenGL); }

base::Result<graphicsdriver::Graphics*> ChooseGraphicsDriver(const GraphicsDriverGetter& getter, const char* env) {
  const std::string value = env ? env : "";
  graphicsdriver::Graphics* g = nullptr;
  if (value.empty() || value == "auto") {
    if ((g = getter.GetAuto())) return g;
    return base::Fail("ui: no graphics library is available");
  }
  if (value == "opengl") {
    if ((g = getter.GetOpenGL())) return g;
    return base::Fail("ui: %s=%s is specified but OpenGL is not available", kEnvName, value);
  }
  if (value == "directx") {
    if ((g = getter.GetDirectX())) return g;
    return base::Fail("ui: %s=%s is specified but DirectX is not available.", kEnvName, value);
  }
  if (value == "metal") {
    if ((g = getter.GetMetal())) return g;
    return base::Fail("ui: %s=%s is specified but Metal is not available", kEnvName, value);
  }
  return base::Fail("ui: an unsupported graphics library is specified: %s", value);
}

}  // namespace veskel::ui
