// The public Image over the real image layers and OpenGL driver, checked
// against pixels read back from the GPU.
#include "base/testing.h"
#include "veskel/image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/fatal.h"
#include "veskel/internal/atlas/atlas.h"
#include "veskel/internal/bridge/mipmap.h"
#include "veskel/internal/buffered/buffered.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/mipmap/mipmap.h"
#include "veskel/internal/restorable/testing/gltesting.h"
#include "veskel/shader.h"
#include "veskel/state.h"

namespace veskel {

void PrintTo(const RGBA& c, std::ostream* os) {
  *os << "(" << int{c.R} << ", " << int{c.G} << ", " << int{c.B} << ", " << int{c.A} << ")";
}

namespace {

testing::Environment* const environment = testing::AddGlobalTestEnvironment(new restorable::GLEnvironment);

restorable::CountingGraphics& Driver() { return restorable::GLEnvironment::Driver(); }

using base::PanicMessage;

constexpr RGBA kZero{};
constexpr RGBA kRed{255, 0, 0, 255};
constexpr RGBA kBlue{0, 0, 255, 255};
constexpr RGBA64 kRed64{65535, 0, 0, 65535};
constexpr RGBA64 kGreen64{0, 65535, 0, 65535};

RGBA Pattern(int64_t x, int64_t y) {
  return {static_cast<uint8_t>(x * 20 + 10), static_cast<uint8_t>(y * 20 + 10), 100, 255};
}

// An RGBA image of w x h filled by `colour`.
RGBAImage Decoded(int64_t w, int64_t h, const std::function<RGBA(int64_t, int64_t)>& colour) {
  RGBAImage img(Rectangle{0, 0, w, h});
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      const RGBA c = colour(x, y);
      uint8_t* p = &img.Pix[static_cast<size_t>(y * img.Stride + 4 * x)];
      p[0] = c.R, p[1] = c.G, p[2] = c.B, p[3] = c.A;
    }
  }
  return img;
}

// The frame's beginning and end as the run loop makes them.
void Begin() {
  base::Result<> r = mipmap::BeginFrame(Driver());
  ASSERT_TRUE(r) << r.error().Message();
}
void End() {
  base::Result<> r = mipmap::EndFrame(Driver());
  ASSERT_TRUE(r) << r.error().Message();
}

// Every pixel of `image` (root coordinates 0..w, 0..h) against `want`.
void ExpectPixels(const Image& image, int64_t w, int64_t h, const std::function<RGBA(int64_t, int64_t)>& want) {
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      ASSERT_EQ(image.At(x, y), want(x, y)) << "at " << x << ", " << y;
    }
  }
}

// Runs first: no frame has begun yet in this process.
TEST(ImageFirstFrameTest, DrawsBeforeTheFirstFrameRunAtItAndAtStopsBeforeIt) {
  mipmap::SetGraphicsDriver(&Driver());
  auto src = NewImageFromImage(Decoded(2, 2, Pattern));
  auto dst = NewImage(4, 4);
  dst->Fill(kRed64);
  DrawImageOptions op;
  op.GeoM.Translate(1, 1);
  {
    // No texture exists until the first frame: a batch made before it
    // holds the layer's lock only, and its draw is queued as any other.
    DrawBatch batch;
    dst->DrawImage(*src, &op);
  }
  EXPECT_EQ(PanicMessage([&] { (void)dst->At(0, 0); }), "buffered: the command queue is not available yet at At");
  // A custom shader compiled and drawn before the first frame, then
  // disposed: the draw still happens at the first frame.
  auto shader = NewShader(R"(package main

var Blue float

func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	return imageSrc0At(texCoord).grba + vec4(0, 0, Blue, 0)
}
)");
  ASSERT_TRUE(shader) << shader.error().Message();
  auto shaded = NewImage(2, 2);
  DrawRectShaderOptions shaderOp;
  shaderOp.CompositeMode = CompositeModeCopy;
  shaderOp.Uniforms["Blue"] = 0.2f;
  shaderOp.Images[0] = src.get();
  shaded->DrawRectShader(2, 2, **shader, &shaderOp);
  (*shader)->Dispose();
  Begin();
  ExpectPixels(*dst, 4, 4, [](int64_t x, int64_t y) {
    return x >= 1 && x < 3 && y >= 1 && y < 3 ? Pattern(x - 1, y - 1) : kRed;
  });
  ExpectPixels(*shaded, 2, 2, [](int64_t x, int64_t y) {
    const RGBA p = Pattern(x, y);
    return RGBA{p.G, p.R, static_cast<uint8_t>(p.B + 51), p.A};
  });
  End();
}

