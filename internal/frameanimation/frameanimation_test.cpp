// Frame strips of map layers over the real asset store and OpenGL driver:
// the step timing of loop and ping-pong strips, the cells and margins of
// the drawn frame, strips that are one frame, and the shader effect.
#include "internal/frameanimation/frameanimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/assets/assets.h"
#include "internal/assets/testing/png_writer.h"
#include "internal/input/scripted_devices.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace frameanimation {
namespace {

const auto* const environment = veskel::glframe::AddEnvironment();

// Every column its own red, every row its own green.
veskel::RGBA Columns(int64_t x, int64_t y) {
  return {static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 20), 200, 255};
}

// Blue is the source's red: shows that the shader drew.
constexpr std::string_view SwapSource = R"(package main

func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	c := imageSrc0At(texCoord)
	return vec4(0, c.g, c.r, c.a)
}
)";

class FrameAnimationTest : public testing::Test {
 protected:
  void SetUp() override {
    assets::Archive archive;
    archive["images/backgrounds/loop_16_8_loop.png"] = assets::EncodeTestPNG(64, 8, Columns);
    archive["images/backgrounds/pingpong_16_8.png"] = assets::EncodeTestPNG(48, 8, Columns);
    archive["images/backgrounds/plain.png"] = assets::EncodeTestPNG(20, 8, Columns);
    archive["images/backgrounds/cells_30_8.png"] = assets::EncodeTestPNG(100, 8, Columns);
    archive["images/backgrounds/wide_40_8_loop.png"] = assets::EncodeTestPNG(20, 8, Columns);
    archive["shaders/swap.go"] = assets::Bytes(SwapSource.begin(), SwapSource.end());
    archive["shaders/broken.go"] = assets::Bytes{'x'};
    ASSERT_TRUE(store_.Set(std::move(archive), {}));
  }

  FrameAnimation Make(std::string filename, std::string shaderName = "") {
    return FrameAnimation(store_, shaders_, "backgrounds", std::move(filename), data::Shader{std::move(shaderName)});
  }

  // The frame shown at the start and after each of `ticks` updates, kept
  // where it changes: {update number, frame}.
  static std::vector<std::pair<int, int64_t>> Changes(FrameAnimation& strip, int ticks) {
    std::vector<std::pair<int, int64_t>> changes = {{0, strip.Frame()}};
    for (int tick = 1; tick <= ticks; ++tick) {
      EXPECT_TRUE(strip.Update());
      if (strip.Frame() != changes.back().second) changes.push_back({tick, strip.Frame()});
    }
    return changes;
  }

  input::ScriptedDevices devices_;
  input::State input_{&devices_};
  assets::Store store_{&input_};
  shader::Shaders shaders_{store_};
};

TEST_F(FrameAnimationTest, LoopAndPingPongStripsStepOnceASecondFromThe61stUpdate) {
  veskel::glframe::Frame frame;
  FrameAnimation loop = Make("loop");
  EXPECT_EQ(Changes(loop, 300), (std::vector<std::pair<int, int64_t>>{{0, 0}, {61, 1}, {121, 2}, {181, 3}, {241, 0}}));
  FrameAnimation pingPong = Make("pingpong");
  EXPECT_EQ(Changes(pingPong, 300),
            (std::vector<std::pair<int, int64_t>>{{0, 0}, {61, 1}, {121, 2}, {181, 1}, {241, 0}}));
}

TEST_F(FrameAnimationTest, StripsWithoutSizeInformationOrWithTooWideFramesAreOneFrameOfTheWholeImage) {
  veskel::glframe::Frame frame;
  for (const std::string name : {"plain", "wide"}) {
    SCOPED_TRACE(name);
    FrameAnimation strip = Make(name);
    EXPECT_EQ(Changes(strip, 130), (std::vector<std::pair<int, int64_t>>{{0, 0}}));
    auto dst = veskel::NewImage(40, 20);
    strip.Draw(*dst, 10, 20);
    // The whole 20 x 8 image with its bottom edge on y = 20.
    EXPECT_EQ(dst->At(10, 12), Columns(0, 0));
    EXPECT_EQ(dst->At(29, 19), Columns(19, 7));
    EXPECT_EQ(dst->At(30, 19).A, 0);
    EXPECT_EQ(dst->At(10, 11).A, 0);
  }
}

TEST_F(FrameAnimationTest, FramesAreDrawnFromTheirCellsWithTheMarginAndTheBottomEdgeOnTheLine) {
  veskel::glframe::Frame frame;
  // 100 pixels of 30-pixel frames: 3 frames in cells of 33, a margin of 1.
  FrameAnimation strip = Make("cells");
  auto before = veskel::NewImage(60, 20);
  strip.Draw(*before, 10, 20);
  EXPECT_EQ(before->At(9, 12), Columns(0, 0)) << "drawn before any update: frame 0, one pixel left of x";
  EXPECT_EQ(before->At(41, 19), Columns(32, 7));
  EXPECT_EQ(before->At(42, 19).A, 0);
  for (int tick = 0; tick < 61; ++tick) ASSERT_TRUE(strip.Update());
  ASSERT_EQ(strip.Frame(), 1);
  auto after = veskel::NewImage(60, 20);
  strip.Draw(*after, 10, 20);
  EXPECT_EQ(after->At(9, 12), Columns(33, 0));
  EXPECT_EQ(after->At(41, 19), Columns(65, 7));
}

// A shader that does not compile leaves the strip stepping and drawn as
// without one.
TEST_F(FrameAnimationTest, AStripWithAShaderIsDrawnThroughItOrWithoutItWhenItDoesNotCompile) {
  veskel::glframe::Frame frame;
  FrameAnimation strip = Make("loop", "swap");
  auto dst = veskel::NewImage(40, 20);
  strip.Draw(*dst, 0, 20);
  EXPECT_EQ(dst->At(0, 12).A, 0) << "nothing before the shader's first update";
  ASSERT_TRUE(strip.Update());
  strip.Draw(*dst, 0, 20);
  const veskel::RGBA source = Columns(5, 3);
  EXPECT_EQ(dst->At(5, 15), (veskel::RGBA{0, source.G, source.R, 255}));

  FrameAnimation broken = Make("loop", "broken"), plain = Make("loop");
  for (int tick = 0; tick < 61; ++tick) {
    ASSERT_TRUE(broken.Update());
    ASSERT_TRUE(plain.Update());
  }
  EXPECT_EQ(broken.Frame(), 1);
  auto drawn = veskel::NewImage(40, 20), want = veskel::NewImage(40, 20);
  broken.Draw(*drawn, 0, 20);
  plain.Draw(*want, 0, 20);
  EXPECT_NE(want->At(5, 15).A, 0);
  for (int x : {5, 25}) EXPECT_EQ(drawn->At(x, 15), want->At(x, 15)) << x;
}

// A saved background override may name an image the game no longer has:
// every update fails naming it, and the draw shows nothing.
TEST_F(FrameAnimationTest, AnImageTheStoreLacksFailsEveryUpdateAndDrawsNothing) {
  veskel::glframe::Frame frame;
  FrameAnimation strip = Make("gone");
  for (int tick = 0; tick < 2; ++tick) {
    base::Result<> updated = strip.Update();
    ASSERT_FALSE(updated);
    EXPECT_EQ(updated.error().Message(),
              "frameanimation: assets: GetLocalizedImage() image not found: backgrounds/gone");
  }
  auto dst = veskel::NewImage(40, 20);
  strip.Draw(*dst, 0, 20);
  EXPECT_EQ(dst->At(5, 15).A, 0);
}

}  // namespace
}  // namespace frameanimation
