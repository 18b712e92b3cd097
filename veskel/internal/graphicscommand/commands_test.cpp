/*
 * Checks the one-line text that commands give from String, and the numbering of images. The text
 * tests build commands directly and never queue or execute them. The images and shaders they name
 * do queue creation commands, however, so each test ends by flushing the shared queue into a
 * recording driver.
 */
#include "veskel/internal/graphicscommand/commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/fatal.h"
#include "base/testing.h"
#include "base/format.h"
#include "veskel/internal/graphicscommand/recording_graphics.h"

namespace veskel::graphicscommand {
namespace {

using base::PanicMessage;

class CommandTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = NewImage(16, 8);
    screen_ = NewScreenFramebufferImage(64, 32);
    draw_.Dst = screen_;
    // Only slot 0 is filled; the three empty slots are expected as "(nil)" in the text.
    draw_.Sources[0] = image_;
    draw_.NumIndices = 6;
    draw_.ColorM = affine::Identity()->Scale(0.5f, 1, 1, 1);
    draw_.State.Mode = graphicsdriver::CompositeModeCopy;
    draw_.State.Filter = graphicsdriver::FilterLinear;
    draw_.State.Address = graphicsdriver::AddressClampToZero;
    // The fractions show that the text cuts region values to whole numbers: 0.75 is expected as 0,
    // where rounding would give 1, and 64.5 as 64.
    draw_.State.DstRegion = {0.75f, 2, 64.5f, 32};
    draw_.State.EvenOdd = true;
  }
  // The queue outlives the fixture, so the creation commands of this test's images and shaders run
  // here instead of in a later test's flush.
  void TearDown() override { EXPECT_TRUE(FlushCommands(driver_)); }

  std::string ID(const std::shared_ptr<Image>& image) const { return base::Sprintf("%d", image->ID()); }

  RecordingGraphics driver_;
  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> screen_;
  DrawTrianglesCommand draw_;
};

TEST_F(CommandTextTest, DrawTriangles) {
  EXPECT_EQ(draw_.String(), "draw-triangles: dst: " + ID(screen_) + " (screen) <- src: [" + ID(image_) +
                                ", (nil), (nil), (nil)], dst region: (x:0, y:2, width:64, height:32), "
                                "num of indices: 6, colorm: " +
                                affine::ColorMString(*draw_.ColorM) +
                                ", mode: copy, filter: linear, address: clamp_to_zero, even-odd: true");
  auto shader = NewShader(nullptr);
  // With a shader set, the text leaves out sources, region, matrix, filter, address and even-odd
  // flag, although draw_ still holds them all.
  draw_.Shader = shader;
  draw_.State.Mode = graphicsdriver::CompositeModeLighter;
  EXPECT_EQ(draw_.String(),
            "draw-triangles: dst: " + ID(screen_) + " (screen), shader, num of indices: 6, mode lighter");
}

TEST_F(CommandTextTest, InvalidEnumerationsAreFatal) {
  draw_.State.Mode = static_cast<graphicsdriver::CompositeMode>(14);
  EXPECT_EQ(PanicMessage([&] { draw_.String(); }), "graphicscommand: invalid composite mode: 14");
  // Each broken field is made valid again before the next one is broken, so the message can only
  // come from the field under test.
  draw_.State.Mode = graphicsdriver::CompositeModeSourceOver;
  draw_.State.Filter = static_cast<graphicsdriver::Filter>(3);
  EXPECT_EQ(PanicMessage([&] { draw_.String(); }), "graphicscommand: invalid filter: 3");
  draw_.State.Filter = graphicsdriver::FilterScreen;
  draw_.State.Address = static_cast<graphicsdriver::Address>(-1);
  EXPECT_EQ(PanicMessage([&] { draw_.String(); }), "graphicscommand: invalid address: -1");
}

TEST_F(CommandTextTest, OtherCommands) {
  std::vector<uint8_t> buf(4);
  // Default-made entries are enough, since the text gives only their count.
  const std::vector<graphicsdriver::ReplacePixelsArgs> args(3);
  EXPECT_EQ(ReplacePixelsCommand(image_, args).String(), "replace-pixels: dst: " + ID(image_) + ", len(args): 3");
  EXPECT_EQ(PixelsCommand(buf, image_).String(), "pixels: image: " + ID(image_));
  EXPECT_EQ(DisposeImageCommand(image_).String(), "dispose-image: target: " + ID(image_));
  EXPECT_EQ(DisposeShaderCommand(NewShader(nullptr)).String(), "dispose-shader: target");
  EXPECT_EQ(NewImageCommand(image_, 16, 8, false).String(),
            "new-image: result: " + ID(image_) + ", width: 16, height: 8");
  EXPECT_EQ(NewImageCommand(screen_, 64, 32, true).String(),
            "new-screen-framebuffer-image: result: " + ID(screen_) + ", width: 64, height: 32");
  EXPECT_EQ(NewShaderCommand(NewShader(nullptr), nullptr).String(), "new-shader");
}

TEST(ImageIDTest, CountsUp) {
  auto first = NewImage(1, 1);
  auto second = NewScreenFramebufferImage(1, 1);
  // Earlier tests in the same process may have taken numbers, so the first ID has only a lower
  // bound; the step of one shows that ordinary and screen images share a counter.
  EXPECT_GE(first->ID(), 1);
  EXPECT_EQ(second->ID(), first->ID() + 1);
  first->Dispose();
  second->Dispose();
  RecordingGraphics driver;
  EXPECT_TRUE(FlushCommands(driver));
}

}  // namespace
}  // namespace veskel::graphicscommand
