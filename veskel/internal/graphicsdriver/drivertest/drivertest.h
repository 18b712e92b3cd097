// Test support of the graphics drivers' tests: drawing through the real
// command queue into a driver on the test's thread (no rendering thread is
// set, so the queue calls the driver synchronously), the identity colour
// matrix as a driver sees it, a custom shader's program record, and the
// pixel suite that every driver runs:
// draws into offscreen images, read back and compared with CPU references
// (composite modes, colour matrices, even-odd fills, the scissor box,
// filters and address modes). The cases are in pixel_cases.cpp, which each
// driver's test binary compiles, and a driver instantiates them with the
// factory of its harness:
//
//   INSTANTIATE_TEST_SUITE_P(OpenGL, PixelTest, ::testing::Values(&NewGLHarness));
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "veskel/internal/affine/colorm.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"
#include "veskel/internal/graphicsdriver/graphicsdriver.h"
#include "veskel/internal/platform/pixel.h"
#include "veskel/internal/shaderir/program.h"

namespace veskel::graphicsdriver::drivertest {

using platform::RGBA;

// Pixels row 0 first (the driver's image rows).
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

// What a fixture adds to draw through the command queue into its driver:
// StartDrawing once the driver is initialised, EndDrawing in the tear-down.
class QueueDrawing {
 protected:
  void StartDrawing(graphicsdriver::Graphics& graphics) { drawingGraphics_ = &graphics; }
  // Disposes the images, flushes the queue (a fault fails the test) and
  // lets the uploaded bytes go.
  void EndDrawing();

  // An image of the command queue, disposed by EndDrawing.
  std::shared_ptr<graphicscommand::Image> NewImage(int width, int height);
  // Uploads every pixel of the image (the bytes are kept until EndDrawing).
  void Fill(graphicscommand::Image& image, const Pixels& pixels);
  void Fill(graphicscommand::Image& image, RGBA colour);
  // Draws one quad from src into dst through the queue (not flushed).
  void Draw(graphicscommand::Image& dst, graphicscommand::Image& src, const Quad& q);
  // Flushes the queue and reads the image back.
  Pixels Read(graphicscommand::Image& image);
  void Flush();

 private:
  graphicsdriver::Graphics* drawingGraphics_ = nullptr;
  std::vector<std::shared_ptr<graphicscommand::Image>> images_;
  std::deque<std::vector<uint8_t>> uploads_;
};

// The identity colour matrix as the driver sees it, for direct draws.
const ColorM& IdentityColorM();

// A custom shader's program record: the eight preserved uniforms followed by
// `user` (named "u0", "u1", ...), four textures. Its GLSL or HLSL comes from
// the test (SetGLSLCompiler, SetHLSLCompiler of the drivers).
std::shared_ptr<shaderir::Program> CustomProgram(std::vector<shaderir::Type> user);

// Custom-shader draws whose own uniform values (U8, a vec4, and U9, a float,
// of CustomProgram({vec4, float})) have other lengths than their types, as
// the engine passes them on unchecked. The shader draws (source 0 x U8.x +
// source 1) x U9. Direct3D 12 packs the values as they come: a short one
// leaves zeros in the rest of its place, a long one pushes the uniform after
// it back. OpenGL refuses such a draw with its length error.
struct UniformLengthCase {
  const char* Name;
  std::vector<std::vector<float>> Uniforms;
  // What the shader reads as U8.x and U9 where the draw is made.
  float Vec4X = 0, Float = 0;
  const char* OpenGLError = "";  // empty: OpenGL draws it
};
std::span<const UniformLengthCase> UniformLengthCases();

// What one of those draws did: its error, or the pixel it drew.
struct UniformLengthOutcome {
  std::string Error;
  RGBA Pixel{};
};
// The pixel a draw that reads (vec4X, f) makes from sources of the cases'
// colour.
RGBA UniformLengthPixel(float vec4X, float f);
// Draws every case straight into the driver, a 16 x 16 source into a 16 x 16
// destination, with `shader` (made from CustomProgram({vec4, float})): the
// caller has begun the driver's frame and sets the vertices afterwards.
std::vector<UniformLengthOutcome> DrawUniformLengthCases(graphicsdriver::Graphics& graphics, ShaderID shader);

// A driver ready to be initialised, with whatever it needs around it (a
// window with a current context for OpenGL).
class Harness {
 public:
  virtual ~Harness() = default;
  virtual graphicsdriver::Graphics& Graphics() = 0;
  // Initialises the driver through the command queue. A driver whose
  // device is costly to make can be shared by the tests of a process and
  // initialised only by the first.
  virtual base::Result<> Initialize() { return graphicscommand::InitializeGraphicsDriverState(Graphics()); }
};

// Null (with the reason as a test failure) when the driver cannot run.
using HarnessFactory = std::unique_ptr<Harness> (*)();

class PixelTest : public ::testing::TestWithParam<HarnessFactory>, protected QueueDrawing {
 protected:
  void SetUp() override;
  void TearDown() override;

  graphicsdriver::Graphics& Graphics() { return harness_->Graphics(); }

 private:
  std::unique_ptr<Harness> harness_;
};

}  // namespace veskel::graphicsdriver::drivertest
