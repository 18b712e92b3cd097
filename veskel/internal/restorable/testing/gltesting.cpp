#include "veskel/internal/restorable/testing/gltesting.h"

#include <memory>
#include <string>

// The driver's header brings the OpenGL declarations GLFW's header needs.
#include "veskel/internal/graphicsdriver/opengl/graphics.h"
#include <GLFW/glfw3.h>

namespace veskel::restorable {
namespace {

GLFWwindow* window = nullptr;
std::unique_ptr<graphicsdriver::opengl::Graphics> gl;
std::unique_ptr<CountingGraphics> driver;
std::string lastError;

}  // namespace

void GLEnvironment::SetUp() {
  glfwSetErrorCallback([](int code, const char* description) { lastError = std::to_string(code) + ": " + description; });
  ASSERT_EQ(glfwInit(), GLFW_TRUE) << "glfwInit: " << lastError;
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
  glfwWindowHint(GLFW_ALPHA_BITS, 8);
  glfwWindowHint(GLFW_STENCIL_BITS, 8);
  window = glfwCreateWindow(64, 48, "gltesting", nullptr, nullptr);
  ASSERT_NE(window, nullptr) << "glfwCreateWindow: " << lastError;
  glfwMakeContextCurrent(window);
  gl = std::make_unique<graphicsdriver::opengl::Graphics>();
  driver = std::make_unique<CountingGraphics>(*gl);
}

// GLFW stays initialised to the end: under Wine, glfwTerminate unloads a
// library whose thread still runs.
void GLEnvironment::TearDown() {
  if (window != nullptr) {
    glfwMakeContextCurrent(nullptr);
    glfwDestroyWindow(window);
    window = nullptr;
  }
}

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
