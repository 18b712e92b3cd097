// The mipmap layer over the real buffered, atlas and OpenGL layers: which
// level a shrunk linear draw uses, what a minified draw looks like, when
// levels are dropped, fills and pixel reads.
#include "base/testing.h"
#include "veskel/internal/mipmap/mipmap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/chan.h"
#include "base/fatal.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/hooks/fatal_error.h"
#include "veskel/internal/restorable/testing/gltesting.h"
#include "veskel/internal/thread/thread.h"

namespace veskel::mipmap {
namespace {

testing::Environment* const environment = testing::AddGlobalTestEnvironment(new restorable::GLEnvironment);

restorable::CountingGraphics& Driver() { return restorable::GLEnvironment::Driver(); }

using base::PanicMessage;

std::vector<uint8_t> Bytes(int w, int h, const std::function<RGBA(int, int)>& colour) {
  std::vector<uint8_t> pix;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const RGBA c = colour(x, y);
      pix.insert(pix.end(), c.begin(), c.end());
    }
  }
  return pix;
}

class MipmapTest : public testing::Test {
 public:
  base::FreshState<CreateState, SetCurrentState, DestroyState> state_;
  void SetUp() override {
    SetGraphicsDriver(&Driver());
    Begin();
  }
  void TearDown() override {
    End();
    for (const auto& m : made_) m->MarkDisposed();
    Begin();
    End();
  }
  // The frame's beginning and end as the run loop makes them.
  static void Begin() {
    base::Result<> r = BeginFrame(Driver());
    ASSERT_TRUE(r) << r.error().Message();
  }
  static void End() {
    base::Result<> r = EndFrame(Driver());
    ASSERT_TRUE(r) << r.error().Message();
  }
  std::shared_ptr<Mipmap> Make(int w, int h) {
    made_.push_back(New(w, h));
    return made_.back();
  }
  std::shared_ptr<Mipmap> Filled(int w, int h, const std::function<RGBA(int, int)>& colour) {
    auto m = Make(w, h);
    m->ReplacePixels(Bytes(w, h, colour), 0, 0, w, h);
    return m;
  }
  // Draws all of src scaled by `scale` at (0, 0) of dst.
  static void DrawScaled(Mipmap& dst, Mipmap& src, float scale, graphicsdriver::Filter filter,
                         std::span<const uint16_t> indices = graphicsdriver::QuadIndices) {
    std::span<float> v =
        graphicsdriver::QuadVertices(0, 0, static_cast<float>(src.Width()), static_cast<float>(src.Height()), scale, 0,
                                     0, scale, 0, 0, 1, 1, 1, 1);
    dst.DrawTriangles({.Sources = {&src}}, v, indices, affine::Identity(),
                      {.Mode = graphicsdriver::CompositeModeCopy,
                       .Filter = filter,
                       .DstRegion = {0, 0, static_cast<float>(dst.Width()), static_cast<float>(dst.Height())}},
                      false);
  }
  static RGBA At(Mipmap& m, int x, int y) {
    base::Result<RGBA> c = m.At(Driver(), x, y);
    EXPECT_TRUE(c) << c.error().Message();
    return c ? *c : RGBA{1, 2, 3, 4};
  }
  // The highest level built so far, 0 for none.
  static int HighestBuiltLevel(const Mipmap& m) {
    int level = 0;
    for (int l = 1; l <= MaxLevel; ++l) {
      if (m.BuiltLevel(l)) level = l;
    }
    return level;
  }

  std::vector<std::shared_ptr<Mipmap>> made_;
};

RGBA Checker(int x, int y) { return (x + y) % 2 ? RGBA{255, 255, 255, 255} : RGBA{0, 0, 0, 255}; }

TEST_F(MipmapTest, AShrunkLinearDrawUsesTheLevelOfItsScale) {
  struct Case {
    int side;
    float scale;
    int level;
  };
  for (const Case& c : {Case{256, 0.5f, 0}, Case{256, 0.4f, 1}, Case{256, 0.1f, 3}, Case{4, 0.01f, 2},
                        Case{256, 1.0f, 0}, Case{256, 2.0f, 0}}) {
    SCOPED_TRACE(testing::Message() << c.side << " at " << c.scale);
    auto src = Filled(c.side, c.side, Checker);
    auto dst = Make(512, 512);
    DrawScaled(*dst, *src, c.scale, graphicsdriver::FilterLinear);
    EXPECT_EQ(HighestBuiltLevel(*src), c.level);
    if (c.level > 0) {
      buffered::Image* level = src->BuiltLevel(c.level);
      int side = c.side;
      for (int i = 0; i < c.level - 1; ++i) side /= 2;
      EXPECT_EQ(level->Width(), side) << "a level's image is as big as the level below's";
    }
  }
  EXPECT_EQ(LevelFromDistance(0, 0, 1, 0, 0, 0, 256, 0, graphicsdriver::FilterLinear), 6) << "capped at 6";
}

