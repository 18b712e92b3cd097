// The restorable layer over the real OpenGL driver, with restoring off (the
// drivers' answer) and on (a driver that says its device loses textures).
#include "base/testing.h"
#include "veskel/internal/restorable/restorable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/restorable/registry.h"
#include "veskel/internal/restorable/testing/gltesting.h"

namespace veskel::restorable {
namespace {

// GoogleTest owns the environment and sets it up before the first test; the variable is there so
// that registration happens during static initialisation.
testing::Environment* const environment = testing::AddGlobalTestEnvironment(new GLEnvironment);

constexpr RGBA kRedPixel{255, 0, 0, 255};
constexpr RGBA kGreenPixel{0, 255, 0, 255};
constexpr RGBA kClearPixel{0, 0, 0, 0};

using base::PanicMessage;

// Pixel (x, y) of a width-wide pattern: distinct opaque colours.
RGBA Pattern(int x, int y) {
  // The steps fit a byte for coordinates up to 12 (10 + 12 * 20 = 250); at 13 the value 270 would
  // wrap to 14 and colours would come close to earlier ones.
  return {static_cast<uint8_t>(10 + x * 20), static_cast<uint8_t>(10 + y * 20), 77, 255};
}

// Gives each test a reset state with a chosen restoring mode over the shared driver. TearDown
// disposes the test's images and ends the frame, because the next SetUp calls ResetState, which is
// fatal while an image other than the empty one is live.
class RestorableTest : public testing::Test {
 protected:
  // SetUp asks this, so a derived fixture switches its tests to restoring by overriding it.
  virtual bool restoring() const { return false; }

  void SetUp() override {
    ResetState();
    // The answer has to be set before InitializeGraphicsDriverState, which copies it into the
    // state.
    driver().SetNeedsRestoring(restoring());
    base::Result<> r = InitializeGraphicsDriverState(driver());
    ASSERT_TRUE(r) << r.error().Message();
    ASSERT_EQ(NeedsRestoring(), restoring());
  }

  void TearDown() override {
    for (const auto& image : images_) {
      // Some listed images are disposed already, by Extend or by the test itself.
      if (!image->IsDisposed()) image->Dispose();
    }
    images_.clear();
    // The flush runs what is still queued before the upload bytes are let go.
    EndFrame();
  }

  static CountingGraphics& driver() { return GLEnvironment::Driver(); }

  std::shared_ptr<Image> New(int width, int height) {
    // The fixture holds a reference too, so TearDown can still reach an image whose pointer in the
    // test has gone out of scope.
    images_.push_back(NewImage(width, height));
    return images_.back();
  }

  // Bytes that uploads reference live until the test's end.
  std::span<const uint8_t> Keep(std::vector<uint8_t> bytes) {
    // When the outer vector grows it moves the inner ones, which keep their buffers, so spans
    // handed out earlier stay valid. EndFrame empties the list after its flush, and a span must
    // not be used past that.
    uploads_.push_back(std::move(bytes));
    return uploads_.back();
  }

  void Fill(Image& image, int x, int y, int w, int h, const std::function<RGBA(int, int)>& colour) {
    std::vector<uint8_t> pix;
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) {
        // The callback gets image coordinates, not offsets in the rectangle: for a fill at (2, 3)
        // the first call is colour(2, 3).
        const RGBA c = colour(x + i, y + j);
        pix.insert(pix.end(), c.begin(), c.end());
      }
    }
    image.ReplacePixels(Keep(std::move(pix)), {}, x, y, w, h);
  }

