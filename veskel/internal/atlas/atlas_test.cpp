// The atlas over the real OpenGL driver: placement on pages, page growth,
// borders, isolation, putting back, deferred disposal and the frame lock.
#include "base/testing.h"
#include "veskel/internal/atlas/atlas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/fatal.h"
#include "veskel/internal/atlas/state.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/restorable/restorable.h"
#include "veskel/internal/restorable/testing/gltesting.h"

namespace veskel::atlas {
namespace {

using restorable::RGBA;

// GoogleTest takes ownership of the environment, so nothing here deletes it. Registering it from a
// static's initialiser puts it in place before the tests run.
testing::Environment* const environment = testing::AddGlobalTestEnvironment(new restorable::GLEnvironment);

constexpr RGBA kRed{255, 0, 0, 255};
constexpr RGBA kGreen{0, 255, 0, 255};
constexpr RGBA kZero{0, 0, 0, 0};

// Neighbouring pixels differ, so a shifted copy shows up, and so does a transposed one: Pattern(2,
// 3) is {15, 16, 5, 255}, Pattern(3, 2) is {22, 11, 5, 255}. Red and green wrap at 256 on wide
// images; alpha stays 255, so no pixel can be mistaken for kZero.
RGBA Pattern(int x, int y) {
  return {static_cast<uint8_t>(x * 7 + 1), static_cast<uint8_t>(y * 5 + 1), static_cast<uint8_t>((x + y) % 200), 255};
}

using base::PanicMessage;

// Lays the pixels out row by row from y = 0, four bytes each and without padding, which gives the
// length ReplacePixels insists on: 80 bytes for a 4 x 5 image.
std::vector<uint8_t> Bytes(int w, int h, const std::function<RGBA(int, int)>& colour) {
  std::vector<uint8_t> pix;
  pix.reserve(4 * static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const RGBA c = colour(x, y);
      pix.insert(pix.end(), c.begin(), c.end());
    }
  }
  return pix;
}

// Every test runs inside an open frame and leaves no page behind.
class AtlasTest : public testing::Test {
 protected:
  // BeginFrame opens the frame lock. A test body has to leave it open again, because TearDown's
  // End waits for an open gate before closing it.
  void SetUp() override { Begin(); }

  // Disposal is deferred, so marking the images is not enough: the Begin after it runs the queued
  // actions and frees the pages. The last End closes the gate again, because the next SetUp opens
  // it and opening an open gate is fatal.
  void TearDown() override {
    End();
    for (const auto& image : images_) image->MarkDisposed();
    images_.clear();
    Begin();
    End();
    EXPECT_TRUE(Pages().empty()) << "a page outlived its images";
    // The next test's frame.
  }

  static graphicsdriver::Graphics& driver() { return restorable::GLEnvironment::Driver(); }

  void Begin() {
    base::Result<> r = BeginFrame(driver());
    ASSERT_TRUE(r) << r.error().Message();
  }
  void End() {
    base::Result<> r = graphicsdriver::LockAndResetVertices([] { return EndFrame(driver()); });
    ASSERT_TRUE(r) << r.error().Message();
  }
  // Begin is where queued disposals run and where images that were a source for long enough go
  // back onto a page, so tests look for both effects after this call.
  void NextFrame() {
    End();
    Begin();
  }

  std::shared_ptr<Image> New(int w, int h) {
    images_.push_back(NewImage(w, h));
    return images_.back();
  }
  std::shared_ptr<Image> Filled(int w, int h, const std::function<RGBA(int, int)>& colour) {
    auto image = New(w, h);
    image->ReplacePixels(Bytes(w, h, colour), {});
    return image;
  }

  // Draws src's pixels (sx, sy)-(sx + w, sy + h) at (dx, dy) of dst.
  static void Draw(Image& dst, Image& src, float dx, float dy, float sx, float sy, float w, float h,
                   graphicsdriver::CompositeMode mode = graphicsdriver::CompositeModeCopy) {
    // The identity matrix and a colour scale of 1 leave size and colours alone, and snapping does
    // not move a whole-number position, so pixels land exactly where the tests expect them.
    std::span<float> v = graphicsdriver::QuadVertices(sx, sy, sx + w, sy + h, 1, 0, 0, 1, dx, dy, 1, 1, 1, 1);
    dst.DrawTriangles({.Sources = {&src}}, v, graphicsdriver::QuadIndices, affine::Identity(),
                      {.Mode = mode,
                       .DstRegion = {0, 0, static_cast<float>(dst.Width()), static_cast<float>(dst.Height())}});
  }