class ImageTest : public testing::Test {
 protected:
  void SetUp() override { Begin(); }
  void TearDown() override {
    End();
    Begin();
    End();
  }
};

TEST_F(ImageTest, DrawImagePlacesTheSourceInRootCoordinates) {
  auto big = NewImageFromImage(Decoded(6, 6, Pattern));
  struct Case {
    std::string name;
    Rectangle srcRect;  // of big; empty: all of it
    Rectangle dstRect;  // of the 8 x 8 destination; empty: all of it
  };
  for (const Case& c : {Case{"whole onto whole", {}, {}}, Case{"sub-image source", {2, 1, 5, 4}, {}},
                        Case{"sub-image destination", {}, {3, 3, 8, 8}},
                        Case{"both", {1, 1, 4, 4}, {2, 0, 4, 8}}}) {
    SCOPED_TRACE(c.name);
    auto dstRoot = NewImage(8, 8);
    std::shared_ptr<Image> src = c.srcRect.Empty() ? big : big->SubImage(c.srcRect);
    std::shared_ptr<Image> dst = c.dstRect.Empty() ? dstRoot : dstRoot->SubImage(c.dstRect);
    dst->DrawImage(*src);
    const Rectangle sb = src->Bounds();
    const Rectangle db = dst->Bounds();
    // The source's (MinX, MinY) lands on the destination root's (0, 0);
    // only the destination's bounds change.
    ExpectPixels(*dstRoot, 8, 8, [&](int64_t x, int64_t y) {
      if (!db.Contains(x, y) || x >= sb.Dx() || y >= sb.Dy()) return kZero;
      return Pattern(x + sb.MinX, y + sb.MinY);
    });
  }
}

