// Test support of the driver's own tests: a call counter in front of the
// driver's GL function table, and a fixture that runs a fresh driver
// through the real command queue on the test's thread (no rendering thread
// is set, so the queue calls the driver synchronously).
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/testing.h"
#include "veskel/internal/affine/colorm.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"
#include "veskel/internal/graphicsdriver/opengl/functions.h"
#include "veskel/internal/platform/glfixture.h"
#include "veskel/internal/graphicsdriver/opengl/graphics.h"
#include "veskel/internal/shaderir/program.h"

namespace veskel::graphicsdriver::opengl {

using base::PanicMessage;
using platform::GLFixture;
using platform::RGBA;

// Counts the calls that go through a function table while it lives; the
// table's entries are restored when it is destroyed. One at a time.
class CallCounter {
 public:
  explicit CallCounter(Functions& gl);
  CallCounter(const CallCounter&) = delete;
  CallCounter& operator=(const CallCounter&) = delete;
  ~CallCounter();

  // Calls of one function by its GL name ("glBindTexture") since the
  // counter was made or last cleared.
  int operator[](std::string_view name) const;
  // The sum over every function.
  int Total() const;
  void Clear();

 private:
  Functions& gl_;
};

// Pixels as RGBA structs, row 0 first (the driver's image rows).
using Pixels = std::vector<RGBA>;

// The arguments of one quad drawn through the command queue. Positions are
// in pixels of the destination and of the source image.
struct Quad {
  float DX0 = 0, DY0 = 0, DX1 = 0, DY1 = 0;
  float SX0 = 0, SY0 = 0, SX1 = 0, SY1 = 0;
  std::array<float, 4> Color = {1, 1, 1, 1};
  affine::ColorMPtr ColorM = affine::Identity();
  // Both regions in pixels (the queue turns the source region into texture
  // coordinates); an empty region stands for the whole image.
  DrawState State;
};

class DriverTest : public GLFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An image of the command queue, disposed at the end of the test.
  std::shared_ptr<graphicscommand::Image> NewImage(int width, int height);
  // Uploads every pixel of the image (the bytes are kept until the test's end).
  void Fill(graphicscommand::Image& image, const Pixels& pixels);
  void Fill(graphicscommand::Image& image, RGBA colour);
  // Draws one quad from src into dst through the queue (not flushed).
  void Draw(graphicscommand::Image& dst, graphicscommand::Image& src, const Quad& q);
  // Flushes the queue and reads the image back.
  Pixels Read(graphicscommand::Image& image);
  void Flush();

  Graphics graphics_;

 private:
  std::vector<std::shared_ptr<graphicscommand::Image>> images_;
  std::deque<std::vector<uint8_t>> uploads_;
};

// A custom shader's program record: the eight preserved uniforms followed by
// `user`, four textures. Its GLSL comes from the test (see
// Graphics::SetGLSLCompiler).
std::shared_ptr<shaderir::Program> CustomProgram(std::vector<shaderir::Type> user);

// A vertex shader in the GLSL back end's naming: U7 is the projection, V0
// the source position, V1 the colour scale.
extern const char* const kCustomVertexShader;

// The identity colour matrix as the driver sees it, for direct draws.
const ColorM& IdentityColorM();

// A driver image made directly, without the queue; fatal when it fails.
Image& NewDriverImage(Graphics& graphics, int width, int height);

// The driver image behind a queue image (after the flush that made it).
Image& DriverImageOf(const Graphics& graphics, const graphicscommand::Image& image);

}  // namespace veskel::graphicsdriver::opengl
