// Drawing the layers: order, offsets, colour matrices and the tinted
// copies, blending, shaders, the nine-patch and the render modes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "internal/picture/nine_patch.h"
#include "internal/picture/picture.h"
#include "internal/picture/pictures_test_util.h"
#include "internal/picture/tinted_copies.h"
#include "veskel/colorm.h"
#include "veskel/geom.h"

namespace picture {
namespace {


// Adds one shader that compiles and one that does not to the test assets, and draws single layers
// onto fresh images whose pixels the tests read back.
class DrawTest : public PicturesTest {
 protected:
  assets::Archive ExtraAssets() override {
    assets::Archive extra;
    extra["shaders/identity.go"] = assets::Bytes(IdentityShaderSource.begin(), IdentityShaderSource.end());
    // The parameter list is never closed, so this source cannot compile.
    const std::string_view broken = "package main\n\nfunc Fragment(position vec4 {\n";
    extra["shaders/broken.go"] = assets::Bytes(broken.begin(), broken.end());
    return extra;
  }
  // With origin -1 Draw's pivot shift is floor(w * (-1 + 1) * 0.5) = 0, so (x, y) is the picture's
  // first pixel.
  static Placement TopLeft(int64_t x, int64_t y) {
    Placement placement = At(x, y);
    placement.OriginX = -1;
    placement.OriginY = -1;
    return placement;
  }
  // The layer drawn onto a w x h image filled with `background`.
  std::shared_ptr<veskel::Image> Drawn(std::string_view layer, int64_t w = 40, int64_t h = 40,
                                       veskel::RGBA64 background = {}) {
    auto dst = veskel::NewImage(w, h);
    dst->Fill(background);
    pictures_.DrawPictures(drawer_, *dst, 0, 0, layer);
    return dst;
  }