// The colour matrix reaches the pixels whether it travels as vertex
// colours (plain scales within 0..1 and any alpha) or as a matrix.
TEST_F(ImageTest, ColourMatricesChangeThePixelsAsTheyShould) {
  const RGBA source{200, 100, 40, 255};
  auto src = NewImageFromImage(Decoded(1, 1, [&](int64_t, int64_t) { return source; }));
  struct Case {
    std::string name;
    std::function<void(ColorM&)> make;
    std::array<double, 4> want;
  };
  const std::vector<Case> cases = {
      {"half colour", [](ColorM& m) { m.Scale(0.5, 0.5, 0.5, 1); }, {100, 50, 20, 255}},
      {"red above 1", [](ColorM& m) { m.Scale(1.2, 1, 1, 1); }, {240, 100, 40, 255}},
      {"negative red", [](ColorM& m) { m.Scale(-1, 1, 1, 1); }, {0, 100, 40, 255}},
      // Premultiplied by an alpha of 2: the colour doubles, alpha saturates.
      {"alpha twice", [](ColorM& m) { m.Scale(1, 1, 1, 2); }, {255, 200, 80, 255}},
      {"half alpha", [](ColorM& m) { m.Scale(1, 1, 1, 0.5); }, {100, 50, 20, 127.5}},
      {"translated", [](ColorM& m) { m.Translate(0, 0, 0.2, 0); }, {200, 100, 91, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dst = NewImage(1, 1);
    DrawImageOptions op;
    op.CompositeMode = CompositeModeCopy;
    c.make(op.ColorM);
    dst->DrawImage(*src, &op);
    const RGBA got = dst->At(0, 0);
    EXPECT_NEAR(got.R, c.want[0], 1.5);
    EXPECT_NEAR(got.G, c.want[1], 1.5);
    EXPECT_NEAR(got.B, c.want[2], 1.5);
    EXPECT_NEAR(got.A, c.want[3], 1.5);
  }
}

TEST_F(ImageTest, OnlyShrunkLinearDrawsUseMipmapLevels) {
  auto src = NewImageFromImage(Decoded(64, 64, Pattern));
  auto dst = NewImage(128, 128);
  struct Case {
    double scale;
    Filter filter;
    bool levels;
  };
  for (const Case& c : {Case{0.4, FilterLinear, true}, Case{0.4, FilterNearest, false}, Case{1, FilterLinear, false},
                        Case{2, FilterLinear, false}}) {
    SCOPED_TRACE(testing::Message() << c.scale << " filter " << c.filter);
    src->ReplacePixels(Decoded(64, 64, Pattern).Pix);  // drops levels
    DrawImageOptions op;
    op.GeoM.Scale(c.scale, c.scale);
    op.Filter = c.filter;
    dst->DrawImage(*src, &op);
    EXPECT_EQ(bridge::MipmapOf(*src)->BuiltLevel(1) != nullptr, c.levels);
    // A draw among cells drawn at once chooses as one alone.
    src->ReplacePixels(Decoded(64, 64, Pattern).Pix);
    const CellDraw cells[] = {{{0, 0, 64, 64}, {}}, {{0, 0, 64, 64}, op}};
    dst->DrawImageCells(*src, cells);
    EXPECT_EQ(bridge::MipmapOf(*src)->BuiltLevel(1) != nullptr, c.levels) << "among cells";
  }
}

// What reaches the driver in the flush of the draws `draw` makes: each
// SetVertices and DrawTriangles with its arguments.
std::vector<std::string> FlushTrace(const std::function<void()>& draw) {
  Driver().SetTracing(true);
  draw();
  End();
  Driver().SetTracing(false);
  Begin();
  return Driver().TakeTrace();
}

// Draws of a run of cells at once against a DrawImage of each cell's
// sub-image: the same vertices, indices and draw calls, bit for bit. The
// cells mix cuts at the image's edge, cells beside it, vertex colours and
// matrices, composite modes, filters and shrinking draws that sample a
// level; the longest run goes past what one driver draw can index.
TEST_F(ImageTest, CellsDrawnAtOnceReachTheDriverAsCellsDrawnOneByOne) {
  struct Case {
    std::string name;
    size_t count;
    std::function<CellDraw(size_t)> make;
  };
  const std::vector<Case> cases = {
      {"mixed cells and states", 300,
       [](size_t i) {
         CellDraw d;
         const auto x = static_cast<int64_t>(i % 4 * 4), y = static_cast<int64_t>(i % 2 * 4);
         d.Cell = {x, y, x + 4, y + 4};
         if (i % 5 == 0) d.Cell = {12, 2, 20, 6};  // cut at the right edge
         if (i % 7 == 0) d.Cell = {20, 20, 24, 24};  // beside the image
         if (i % 6 == 1) d.Options.GeoM.Rotate(0.4);
         if (i % 9 == 4) d.Options.GeoM.Scale(0.2, 0.2);  // shrunk: a level when linear
         d.Options.GeoM.Translate(static_cast<double>(i % 13) * 3, static_cast<double>(i % 11) * 2);
         if (i % 3 == 0) d.Options.ColorM.Scale(0.5, 0.8, 1, 0.7);  // vertex colours
         if (i % 10 == 2) d.Options.ColorM.Translate(0.2, 0, 0, 0);  // a matrix of its own
         if (i % 17 == 3) d.Options.ColorM.Scale(1.5, 1, 1, 1);
         const CompositeMode modes[] = {CompositeModeSourceOver, CompositeModeLighter, CompositeModeMultiply};
         d.Options.CompositeMode = modes[i / 20 % 3];
         d.Options.Filter = i % 8 < 5 ? FilterLinear : FilterNearest;
         return d;
       }},
      {"one state past a draw's indices", 11000,
       [](size_t i) {
         CellDraw d;
         d.Cell = {0, 0, 4, 4};
         d.Options.GeoM.Translate(static_cast<double>(i % 50), static_cast<double>(i % 40));
         d.Options.ColorM.Scale(1, 1, 1, 0.5);
         return d;
       }},
  };
  auto src = NewImageFromImage(Decoded(16, 8, Pattern));
  auto dstRoot = NewImage(64, 48);
  auto dst = dstRoot->SubImage({4, 2, 60, 40});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CellDraw> draws;
    for (size_t i = 0; i < c.count; ++i) draws.push_back(c.make(i));
    auto oneByOne = [&] {
      for (const CellDraw& d : draws) dst->DrawImage(*src->SubImage(d.Cell), &d.Options);
    };
    // A first frame leaves nothing to the others to make: the destination's
    // own texture, the source's levels.
    FlushTrace(oneByOne);
    const std::vector<std::string> want = FlushTrace(oneByOne);
    const std::vector<std::string> got = FlushTrace([&] { dst->DrawImageCells(*src, draws); });
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) ASSERT_EQ(got[k], want[k]) << "driver call " << k;
  }
}