  std::vector<RGBA> PixelsOf(Image& image) {
    base::Result<std::vector<uint8_t>> pix = image.Pixels(driver());
    EXPECT_TRUE(pix) << pix.error().Message();
    std::vector<RGBA> out;
    if (!pix) return out;
    for (size_t i = 0; i < pix->size(); i += 4) out.push_back({(*pix)[i], (*pix)[i + 1], (*pix)[i + 2], (*pix)[i + 3]});
    return out;
  }

  static std::vector<RGBA> Expected(int w, int h, const std::function<RGBA(int, int)>& colour) {
    std::vector<RGBA> out;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) out.push_back(colour(x, y));
    }
    return out;
  }

  // A pixel of the texture the image lives in.
  RGBA TextureAt(restorable::Image& texture, int x, int y) {
    base::Result<RGBA> c = texture.At(driver(), x, y);
    EXPECT_TRUE(c) << c.error().Message();
    // Neither transparent nor a colour the tests use, so a failed read cannot pass a comparison
    // with kZero.
    return c ? *c : RGBA{1, 2, 3, 4};
  }

  // The one-pixel ring around the image's bordered rectangle's inside,
  // that is the border itself, must be transparent.
  ::testing::AssertionResult BorderIsTransparent(restorable::Image& texture, const packing::Rect& r) {
    // The rectangle includes the border, as PageRegion does: a 5 x 4 image has a 7 x 6 one, of
    // which the 22 edge pixels are checked and the 20 inside skipped.
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) {
        const bool border = x == r.x || y == r.y || x == r.x + r.width - 1 || y == r.y + r.height - 1;
        if (border && TextureAt(texture, x, y) != kZero) {
          return ::testing::AssertionFailure() << "border pixel " << x << "," << y << " is not transparent";
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  std::vector<std::shared_ptr<Image>> images_;
};

TEST_F(AtlasTest, TheFirstImageMakesAPageThatFitsItsBorderedSize) {
  // The border adds two pixels to a side: 1022 + 2 = 1024 just fits the smallest page, 1023 + 2 =
  // 1025 doubles it to 2048, and 10 still gets 1024.
  const std::pair<int, int> cases[] = {{1022, 1024}, {1023, 2048}, {10, 1024}};
  for (const auto& [side, page] : cases) {
    auto image = Filled(side, side, [](int, int) { return kRed; });
    ASSERT_EQ(Pages().size(), 1u) << side;
    EXPECT_EQ(Pages()[0].Side, page) << side;
    EXPECT_EQ(Pages()[0].UsedArea, int64_t{side + 2} * (side + 2));
    EXPECT_EQ(image->PageRegion(), (packing::Rect{0, 0, side + 2, side + 2}));
    // The fixture's list still holds the image, so it is the disposal that empties the page, not a
    // lost reference. The next round depends on it to start without a page and land at (0, 0).
    image->MarkDisposed();
    NextFrame();
    EXPECT_TRUE(Pages().empty()) << "the last image leaving releases the page";
  }
}

TEST_F(AtlasTest, ASecondImageThatDoesNotFitGrowsThePageKeepingItsContents) {
  // With its border an image is 522 on a side. Two of them need 1044 in one direction, which a
  // page of 1024 cannot give.
  auto a = Filled(520, 520, Pattern);
  restorable::Image* before = a->Texture();
  ASSERT_EQ(Pages().size(), 1u);
  ASSERT_EQ(Pages()[0].Side, 1024);
  auto b = Filled(520, 520, [](int x, int y) { return Pattern(y, x); });
  ASSERT_EQ(Pages().size(), 1u) << "the page grows instead of a new one being made";
  EXPECT_EQ(Pages()[0].Side, 2048);
  EXPECT_EQ(a->Texture(), b->Texture());
  EXPECT_NE(a->Texture(), before) << "the texture is replaced by a larger copy";
  EXPECT_EQ(a->PageRegion(), (packing::Rect{0, 0, 522, 522}));
  EXPECT_EQ(PixelsOf(*a), Expected(520, 520, Pattern));
  EXPECT_EQ(PixelsOf(*b), Expected(520, 520, [](int x, int y) { return Pattern(y, x); }));
  EXPECT_TRUE(BorderIsTransparent(*a->Texture(), *a->PageRegion()));
}

TEST_F(AtlasTest, BordersStayTransparentThroughWritesMasksAndClears) {
  auto a = Filled(5, 4, [](int, int) { return kRed; });
  auto b = Filled(3, 3, [](int, int) { return kGreen; });
  auto c = Filled(4, 1, [](int, int) { return kRed; });
  ASSERT_EQ(Pages().size(), 1u);
  // Green where the mask is set: pixels 1 and 3.
  c->ReplacePixels(Bytes(4, 1, [](int, int) { return kGreen; }), std::vector<uint8_t>{0b1010});
  EXPECT_EQ(PixelsOf(*c), (std::vector<RGBA>{kRed, kGreen, kRed, kGreen}));
  EXPECT_EQ(PixelsOf(*a), Expected(5, 4, [](int, int) { return kRed; }));
  EXPECT_EQ(PixelsOf(*b), Expected(3, 3, [](int, int) { return kGreen; }));
  restorable::Image& page = *a->Texture();
  for (const auto& image : {a, b, c}) {
    SCOPED_TRACE(image->Width());
    ASSERT_TRUE(image->PageRegion());
    EXPECT_TRUE(BorderIsTransparent(page, *image->PageRegion()));
  }
  // Replacing with no pixels clears the image, border included.
  b->ReplacePixels({}, {});
  EXPECT_EQ(PixelsOf(*b), Expected(3, 3, [](int, int) { return kZero; }));
  EXPECT_TRUE(BorderIsTransparent(page, *b->PageRegion()));
}

TEST_F(AtlasTest, AnImageWithoutTextureReadsZerosAndAClearGivesItNone) {
  auto image = New(3, 2);
  // There is nothing to clear yet, so no texture is made; the read below still has to deliver six
  // zero pixels.
  image->ReplacePixels({}, {});
  EXPECT_EQ(image->Texture(), nullptr);
  EXPECT_EQ(PixelsOf(*image), Expected(3, 2, [](int, int) { return kZero; }));
}

TEST_F(AtlasTest, DrawingOntoAPagedImageIsolatesItWithItsContents) {
  auto a = Filled(6, 6, Pattern);
  auto b = Filled(4, 4, [](int, int) { return kGreen; });
  auto green = Filled(2, 2, [](int, int) { return kGreen; });
  // Page and region are taken before the draw, in which the image gives both up. The page can
  // still be read afterwards because the other two images stay on it.
  restorable::Image* page = a->Texture();
  const packing::Rect left = *a->PageRegion();

  Draw(*a, *green, 1, 1, 0, 0, 2, 2);
  EXPECT_FALSE(a->PageRegion()) << "a destination leaves its page";
  EXPECT_NE(a->Texture(), page);
  EXPECT_EQ(PixelsOf(*a), Expected(6, 6, [](int x, int y) {
              return x >= 1 && x < 3 && y >= 1 && y < 3 ? kGreen : Pattern(x, y);
            }));
  // The place it left is 8 x 8, border included. An image put there later must not find old pixels
  // in its own border.
  for (int y = left.y; y < left.y + left.height; ++y) {
    for (int x = left.x; x < left.x + left.width; ++x) {
      ASSERT_EQ(TextureAt(*page, x, y), kZero) << "the region it left is cleared at " << x << "," << y;
    }
  }
  EXPECT_EQ(b->Texture(), page);
  EXPECT_EQ(PixelsOf(*b), Expected(4, 4, [](int, int) { return kGreen; }));
  // Its own texture has a border too.
  EXPECT_TRUE(BorderIsTransparent(*a->Texture(), {0, 0, 8, 8}));
}

TEST_F(AtlasTest, ADrawnImageReturnsToAPageAfterEnoughFramesAsASource) {
  struct Case {
    const char* name;
    bool startOnPage;  // isolated from a page: twice the frames
    int frames;
  };
  // The frame counts are those of PutBackThreshold: 10 for an isolated count of 0, and 10 x 2 = 20
  // for a count of 1.
  const Case cases[] = {{"NeverOnAPage", false, 10}, {"IsolatedFromAPage", true, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto red = Filled(2, 2, [](int, int) { return kRed; });
    auto image = c.startOnPage ? Filled(4, 4, Pattern) : New(4, 4);
    // Clearing gives the image no texture, so the draw below is what makes one, and it is the
    // image's own rather than a page's.
    if (!c.startOnPage) image->ReplacePixels({}, {});
    Draw(*image, *red, 0, 0, 0, 0, 2, 2);
    ASSERT_FALSE(image->PageRegion());
    auto sink = New(8, 8);
    for (int frame = 1; frame <= c.frames; ++frame) {
      // Many draws in one frame count one frame; a frame without it counts
      // none.
      Draw(*sink, *image, 0, 0, 0, 0, 4, 4);
      Draw(*sink, *image, 4, 4, 0, 0, 4, 4);
      NextFrame();
      // An idle frame must neither add to the count nor reset it: had it counted, the image would
      // be back one pass early.
      if (frame == 3) NextFrame();
      // The return happens in the BeginFrame inside NextFrame, which is why the check comes after
      // it. Until the last pass the image must still be off the page.
      ASSERT_EQ(image->PageRegion().has_value(), frame == c.frames) << "frame " << frame;
    }
    EXPECT_EQ(PixelsOf(*image), Expected(4, 4, [&](int x, int y) {
                return x < 2 && y < 2 ? kRed : c.startOnPage ? Pattern(x, y) : kZero;
              }));
    EXPECT_TRUE(BorderIsTransparent(*image->Texture(), *image->PageRegion()));
  }
}

TEST_F(AtlasTest, AVolatileImageLeavesItsPageAndStaysOff) {
  auto image = Filled(4, 4, Pattern);
  auto other = Filled(4, 4, [](int, int) { return kGreen; });
  ASSERT_TRUE(image->PageRegion());
  // Volatility belongs to a whole texture, so the image moves to one of its own and its former
  // neighbour on the page must not be affected.
  image->SetVolatile(true);
  EXPECT_FALSE(image->PageRegion());
  ASSERT_NE(image->Texture(), nullptr);
  EXPECT_TRUE(image->Texture()->IsVolatile());
  EXPECT_FALSE(other->Texture()->IsVolatile()) << "the page is not volatile";
  auto sink = New(8, 8);
  for (int frame = 0; frame < 12; ++frame) {
    Draw(*sink, *image, 0, 0, 0, 0, 4, 4);
    NextFrame();
  }
  EXPECT_FALSE(image->PageRegion()) << "a volatile image is never put back";
}

TEST_F(AtlasTest, DisposalWaitsForTheNextFrame) {
  auto a = Filled(4, 4, [](int, int) { return kRed; });
  auto b = Filled(4, 4, [](int, int) { return kGreen; });
  const packing::Rect region = *b->PageRegion();
  restorable::Image* page = a->Texture();
  b->MarkDisposed();
  b->MarkDisposed();  // the second action finds it disposed
  EXPECT_FALSE(b->IsDisposed());
  EXPECT_EQ(PixelsOf(*b), Expected(4, 4, [](int, int) { return kGreen; })) << "still there until BeginFrame";
  NextFrame();
  EXPECT_TRUE(b->IsDisposed());
  EXPECT_EQ(b->Texture(), nullptr);
  ASSERT_EQ(Pages().size(), 1u) << "a still holds the page";
  // The page can be read because the first image keeps it alive; the 6 x 6 place of the disposed
  // one must have been cleared.
  for (int y = region.y; y < region.y + region.height; ++y) {
    for (int x = region.x; x < region.x + region.width; ++x) ASSERT_EQ(TextureAt(*page, x, y), kZero);
  }

  // Dropping the last reference releases the place the same way.
  images_.erase(images_.begin());
  // The fixture's list held the other reference, so only now is the image gone. Its page still
  // stands until the next BeginFrame runs the deferred release.
  a.reset();
  ASSERT_EQ(Pages().size(), 1u);
  NextFrame();
  EXPECT_TRUE(Pages().empty());

  auto c = Filled(1, 1, [](int, int) { return kRed; });
  EXPECT_EQ(PanicMessage([&] { Draw(*b, *c, 0, 0, 0, 0, 1, 1); }),
            "atlas: the drawing target image must not be disposed (DrawTriangles)");
  EXPECT_EQ(PanicMessage([&] { Draw(*c, *b, 0, 0, 0, 0, 1, 1); }),
            "atlas: the drawing source image must not be disposed (DrawTriangles)");
  EXPECT_EQ(PanicMessage([&] { b->ReplacePixels({}, {}); }), "atlas: the image must not be disposed at replacePixels");
}

TEST_F(AtlasTest, AScreenshotIsTheImageWithoutItsBorder) {
  auto red = Filled(2, 2, [](int, int) { return kRed; });
  auto image = New(7, 5);
  Draw(*image, *red, 0, 0, 0, 0, 2, 2);
  const std::string path = testing::TempDir() + "atlas_screenshot.png";
  base::Result<> r = image->DumpScreenshot(driver(), path, true);
  ASSERT_TRUE(r) << r.error().Message();
  std::ifstream file(path, std::ios::binary);
  // A PNG starts with 8 signature bytes, 4 of chunk length and 4 of chunk type, so the width is at
  // 16, the height at 20, and 24 bytes reach the height's end.
  std::vector<unsigned char> head(24);
  ASSERT_TRUE(file.read(reinterpret_cast<char*>(head.data()), 24));
  // The PNG signature, then the header chunk's big-endian width and height.
  EXPECT_EQ(std::vector<unsigned char>(head.begin() + 1, head.begin() + 4), (std::vector<unsigned char>{'P', 'N', 'G'}));
  const auto be32 = [&](size_t at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
  // With its border the texture is 9 x 7, so 7 and 5 show that the border was cut off.
  EXPECT_EQ(be32(16), 7);
  EXPECT_EQ(be32(20), 5);
  file.close();
  std::remove(path.c_str());
}

TEST_F(AtlasTest, MisuseStopsTheProgram) {
  auto a = Filled(4, 5, Pattern);
  EXPECT_EQ(PanicMessage([&] { a->ReplacePixels(std::vector<uint8_t>(4), {}); }), "atlas: len(p) must be 80 but 4");
  EXPECT_EQ(PanicMessage([&] { a->ReplacePixels({}, std::vector<uint8_t>{1}); }),
            "atlas: mask must be nil when pix is nil");
  EXPECT_EQ(PanicMessage([&] { Draw(*a, *a, 0, 0, 0, 0, 1, 1); }),
            "atlas: Image.DrawTriangles: source must be different from the receiver");
}

TEST_F(AtlasTest, ADrawFromAnotherThreadWaitsBetweenFrames) {
  auto src = Filled(2, 2, [](int, int) { return kRed; });
  auto dst = New(4, 4);
  End();
  std::thread background([&] { Draw(*dst, *src, 1, 1, 0, 0, 2, 2); });
  // Returns once the thread is counted as a waiter, so the check below needs no sleep and does not
  // race with the draw.
  AwaitFrameLockWaiters(1);
  // Held at the lock: nothing of the draw has happened.
  EXPECT_EQ(dst->Texture(), nullptr);
  Begin();
  background.join();
  EXPECT_NE(dst->Texture(), nullptr);
  EXPECT_EQ(PixelsOf(*dst), Expected(4, 4, [](int x, int y) {
              return x >= 1 && x < 3 && y >= 1 && y < 3 ? kRed : kZero;
            }));
}

// While another lock stands in for the frame lock, draws go through without
// taking it; the frame cannot end meanwhile, and ending a stand-in that was
// not begun is a fault.
TEST_F(AtlasTest, WhileALockStandsInForTheFrameLockDrawsDoNotTakeIt) {
  auto src = Filled(2, 2, [](int, int) { return kRed; });
  auto mine = New(4, 4);
  StandInForFrameLock();
  // The gate closed by another hand: a draw that took it would wait.
  CurrentState().FrameLock.Lock();
  // Returning at all is the result: a draw that tried the closed gate would hang the test.
  Draw(*mine, *src, 0, 0, 0, 0, 2, 2);
  CurrentState().FrameLock.Unlock();
  // EndFrame looks at the flag before it touches the gate, so after this panic the frame is still
  // open and the test can go on.
  EXPECT_EQ(PanicMessage([&] { (void)EndFrame(driver()); }),
            "atlas: the frame cannot end while its lock is stood in for");
  EndFrameLockStandIn();
  EXPECT_EQ(PixelsOf(*mine), Expected(4, 4, [](int x, int y) { return x < 2 && y < 2 ? kRed : kZero; }));
  EXPECT_EQ(PanicMessage([] { EndFrameLockStandIn(); }), "atlas: the frame lock's stand-in ends without one");
}

}  // namespace
}  // namespace veskel::atlas