  // Copies src's texels (0, 0)-(w, h) to (dx, dy) of dst.
  void Copy(Image& dst, Image& src, float dx, float dy, float w, float h) {
    const auto [sw, sh] = src.InternalSize();
    // Texture coordinates are fractions of the whole texture, so they divide by the internal size
    // and not by Width and Height: 4 texels of a texture 16 wide give u = 0.25.
    const float u = w / static_cast<float>(sw), v = h / static_cast<float>(sh);
    // Four vertices of eight floats each: position, texture coordinates, then four ones. The
    // corners go left to right along the first row, then along the second, as QuadIndices is used
    // with them.
    const std::vector<float> vertices = {dx, dy, 0, 0, 1, 1, 1, 1, dx + w, dy, u, 0, 1, 1, 1, 1,
                                         dx, dy + h, 0, v, 1, 1, 1, 1, dx + w, dy + h, u, v, 1, 1, 1, 1};
    const auto [dw, dh] = dst.InternalSize();
    // Copy mode replaces the destination instead of blending with it, so transparent source texels
    // arrive as well.
    dst.DrawTriangles({.Sources = {&src}}, vertices, graphicsdriver::QuadIndices, affine::Identity(),
                      {.Mode = graphicsdriver::CompositeModeCopy,
                       .DstRegion = {0, 0, static_cast<float>(dw), static_cast<float>(dh)}});
  }

  RGBA At(Image& image, int x, int y) {
    base::Result<RGBA> c = image.At(driver(), x, y);
    // The message is evaluated only when the check fails, so error() is not called on a good
    // result.
    EXPECT_TRUE(c) << c.error().Message();
    // The stand-by colour equals none that the tests expect, so a failed read fails the comparison
    // too.
    return c ? *c : RGBA{1, 2, 3, 4};
  }

  void EndFrame() {
    base::Result<> r = ResolveStaleImages(driver());
    ASSERT_TRUE(r) << r.error().Message();
    // A failed flush returns before this line, so bytes the queue may still reference are kept.
    uploads_.clear();
  }

  std::vector<std::shared_ptr<Image>> images_;
  std::vector<std::vector<uint8_t>> uploads_;
};

TEST_F(RestorableTest, NewImageReadsTransparentWithoutGPUWork) {
  // Work left over from earlier is flushed here, before the counters are cleared. The new image's
  // own clearing draw then stays queued, and At answers from the known pixels.
  EndFrame();
  driver().ClearCounts();
  auto image = New(10, 10);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) ASSERT_EQ(At(*image, x, y), kClearPixel) << x << "," << y;
  }
  EXPECT_FALSE(image->IsStale());
  EXPECT_EQ(driver().counts().flushes, 0);
  EXPECT_EQ(driver().counts().reads, 0);
}

TEST_F(RestorableTest, FirstReadAfterAWriteReadsBackOnceAndLaterReadsComeFromMemory) {
  auto image = New(10, 10);
  Fill(*image, 2, 3, 1, 1, [](int, int) { return kRedPixel; });
  EXPECT_TRUE(image->IsStale());
  driver().ClearCounts();
  EXPECT_EQ(At(*image, 2, 3), kRedPixel);
  EXPECT_EQ(driver().counts().reads, 1);
  EXPECT_GE(driver().counts().flushes, 1);
  EXPECT_FALSE(image->IsStale());

  // The first read fetched the whole image, so even (0, 0), which was not asked for before, now
  // costs no flush.
  driver().ClearCounts();
  EXPECT_EQ(At(*image, 2, 3), kRedPixel);
  EXPECT_EQ(At(*image, 0, 0), kClearPixel) << "the clearing draw made it transparent";
  EXPECT_EQ(driver().counts().reads, 0);
  EXPECT_EQ(driver().counts().flushes, 0);
}

TEST_F(RestorableTest, ReadsOutsideTheImageAreTransparentWithoutGPUWork) {
  auto image = New(10, 10);
  Fill(*image, 0, 0, 10, 10, [](int, int) { return kRedPixel; });
  driver().ClearCounts();
  // One point just past each side: -1 and 10 are the nearest coordinates outside 0 to 9.
  for (auto [x, y] : {std::pair{-1, 0}, {10, 0}, {0, -1}, {0, 10}}) EXPECT_EQ(At(*image, x, y), kClearPixel);
  EXPECT_EQ(driver().counts().flushes, 0);
  // The bounds alone gave the answers, so the pending read-back is still due.
  EXPECT_TRUE(image->IsStale());
}