TEST_F(ImageTest, FillSetAndClearWriteThePixelsOfTheBounds) {
  auto image = NewImageFromImage(Decoded(6, 6, Pattern));
  auto sub = image->SubImage({1, 2, 4, 5});
  sub->Fill(kGreen64);
  image->Set(5, 5, kRed64);
  image->Set(6, 0, kRed64);  // outside: nothing
  sub->Set(0, 0, kRed64);    // outside the sub-image: nothing
  ExpectPixels(*image, 6, 6, [](int64_t x, int64_t y) {
    if (x == 5 && y == 5) return kRed;
    if (x >= 1 && x < 4 && y >= 2 && y < 5) return RGBA{0, 255, 0, 255};
    return Pattern(x, y);
  });
  EXPECT_EQ(sub->At(0, 0), kZero) << "outside the sub-image";
  EXPECT_EQ(image->At(6, 0), kZero) << "at Max.X";
  image->Fill(RGBA64{65535, 65535, 65535, 0});
  ExpectPixels(*image, 6, 6, [](int64_t, int64_t) { return kZero; });
  image->Fill(kRed64);
  image->Clear();
  EXPECT_EQ(image->At(3, 3), kZero);
}

TEST_F(ImageTest, SubImagesShareTheRootAndClipToIt) {
  auto root = NewImage(8, 8);
  auto sub = root->SubImage({-4, 2, 5, 20});
  EXPECT_EQ(sub->Bounds(), (Rectangle{0, 2, 5, 8}));
  auto subsub = sub->SubImage({3, 3, 30, 4});
  EXPECT_EQ(subsub->Bounds(), (Rectangle{3, 3, 5, 4}));
  subsub->Fill(kRed64);
  EXPECT_EQ(root->At(4, 3), kRed);
  auto outside = root->SubImage({10, 10, 12, 12});
  EXPECT_EQ(outside->Bounds(), Rectangle{});
  EXPECT_EQ(outside->Size(), (std::pair<int64_t, int64_t>{0, 0}));

  sub->Dispose();  // a sub-image is never disposed by itself
  EXPECT_EQ(root->At(4, 3), kRed);
  EXPECT_EQ(sub->At(4, 3), kRed);

  root->Dispose();
  root->Dispose();
  for (const auto& view : {root, sub, subsub}) {
    EXPECT_TRUE(view->IsDisposed());
    EXPECT_EQ(view->At(4, 3), kZero);
    EXPECT_EQ(view->SubImage({0, 0, 1, 1}), nullptr);
    view->Set(1, 1, kRed64);
    view->ReplacePixels(std::vector<uint8_t>(4));
  }
  auto other = NewImage(2, 2);
  other->DrawImage(*NewImage(1, 1));
  EXPECT_EQ(PanicMessage([&] { other->DrawImage(*subsub); }),
            "veskel: the given image to DrawImage must not be disposed");
  subsub->DrawImage(*other);  // onto a disposed image: nothing
  EXPECT_EQ(PanicMessage([&] { subsub->Fill(kRed64); }), "veskel: the image is already disposed");
  EXPECT_EQ(PanicMessage([&] { (void)sub->Size(); }), "veskel: the image is already disposed");
  EXPECT_EQ(PanicMessage([&] { (void)root->Bounds(); }), "veskel: the image is already disposed");
  EXPECT_EQ(PanicMessage([&] { (void)NewImageFromImage(*sub); }), "veskel: the image is already disposed");
}

// The pixels go when the root and all its views are gone, without a
// Dispose.
TEST_F(ImageTest, AnImageIsReleasedWhenItsLastHolderLetsGo) {
  auto usedArea = [] {
    int64_t area = 0;
    for (const atlas::PageInfo& p : atlas::Pages()) area += p.UsedArea;
    return area;
  };
  End();
  Begin();
  const int64_t before = usedArea();
  auto root = NewImageFromImage(Decoded(30, 10, Pattern));
  std::weak_ptr<Image> weakRoot = root;
  auto sub = root->SubImage({0, 0, 2, 2});
  root.reset();
  EXPECT_EQ(sub->At(1, 1), Pattern(1, 1)) << "a view keeps its root";
  EXPECT_EQ(usedArea(), before + 32 * 12);
  sub.reset();
  EXPECT_TRUE(weakRoot.expired());
  End();
  Begin();
  EXPECT_EQ(usedArea(), before);
}

class Generic final : public ReadableImage {
 public:
  Rectangle Bounds() const override { return {5, 7, 7, 8}; }
  RGBA64 ColorAt(int64_t x, int64_t y) const override {
    return {static_cast<uint16_t>(x * 257 * 10), static_cast<uint16_t>(y * 257 * 10), 0x80ff, 65535};
  }
};