TEST_F(MipmapTest, DrawsThatCannotProfitBuildNoLevels) {
  auto src = Filled(64, 64, Checker);
  auto dst = Make(64, 64);
  DrawScaled(*dst, *src, 0.1f, graphicsdriver::FilterNearest);
  EXPECT_EQ(HighestBuiltLevel(*src), 0);

  auto volatileSrc = Filled(64, 64, Checker);
  volatileSrc->SetVolatile(true);
  DrawScaled(*dst, *volatileSrc, 0.1f, graphicsdriver::FilterLinear);
  EXPECT_EQ(HighestBuiltLevel(*volatileSrc), 0);
}

// A level wider than 4096 pixels cannot be made: the draw samples the
// full image.
TEST_F(MipmapTest, AnImageAbove4096PixelsFallsBackToTheFullImage) {
  auto src = Filled(4100, 40, [](int, int) { return RGBA{255, 0, 0, 255}; });
  auto dst = Make(512, 8);
  DrawScaled(*dst, *src, 0.1f, graphicsdriver::FilterLinear);
  EXPECT_EQ(src->BuiltLevel(1), nullptr);
  EXPECT_EQ(At(*dst, 200, 2), (RGBA{255, 0, 0, 255}));
  EXPECT_EQ(At(*dst, 408, 2), (RGBA{255, 0, 0, 255}));
  EXPECT_EQ(At(*dst, 411, 2), (RGBA{0, 0, 0, 0}));
}

// A one-pixel checkerboard shrunk to a tenth averages to mid grey over its
// whole area when drawn from a level; sampled from the full image it would
// alias into black and white. The result is kept as a PNG in the test's
// temporary folder.
TEST_F(MipmapTest, AMinifiedDrawIsSmoothed) {
  auto src = Filled(256, 256, Checker);
  auto dst = Make(26, 26);
  DrawScaled(*dst, *src, 0.1f, graphicsdriver::FilterLinear);
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 25; ++x) {
      const RGBA c = At(*dst, x, y);
      ASSERT_NEAR(c[0], 128, 20) << "at " << x << ", " << y;
      ASSERT_EQ(c[3], 255) << "at " << x << ", " << y;
    }
  }
  base::Result<> r = dst->DumpScreenshot(Driver(), ::testing::TempDir() + "mipmap_minified.png", true);
  EXPECT_TRUE(r) << r.error().Message();
}

TEST_F(MipmapTest, LevelsAreDroppedWhenTheImageChanges) {
  auto src = Filled(64, 64, Checker);
  auto dst = Make(64, 64);
  auto other = Filled(4, 4, Checker);
  DrawScaled(*dst, *src, 0.2f, graphicsdriver::FilterLinear);
  ASSERT_EQ(HighestBuiltLevel(*src), 2);

  // An empty index list changes nothing, levels included.
  DrawScaled(*src, *other, 1, graphicsdriver::FilterNearest, {});
  EXPECT_EQ(HighestBuiltLevel(*src), 2);

  DrawScaled(*src, *other, 1, graphicsdriver::FilterNearest);
  EXPECT_EQ(HighestBuiltLevel(*src), 0) << "a draw onto the image drops them";
  DrawScaled(*dst, *src, 0.2f, graphicsdriver::FilterLinear);
  EXPECT_EQ(HighestBuiltLevel(*src), 2) << "and the next shrunk draw builds them again";

  src->ReplacePixels(std::vector<uint8_t>(4, 255), 3, 3, 1, 1);
  EXPECT_EQ(HighestBuiltLevel(*src), 0);
  DrawScaled(*dst, *src, 0.2f, graphicsdriver::FilterLinear);
  src->SetVolatile(true);
  EXPECT_EQ(HighestBuiltLevel(*src), 0);
}

// Two quads in one draw, the first at `first` times the source's size and
// the second at `second`: the draw takes the smallest level any edge needs,
// whichever triangle comes first.
TEST_F(MipmapTest, ADrawOfManyTrianglesTakesTheLevelOfItsLargestEdge) {
  struct Case {
    float first, second;
    int level;
  };
  for (const Case& c : {Case{1.0f, 0.1f, 0}, Case{0.1f, 1.0f, 0}, Case{0.1f, 0.2f, 2}, Case{0.2f, 0.1f, 2}}) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    auto src = Filled(256, 256, Checker);
    auto dst = Make(512, 512);
    std::vector<float> v;
    for (float scale : {c.first, c.second}) {
      const std::span<float> quad = graphicsdriver::QuadVertices(0, 0, 256, 256, scale, 0, 0, scale, 0, 0, 1, 1, 1, 1);
      v.insert(v.end(), quad.begin(), quad.end());
    }
    const std::array<uint16_t, 12> indices = {0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7};
    dst->DrawTriangles({.Sources = {src.get()}}, v, indices, affine::Identity(),
                       {.Mode = graphicsdriver::CompositeModeCopy,
                        .Filter = graphicsdriver::FilterLinear,
                        .DstRegion = {0, 0, 512, 512}},
                       false);
    EXPECT_EQ(HighestBuiltLevel(*src), c.level);
  }
}

