// Buffered images over the real atlas and OpenGL driver: the first-frame
// queue, the CPU copy of partial writes and reads, and the self-draw check.
#include "base/testing.h"
#include "veskel/internal/buffered/buffered.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.h"
#include "veskel/internal/buffered/delayed.h"
#include "veskel/internal/atlas/atlas.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/restorable/testing/gltesting.h"

namespace veskel::buffered {
namespace {

// GoogleTest takes ownership of the environment and sets it up before the first test, so a driver
// exists by the time a test calls Driver().
testing::Environment* const environment = testing::AddGlobalTestEnvironment(new restorable::GLEnvironment);

constexpr RGBA kZero{0, 0, 0, 0};
constexpr RGBA kRed{255, 0, 0, 255};
constexpr RGBA kBlue{0, 0, 255, 255};

restorable::CountingGraphics& Driver() { return restorable::GLEnvironment::Driver(); }

using base::PanicMessage;

// The pixels are premultiplied RGBA, 4 bytes each, as ReplacePixels expects: Solid(1, 2, c) gives
// 8 bytes.
std::vector<uint8_t> Solid(int w, int h, RGBA c) {
  std::vector<uint8_t> pix;
  for (int i = 0; i < w * h; ++i) pix.insert(pix.end(), c.begin(), c.end());
  return pix;
}

// Draws the whole of src as one unscaled quad whose top left corner lands on (dx, dy) of dst,
// through the public DrawTriangles. Before the first frame the call is therefore queued, and
// afterwards it resolves the pending writes of both images.
void Copy(Image& dst, Image& src, float dx, float dy) {
  const auto w = static_cast<float>(src.Width());
  const auto h = static_cast<float>(src.Height());
  std::span<float> v = graphicsdriver::QuadVertices(0, 0, w, h, 1, 0, 0, 1, dx, dy, 1, 1, 1, 1);
  dst.DrawTriangles({.Sources = {&src}}, v, graphicsdriver::QuadIndices, affine::Identity(),
                    {.Mode = graphicsdriver::CompositeModeCopy,
                     .DstRegion = {0, 0, static_cast<float>(dst.Width()), static_cast<float>(dst.Height())}});
}

RGBA At(Image& image, int x, int y) {
  base::Result<RGBA> c = image.At(Driver(), x, y);
  EXPECT_TRUE(c) << c.error().Message();
  // The fallback equals none of the colours the tests expect, so a failed read also fails the
  // caller's comparison.
  return c ? *c : RGBA{1, 2, 3, 4};
}

void Begin() {
  base::Result<> r = BeginFrame(Driver());
  ASSERT_TRUE(r) << r.error().Message();
}
void End() {
  // The frame has to end inside LockAndResetVertices, so its result is passed out through the
  // lambda.
  base::Result<> r = graphicsdriver::LockAndResetVertices([] { return EndFrame(Driver()); });
  ASSERT_TRUE(r) << r.error().Message();
}

// Runs first: the process has not begun a frame yet.
TEST(BufferedFirstFrameTest, OperationsBeforeTheFirstFrameRunInOrderAtIt) {
  auto src = NewImage(4, 4);
  auto dst = NewImage(8, 8);
  auto gone = NewImage(2, 2);
  std::vector<uint8_t> red = Solid(1, 1, kRed);
  src->ReplacePixels(red, 1, 2, 1, 1);
  red = Solid(1, 1, kBlue);  // the queued write keeps its own copy
  Copy(*dst, *src, 3, 3);
  src->ReplacePixels(Solid(1, 1, kBlue), 0, 0, 1, 1);  // after the draw: not in dst
  gone->MarkDisposed();
  EXPECT_EQ(src->AtlasImage(), nullptr) << "nothing runs before the first frame";

  // At has to return a value at once and so cannot be queued; with the queue not yet taken it
  // stops the program instead.
  EXPECT_EQ(PanicMessage([&] { (void)src->At(Driver(), 0, 0); }),
            "buffered: the command queue is not available yet at At");
  EXPECT_EQ(PanicMessage([&] { (void)src->DumpScreenshot(Driver(), "never.png", false); }),
            "buffered: the command queue is not available yet at Dump");

  Begin();
  ASSERT_NE(src->AtlasImage(), nullptr);
  // The draw shifted src by (3, 3), so the red pixel (1, 2) lands on (4, 5). Pixel (3, 3) shows
  // src's (0, 0), which turned blue only after the draw was queued.
  EXPECT_EQ(At(*dst, 4, 5), kRed);
  EXPECT_EQ(At(*dst, 3, 3), kZero);
  EXPECT_EQ(At(*src, 0, 0), kBlue);
  EXPECT_EQ(At(*src, 1, 2), kRed);
  End();
  // The atlas releases images at the frame after the disposal.
  Begin();
  EXPECT_TRUE(gone->AtlasImage()->IsDisposed());
  End();
  src->MarkDisposed();
  dst->MarkDisposed();
  // An empty frame, so that the two disposals above are carried out before the next test starts.
  Begin();
  End();
}

class BufferedTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each test body runs inside an open frame. The counters are cleared after Begin, so they
    // cover only what the body itself causes.
    Begin();
    Driver().ClearCounts();
  }
  void TearDown() override {
    End();
    // The images are disposed between frames, and the empty frame that follows lets the atlas
    // release them before the next test.
    for (const auto& image : images_) image->MarkDisposed();
    Begin();
    End();
  }
  // Images made here are remembered for TearDown, so a test need not dispose them itself.
  std::shared_ptr<Image> New(int w, int h) {
    images_.push_back(NewImage(w, h));
    return images_.back();
  }
  std::vector<std::shared_ptr<Image>> images_;
};