// A pixel written on one thread as another thread disposes the image is
// written before the disposal or not at all, through the root or a
// sub-image, wherever the disposal falls among the writes (and under
// ThreadSanitizer, no access of the one races with the other's).
TEST_F(ImageTest, PixelsWrittenAsAnotherThreadDisposesTheImageGoBeforeItOrNowhere) {
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    auto root = NewImage(4, 4);
    std::shared_ptr<Image> target = round % 2 == 0 ? root : root->SubImage({1, 1, 4, 4});
    std::atomic<int> written{0};
    std::thread writer([&] {
      for (int i = 0; i < 400; ++i) {
        target->Set(1 + i % 3, 1 + (i / 3) % 3, kRed64);
        written.fetch_add(1);
      }
    });
    while (written.load() < round * 10) std::this_thread::yield();
    root->Dispose();
    writer.join();
    EXPECT_TRUE(root->IsDisposed());
    EXPECT_TRUE(target->IsDisposed());
    EXPECT_EQ(target->At(1, 1), RGBA{});
  }
}

TEST_F(ImageTest, NewImageFromImageCopiesEveryKindOfSource) {
  {
    SCOPED_TRACE("RGBA of exact length");
    auto image = NewImageFromImage(Decoded(2, 2, Pattern));
    ExpectPixels(*image, 2, 2, Pattern);
  }
  {
    SCOPED_TRACE("RGBA view into a wider picture, not at the origin");
    RGBAImage wide = Decoded(5, 3, Pattern);
    RGBAImage view(std::vector<uint8_t>(wide.Pix.begin() + 4 * 5 + 4, wide.Pix.end()), wide.Stride, {1, 1, 4, 3});
    auto image = NewImageFromImage(view);
    EXPECT_EQ(image->Bounds(), (Rectangle{0, 0, 3, 2}));
    ExpectPixels(*image, 3, 2, [](int64_t x, int64_t y) { return Pattern(x + 1, y + 1); });
  }
  {
    SCOPED_TRACE("paletted, with an index beyond the palette");
    PalettedImage p({0, 1, 7, 9, 1, 0}, 3, {0, 0, 2, 2}, {RGBA64{65535, 0, 0, 65535}, RGBA64{0, 0, 32896, 32896}});
    auto image = NewImageFromImage(p);
    ExpectPixels(*image, 2, 2, [](int64_t x, int64_t y) {
      const RGBA want[2][2] = {{kRed, RGBA{0, 0, 128, 128}}, {kZero, RGBA{0, 0, 128, 128}}};
      return want[y][x];
    });
  }
  {
    SCOPED_TRACE("any other readable image");
    auto image = NewImageFromImage(Generic());
    ExpectPixels(*image, 2, 1, [](int64_t x, int64_t y) {
      return RGBA{static_cast<uint8_t>((x + 5) * 10), static_cast<uint8_t>((y + 7) * 10), 0x80, 255};
    });
  }
  {
    SCOPED_TRACE("a sub-image");
    auto root = NewImageFromImage(Decoded(4, 4, Pattern));
    auto image = NewImageFromImage(*root->SubImage({1, 2, 3, 4}));
    EXPECT_EQ(image->Bounds(), (Rectangle{0, 0, 2, 2}));
    ExpectPixels(*image, 2, 2, [](int64_t x, int64_t y) { return Pattern(x + 1, y + 2); });
  }
}

// An image with a texture of its own (it was drawn onto) given `pixels`.
std::shared_ptr<Image> OnItsOwnTexture(const RGBAImage& pixels) {
  auto image = NewImage(pixels.Bounds().Dx(), pixels.Bounds().Dy());
  image->Fill(kRed64);
  image->ReplacePixels(pixels.Pix);
  return image;
}

// Widget art: images made in one frame and first drawn frames later, on a
// page and on textures of their own. Their uploads wait in the layers
// below for a first use that comes only after the frame that made them has
// ended, and an image made in a later frame takes the upload scratch memory
// from its start again.
TEST_F(ImageTest, ImagesMadeInOneFrameAndDrawnInALaterOneKeepTheirPixels) {
  const auto flipped = [](int64_t x, int64_t y) { return Pattern(y, x); };
  const auto shifted = [](int64_t x, int64_t y) { return Pattern(x + 2, y + 1); };
  const auto blue = [](int64_t, int64_t) { return kBlue; };
  auto first = NewImageFromImage(Decoded(8, 8, Pattern));
  auto second = NewImageFromImage(Decoded(8, 8, flipped));
  auto own = OnItsOwnTexture(Decoded(8, 8, shifted));
  End();
  Begin();
  auto later = NewImageFromImage(Decoded(8, 8, blue));
  auto laterOwn = OnItsOwnTexture(Decoded(8, 8, blue));
  End();
  Begin();
  struct Case {
    std::string name;
    const Image* source;
    std::function<RGBA(int64_t, int64_t)> want;
  };
  for (const Case& c : {Case{"first", first.get(), Pattern}, Case{"second", second.get(), flipped},
                        Case{"own texture", own.get(), shifted}, Case{"made a frame later", later.get(), blue},
                        Case{"own texture, a frame later", laterOwn.get(), blue}}) {
    SCOPED_TRACE(c.name);
    auto dst = NewImage(8, 8);
    dst->DrawImage(*c.source);
    ExpectPixels(*dst, 8, 8, c.want);
  }
}