// A quad drawn as one picks the level its two triangles drawn from written
// vertices pick: rotations, shears whose diagonal edge is the longest,
// mirrored and degenerate transforms, a cell of an image and a cell too
// thin to halve.
TEST_F(MipmapTest, AQuadTakesTheLevelOfItsTrianglesDrawnFromVertices) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    graphicsdriver::Quad q;
    int level;
    graphicsdriver::Filter filter = graphicsdriver::FilterLinear;
  };
  const Case cases[] = {
      {"scaled 0.2", {0, 0, 256, 256, 0.2f, 0, 0, 0.2f, 3, 4, 1, 1, 1, 1}, 2},
      {"rotated, 0.3", {0, 0, 256, 256, 0.212f, -0.212f, 0.212f, 0.212f, 100, 7, 1, 1, 1, 1}, 1},
      {"sheared: long diagonal", {0, 0, 256, 256, 0.1f, 0.9f, 0.1f, -0.8f, 0, 0, 1, 1, 1, 1}, 0},
      {"sheared: the diagonal shrinks least", {0, 0, 256, 256, 0.2f, 0.2f, 0, 0.2f, 0, 0, 1, 1, 1, 1}, 1},
      {"one side shrunk", {0, 0, 256, 256, 0.05f, 0, 0, 1, 0, 0, 1, 1, 1, 1}, 0},
      {"mirrored", {0, 0, 256, 256, -0.1f, 0, 0, -0.1f, 50, 50, 1, 1, 1, 1}, 3},
      {"a cell", {32, 16, 96, 48, 0.1f, 0, 0, 0.1f, 5, 5, 1, 1, 1, 1}, 3},
      {"a one-row cell", {0, 10, 256, 11, 0.01f, 0, 0, 0.01f, 5, 5, 1, 1, 1, 1}, 0},
      {"collapsed", {0, 0, 256, 256, 0, 0, 0, 0, 5, 5, 1, 1, 1, 1}, 0},
      {"NaN", {0, 0, 256, 256, nan, 0, 0, 0.1f, 5, 5, 1, 1, 1, 1}, 0},
      {"infinite", {0, 0, 256, 256, inf, 0, 0, 0.1f, 5, 5, 1, 1, 1, 1}, 0},
      {"nearest", {0, 0, 256, 256, 0.1f, 0, 0, 0.1f, 0, 0, 1, 1, 1, 1}, 0, graphicsdriver::FilterNearest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto asQuad = Filled(256, 256, Checker);
    auto asVertices = Filled(256, 256, Checker);
    auto dst = Make(512, 512);
    const graphicsdriver::DrawState state{.Mode = graphicsdriver::CompositeModeCopy,
                                          .Filter = c.filter,
                                          .DstRegion = {0, 0, 512, 512}};
    dst->DrawQuad(*asQuad, c.q, affine::Identity(), state, false);
    dst->DrawTriangles({.Sources = {asVertices.get()}}, graphicsdriver::QuadVertices(c.q), graphicsdriver::QuadIndices,
                       affine::Identity(), state, false);
    EXPECT_EQ(HighestBuiltLevel(*asQuad), HighestBuiltLevel(*asVertices));
    EXPECT_EQ(QuadLevel(c.q, c.filter), HighestBuiltLevel(*asVertices));
    EXPECT_EQ(HighestBuiltLevel(*asVertices), c.level);
  }
}

TEST_F(MipmapTest, AnIndexBeyondTheVerticesStopsEvenAfterAFullSizeEdge) {
  auto src = Filled(64, 64, Checker);
  auto dst = Make(64, 64);
  // The first triangle is drawn at full size; the second points past the quad.
  const std::array<uint16_t, 6> indices = {0, 1, 2, 1, 2, 4};
  EXPECT_EQ(PanicMessage([&] { DrawScaled(*dst, *src, 1.0f, graphicsdriver::FilterLinear, indices); }),
            "mipmap: an index is beyond the vertices");
}

TEST_F(MipmapTest, ADrawThatNeedsALevelButHasNoTriangleStops) {
  auto src = Filled(64, 64, Checker);
  auto dst = Make(64, 64);
  const std::array<uint16_t, 2> two = {0, 1};
  EXPECT_EQ(PanicMessage([&] { DrawScaled(*dst, *src, 0.2f, graphicsdriver::FilterLinear, two); }),
            "mipmap: level must be calculated at least once but not");
}

TEST_F(MipmapTest, FillPaintsExactlyItsRectangleAlphaIncluded) {
  struct Case {
    float r, g, b, a;
    RGBA want;
  };
  for (const Case& c : {Case{1, 0, 0, 1, {255, 0, 0, 255}}, Case{0, 0, 0, 0, {0, 0, 0, 0}}}) {
    auto image = Filled(8, 8, [](int x, int y) { return RGBA{10, static_cast<uint8_t>(x), static_cast<uint8_t>(y), 255}; });
    Fill(*image, c.r, c.g, c.b, c.a, 2, 2, 4, 4);
    int changed = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
        const RGBA want = inside ? c.want : RGBA{10, static_cast<uint8_t>(x), static_cast<uint8_t>(y), 255};
        EXPECT_EQ(At(*image, x, y), want) << "at " << x << ", " << y;
        changed += inside;
      }
    }
    EXPECT_EQ(changed, 16);
  }
}