  // Collects ids over successive passes; a test that compares them clears the list between passes.
  RecordingDrawer drawer_;
};

TEST_F(DrawTest, ALayerIsDrawnByZThenByIdEachPictureFollowedByItsAnimations) {
  veskel::glframe::Frame frame;
  ImageOptions red = Image("flag"), gray = Image("gray"), odd = Image("flag"), empty = Image("");
  red.Z = 5;
  gray.Z = 1;
  // Matches neither render mode that Draw knows, so Draw falls through without drawing.
  odd.RenderMode = "mystery";
  ASSERT_TRUE(pictures_.Add(1, TopLeft(0, 0), red));
  ASSERT_TRUE(pictures_.Add(2, TopLeft(0, 0), gray));
  // Equal z: the lower id below.
  ASSERT_TRUE(pictures_.Add(4, TopLeft(10, 0), Image("flag")));
  // Added after id 4 on purpose: the order must come from the slot number, not from the order of
  // the Add calls.
  ASSERT_TRUE(pictures_.Add(3, TopLeft(10, 0), Image("gray")));
  ASSERT_TRUE(pictures_.Add(5, TopLeft(20, 0), odd));
  ASSERT_TRUE(pictures_.Add(6, TopLeft(20, 0), empty));
  ASSERT_TRUE(pictures_.Add(7, TopLeft(30, 0), Image("flag", "bottom")));
  ASSERT_TRUE(pictures_.Add(8, TopLeft(30, 0), Image("flag", "elsewhere")));
  auto top = Drawn("top");
  EXPECT_EQ(top->At(0, 0), (veskel::RGBA{255, 0, 0, 255})) << "z 5 above z 1";
  EXPECT_EQ(top->At(10, 0), (veskel::RGBA{255, 0, 0, 255})) << "id 4 above id 3";
  EXPECT_EQ(top->At(20, 0).A, 0) << "an unknown render mode draws nothing";
  EXPECT_EQ(top->At(30, 0).A, 0) << "another layer's picture";
  // Ids 5 and 6 show nothing but are still reported, since the drawer is called whatever
  // Picture::Draw did. Ids 7 and 8 fail the layer test before that call.
  EXPECT_EQ(drawer_.ids, (std::vector<int64_t>{3, 4, 5, 6, 2, 1})) << "z 0 by id, then z 1 and z 5";
  drawer_.ids.clear();
  EXPECT_EQ(Drawn("bottom")->At(30, 0), (veskel::RGBA{255, 0, 0, 255}));
  EXPECT_EQ(drawer_.ids, (std::vector<int64_t>{7}));
}

TEST_F(DrawTest, ScreenPicturesStandOnTheirAnchorAndTheOriginRoundsHalfPixelsDown) {
  veskel::glframe::Frame frame;
  // Anchor (0.5, 0.5), position and origin (0, 0): centred on a 60 x 42
  // screen, in the map layers as in the text layer.
  Placement centred = At(0, 0);
  centred.CoordinateType = "screen";
  centred.AnchorX = 0.5;
  centred.AnchorY = 0.5;
  for (const char* layer : {"overlay", "text"}) {
    SCOPED_TRACE(layer);
    ASSERT_TRUE(pictures_.Add(1, centred, Image("flag", layer)));
    auto dst = Drawn(layer, 60, 42);
    // The flag covers 4 x 4 pixels from (30 - 2, 21 - 2). In the text layer the anchor is taken on
    // a third of the screen, (20 * 0.5, 14 * 0.5) = (10, 7), and the layer's scale of 3 brings it
    // back to (30, 21).
    EXPECT_EQ(dst->At(28, 19).A, 255);
    EXPECT_EQ(dst->At(31, 22).A, 255);
    EXPECT_EQ(dst->At(27, 19).A, 0);
    EXPECT_EQ(dst->At(32, 22).A, 0);
    EXPECT_EQ(dst->At(28, 23).A, 0);
  }
  // A 9-pixel image with origin 0 at x = 10 on the map: from x = 5.
  ASSERT_TRUE(pictures_.Add(1, At(10, 10), Image("sign")));
  auto dst = Drawn("top");
  // The shift is floor(-4.5) = -5; truncating to -4 would start the image at x = 6.
  EXPECT_EQ(dst->At(4, 10).A, 0);
  EXPECT_EQ(dst->At(5, 10).A, 255);
  EXPECT_EQ(dst->At(13, 10).A, 255);
  EXPECT_EQ(dst->At(14, 10).A, 0);
  // The map offset moves map pictures; the text layer is three times larger.
  auto offset = veskel::NewImage(40, 40);
  pictures_.DrawPictures(drawer_, *offset, 4, 2, "top");
  // 10 + 4 - 5 = 9 is the first column covered.
  EXPECT_EQ(offset->At(9, 12).A, 255);
  EXPECT_EQ(offset->At(8, 12).A, 0);
  ASSERT_TRUE(pictures_.Add(1, TopLeft(2, 3), Image("flag", "text")));
  auto text = Drawn("text");
  // Only the position is scaled by 3, from (2, 3) to (6, 9); the flag itself stays 4 pixels wide
  // and ends at x = 9.
  EXPECT_EQ(text->At(6, 9).A, 255);
  EXPECT_EQ(text->At(9, 12).A, 255);
  EXPECT_EQ(text->At(10, 12).A, 0);
}

TEST_F(DrawTest, OpacityHalvesAlphaBelowOneAndAddBlendsAdditively) {
  veskel::glframe::Frame frame;
  Placement half = TopLeft(0, 0);
  half.Opacity = 0.5;
  Placement more = TopLeft(10, 0);
  more.Opacity = 1.5;
  ASSERT_TRUE(pictures_.Add(1, half, Image("flag")));
  ASSERT_TRUE(pictures_.Add(2, more, Image("flag")));
  Placement added = TopLeft(20, 0);
  added.BlendType = "add";
  ASSERT_TRUE(pictures_.Add(3, added, Image("gray")));
  ASSERT_TRUE(pictures_.Add(4, TopLeft(30, 0), Image("gray")));
  // Multiplying by 257 widens an 8-bit value to 16 bits, so the background reads back as 50.
  const uint16_t grey = 50 * 257;
  auto dst = Drawn("top", 40, 40, {grey, grey, grey, 0xFFFF});
  // Red is 255 * 0.5 + 50 * 0.5 = 152.5, rounded to 153; green and blue keep half of the
  // background, 25.
  EXPECT_EQ(dst->At(0, 0), (veskel::RGBA{153, 25, 25, 255})) << "half red over 50";
  // Draw scales alpha only for an opacity below 1, so 1.5 looks the same as 1.
  EXPECT_EQ(dst->At(10, 0), (veskel::RGBA{255, 0, 0, 255}));
  // The image's (200, 100, 0) plus 50 in each channel; the same image drawn normally at x = 30
  // replaces the background.
  EXPECT_EQ(dst->At(20, 0), (veskel::RGBA{250, 150, 50, 255}));
  EXPECT_EQ(dst->At(30, 0), (veskel::RGBA{200, 100, 0, 255}));
}

TEST_F(DrawTest, StillTintsThatMixChannelsAreDrawnFromOneCachedCopy) {
  veskel::glframe::Frame frame;
  ASSERT_TRUE(pictures_.Add(1, TopLeft(0, 0), Image("gray")));
  // Only a negative colour or only opacity: drawn through the matrix.
  ASSERT_TRUE(pictures_.Tint(1, -0.5, 0, 0, 0, 0, ""));
  // A count of 0 applies the tint without a tick. Red is halved from 200 to 100, which only scales
  // a channel, so the matrix stays diagonal and no copy is made.
  EXPECT_EQ(Drawn("top")->At(0, 0), (veskel::RGBA{100, 100, 0, 255}));
  EXPECT_EQ(tinted_.Size(), 0u);
  // A positive colour while the tint changes: through the matrix.
  ASSERT_TRUE(pictures_.Tint(1, 0, 0, 0.4, 0, 2, "linear"));
  Tick();
  // Halfway through the two ticks red stands at -0.25 and blue at 0.2: 200 * 0.75 = 150 and 255 *
  // 0.2 = 51. A copy for each step of a running tint would fill the cache with images used once.
  EXPECT_EQ(Drawn("top")->At(0, 0), (veskel::RGBA{150, 100, 51, 255}));
  EXPECT_EQ(tinted_.Size(), 0u);
  // Once it stands: one copy, however often the picture is drawn.
  Tick();
  EXPECT_EQ(Drawn("top")->At(0, 0), (veskel::RGBA{200, 100, 102, 255}));
  // The second pass asks for the same image and matrix and gets the kept copy, so the size below
  // stays 1.
  EXPECT_EQ(Drawn("top")->At(1, 1), (veskel::RGBA{200, 100, 102, 255}));
  EXPECT_EQ(tinted_.Size(), 1u);
  // Gray mixes the channels too.
  ASSERT_TRUE(pictures_.Tint(1, 0, 0, 0, 1, 0, ""));
  const veskel::RGBA gray = Drawn("top")->At(0, 0);
  EXPECT_EQ(gray.R, gray.G);
  EXPECT_EQ(gray.G, gray.B);
  // The new matrix is a new key; the copy for the earlier tint is still held.
  EXPECT_EQ(tinted_.Size(), 2u);
}

TEST_F(DrawTest, TheTintedCopyOfANameFollowsTheImageOfTheLanguageAndTheFolder) {
  veskel::glframe::Frame frame;
  ASSERT_TRUE(pictures_.Add(1, TopLeft(0, 0), Image("flag")));
  ASSERT_TRUE(pictures_.Tint(1, 0, 0.5, 0, 0, 0, ""));
  Tick();
  EXPECT_EQ(Drawn("top")->At(0, 0), (veskel::RGBA{255, 128, 0, 255}));
  lang::Set(languagetag::Language::MustParse("ja"));
  // The language check is part of the update, so the Japanese image is in place only after this
  // tick.
  Tick();
  EXPECT_EQ(Drawn("top")->At(0, 0), (veskel::RGBA{0, 128, 255, 255})) << "the Japanese flag's own copy";
  lang::Set(languagetag::Language::MustParse("en"));
  Tick();
  store_.SetAltImageDir("alt");
  // Same name and tint as picture 1 but a different image. Copies are looked up by image, not by
  // name, so the two pictures must not share one.
  ASSERT_TRUE(pictures_.Add(2, TopLeft(10, 0), Image("flag")));
  ASSERT_TRUE(pictures_.Tint(2, 0, 0.5, 0, 0, 0, ""));
  auto dst = Drawn("top");
  EXPECT_EQ(dst->At(0, 0), (veskel::RGBA{255, 128, 0, 255}));
  EXPECT_EQ(dst->At(10, 0), (veskel::RGBA{0, 255, 0, 255})) << "the alternative folder's flag, lifted";
}

TEST_F(DrawTest, AShaderDrawsFromItsFirstUpdateOnWithoutBlendTintOrOpacity) {
  veskel::glframe::Frame frame;
  Placement placement = TopLeft(0, 0);
  placement.BlendType = "add";
  placement.Opacity = 0.5;
  ImageOptions image = Image("gray");
  image.Shader.Name = "identity";
  ASSERT_TRUE(pictures_.Add(1, placement, image));
  ASSERT_TRUE(pictures_.Tint(1, 0.5, 0, 0, 1, 0, ""));
  const uint16_t grey = 50 * 257;
  const veskel::RGBA64 background{grey, grey, grey, 0xFFFF};
  // The untouched background shows that the picture is not drawn plainly while its shader waits
  // for the first update.
  EXPECT_EQ(Drawn("top", 4, 4, background)->At(0, 0), (veskel::RGBA{50, 50, 50, 255}))
      << "shown in the tick of its command: nothing before its first update";
  Tick();
  // This is the image's own colour. Additive blending alone would give a red of 250, half opacity
  // alone 125, and the gray tint equal channels.
  EXPECT_EQ(Drawn("top", 4, 4, background)->At(1, 1), (veskel::RGBA{200, 100, 0, 255}));
  // The tint mixes channels, but a shaded picture skips the step that makes a copy.
  EXPECT_EQ(tinted_.Size(), 0u);
}

// A shader that does not compile does not stop the game: from its first
// update on the picture is drawn as without one, blend, tint and opacity
// included.
TEST_F(DrawTest, AShaderThatDoesNotCompileLeavesThePictureDrawnWithoutIt) {
  veskel::glframe::Frame frame;
  Placement placement = TopLeft(0, 0);
  placement.Opacity = 0.5;
  ImageOptions image = Image("gray");
  image.Shader.Name = "broken";
  ASSERT_TRUE(pictures_.Add(1, placement, image));
  // The reference: the same image, opacity and tint without a shader, two pixels to the right.
  Placement beside = TopLeft(2, 0);
  beside.Opacity = 0.5;
  ASSERT_TRUE(pictures_.Add(2, beside, Image("gray")));
  for (int id : {1, 2}) ASSERT_TRUE(pictures_.Tint(id, 0.5, 0, 0, 1, 0, ""));
  Tick();
  Tick();
  auto dst = Drawn("top", 4, 4);
  // Guards the comparison below, which two undrawn pixels would also pass.
  EXPECT_NE(dst->At(1, 1), (veskel::RGBA{0, 0, 0, 0}));
  EXPECT_EQ(dst->At(1, 1), dst->At(3, 1)) << "drawn as the picture without a shader";
}

TEST_F(DrawTest, ANinePatchKeepsItsCornersAndStretchesItsEdgesAndCentre) {
  veskel::glframe::Frame frame;
  ImageOptions image = Image("frame");
  image.RenderMode = "nine_patch_scale";
  image.Width = 96;
  image.Height = 48;
  ASSERT_TRUE(pictures_.Add(1, TopLeft(0, 0), image));
  auto dst = Drawn("top", 100, 50);
  // Maps a part number to the colour of its 8 x 8 source square: part 5 is column 2, row 1, so the
  // square at (16, 8).
  auto part = [](int i) { return NineParts(i % 3 * 8, i / 3 * 8); };
  struct Case {
    int64_t x, y;
    int part;
  };
  // At 96 x 48 the columns are 0-7, 8-87 and 88-95 and the rows 0-7, 8-39 and 40-47. The points
  // sit at the borders of the parts, where a shift of one pixel would show.
  const Case cases[] = {{0, 0, 0}, {7, 7, 0},   {8, 0, 1},   {87, 7, 1}, {88, 0, 2}, {95, 7, 2}, {0, 8, 3},
                        {8, 8, 4}, {87, 39, 4}, {95, 39, 5}, {0, 40, 6}, {7, 47, 6}, {8, 47, 7}, {95, 47, 8}};
  for (const Case& c : cases) EXPECT_EQ(dst->At(c.x, c.y), part(c.part)) << c.x << ", " << c.y;
  EXPECT_EQ(dst->At(96, 0).A, 0);
  EXPECT_EQ(dst->At(0, 48).A, 0);
}

TEST_F(DrawTest, PicturesOfALayerThatShareAnAtlasPageReachTheDriverAsOneDraw) {
  auto dst = veskel::NewImage(200, 200);
  {
    // Loading the images and filling the target happen in a frame of their own, which ends with
    // this block, so they stay out of the count below.
    veskel::glframe::Frame frame;
    for (int id = 1; id <= 100; ++id) {
      // Twenty pictures to a row, 9 pixels apart: id 45 stands at (45, 18). Images, opacities and
      // widths vary so that none of these differences may split the draw.
      Placement placement = TopLeft(id % 20 * 9, id / 20 * 9);
      placement.Opacity = 0.5 + id % 3 * 0.2;
      placement.ScaleX = 1 + id % 2 * 0.5;
      ASSERT_TRUE(pictures_.Add(id, placement, Image(id % 2 ? "flag" : "gray")));
    }
    dst->Fill({0, 0, 0, 0xFFFF});
  }
  ASSERT_TRUE(veskel::glframe::BeginFrame());
  Tick();
  const int64_t before = veskel::glframe::DriverDrawCalls();
  pictures_.DrawPictures(drawer_, *dst, 0, 0, "top");
  // The frame is ended before the counter is read again, so that draws submitted at its end are
  // counted too.
  ASSERT_TRUE(veskel::glframe::EndFrame());
  EXPECT_EQ(veskel::glframe::DriverDrawCalls() - before, 1);
}

TEST(TintedCopiesTest, CopiesAreKeptByImageAndMatrixUpToTheCapacity) {
  veskel::glframe::Frame frame;
  TintedCopies copies;
  auto a = veskel::NewImage(2, 2), b = veskel::NewImage(2, 2);
  veskel::ColorM lift;
  lift.Translate(0.5, 0, 0, 0);
  auto first = copies.Get(a, lift);
  EXPECT_EQ(copies.Get(a, lift), first);
  EXPECT_NE(copies.Get(b, lift), first);
  // None of these matrices equals lift, and the entry of a is not asked for during the loop, so it
  // becomes the oldest.
  for (int i = 0; i < 100; ++i) {
    veskel::ColorM other;
    other.Translate(0, i / 100.0, 0, 0);
    (void)copies.Get(b, other);
  }
  EXPECT_EQ(copies.Size(), TintedCopies::Capacity);
  // Comparing pointers is sound here because first still owns the dropped copy, so its address
  // cannot be reused for the new one.
  EXPECT_NE(copies.Get(a, lift), first) << "the least recently used went";
}

TEST(TintedCopiesTest, OnlyMatricesThatScaleTheChannelsAreDiagonal) {
  veskel::ColorM identity, opacity, darker, lifted, gray, nan;
  opacity.Scale(1, 1, 1, 0.5);
  darker.Scale(0.5, 1, 1, 1);
  lifted.Translate(0.25, 0, 0, 0);
  gray.ChangeHSV(0, 0, 1);
  // Every ordered or equality comparison with NaN is false, so the result depends on how the
  // entries are tested; it must come out as not diagonal.
  nan.Translate(std::numeric_limits<double>::quiet_NaN(), 0, 0, 0);
  EXPECT_TRUE(IsDiagonal(identity));
  EXPECT_TRUE(IsDiagonal(opacity));
  EXPECT_TRUE(IsDiagonal(darker));
  EXPECT_FALSE(IsDiagonal(lifted));
  EXPECT_FALSE(IsDiagonal(gray));
  EXPECT_FALSE(IsDiagonal(nan));
}

TEST(NinePatchTest, ASourceUnderThreePixelsDrawsNothing) {
  veskel::glframe::Frame frame;
  // A width of 2 gives parts of 2 / 3 = 0 pixels although the height would do; the white fill
  // would make any drawn pixel visible.
  auto source = veskel::NewImage(2, 30);
  source->Fill({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
  auto dst = veskel::NewImage(10, 10);
  DrawNinePatches(*dst, *source, 10, 10, veskel::GeoM{}, veskel::ColorM{});
  EXPECT_EQ(dst->At(0, 0).A, 0);
}

}  // namespace
}  // namespace picture
