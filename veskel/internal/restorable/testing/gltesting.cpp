/*
 * Builds one OpenGL driver on a hidden window and wraps it so that tests can count and trace what
 * reaches it. SetUp makes the window, the Graphics and the wrapper in that order. Begin,
 * SetVertices and DrawTriangles record first and then forward, returning the wrapped driver's own
 * result. New images come back inside a CountingImage that shares the wrapper's counters and lost
 * flag, so one LoseDevice or Reset changes what they all report.
 */
#include "veskel/internal/restorable/testing/gltesting.h"

#include <cstdio>
#include <array>
#include <memory>
#include <string>

#include "veskel/internal/graphicsdriver/opengl/graphics.h"
#include "veskel/internal/platform/window.h"

namespace veskel::restorable {
namespace {

std::unique_ptr<platform::Window> window;
std::unique_ptr<graphicsdriver::opengl::Graphics> gl;
// Statics are destroyed in reverse order of declaration, so the wrapper goes before the Graphics
// it refers to.
std::unique_ptr<CountingGraphics> driver;

}  // namespace

void GLEnvironment::SetUp() {
  auto opened = platform::Window::New(
      {.Width = 64, .Height = 48, .Title = "gltesting", .Visible = false, .Decorated = false});
  // A failed ASSERT returns from SetUp at once and leaves driver null.
  ASSERT_TRUE(opened.has_value()) << opened.error().Message();
  window = std::move(*opened);
  gl = std::make_unique<graphicsdriver::opengl::Graphics>();
  gl->SetProcResolver(platform::Window::ProcAddress);
  driver = std::make_unique<CountingGraphics>(*gl);
}

void GLEnvironment::TearDown() { window.reset(); }

CountingGraphics& GLEnvironment::Driver() { return *driver; }

// Keeps a reference to its CountingGraphics and so must not outlive it.
class CountingGraphics::CountingImage final : public graphicsdriver::Image {
 public:
  CountingImage(CountingGraphics& owner, graphicsdriver::Image* inner) : owner_(owner), inner_(inner) {}
  // Releases the inner image and then the wrapper itself, so the pointer is dead once this
  // returns.
  void Dispose() override {
    inner_->Dispose();
    delete this;
  }
  // The inner ID passes through, so the IDs callers give to DrawTriangles are the ones the wrapped
  // driver handed out.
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

namespace {

void AppendFloats(std::string& line, std::span<const float> values) {
  char text[32];
  for (float v : values) {
    // A float has 23 fraction bits, at most six significant hexadecimal digits: 0.1f prints as
    // 0x1.99999ap-4. The buffer has room for the longest value with its sign.
    std::snprintf(text, sizeof text, " %a", static_cast<double>(v));
    line += text;
  }
}

void AppendRegion(std::string& line, const graphicsdriver::Region& r) {
  const float values[] = {r.X, r.Y, r.Width, r.Height};
  AppendFloats(line, values);
}

}  // namespace

base::Result<> CountingGraphics::SetVertices(std::span<const float> vertices, std::span<const uint16_t> indices) {
  if (tracing_) {
    std::string line = "SetVertices";
    AppendFloats(line, vertices);
    line += " indices";
    for (uint16_t i : indices) line += " " + std::to_string(i);
    trace_.push_back(std::move(line));
  }
  return inner_.SetVertices(vertices, indices);
}

base::Result<> CountingGraphics::DrawTriangles(graphicsdriver::ImageID dstID,
                                               const graphicsdriver::Bindings& bindings,
                                               const graphicsdriver::DrawState& state,
                                               const graphicsdriver::ColorM& colorM, int indexLen, int indexOffset) {
  ++counts_.draws;
  if (tracing_) {
    std::string line = "DrawTriangles dst " + std::to_string(dstID) + " sources";
    for (graphicsdriver::ImageID id : bindings.Sources) line += " " + std::to_string(id);
    line += " shader " + std::to_string(bindings.Shader) + " offsets";
    for (const auto& offset : bindings.Offsets) AppendFloats(line, offset);
    line += " mode " + std::to_string(state.Mode) + " filter " +
            std::to_string(state.Filter) + " address " + std::to_string(state.Address) + " even-odd " +
            std::to_string(state.EvenOdd) + " regions";
    AppendRegion(line, state.DstRegion);
    AppendRegion(line, state.SrcRegion);
    line += " colour";
    // An identity is traced as one word, any other matrix as 16 body values and then 4 of
    // translation.
    if (colorM.IsIdentity()) {
      line += " identity";
    } else {
      std::array<float, 16> body;
      std::array<float, 4> translate;
      colorM.Elements(body, translate);
      AppendFloats(line, body);
      AppendFloats(line, translate);
    }
    line += " indices " + std::to_string(indexLen) + " from " + std::to_string(indexOffset);
    trace_.push_back(std::move(line));
  }
  return inner_.DrawTriangles(dstID, bindings, state, colorM, indexLen, indexOffset);
}

base::Result<graphicsdriver::Image*> CountingGraphics::wrap(base::Result<graphicsdriver::Image*> image) {
  // An error passes through without a wrapper; a success allocates one that lives until its
  // Dispose.
  if (!image) return image;
  return new CountingImage(*this, *image);
}

base::Result<graphicsdriver::Image*> CountingGraphics::NewImage(int width, int height) {
  return wrap(inner_.NewImage(width, height));
}

base::Result<graphicsdriver::Image*> CountingGraphics::NewScreenFramebufferImage(int width, int height) {
  return wrap(inner_.NewScreenFramebufferImage(width, height));
}

std::vector<bool> CountingGraphics::FullscreenCalls() const {
  std::lock_guard lock(fullscreenM_);
  return fullscreenCalls_;
}

void CountingGraphics::SetFullscreen(bool fullscreen) {
  {
    std::lock_guard lock(fullscreenM_);
    fullscreenCalls_.push_back(fullscreen);
  }
  // Forwarded after the lock is released, so a slow driver call does not hold up FullscreenCalls.
  inner_.SetFullscreen(fullscreen);
}

void CountingGraphics::SetWindow(uintptr_t window) {
  // WindowSetter is an interface apart from Graphics, so the cast asks for it at run time; a
  // driver without it gets no call.
  if (auto* setter = dynamic_cast<graphicsdriver::WindowSetter*>(&inner_)) setter->SetWindow(window);
}

base::Result<> CountingGraphics::Reset() {
  // Images made before the loss stop reporting lost here too, since they read this flag.
  lost_ = false;
  return inner_.Initialize();
}

}  // namespace veskel::restorable
