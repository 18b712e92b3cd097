// The pixel suite that every graphics driver runs: draws through the real
// command queue into offscreen images, read back and compared with CPU
// references (composite modes, colour matrices, even-odd fills, the
// scissor box, filters and address modes). The cases are in
// pixel_cases.cpp, which each driver's test binary compiles, and a driver
// instantiates them with the factory of its harness:
//
//   INSTANTIATE_TEST_SUITE_P(OpenGL, PixelTest, ::testing::Values(&NewGLHarness));
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <vector>

#include "veskel/internal/affine/colorm.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"
#include "veskel/internal/graphicsdriver/graphicsdriver.h"

namespace veskel::graphicsdriver::drivertest {

struct RGBA {
  uint8_t r, g, b, a;
  bool operator==(const RGBA&) const = default;
};

inline void PrintTo(const RGBA& c, std::ostream* os) {
  *os << "(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << "," << int{c.a} << ")";
}

// Pixels row 0 first (the driver's image rows).
using Pixels = std::vector<RGBA>;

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

class PixelTest : public ::testing::TestWithParam<HarnessFactory> {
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
  graphicsdriver::Graphics& Graphics() { return harness_->Graphics(); }

 private:
  std::unique_ptr<Harness> harness_;
  std::vector<std::shared_ptr<graphicscommand::Image>> images_;
  std::deque<std::vector<uint8_t>> uploads_;
};

}  // namespace veskel::graphicsdriver::drivertest