TEST_F(ImageTest, DrawTrianglesDrawsTheGivenTriangles) {
  auto src = NewImageFromImage(Decoded(4, 4, [](int64_t, int64_t) { return kBlue; }));
  auto dst = NewImage(4, 4);
  const Vertex v[] = {{0, 0, 0, 0}, {4, 0, 4, 0}, {0, 4, 0, 4}};
  const uint16_t indices[] = {0, 1, 2};
  dst->DrawTriangles(v, indices, *src);
  ExpectPixels(*dst, 4, 4, [](int64_t x, int64_t y) { return x + y < 3 ? kBlue : kZero; });
  EXPECT_EQ(PanicMessage([&] { dst->DrawTriangles(v, std::span<const uint16_t>(indices, 2), *src); }),
            "veskel: len(indices) % 3 must be 0");
  const uint16_t beyond[] = {0, 1, 3};
  EXPECT_EQ(PanicMessage([&] { dst->DrawTriangles(v, beyond, *src); }), "veskel: index 3 is beyond the 3 vertices");
}

// A clamped draw from a sub-image samples transparent black outside it: a
// whole-image source-over draw of it keeps the destination there, even
// from an opaque root, and the fill before it still goes down.
TEST_F(ImageTest, AClampedDrawFromAPartOfAnOpaqueImageKeepsTheDestinationOutsideThePart) {
  auto opaque = NewImageFromImage(Decoded(8, 8, [](int64_t, int64_t) { return kRed; }));
  std::shared_ptr<Image> part = opaque->SubImage(Rectangle{0, 0, 4, 4});
  auto dst = NewImage(8, 8);
  dst->Fill(kGreen64);
  const Vertex v[] = {{0, 0, 0, 0}, {8, 0, 8, 0}, {0, 8, 0, 8}, {8, 8, 8, 8}};
  const uint16_t indices[] = {0, 1, 2, 1, 2, 3};
  DrawTrianglesOptions op;
  op.Address = AddressClampToZero;
  dst->DrawTriangles(v, indices, *part, &op);
  constexpr RGBA green{0, 255, 0, 255};
  ExpectPixels(*dst, 8, 8, [](int64_t x, int64_t y) { return x < 4 && y < 4 ? kRed : green; });
}

// A layer redrawn every frame with a custom shader: the image layer holds
// back no shader draw (it would not know its uniforms), and what it holds
// before one goes down before it.
TEST_F(ImageTest, ALayerRedrawnWithACustomShaderShowsEachFramesDraw) {
  base::Result<std::shared_ptr<Shader>> shader = NewShader(R"(package main

var Shade float

func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	return vec4(Shade, 0, 0, 1)
}
)");
  ASSERT_TRUE(shader) << shader.error().Message();
  auto layer = NewImage(8, 4);
  struct Frame {
    float x, shade;
    uint8_t red;
  };
  for (const Frame& f : {Frame{0, 1, 255}, Frame{4, 0.5f, 128}, Frame{4, 1, 255}, Frame{4, 1, 255}}) {
    SCOPED_TRACE(testing::Message() << "at " << f.x << ", shade " << f.shade);
    layer->Fill(RGBA64{0, 0, 65535, 65535});
    DrawRectShaderOptions op;
    op.GeoM.Translate(f.x, 0);
    op.Uniforms["Shade"] = f.shade;
    layer->DrawRectShader(4, 4, **shader, &op);
    // The frame's end as the run loop makes it.
    mipmap::EndHeldRedraws();
    End();
    Begin();
    ExpectPixels(*layer, 8, 4, [&](int64_t x, int64_t) {
      return x >= f.x && x < f.x + 4 ? RGBA{f.red, 0, 0, 255} : kBlue;
    });
  }
  (*shader)->Dispose();
}

