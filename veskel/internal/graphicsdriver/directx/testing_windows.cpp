#include "veskel/internal/graphicsdriver/directx/testing_windows.h"

#include "base/fatal.h"
#include "veskel/internal/affine/colorm.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"

namespace veskel::graphicsdriver::directx {

Graphics& TestGraphics() {
  static Graphics* const graphics = [] {
    auto g = Graphics::Probe({});
    if (!g) base::Fatal(g.error().Message());
    if (auto r = graphicscommand::InitializeGraphicsDriverState(**g); !r) base::Fatal(r.error().Message());
    return g->release();
  }();
  return *graphics;
}

const ColorM& IdentityColorM() {
  class Identity final : public ColorM {
   public:
    float At(int i, int j) const override { return i == j ? 1.0f : 0.0f; }
    void Elements(std::span<float, 16> body, std::span<float, 4> translate) const override {
      affine::Identity()->Elements(body, translate);
    }
    bool IsIdentity() const override { return true; }
  };
  static const Identity identity;
  return identity;
}

}  // namespace veskel::graphicsdriver::directx