TEST_F(RestorableTest, DrawWithoutVerticesQueuesNothing) {
  auto src = New(4, 4);
  auto dst = New(4, 4);
  // The clearing draws of both images run in this flush, so the count below shows just what the
  // empty draw adds.
  EndFrame();
  driver().ClearCounts();
  dst->DrawTriangles({.Sources = {src.get()}}, {}, {}, affine::Identity(), {});
  EXPECT_FALSE(dst->IsStale());
  EndFrame();
  EXPECT_EQ(driver().counts().draws, 0);
}

TEST_F(RestorableTest, DrawCopiesThroughTheQueueAndMarksTheDestinationStale) {
  auto src = New(3, 2);
  Fill(*src, 0, 0, 3, 2, Pattern);
  auto dst = New(8, 8);
  Copy(*dst, *src, 4, 5, 3, 2);
  EXPECT_TRUE(dst->IsStale());
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The 3 x 2 source lands on x 4 to 6 and y 5 to 6; (5, 6), for instance, must show
      // Pattern(1, 1), which is {30, 30, 77, 255}.
      const bool inside = x >= 4 && x < 7 && y >= 5 && y < 7;
      ASSERT_EQ(At(*dst, x, y), inside ? Pattern(x - 4, y - 5) : kClearPixel) << x << "," << y;
    }
  }
}

TEST_F(RestorableTest, ExtendKeepsTheContentsInPlace) {
  auto small = New(5, 5);
  Fill(*small, 0, 0, 5, 5, Pattern);
  std::shared_ptr<Image> big = small->Extend(20, 20);
  // This image did not come from New, so it is listed by hand for TearDown to dispose.
  images_.push_back(big);
  EXPECT_EQ(big->Width(), 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      ASSERT_EQ(At(*big, x, y), x < 5 && y < 5 ? Pattern(x, y) : kClearPixel) << x << "," << y;
    }
  }
  auto other = New(5, 5);
  // One smaller side is enough to be refused: 4 is below 5 although 20 is above it.
  EXPECT_EQ(PanicMessage([&] { other->Extend(4, 20); }),
            "restorable: the original size (5, 5) cannot be extended to (4, 20)");
}

TEST_F(RestorableTest, ClearAndMaskedWritesChangeOnlyTheirPixels) {
  auto image = New(4, 4);
  Fill(*image, 0, 0, 4, 4, [](int, int) { return kRedPixel; });
  image->ClearPixels(1, 1, 2, 2);
  // Row 0: green where the mask bit is set (pixels 1 and 3).
  std::vector<uint8_t> green;
  for (int i = 0; i < 4; ++i) green.insert(green.end(), kGreenPixel.begin(), kGreenPixel.end());
  image->ReplacePixels(Keep(green), Keep({0b1010}), 0, 0, 4, 1);
  // Pixels 0 and 2 keep the red of the first fill: the clear began at row 1, and the mask leaves
  // them out.
  const std::vector<RGBA> row0 = {kRedPixel, kGreenPixel, kRedPixel, kGreenPixel};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(At(*image, x, 0), row0[static_cast<size_t>(x)]) << x;
  for (int y = 1; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool cleared = x >= 1 && x <= 2 && y >= 1 && y <= 2;
      EXPECT_EQ(At(*image, x, y), cleared ? kClearPixel : kRedPixel) << x << "," << y;
    }
  }
}

