#include "veskel/internal/restorable/testing/gltesting.h"

#include <memory>
#include <string>

#include "veskel/internal/graphicsdriver/opengl/graphics.h"
#include "veskel/internal/platform/window.h"

namespace veskel::restorable {
namespace {

std::unique_ptr<platform::Window> window;
std::unique_ptr<graphicsdriver::opengl::Graphics> gl;
std::unique_ptr<CountingGraphics> driver;

}  // namespace

void GLEnvironment::SetUp() {
  auto opened = platform::Window::New(
      {.Width = 64, .Height = 48, .Title = "gltesting", .Visible = false, .Decorated = false});
  ASSERT_TRUE(opened.has_value()) << opened.error().Message();
  window = std::move(*opened);
  gl = std::make_unique<graphicsdriver::opengl::Graphics>();
  gl->SetProcResolver(platform::Window::ProcAddress);
  driver = std::make_unique<CountingGraphics>(*gl);
}

void GLEnvironment::TearDown() { window.reset(); }

CountingGraphics& GLEnvironment::Driver() { return *driver; }

class CountingGraphics::CountingImage final : public graphicsdriver::Image {
 public:
  CountingImage(CountingGraphics& owner, graphicsdriver::Image* inner) : owner_(owner), inner_(inner) {}
  void Dispose() override {
    inner_->Dispose();
    delete this;
  }
  graphicsdriver::ImageID ID() const override { return inner_->ID(); }
  bool IsInvalidated() override { return owner_.lost_; }
  base::Result<> ReadPixels(std::span<uint8_t> buf) override {
    ++owner_.counts_.reads;
    return inner_->ReadPixels(buf);
  }
  base::Result<> ReplacePixels(std::span<const graphicsdriver::ReplacePixelsArgs> args) override {
    return inner_->ReplacePixels(args);
  }

 private:
  CountingGraphics& owner_;
  graphicsdriver::Image* inner_;
};

base::Result<> CountingGraphics::Begin() {
  ++counts_.flushes;
  return inner_.Begin();
}

base::Result<> CountingGraphics::DrawTriangles(graphicsdriver::ImageID dstID,
                                               const graphicsdriver::Bindings& bindings,
                                               const graphicsdriver::DrawState& state,
                                               const graphicsdriver::ColorM& colorM, int indexLen, int indexOffset) {
  ++counts_.draws;
  return inner_.DrawTriangles(dstID, bindings, state, colorM, indexLen, indexOffset);
}

base::Result<graphicsdriver::Image*> CountingGraphics::wrap(base::Result<graphicsdriver::Image*> image) {
  if (!image) return image;
  return new CountingImage(*this, *image);
}

base::Result<graphicsdriver::Image*> CountingGraphics::NewImage(int width, int height) {
  return wrap(inner_.NewImage(width, height));
}

base::Result<graphicsdriver::Image*> CountingGraphics::NewScreenFramebufferImage(int width, int height) {
  return wrap(inner_.NewScreenFramebufferImage(width, height));
}

base::Result<> CountingGraphics::Reset() {
  lost_ = false;
  return inner_.Initialize();
}

}  // namespace veskel::restorable
