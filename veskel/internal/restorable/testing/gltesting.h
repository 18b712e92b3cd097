// Test support of the image layers above the command queue (not product
// code): one hidden window whose OpenGL context stays current on the main
// thread for the whole test program, and a driver that forwards to the
// OpenGL driver while counting what reaches it.
//
//   int main(int argc, char** argv) {
//     testing::InitGoogleTest(&argc, argv);
//     testing::AddGlobalTestEnvironment(new restorable::GLEnvironment);
//     return RUN_ALL_TESTS();
//   }
//   ...
//   restorable::CountingGraphics& driver = restorable::GLEnvironment::Driver();
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "veskel/internal/graphicsdriver/graphicsdriver.h"

namespace veskel::graphicsdriver::opengl {
class Graphics;
}

namespace veskel::restorable {

class CountingGraphics;

class GLEnvironment : public testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
  // The program's driver: the OpenGL driver behind the counting one; valid
  // between SetUp and TearDown.
  static CountingGraphics& Driver();
};

// Forwards every call to a driver (the environment's: the OpenGL driver),
// counts flushes, draw calls and read-backs and keeps what the window layer
// tells it of fullscreen. It can answer NeedsRestoring true and report its
// textures lost, as a driver of a device that loses them would.
class CountingGraphics final : public graphicsdriver::Graphics,
                               public graphicsdriver::Resetter,
                               public graphicsdriver::WindowSetter {
 public:
  explicit CountingGraphics(graphicsdriver::Graphics& inner) : inner_(inner) {}

  struct Counts {
    int flushes = 0;
    int draws = 0;
    int reads = 0;
  };
  const Counts& counts() const { return counts_; }
  void ClearCounts() { counts_ = {}; }
  void SetNeedsRestoring(bool v) { needsRestoring_ = v; }
  // Every texture reports lost until the next Reset.
  void LoseDevice() { lost_ = true; }
  bool lost() const { return lost_; }
  // While tracing, each SetVertices and DrawTriangles is kept as a line of
  // its arguments (floats in hexadecimal, so equal lines mean equal bits).
  void SetTracing(bool on) { tracing_ = on; }
  // The lines kept since the last call.
  std::vector<std::string> TakeTrace() { return std::exchange(trace_, {}); }
  // The argument of every SetFullscreen so far, in order.
  std::vector<bool> FullscreenCalls() const;

  base::Result<> Begin() override;
  base::Result<> DrawTriangles(graphicsdriver::ImageID dstID, const graphicsdriver::Bindings& bindings,
                               const graphicsdriver::DrawState& state, const graphicsdriver::ColorM& colorM,
                               int indexLen, int indexOffset) override;
  base::Result<> End(bool present) override { return inner_.End(present); }
  graphicsdriver::YDirection FramebufferYDirection() override { return inner_.FramebufferYDirection(); }
  base::Result<> Initialize() override { return inner_.Initialize(); }
  bool NeedsRedrawAfterResize() override { return inner_.NeedsRedrawAfterResize(); }
  bool NeedsWindowContext() override { return inner_.NeedsWindowContext(); }
  int MaxImageSize() override { return inner_.MaxImageSize(); }
  bool NeedsClearingScreen() override { return inner_.NeedsClearingScreen(); }
  bool NeedsRestoring() override { return needsRestoring_; }
  base::Result<graphicsdriver::Image*> NewImage(int width, int height) override;
  base::Result<graphicsdriver::Image*> NewScreenFramebufferImage(int width, int height) override;
  base::Result<graphicsdriver::Shader*> NewShader(std::shared_ptr<const shaderir::Program> program) override {
    return inner_.NewShader(std::move(program));
  }
  void SetFullscreen(bool fullscreen) override;
  void SetTransparent(bool transparent) override { inner_.SetTransparent(transparent); }
  base::Result<> SetVertices(std::span<const float> vertices, std::span<const uint16_t> indices) override;
  void SetVsyncEnabled(bool enabled) override { inner_.SetVsyncEnabled(enabled); }
  base::Result<> Reset() override;
  // Hands the window on to a driver that takes it.
  void SetWindow(uintptr_t window) override;

 private:
  class CountingImage;
  base::Result<graphicsdriver::Image*> wrap(base::Result<graphicsdriver::Image*> image);

  graphicsdriver::Graphics& inner_;
  Counts counts_;
  bool needsRestoring_ = false;
  bool lost_ = false;
  bool tracing_ = false;
  std::vector<std::string> trace_;
  // The window layer calls on the main thread, the tests read on theirs.
  mutable std::mutex fullscreenM_;
  std::vector<bool> fullscreenCalls_;
};

}  // namespace veskel::restorable