// DrawImage builds its quad's vertices on a path of its own; the same quad
// given to DrawTriangles goes the generic way. Both must write the same
// pixels for every kind of transform, every snapping band of the
// destination position, sub-image sources and both filters.
TEST_F(ImageTest, DrawImageWritesThePixelsOfTheSameQuadAsTriangles) {
  auto big = NewImageFromImage(Decoded(6, 6, Pattern));
  struct Case {
    std::string name;
    std::function<void(GeoM&)> transform;
    Rectangle srcRect;  // of big; empty: all of it
    Filter filter = FilterNearest;
  };
  const Case cases[] = {
      {"whole numbers", [](GeoM& g) { g.Translate(3, 4); }, {}},
      {"fractions in every band", [](GeoM& g) { g.Translate(3.1, 4.3); }, {}},
      {"fractions in the upper bands", [](GeoM& g) { g.Translate(2.6, 1.9); }, {}},
      {"negative position", [](GeoM& g) { g.Translate(-2.7, -0.4); }, {}},
      {"scale and flip", [](GeoM& g) { g.Scale(-1.5, 2); g.Translate(12.2, 1.6); }, {}},
      {"rotation", [](GeoM& g) { g.Rotate(0.5); g.Translate(7.3, 2.1); }, {}},
      {"sub-image source", [](GeoM& g) { g.Translate(5.4, 6.6); }, {1, 2, 5, 5}},
      {"linear, enlarged", [](GeoM& g) { g.Scale(2.5, 1.5); g.Translate(0.3, 0.7); }, {}, FilterLinear},
      {"linear, rotated", [](GeoM& g) { g.Rotate(-0.3); g.Translate(4.5, 6.2); }, {2, 0, 6, 6}, FilterLinear},
  };
  constexpr int64_t kSide = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<Image> src = c.srcRect.Empty() ? big : big->SubImage(c.srcRect);
    DrawImageOptions op;
    c.transform(op.GeoM);
    op.Filter = c.filter;
    auto byImage = NewImage(kSide, kSide);
    byImage->DrawImage(*src, &op);

    const Rectangle sb = src->Bounds();
    const std::array<float, 6> e = op.GeoM.elements32();
    const float w = static_cast<float>(sb.Dx()), h = static_cast<float>(sb.Dy());
    const auto corner = [&](float x, float y, int64_t sx, int64_t sy) {
      return Vertex{e[0] * x + e[1] * y + e[4], e[2] * x + e[3] * y + e[5], static_cast<float>(sx),
                    static_cast<float>(sy)};
    };
    const Vertex v[] = {corner(0, 0, sb.MinX, sb.MinY), corner(w, 0, sb.MaxX, sb.MinY),
                        corner(0, h, sb.MinX, sb.MaxY), corner(w, h, sb.MaxX, sb.MaxY)};
    const uint16_t indices[] = {0, 1, 2, 1, 2, 3};
    DrawTrianglesOptions top;
    top.Filter = c.filter;
    auto byTriangles = NewImage(kSide, kSide);
    byTriangles->DrawTriangles(v, indices, *src, &top);

    int64_t drawn = 0;
    for (int64_t y = 0; y < kSide; ++y) {
      for (int64_t x = 0; x < kSide; ++x) {
        const RGBA got = byImage->At(x, y);
        ASSERT_EQ(got, byTriangles->At(x, y)) << "at " << x << ", " << y;
        if (got.A != 0) ++drawn;
      }
    }
    EXPECT_GT(drawn, 0) << "the quad lies outside the destination";
  }
}

// The vertex colours of a traced SetVertices line: floats 4 to 7 of each
// vertex.
std::vector<std::array<float, 4>> TracedVertexColours(const std::string& line) {
  std::vector<float> floats;
  const char* p = line.c_str() + std::string("SetVertices").size();
  const char* end = line.c_str() + line.find(" indices");
  while (p < end) {
    char* next = nullptr;
    floats.push_back(std::strtof(p, &next));
    p = next;
  }
  std::vector<std::array<float, 4>> colours;
  for (size_t v = 0; v + 8 <= floats.size(); v += 8) {
    colours.push_back({floats[v + 4], floats[v + 5], floats[v + 6], floats[v + 7]});
  }
  return colours;
}