TEST_F(RestorableTest, BadRectanglesStopTheProgram) {
  auto image = New(10, 10);
  // Twenty bytes are the right length for the 5 x 1 rectangles, so just their position is wrong: 6
  // + 5 = 11 passes the width of 10, and y = -1 lies above the image.
  const std::vector<uint8_t> pix(4 * 5, 1);
  struct Case {
    int x, y, w, h;
    const char* message;
  };
  const Case cases[] = {
      {0, 0, 0, 1, "restorable: width/height must be positive"},
      {0, 0, 1, -1, "restorable: width/height must be positive"},
      {6, 0, 5, 1, "restorable: out of range x: 6, y: 0, width: 5, height: 1"},
      {0, -1, 5, 1, "restorable: out of range x: 0, y: -1, width: 5, height: 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PanicMessage([&] { image->ReplacePixels(pix, {}, c.x, c.y, c.w, c.h); }), c.message);
  }
}

TEST_F(RestorableTest, DumpImagesWritesEveryImageAsPNG) {
  auto image = New(3, 2);
  Fill(*image, 0, 0, 3, 2, Pattern);
  const std::string dir = testing::TempDir() + "restorable_dump";
  std::filesystem::create_directories(dir);
  base::Result<> r = DumpImages(driver(), dir);
  ASSERT_TRUE(r) << r.error().Message();
  int pngs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) pngs += entry.path().extension() == ".png";
  // This is a lower bound, because files already in the directory would be counted as well.
  EXPECT_GE(pngs, 2) << "the image and the empty image";
  std::filesystem::remove_all(dir);
}

// With a driver whose device loses its textures, images keep what rebuilds
// them.
class RestoringTest : public RestorableTest {
 protected:
  bool restoring() const override { return true; }
};

TEST_F(RestoringTest, ALostDeviceRebuildsPixelsAndDrawsInOrder) {
  auto a = New(3, 2);
  Fill(*a, 0, 0, 3, 2, Pattern);
  EXPECT_FALSE(a->IsStale()) << "a whole write is kept";
  auto b = New(8, 8);
  Copy(*b, *a, 4, 5, 3, 2);
  EXPECT_FALSE(b->IsStale()) << "the draw is recorded";
  auto c = New(4, 4);
  Fill(*c, 1, 1, 2, 2, [](int, int) { return kGreenPixel; });
  // Ending the frame drops the test's upload bytes, so the rebuild has to work from what the
  // images themselves recorded. It must also rebuild a before b, whose draw reads a.
  EndFrame();

  driver().LoseDevice();
  base::Result<> r = RestoreIfNeeded(driver());
  ASSERT_TRUE(r) << r.error().Message();
  EXPECT_FALSE(driver().lost());

  // Read the new textures through a draw, so the read-back comes from the
  // GPU, not from what the images know.
  auto view = New(16, 16);
  Copy(*view, *b, 0, 0, 8, 8);
  Copy(*view, *c, 8, 8, 4, 4);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      RGBA want = kClearPixel;
      if (x >= 4 && x < 7 && y >= 5 && y < 7) want = Pattern(x - 4, y - 5);
      // c is copied to (8, 8) and its green block starts at (1, 1), hence 9 and 10 on both axes.
      if (x >= 9 && x < 11 && y >= 9 && y < 11) want = kGreenPixel;
      ASSERT_EQ(At(*view, x, y), want) << x << "," << y;
    }
  }
}

TEST_F(RestoringTest, WritingASourceMakesItsDependantsStale) {
  auto a = New(3, 2);
  Fill(*a, 0, 0, 3, 2, Pattern);
  auto b = New(8, 8);
  Copy(*b, *a, 0, 0, 3, 2);
  ASSERT_FALSE(b->IsStale());
  // Replaying b's recorded draw would now read the changed a and give the wrong pixels, so the
  // write marks b stale.
  Fill(*a, 0, 0, 1, 1, [](int, int) { return kRedPixel; });
  EXPECT_TRUE(b->IsStale());
  // The frame's end reads it back, so it can be rebuilt again.
  driver().ClearCounts();
  EndFrame();
  EXPECT_FALSE(b->IsStale());
  EXPECT_GE(driver().counts().reads, 1);

  auto d = New(8, 8);
  Copy(*d, *b, 0, 0, 8, 8);
  ASSERT_FALSE(d->IsStale());
  // Without b, the draw recorded in d has no source left to replay from.
  b->Dispose();
  EXPECT_TRUE(d->IsStale()) << "disposing a source";
}