TEST_F(MipmapTest, ReadPixelReportsErrorsThroughTheRunsFatalError) {
  auto image = Filled(2, 2, [](int, int) { return RGBA{1, 2, 3, 4}; });
  hooks::FatalError fatal;
  SetFatalError(&fatal);
  EXPECT_EQ(ReadPixel(*image, 1, 1), (RGBA{1, 2, 3, 4}));
  fatal.SetError(base::Errorf("earlier failure"));
  image->ReplacePixels(Bytes(2, 2, [](int, int) { return RGBA{9, 9, 9, 9}; }), 0, 0, 2, 2);
  Driver().ClearCounts();
  EXPECT_EQ(ReadPixel(*image, 1, 1), (RGBA{0, 0, 0, 0}));
  EXPECT_EQ(Driver().counts().reads, 0) << "no read once the run has failed";
}

TEST_F(MipmapTest, AFreshStateHasNeitherTheDriverNorTheFatalErrorSetBefore) {
  auto image = Filled(2, 2, [](int, int) { return RGBA{1, 2, 3, 4}; });
  hooks::FatalError fatal;
  SetFatalError(&fatal);
  State* other = CreateState();
  SetCurrentState(other);
  EXPECT_NE(&TheFatalError(), &fatal);
  EXPECT_EQ(PanicMessage([&] { ReadPixel(*image, 1, 1); }), "mipmap: no graphics driver to read pixels with");
  SetCurrentState(&*state_);
  DestroyState(other);
  EXPECT_EQ(&TheFatalError(), &fatal) << "the other state changed nothing of this one";
  EXPECT_EQ(ReadPixel(*image, 1, 1), (RGBA{1, 2, 3, 4}));
}

// Between frames an operation of another thread waits for the next frame
// holding nothing: a disposal and a look at what the layer keeps go through
// meanwhile, and the operation runs once the frame begins.
TEST_F(MipmapTest, AnOperationWaitingBetweenFramesHoldsNothing) {
  const auto red = [](int, int) { return RGBA{255, 0, 0, 255}; };
  auto waiting = Make(2, 2);
  auto disposed = Filled(2, 2, red);
  End();
  std::thread other([&] { waiting->ReplacePixels(Bytes(2, 2, red), 0, 0, 2, 2); });
  AwaitFrameWaiters(1);
  EXPECT_EQ(waiting->Writes(), 0u) << "the write has not run";
  disposed->MarkDisposed();
  Begin();
  other.join();
  EXPECT_EQ(waiting->Writes(), 1u);
  EXPECT_EQ(ReadPixel(*waiting, 1, 1), (RGBA{255, 0, 0, 255}));
}


// Redraws (redraw.h): a layer filled and drawn the same way frame after
// frame, from a sprite.
class RedrawTest : public MipmapTest {
 public:
  static constexpr RGBA Red{255, 0, 0, 255};
  static constexpr RGBA Green{0, 255, 0, 255};
  static constexpr RGBA Blue{0, 0, 255, 255};
  static void DrawAt(Mipmap& dst, Mipmap& src, float x, float y) {
    std::span<float> v = graphicsdriver::QuadVertices(0, 0, static_cast<float>(src.Width()),
                                                      static_cast<float>(src.Height()), 1, 0, 0, 1, x, y, 1, 1, 1, 1);
    dst.DrawTriangles({.Sources = {&src}}, v, graphicsdriver::QuadIndices, affine::Identity(),
                      {.DstRegion = {0, 0, static_cast<float>(dst.Width()), static_cast<float>(dst.Height())}}, false);
  }
  // The layer's redraw: blue, then the sprite at (x, 0).
  void Redraw(float x) {
    Fill(*layer_, 0, 0, 1, 1, 0, 0, 8, 8);
    DrawAt(*layer_, *sprite_, x, 0);
  }
  // Ends the frame and begins the next, counting the driver's draws of the
  // frame's end.
  int NextFrame() {
    Driver().ClearCounts();
    End();
    const int draws = Driver().counts().draws;
    Begin();
    return draws;
  }
  // Made within the first frame.
  void SetUp() override {
    MipmapTest::SetUp();
    sprite_ = Filled(4, 4, [](int, int) { return Red; });
    layer_ = Make(8, 8);
  }
  std::shared_ptr<Mipmap> sprite_;
  std::shared_ptr<Mipmap> layer_;
};

TEST_F(RedrawTest, ARedrawRepeatingTheLastOneDrawsNothingAndKeepsItsPixels) {
  // Drawn onto once, so that it has its own texture by the last frame.
  auto out = Make(8, 8);
  DrawAt(*out, *sprite_, 4, 4);
  Redraw(0);
  EXPECT_GT(NextFrame(), 0);
  EXPECT_EQ(At(*layer_, 0, 0), Red);
  for (int frame = 0; frame < 3; ++frame) {
    Redraw(0);
    EXPECT_EQ(NextFrame(), 0) << "frame " << frame;
  }
  Redraw(0);
  EXPECT_EQ(At(*layer_, 0, 0), Red) << "read while held";
  EXPECT_EQ(At(*layer_, 4, 0), Blue);
  // Drawn from: the copy alone reaches the driver.
  Redraw(0);
  DrawAt(*out, *layer_, 0, 0);
  EXPECT_EQ(NextFrame(), 1);
  EXPECT_EQ(At(*out, 0, 0), Red);
  EXPECT_EQ(At(*out, 4, 4), Blue);
}