TEST_F(BufferedTest, PartialWritesAreServedFromTheCopyAndUploadedOnceWhenNeeded) {
  auto image = New(4, 4);
  image->ReplacePixels(Solid(1, 1, kRed), 2, 1, 1, 1);
  // A region one wide and two high, marking (0, 2) and (0, 3) in the mask beside the (2, 1)
  // written before.
  image->ReplacePixels(Solid(1, 2, kBlue), 0, 2, 1, 2);
  EXPECT_EQ(At(*image, 2, 1), kRed);
  EXPECT_EQ(At(*image, 0, 3), kBlue);
  EXPECT_EQ(Driver().counts().reads, 0) << "a written pixel needs no read-back";

  // Another pixel uploads the writes and reads the whole image back once.
  EXPECT_EQ(At(*image, 3, 3), kZero);
  const int reads = Driver().counts().reads;
  // How many driver reads one read-back takes is left open; the test only requires that there was
  // one and that the count then stays put.
  EXPECT_GT(reads, 0);
  EXPECT_EQ(At(*image, 2, 1), kRed);
  EXPECT_EQ(At(*image, 0, 2), kBlue);
  EXPECT_EQ(At(*image, 1, 1), kZero);
  EXPECT_EQ(Driver().counts().reads, reads) << "later reads come from the complete copy";

  // A write after the read-back keeps the copy complete and reaches the GPU
  // with the next draw from the image.
  image->ReplacePixels(Solid(1, 1, kBlue), 3, 3, 1, 1);
  EXPECT_EQ(At(*image, 3, 3), kBlue);
  EXPECT_EQ(At(*image, 1, 1), kZero);
  EXPECT_EQ(Driver().counts().reads, reads);
  auto copy = New(4, 4);
  Copy(*copy, *image, 0, 0);
  EXPECT_EQ(At(*copy, 3, 3), kBlue);
  EXPECT_EQ(At(*copy, 2, 1), kRed);
  // Counted again here because reading the pixels of `copy` needed a read-back of its own.
  const int afterCopy = Driver().counts().reads;
  EXPECT_EQ(At(*image, 3, 3), kBlue) << "the source keeps its copy";
  EXPECT_EQ(Driver().counts().reads, afterCopy);
}

TEST_F(BufferedTest, AWholeImageWriteDiscardsPendingWrites) {
  auto image = New(3, 2);
  image->ReplacePixels(Solid(1, 1, kRed), 1, 1, 1, 1);
  image->ReplacePixels(Solid(3, 2, kBlue), 0, 0, 3, 2);
  // A write of the full 3x2 region goes straight to the atlas and throws the red pixel away. No
  // CPU copy is left, so this read must come from the GPU, which the read count below confirms.
  EXPECT_EQ(At(*image, 1, 1), kBlue);
  EXPECT_EQ(At(*image, 0, 0), kBlue);
  EXPECT_GT(Driver().counts().reads, 0);
}

// Drawing onto an image with pending writes uploads them first (the draw
// then covers only part of it) and drops the copy.
TEST_F(BufferedTest, DrawingOntoAnImageUploadsItsPendingWritesAndDropsTheCopy) {
  auto dst = New(4, 4);
  auto src = New(1, 1);
  src->ReplacePixels(Solid(1, 1, kBlue), 0, 0, 1, 1);
  dst->ReplacePixels(Solid(1, 1, kRed), 0, 0, 1, 1);
  (void)At(*dst, 0, 0);
  // The 1x1 source covers only (2, 2), so the red pixel at (0, 0) survives only if it was uploaded
  // before the draw.
  Copy(*dst, *src, 2, 2);
  const int reads = Driver().counts().reads;
  EXPECT_EQ(At(*dst, 0, 0), kRed);
  EXPECT_EQ(At(*dst, 2, 2), kBlue);
  EXPECT_GT(Driver().counts().reads, reads) << "the draw dropped the copy";
}

TEST_F(BufferedTest, AFreshStateQueuesOperationsUntilItsFirstFrame) {
  // Closes the frame opened by SetUp, because the fresh state needs to begin one of its own.
  End();
  {
    base::FreshState<CreateState, SetCurrentState, DestroyState> fresh;
    auto image = NewImage(2, 2);
    // The copy of the state's queue must hold both the creation and this write, in that order: the
    // write needs the atlas image that the creation makes.
    image->ReplacePixels(Solid(1, 1, kRed), 1, 1, 1, 1);
    EXPECT_EQ(image->AtlasImage(), nullptr) << "queued, though the process's queue has run";
    Begin();
    ASSERT_NE(image->AtlasImage(), nullptr);
    EXPECT_EQ(At(*image, 1, 1), kRed);
    End();
    image->MarkDisposed();
  }
  // Opens a frame again for TearDown, which starts by ending one.
  Begin();
}

TEST_F(BufferedTest, MisuseStopsTheProgram) {
  auto image = New(2, 2);
  EXPECT_EQ(PanicMessage([&] { Copy(*image, *image, 0, 0); }),
            "buffered: Image.DrawTriangles: source images must be different from the receiver");
  // A 2x2 region needs 4 x 2 x 2 = 16 bytes.
  EXPECT_EQ(PanicMessage([&] { image->ReplacePixels(std::vector<uint8_t>(15), 0, 0, 2, 2); }),
            "buffered: len(pix) was 15 but must be 16");
  // The length of 16 is right here, so the check of the region is reached: x = 1 is more than 2 -
  // 2 = 0.
  EXPECT_EQ(PanicMessage([&] { image->ReplacePixels(std::vector<uint8_t>(16), 1, 0, 2, 2); }),
            "buffered: the region (1, 0) 2x2 is outside the 2x2 image");
}

}  // namespace
}  // namespace veskel::buffered