// Quads drawn at once are recorded as draws of one quad each: a lost
// device rebuilds every one of them, and more quads than the record holds
// make the image stale as that many single draws do.
TEST_F(RestoringTest, QuadsDrawnAtOnceAreRecordedOneByOne) {
  auto a = New(3, 2);
  Fill(*a, 0, 0, 3, 2, Pattern);
  const auto [sw, sh] = a->InternalSize();
  // Quad k copies a's pixel (k % 3, 0) to (k % 8, 0).
  auto quads = [&](size_t n) {
    std::vector<float> v;
    const float v1 = 1.0f / static_cast<float>(sh);
    for (size_t k = 0; k < n; ++k) {
      const auto dx = static_cast<float>(k % 8);
      // Quad 4, for example, reads texel 1, with u from 1 / sw to 2 / sw, and writes column 4.
      const float u0 = static_cast<float>(k % 3) / static_cast<float>(sw);
      const float u1 = static_cast<float>(k % 3 + 1) / static_cast<float>(sw);
      const float q[] = {dx, 0, u0, 0, 1, 1, 1, 1, dx + 1, 0, u1, 0,  1, 1, 1, 1,
                         dx, 1, u0, v1, 1, 1, 1, 1, dx + 1, 1, u1, v1, 1, 1, 1, 1};
      v.insert(v.end(), std::begin(q), std::end(q));
    }
    return v;
  };
  struct Case {
    size_t quads;
    bool stale;
  };
  std::vector<std::shared_ptr<Image>> drawn;
  // Five quads fit the history; 1025 are one more than the 1024 it holds. The columns wrap at 8,
  // so the long run keeps drawing over the same row and stays inside the image.
  for (const Case& c : {Case{5, false}, Case{MaxDrawTrianglesHistoryCount + 1, true}}) {
    auto b = New(8, 8);
    const auto [dw, dh] = b->InternalSize();
    b->DrawQuads(*a, quads(c.quads), affine::Identity(),
                 {.Mode = graphicsdriver::CompositeModeCopy,
                  .DstRegion = {0, 0, static_cast<float>(dw), static_cast<float>(dh)}});
    EXPECT_EQ(b->IsStale(), c.stale) << c.quads << " quads";
    drawn.push_back(b);
  }
  // The stale second image is read back here, so its pixels are known when the device is lost.
  EndFrame();

  driver().LoseDevice();
  base::Result<> r = RestoreIfNeeded(driver());
  ASSERT_TRUE(r) << r.error().Message();
  // Read through a draw, so the pixels come from the rebuilt texture.
  auto view = New(8, 8);
  Copy(*view, *drawn[0], 0, 0, 8, 8);
  for (int x = 0; x < 8; ++x) {
    // Columns 0 to 4 show source pixels 0, 1, 2, 0 and 1; the last three columns were not drawn
    // and stay transparent.
    EXPECT_EQ(At(*view, x, 0), x < 5 ? Pattern(x % 3, 0) : kClearPixel) << x;
  }
}

TEST_F(RestoringTest, APartWrittenAfterARecordedDrawStopsTheProgram) {
  auto a = New(3, 2);
  Fill(*a, 0, 0, 3, 2, Pattern);
  auto b = New(8, 8);
  Copy(*b, *a, 0, 0, 3, 2);
  // An image's record is its known pixels plus the draws made since, so a part written after a
  // draw fits neither place in that order and is refused.
  EXPECT_EQ(PanicMessage([&] { Fill(*b, 0, 0, 1, 1, Pattern); }),
            "restorable: ReplacePixels for a part after DrawTriangles is forbidden");
}

}  // namespace
}  // namespace veskel::restorable