TEST_F(RedrawTest, ARedrawThatDiffersGoesDownWhole) {
  struct Case {
    std::string name;
    std::function<void(RedrawTest&)> between;  // after the first redraw's frame
    std::function<void(RedrawTest&)> redraw;   // the second redraw
    std::vector<std::pair<std::pair<int, int>, RGBA>> want;
  };
  const std::vector<Case> cases = {
      {"the sprite moved", {}, [](RedrawTest& t) { t.Redraw(4); }, {{{0, 0}, Blue}, {{4, 0}, Red}}},
      {"a draw fewer, the frame ended", {}, [](RedrawTest& t) { Fill(*t.layer_, 0, 0, 1, 1, 0, 0, 8, 8); },
       {{{0, 0}, Blue}}},
      {"a draw more", {}, [](RedrawTest& t) {
         t.Redraw(0);
         DrawAt(*t.layer_, *t.sprite_, 4, 4);
       },
       {{{0, 0}, Red}, {{4, 4}, Red}, {{4, 0}, Blue}}},
      {"the sprite changed",
       [](RedrawTest& t) { t.sprite_->ReplacePixels(Bytes(4, 4, [](int, int) { return Green; }), 0, 0, 4, 4); },
       [](RedrawTest& t) { t.Redraw(0); }, {{{0, 0}, Green}}},
      {"the layer drawn onto since", [](RedrawTest& t) { DrawAt(*t.layer_, *t.sprite_, 4, 4); },
       [](RedrawTest& t) { t.Redraw(0); }, {{{0, 0}, Red}, {{4, 4}, Blue}}},
      // The repeat ends at the read; the draw after it goes down unrecorded.
      {"the layer drawn onto after a repeat was read",
       [](RedrawTest& t) {
         t.Redraw(0);
         EXPECT_EQ(At(*t.layer_, 0, 0), Red);
         DrawAt(*t.layer_, *t.sprite_, 4, 4);
       },
       [](RedrawTest& t) { t.Redraw(0); }, {{{0, 0}, Red}, {{4, 4}, Blue}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sprite_ = Filled(4, 4, [](int, int) { return Red; });
    layer_ = Make(8, 8);
    Redraw(0);
    NextFrame();
    if (c.between) c.between(*this);
    NextFrame();
    c.redraw(*this);
    EXPECT_GT(NextFrame(), 0);
    for (const auto& [at, colour] : c.want) EXPECT_EQ(At(*layer_, at.first, at.second), colour) << at.first << ", " << at.second;
  }
}

TEST_F(RedrawTest, AnImageThatKeepsChangingKeepsItsPixelsAndIsHeldOnceItStops) {
  struct Case {
    std::string name;
    std::function<int(int)> x;  // the sprite's place in a frame
    bool second;                // a second sprite at (x, 4) on odd places
  };
  const std::vector<Case> cases = {
      {"moving every frame", [](int frame) { return frame % 5; }, false},
      {"moving every third frame", [](int frame) { return frame / 3 % 5; }, false},
      {"a draw more and fewer", [](int frame) { return frame / 2 % 5; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layer_ = Make(8, 8);
    const auto draw = [&](int x) {
      Redraw(static_cast<float>(x));
      if (c.second && x % 2 == 1) DrawAt(*layer_, *sprite_, static_cast<float>(x), 4);
    };
    const auto check = [&](int x, int frame) {
      for (int px = 0; px < 8; ++px) {
        const bool inside = px >= x && px < x + 4;
        EXPECT_EQ(At(*layer_, px, 0), inside ? Red : Blue) << "frame " << frame << ", x " << px;
        EXPECT_EQ(At(*layer_, px, 4), inside && c.second && x % 2 == 1 ? Red : Blue) << "frame " << frame;
      }
    };
    // Longer than the longest run of redraws left unrecorded.
    constexpr int Moving = 80;
    for (int frame = 0; frame < Moving; ++frame) {
      draw(c.x(frame));
      NextFrame();
      check(c.x(frame), frame);
    }
    const int last = c.x(Moving - 1);
    int heldFrom = -1;
    for (int frame = 0; frame < 40; ++frame) {
      draw(last);
      const int draws = NextFrame();
      check(last, frame);
      if (draws == 0 && heldFrom < 0) heldFrom = frame;
      if (heldFrom >= 0) {
        EXPECT_EQ(draws, 0) << "frame " << frame << " after the stop";
      }
    }
    EXPECT_GE(heldFrom, 0) << "never held once it stopped";
  }
}

TEST_F(RedrawTest, AHeldDrawSeesItsSourceAsItWasWhenDrawn) {
  struct Case {
    std::string name;
    std::function<void(RedrawTest&)> change;
  };
  const std::vector<Case> cases = {
      {"pixels replaced",
       [](RedrawTest& t) { t.sprite_->ReplacePixels(Bytes(4, 4, [](int, int) { return Green; }), 0, 0, 4, 4); }},
      {"filled", [](RedrawTest& t) { Fill(*t.sprite_, 0, 1, 0, 1, 0, 0, 4, 4); }},
      {"disposed", [](RedrawTest& t) { t.sprite_->MarkDisposed(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sprite_ = Filled(4, 4, [](int, int) { return Red; });
    layer_ = Make(8, 8);
    Redraw(0);
    DrawAt(*layer_, *sprite_, 4, 0);
    NextFrame();
    // Held while it repeats the last redraw's first draws; the sprite's
    // change then sends them down, before it.
    Redraw(0);
    c.change(*this);
    EXPECT_EQ(At(*layer_, 0, 0), Red);
    EXPECT_EQ(At(*layer_, 4, 0), Blue);
  }
}

// A redraw read after it repeated only a part of the last one: the read
// sees the draws made so far, not the last redraw's pixels, whichever call
// draws from it.
TEST_F(RedrawTest, AReadOfAPartlyRepeatedRedrawSeesTheDrawsMadeSoFar) {
  static constexpr graphicsdriver::Quad WholeLayer{0, 0, 8, 8, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1};
  struct Case {
    std::string name;
    std::function<RGBA(RedrawTest&, int x)> read;  // the layer's pixel (x, 0)
  };
  const std::vector<Case> cases = {
      {"its pixels read", [](RedrawTest& t, int x) { return At(*t.layer_, x, 0); }},
      {"drawn from",
       [](RedrawTest& t, int x) {
         auto out = t.Make(8, 8);
         DrawAt(*out, *t.layer_, 0, 0);
         return At(*out, x, 0);
       }},
      {"drawn from as a quad",
       [](RedrawTest& t, int x) {
         auto out = t.Make(8, 8);
         out->DrawQuad(*t.layer_, WholeLayer, affine::Identity(), {.DstRegion = {0, 0, 8, 8}}, true);
         return At(*out, x, 0);
       }},
      {"drawn from in a run of quads",
       [](RedrawTest& t, int x) {
         auto out = t.Make(8, 8);
         out->DrawQuads(*t.layer_, std::span(&WholeLayer, 1), affine::Identity(), {.DstRegion = {0, 0, 8, 8}});
         return At(*out, x, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layer_ = Make(8, 8);
    Redraw(0);
    DrawAt(*layer_, *sprite_, 4, 0);
    NextFrame();
    Redraw(0);
    EXPECT_EQ(c.read(*this, 4), Blue);
    EXPECT_EQ(c.read(*this, 0), Red);
  }
}

// A draw from a source made volatile since the last redraw samples it at
// full size, where the last one sampled a level: it is another draw.
TEST_F(RedrawTest, ASourceMadeVolatileSinceTheLastRedrawIsDrawnAgain) {
  // White where both coordinates are 1 or 2 modulo 4: full-size linear
  // sampling at a quarter reads only white, level 2 a quarter of white.
  auto dots = Filled(16, 16, [](int x, int y) {
    return x % 4 != 0 && x % 4 != 3 && y % 4 != 0 && y % 4 != 3 ? RGBA{255, 255, 255, 255} : RGBA{0, 0, 0, 255};
  });
  auto small = Make(4, 4);
  DrawScaled(*small, *dots, 0.25f, graphicsdriver::FilterLinear);
  NextFrame();
  EXPECT_EQ(At(*small, 1, 1), (RGBA{64, 64, 64, 255})) << "from level 2";
  dots->SetVolatile(true);
  NextFrame();
  DrawScaled(*small, *dots, 0.25f, graphicsdriver::FilterLinear);
  EXPECT_GT(NextFrame(), 0);
  EXPECT_EQ(At(*small, 1, 1), (RGBA{255, 255, 255, 255})) << "at full size";
}

// Two layers hold draws of the same sprite; one lets go of its own (a draw
// more than its last redraw) before the sprite changes: the other's held
// draws still go down before the change.
TEST_F(RedrawTest, AnotherHolderLettingGoLeavesTheHeldDrawsOfTheRestToGoDownFirst) {
  auto other = Make(8, 8);
  auto redrawOther = [&] {
    Fill(*other, 0, 0, 1, 1, 0, 0, 8, 8);
    DrawAt(*other, *sprite_, 0, 0);
  };
  Redraw(0);
  DrawAt(*layer_, *sprite_, 4, 0);
  redrawOther();
  NextFrame();
  Redraw(0);
  redrawOther();
  DrawAt(*other, *sprite_, 4, 4);
  sprite_->ReplacePixels(Bytes(4, 4, [](int, int) { return Green; }), 0, 0, 4, 4);
  EXPECT_EQ(At(*layer_, 0, 0), Red);
  EXPECT_EQ(At(*layer_, 4, 0), Blue);
  EXPECT_EQ(At(*other, 4, 4), Red);
}

TEST_F(RedrawTest, TheScreenIsDrawnEveryFrame) {
  auto screen = NewScreenFramebufferMipmap(8, 8);
  for (int frame = 0; frame < 3; ++frame) {
    Fill(*screen, 0, 0, 1, 1, 0, 0, 8, 8);
    DrawAt(*screen, *sprite_, 0, 0);
    EXPECT_GT(NextFrame(), 0) << "frame " << frame;
  }
  screen->MarkDisposed();
}

TEST_F(RedrawTest, AClearThatAnOpaqueDrawWritesOverIsNotSent) {
  struct Case {
    std::string name;
    RGBA corner;  // the cover's pixel (0, 0)
    graphicsdriver::Filter filter;
    float width, alpha;
    int draws;  // reaching the driver
    std::optional<RGBA> want;  // at (0, 0)
    std::optional<RGBA> far;  // at (7, 7), where filtering does not blur it
    graphicsdriver::Address address = graphicsdriver::AddressUnsafe;
    // The part of the cover sampling keeps to (with an address mode).
    std::optional<graphicsdriver::Region> part;
  };
  const graphicsdriver::Region topLeft{0, 0, 4, 4};
  const std::vector<Case> cases = {
      {"opaque", Red, graphicsdriver::FilterNearest, 8, 1, 1, Red, Red},
      {"a transparent pixel", RGBA{}, graphicsdriver::FilterNearest, 8, 1, 2, RGBA{}, Red},
      {"filtered", Red, graphicsdriver::FilterLinear, 8, 1, 2, Red, std::nullopt},
      {"short of the edge", Red, graphicsdriver::FilterNearest, 7, 1, 2, Red, RGBA{}},
      // Over transparent black; over the green a clear left out would leave,
      // it would be opaque.
      {"see-through", Red, graphicsdriver::FilterNearest, 8, 0.5f, 2, RGBA{64, 0, 0, 128}, RGBA{64, 0, 0, 128}},
      // Outside the part sampling keeps to, transparent black: drawn over,
      // the layer keeps its cleared pixels there.
      {"clamped to a part", Red, graphicsdriver::FilterNearest, 8, 1, 2, Red, RGBA{},
       graphicsdriver::AddressClampToZero, topLeft},
      {"repeating a part", Red, graphicsdriver::FilterNearest, 8, 1, 1, Red, Red, graphicsdriver::AddressRepeat,
       topLeft},
      // Repeating a part that reaches past the cover samples beyond its
      // pixels, which hold nothing of it.
      {"repeating past the image", Red, graphicsdriver::FilterNearest, 8, 1, 2, std::nullopt, std::nullopt,
       graphicsdriver::AddressRepeat, graphicsdriver::Region{4, 4, 8, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto cover = Filled(8, 8, [&](int x, int y) { return x == 0 && y == 0 ? c.corner : Red; });
    auto layer = Make(8, 8);
    // Green until this frame: a clear left out wrongly shows it.
    Fill(*layer, 0, 1, 0, 1, 0, 0, 8, 8);
    DrawAt(*layer, *sprite_, 4, 4);
    NextFrame();
    Fill(*layer, 0, 0, 0, 0, 0, 0, 8, 8);
    const float a = c.alpha;
    std::span<float> v = graphicsdriver::QuadVertices(0, 0, 8, 8, c.width / 8, 0, 0, 1, 0, 0, a, a, a, a);
    graphicsdriver::DrawState state{.Filter = c.filter, .Address = c.address, .DstRegion = {0, 0, 8, 8}};
    if (c.part) state.SrcRegion = *c.part;
    layer->DrawTriangles({.Sources = {cover.get()}}, v, graphicsdriver::QuadIndices, affine::Identity(), state, true);
    EXPECT_EQ(NextFrame(), c.draws);
    if (c.want) {
      EXPECT_EQ(At(*layer, 0, 0), *c.want);
    }
    if (!c.far) continue;
    EXPECT_EQ(At(*layer, 7, 7), *c.far);
    // Drawn over green: only a layer known opaque goes as a copy.
    if (const uint8_t farAlpha = c.far->at(3); farAlpha == 0 || farAlpha == 255) {
      auto under = Filled(8, 8, [](int, int) { return Green; });
      DrawAt(*under, *layer, 0, 0);
      EXPECT_EQ(At(*under, 7, 7), farAlpha == 0 ? Green : *c.far);
    }
  }
}

// An image drawn onto itself is refused by the layer below, also when the
// draw is a whole-image copy that the next draw would write over, which the
// redraw's record would otherwise leave unsent.
TEST_F(RedrawTest, AnImageDrawnOntoItselfStopsTheProgramEvenWhenWrittenOver) {
  auto copyOfItself = [](Mipmap& m) {
    std::span<float> v = graphicsdriver::QuadVertices(0, 0, 8, 8, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1);
    m.DrawTriangles({.Sources = {&m}}, v, graphicsdriver::QuadIndices, affine::Identity(),
                    {.Mode = graphicsdriver::CompositeModeCopy, .DstRegion = {0, 0, 8, 8}}, true);
  };
  EXPECT_EQ(PanicMessage([&] {
              copyOfItself(*layer_);
              Fill(*layer_, 0, 0, 1, 1, 0, 0, 8, 8);
            }),
            "buffered: Image.DrawTriangles: source images must be different from the receiver");
  EXPECT_EQ(PanicMessage([&] {
              layer_->DrawQuad(*layer_, {0, 0, 8, 8, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1}, affine::Identity(),
                               {.Mode = graphicsdriver::CompositeModeCopy, .DstRegion = {0, 0, 8, 8}}, true);
              Fill(*layer_, 0, 0, 1, 1, 0, 0, 8, 8);
            }),
            "buffered: Image.DrawTriangles: source images must be different from the receiver");
}

// A redraw's records keep storage only while a redraw is recorded for the
// next to compare with: not once it differed, nor past the longest redraw
// recorded.
TEST_F(RedrawTest, ARedrawNotRecordedKeepsNoStorage) {
  Redraw(0);
  NextFrame();
  EXPECT_GT(layer_->RecordBytes(), 0u) << "kept to compare the next redraw with";
  Redraw(4);
  NextFrame();
  EXPECT_EQ(layer_->RecordBytes(), 0u) << "differed";
  for (int frame = 0; frame < 2; ++frame) {
    Fill(*layer_, 0, 0, 1, 1, 0, 0, 8, 8);
    for (int i = 0; i <= 1 << 16; ++i) DrawAt(*layer_, *sprite_, static_cast<float>(i % 5), 0);
    NextFrame();
    EXPECT_EQ(layer_->RecordBytes(), 0u) << "too long, frame " << frame;
  }
  EXPECT_EQ(At(*layer_, 4, 0), Red);
  EXPECT_EQ(At(*layer_, 0, 4), Blue);
}

// The layer's operations from two threads, as a run makes them (and under
// ThreadSanitizer): a background thread makes images, writes and reads
// them, hands some to the frame loop and now and then replaces the sprite
// that the frame loop's layer is redrawn from, while the frame loop holds
// the layer's redraws back and draws the images handed to it. The main
// thread serves the driver's calls. Each side sees whole operations of the
// other: the background's image holds the sprite's colour it drew, and the
// layer the sprite of one colour or the other, never a mixture of the two
// or its blue.
TEST_F(RedrawTest, ImagesMadeWrittenAndReadOnAnotherThreadMeetTheFrameLoopsHeldRedraws) {
  auto rendering = thread::NewOSThread();
  graphicscommand::SetRenderingThread(rendering);
  const auto isSprite = [](RGBA c) { return c == Red || c == Green; };
  std::atomic<bool> done{false};
  base::Chan<std::shared_ptr<Mipmap>> handed(1);
  const graphicsdriver::DrawState over{.DstRegion = {0, 0, 4, 4}};
  const graphicsdriver::Quad whole{0, 0, 4, 4, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1};
  auto background = [&] {
    RGBA colour = Red;
    for (int i = 0; i < 120; ++i) {
      if (i % 8 == 7) {
        colour = colour == Red ? Green : Red;
        sprite_->ReplacePixels(Bytes(4, 4, [&](int, int) { return colour; }), 0, 0, 4, 4);
      }
      std::shared_ptr<Mipmap> made = New(4, 4);
      Fill(*made, 0, 1, 0, 1, 0, 0, 4, 4);
      EXPECT_EQ(At(*made, 1, 1), Green);
      made->ReplacePixels(Bytes(4, 4, [](int, int) { return Blue; }), 0, 0, 4, 4);
      const uint8_t white[] = {255, 255, 255, 255};
      made->ReplacePixels(white, 3, 3, 1, 1);
      EXPECT_EQ(At(*made, 3, 3), (RGBA{255, 255, 255, 255}));
      made->DrawQuad(*sprite_, whole, affine::Identity(), over, true);
      EXPECT_EQ(At(*made, 3, 3), colour) << "made " << i;
      if (i % 4 == 0) {
        handed.TrySend(made);
      } else {
        made->MarkDisposed();
      }
    }
    done.store(true);
  };
  std::thread frames([&] {
    std::thread other(background);
    std::shared_ptr<Mipmap> shown;
    for (int frame = 0; !done.load() || frame < 4; ++frame) {
      if (std::optional<std::shared_ptr<Mipmap>> m = handed.TryRecv()) shown = *m;
      Redraw(0);
      if (shown) {
        layer_->DrawQuad(*shown, {0, 0, 4, 4, 1, 0, 0, 1, 4, 4, 1, 1, 1, 1}, affine::Identity(),
                         {.DstRegion = {0, 0, 8, 8}}, true);
      }
      if (frame % 3 == 2) {
        EXPECT_TRUE(isSprite(At(*layer_, 0, 0))) << "frame " << frame;
        EXPECT_TRUE(!shown || isSprite(At(*layer_, 7, 7))) << "frame " << frame;
      }
      // The driver's counts are left alone: the background's reads count
      // on the main thread meanwhile.
      End();
      Begin();
    }
    other.join();
    rendering->Stop();
  });
  rendering->Loop();
  frames.join();
  graphicscommand::SetRenderingThread(nullptr);
}

}  // namespace
}  // namespace veskel::mipmap