// A colour matrix that only scales, by 0 to 1 for the colours and by any
// amount for alpha, reaches the driver as the identity with the scale in
// every vertex's colour, so that such draws can merge; any other matrix
// goes as itself with white vertices.
TEST_F(ImageTest, ScalesWithinTheVertexColoursRangeTravelAsVertexColours) {
  struct Case {
    std::string name;
    std::function<void(ColorM&)> make;
    bool identity;
    std::array<float, 4> colour;
  };
  const std::vector<Case> cases = {
      {"unset", [](ColorM&) {}, true, {1, 1, 1, 1}},
      {"half colour", [](ColorM& m) { m.Scale(0.5, 0.5, 0.5, 1); }, true, {0.5, 0.5, 0.5, 1}},
      {"alpha twice", [](ColorM& m) { m.Scale(1, 1, 1, 2); }, true, {1, 1, 1, 2}},
      {"colours of a ScaleWithColor", [](ColorM& m) { m.ScaleWithColor({0, 32768, 65535, 65535}); }, true,
       {0, static_cast<float>(32768.0 / 65535), 1, 1}},
      {"red above 1", [](ColorM& m) { m.Scale(1.5, 1, 1, 1); }, false, {1, 1, 1, 1}},
      {"negative red", [](ColorM& m) { m.Scale(-1, 1, 1, 1); }, false, {1, 1, 1, 1}},
      {"negative alpha", [](ColorM& m) { m.Scale(1, 1, 1, -0.5); }, false, {1, 1, 1, 1}},
      {"translated", [](ColorM& m) { m.Translate(0.1, 0, 0, 0); }, false, {1, 1, 1, 1}},
  };
  auto src = NewImageFromImage(Decoded(2, 2, Pattern));
  auto dst = NewImage(4, 4);
  FlushTrace([&] { dst->DrawImage(*src); });  // makes both textures
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawImageOptions op;
    c.make(op.ColorM);
    const std::vector<std::string> trace = FlushTrace([&] { dst->DrawImage(*src, &op); });
    ASSERT_EQ(trace.size(), 2u);
    ASSERT_EQ(trace[0].rfind("SetVertices", 0), 0u) << trace[0];
    ASSERT_EQ(trace[1].rfind("DrawTriangles", 0), 0u) << trace[1];
    EXPECT_EQ(trace[1].find(" colour identity ") != std::string::npos, c.identity) << trace[1];
    const std::vector<std::array<float, 4>> colours = TracedVertexColours(trace[0]);
    ASSERT_EQ(colours.size(), 4u);
    for (const std::array<float, 4>& colour : colours) EXPECT_EQ(colour, c.colour);
  }
}

// An Image is read as 8-bit RGBA, whatever state it is in; the decoded
// layouts answer their own models and any other image its 16 bits.
TEST_F(ImageTest, ColourModelsTellWhatThePixelsHold) {
  auto root = NewImage(4, 4);
  auto sub = root->SubImage({1, 1, 3, 3});
  auto disposed = NewImage(2, 2);
  disposed->Dispose();
  EXPECT_EQ(root->ColorModel(), ColorModelRGBA);
  EXPECT_EQ(sub->ColorModel(), ColorModelRGBA);
  EXPECT_EQ(disposed->ColorModel(), ColorModelRGBA);
  EXPECT_EQ(Decoded(1, 1, Pattern).ColorModel(), ColorModelRGBA);
  EXPECT_EQ(PalettedImage({0}, 1, {0, 0, 1, 1}, {RGBA64{}}).ColorModel(), ColorModelPaletted);
  EXPECT_EQ(Generic().ColorModel(), ColorModelRGBA64);
}

TEST_F(ImageTest, MisuseStopsTheProgramWithItsMessage) {
  auto image = NewImage(4, 4);
  struct Case {
    std::string want;
    std::function<void()> f;
  };
  const std::vector<Case> cases = {
      {"veskel: width at NewImage must be positive but 0", [] { NewImage(0, 10); }},
      {"veskel: height at NewImage must be positive but -1", [] { NewImage(10, -1); }},
      {"veskel: source width at NewImageFromImage must be positive but 0",
       [] { NewImageFromImage(RGBAImage(Rectangle{3, 0, 3, 4})); }},
      {"veskel: source height at NewImageFromImage must be positive but -2",
       [] { NewImageFromImage(RGBAImage(Rectangle{0, 2, 3, 0})); }},
      {"buffered: len(pix) was 3 but must be 64", [&] { image->ReplacePixels(std::vector<uint8_t>(3)); }},
      {"buffered: Image.DrawTriangles: source images must be different from the receiver",
       [&] { image->DrawImage(*image->SubImage({0, 0, 2, 2})); }},
  };
  for (const Case& c : cases) EXPECT_EQ(PanicMessage(c.f), c.want);

  {
    base::FreshState<CreateState, SetCurrentState, DestroyState> ended;
    SetRunGameEnded(true);
    EXPECT_EQ(PanicMessage([] { NewImage(1, 1); }), "veskel: NewImage cannot be called after RunGame finishes");
    EXPECT_EQ(PanicMessage([] { NewImageFromImage(RGBAImage(Rectangle{0, 0, 1, 1})); }),
              "veskel: NewImage cannot be called after RunGame finishes");
  }
  EXPECT_EQ(PanicMessage([] { NewImage(1, 1)->Dispose(); }), "(no panic)") << "the process's run has not ended";
}

}  // namespace
}  // namespace veskel
