/*
 * Tests how draws, pixel uploads, reads, and the creation and disposal of images and shaders are
 * queued, merged and batched, and what reaches the graphics driver when the queue is flushed. A
 * test queues work, calls FlushCommands or ReadPixels, and then compares the calls, draws and
 * uploads that a recording driver kept. Image and shader creation is queued too, so the fixtures
 * flush and clear the record before a test body starts. The queue and the rendering thread belong
 * to the current state, so a test that switches either one puts it back before TearDown flushes.
 */
#include "veskel/internal/graphicscommand/graphicscommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/fatal.h"
#include "base/testing.h"
#include "veskel/internal/graphicscommand/recording_graphics.h"
#include "veskel/internal/graphicscommand/rendering_thread.h"
#include "veskel/internal/graphicscommand/state.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/shaderir/program.h"
#include "veskel/internal/thread/thread.h"

namespace veskel::graphicscommand {
namespace {

using base::PanicMessage;

using graphicsdriver::Region;
using Strings = std::vector<std::string>;

// The four vertices of the destination box (x0, y0)-(x1, y1).
std::vector<float> Quad(float x0, float y0, float x1, float y1) {
  // Eight floats make a vertex: position, corner in 0 to 1, then four ones. The corners run top
  // left, top right, bottom left, bottom right, which is the order the indices 0, 1, 2, 1, 2, 3
  // expect.
  return {x0, y0, 0, 0, 1, 1, 1, 1, x1, y0, 1, 0, 1, 1, 1, 1, x0, y1, 0, 1, 1, 1, 1, 1, x1, y1, 1, 1, 1, 1, 1, 1};
}

// Copied into a vector so that a test can replace or lengthen the indices of one draw.
std::vector<uint16_t> QuadIndices() {
  return {graphicsdriver::QuadIndices.begin(), graphicsdriver::QuadIndices.end()};
}

// Every argument of one draw; Base() gives a plain textured quad.
struct Draw {
  // Not owned, like the image and shader pointers in Bindings: they must be alive when Run is
  // called. After that the queue keeps its own hold on them until the flush.
  Image* Dst = nullptr;
  // Run points its uniforms at Uniforms.
  graphicscommand::Bindings Bindings;
  // Run puts these over whatever Bindings.Uniforms holds, so tests change uniforms here and not in
  // Bindings.
  std::vector<std::vector<float>> Uniforms;
  std::vector<float> Vertices = Quad(0, 0, 8, 8);
  std::vector<uint16_t> Indices = QuadIndices();
  affine::ColorMPtr ColorM = affine::Identity();
  // Both regions are in pixels and cover the whole of the fixture's 64 x 64 destination and 16 x
  // 16 source.
  graphicsdriver::DrawState State{.DstRegion = {0, 0, 64, 64}, .SrcRegion = {0, 0, 16, 16}};

  // Works on a copy of the bindings, so one Draw can be run, altered and run again; the tests of
  // merging vary a single property this way.
  void Run() const {
    graphicscommand::Bindings bindings = Bindings;
    bindings.Uniforms = Uniforms;
    Dst->DrawTriangles(bindings, Vertices, Indices, ColorM, State);
  }
};

// Each test draws through a queue of its own, not the process's.
class CommandQueueTest : public ::testing::Test {
 protected:
  // The flush creates the driver images, which IDOf needs, and keeps those creations out of the
  // calls a test compares.
  void SetUp() override {
    dst_ = NewImage(64, 64);
    src_ = NewImage(16, 16);
    src2_ = NewImage(16, 16);
    Flush();
  }

  // Leaves the queue empty for the next test.
  void TearDown() override { EXPECT_TRUE(FlushCommands(driver_)); }

  // Flushes and forgets what the driver recorded so far.
  void Flush() {
    // An ASSERT leaves only the function it stands in, so a failure here skips ClearCalls and
    // marks the test failed, but the test's body goes on.
    ASSERT_TRUE(FlushCommands(driver_));
    driver_.ClearCalls();
  }

  // Sets no shader and fills the first source slot only. Two unchanged draws from here are equal
  // in all that the merge compares.
  Draw Base() const {
    Draw d;
    d.Dst = dst_.get();
    d.Bindings.Sources[0] = src_.get();
    return d;
  }

  // Valid only after a flush has created the driver image; before that, and after a flushed
  // Dispose, DriverImage() is null.
  graphicsdriver::ImageID IDOf(const std::shared_ptr<Image>& image) const { return image->DriverImage()->ID(); }

  // Declared first, so it is destroyed last: the images and the driver below go away while this
  // state still exists.
  base::FreshState<CreateState, SetCurrentState, DestroyState> state_;
  RecordingGraphics driver_;
  std::shared_ptr<Image> dst_;
  std::shared_ptr<Image> src_;
  std::shared_ptr<Image> src2_;
};

// The draws differ in their vertices alone, which does not hinder a merge: 6 + 6 indices become
// one command of 12.
TEST_F(CommandQueueTest, EqualQuadsBecomeOneCommand) {
  Draw d = Base();
  d.Run();
  d.Vertices = Quad(8, 0, 16, 8);
  d.Run();
  ASSERT_TRUE(FlushCommands(driver_));

  EXPECT_EQ(driver_.Calls(), (Strings{"Begin", "SetVertices", "DrawTriangles", "End"}));
  ASSERT_EQ(driver_.Draws().size(), 1u);
  EXPECT_EQ(driver_.Draws()[0].IndexLen, 12);
  EXPECT_EQ(driver_.Draws()[0].IndexOffset, 0);
  EXPECT_EQ(driver_.Draws()[0].Dst, IDOf(dst_));
  // Slots without an image are passed as 0.
  EXPECT_EQ(driver_.Draws()[0].Sources, (graphicsdriver::ImageIDs{IDOf(src_), 0, 0, 0}));
  ASSERT_EQ(driver_.VertexUploads().size(), 1u);
  // The second quad's indices are raised by 4 because the first quad already holds vertices 0 to 3
  // of the shared upload.
  EXPECT_EQ(driver_.VertexUploads()[0].Indices, (std::vector<uint16_t>{0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7}));
  std::vector<float> vertices = Quad(0, 0, 8, 8);
  const std::vector<float> second = Quad(8, 0, 16, 8);
  vertices.insert(vertices.end(), second.begin(), second.end());
  EXPECT_EQ(driver_.VertexUploads()[0].Vertices, vertices);
  // Nothing was drawn onto a screen image, so End is told not to present.
  EXPECT_EQ(driver_.Presents(), std::vector<bool>{false});
}

// With no current state, calls fall back to the process's own queue. The test flushes each queue
// in turn and checks that the work waiting in the other one stays there.
TEST_F(CommandQueueTest, DrawsWaitInTheCurrentStatesQueueOnly) {
  Base().Run();
  SetCurrentState(nullptr);
  ASSERT_TRUE(FlushCommands(driver_));
  EXPECT_TRUE(driver_.Draws().empty());
  auto process = NewImage(8, 8);  // waits in the process's queue

  SetCurrentState(&*state_);
  ASSERT_TRUE(FlushCommands(driver_));
  EXPECT_EQ(driver_.Draws().size(), 1u);
  // The creation was queued under the process, so flushing this state's queue must not have run
  // it.
  EXPECT_EQ(process->DriverImage(), nullptr);
  SetCurrentState(nullptr);
  ASSERT_TRUE(FlushCommands(driver_));
  EXPECT_NE(process->DriverImage(), nullptr);
  // TearDown has to flush the fixture's queue, so its state is made current again.
  SetCurrentState(&*state_);
}

TEST_F(CommandQueueTest, TheRenderingThreadIsTheCurrentStates) {
  // Nobody runs this thread's Loop; it serves only to be compared by pointer, so nothing may be
  // flushed while it is set.
  auto thread = std::make_shared<thread::OSThread>();
  SetRenderingThread(thread);
  EXPECT_EQ(RenderingThread(), thread);
  SetCurrentState(nullptr);
  EXPECT_NE(RenderingThread(), thread);
  SetCurrentState(&*state_);
  // Taken out before TearDown, whose flush would otherwise be handed to a thread that nobody
  // serves.
  SetRenderingThread(nullptr);
}

// The two matrices are separate objects, so this merge rests on comparing their elements and not
// on the pointers.
TEST_F(CommandQueueTest, EqualMatricesMadeApartMerge) {
  Draw d = Base();
  d.ColorM = affine::Identity()->Scale(1, 0.5f, 1, 1);
  d.Run();
  d.ColorM = affine::Identity()->Scale(1, 0.5f, 1, 1);
  d.Run();
  ASSERT_TRUE(FlushCommands(driver_));
  ASSERT_EQ(driver_.Draws().size(), 1u);
  EXPECT_FALSE(driver_.Draws()[0].ColorIsIdentity);
  // Element 5 of the 4 x 4 body is row 1, column 1 whichever way it is laid out: the second of the
  // four scales.
  EXPECT_EQ(driver_.Draws()[0].ColorBody[5], 0.5f);
}

// One matrix object draws the same however its draws are split, so it
// merges with itself without a comparison of its elements, NaN included;
// two equal-looking matrices with a NaN made apart do not compare equal.
TEST_F(CommandQueueTest, AMatrixMergesWithItselfEvenWithANaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    bool shared;
    size_t draws;
  } cases[] = {{"one object", true, 1}, {"made apart", false, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Flush();
    Draw d = Base();
    d.ColorM = affine::Identity()->Scale(1, nan, 1, 1);
    d.Run();
    // Replacing the matrix by one built the same way leaves the NaN as the only reason for the
    // draws to stay apart, since NaN compares unequal to NaN.
    if (!c.shared) d.ColorM = affine::Identity()->Scale(1, nan, 1, 1);
    d.Vertices = Quad(30, 30, 40, 40);
    d.Run();
    ASSERT_TRUE(FlushCommands(driver_));
    EXPECT_EQ(driver_.Draws().size(), c.draws);
  }
}

// Each case alters one property between two draws that would otherwise merge. Commands split, yet
// the vertex data stays together, since a new command does not need a new batch.
TEST_F(CommandQueueTest, DifferentStateStartsANewCommand) {
  auto other = NewImage(64, 64);
  const struct {
    std::string name;
    std::function<void(Draw&)> change;
    // Needed for NaN: were only the second draw changed, 0 against NaN would split them like any
    // other difference and prove nothing about NaN against NaN.
    bool both = false;  // changed in both draws
  } cases[] = {
      {"source", [&](Draw& d) { d.Bindings.Sources[0] = src2_.get(); }},
      {"destination", [&](Draw& d) { d.Dst = other.get(); }},
      {"destination region", [](Draw& d) { d.State.DstRegion.Width = 32; }},
      {"source region", [](Draw& d) { d.State.SrcRegion.Y = 1; }},
      {"colour matrix", [](Draw& d) { d.ColorM = affine::Identity()->Translate(0.25f, 0, 0, 0); }},
      {"mode", [](Draw& d) { d.State.Mode = graphicsdriver::CompositeModeCopy; }},
      {"filter", [](Draw& d) { d.State.Filter = graphicsdriver::FilterLinear; }},
      {"address", [](Draw& d) { d.State.Address = graphicsdriver::AddressRepeat; }},
      {"even-odd on", [](Draw& d) { d.State.EvenOdd = true; }},
      // A NaN never equals, not even itself.
      {"NaN region", [](Draw& d) { d.State.DstRegion.X = std::numeric_limits<float>::quiet_NaN(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Also runs the creation of the extra destination image in the first case, so it is not in the
    // record that follows.
    Flush();
    Draw d = Base();
    if (c.both) c.change(d);
    d.Run();
    d.Vertices = Quad(30, 30, 40, 40);
    c.change(d);
    d.Run();
    ASSERT_TRUE(FlushCommands(driver_));

    ASSERT_EQ(driver_.Draws().size(), 2u);
    EXPECT_EQ(driver_.Draws()[0].IndexLen, 6);
    EXPECT_EQ(driver_.Draws()[1].IndexLen, 6);
    // Offsets count indices, not vertices: the second draw starts after the first one's six.
    EXPECT_EQ(driver_.Draws()[1].IndexOffset, 6);
    // Still one batch: the second draw's indices follow the first's vertices.
    ASSERT_EQ(driver_.VertexUploads().size(), 1u);
    EXPECT_EQ(driver_.VertexUploads()[0].Indices, (std::vector<uint16_t>{0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7}));
  }
}

// Even-odd filling counts crossings, so overlapping shapes in one command would cancel each other
// out. The draws may merge only if their boxes are at least one pixel apart on some axis. To the
// left, a right edge at -1 merges because 0 < -1 + 1 is false, while -0.5 does not because 0 <
// -0.5 + 1 holds.
TEST_F(CommandQueueTest, EvenOddDrawsMergeOnlyWhenApart) {
  const struct {
    // Tested against a first quad that is always (0, 0)-(10, 10); the last entry lies wholly
    // inside it.
    std::vector<float> second;
    bool merges;
  } cases[] = {
      {Quad(11, 0, 20, 10), true},     // 11 < 10 + 1 is false
      {Quad(10.5f, 0, 20, 10), false},
      {Quad(0, 11, 10, 20), true},
      {Quad(0, 10.5f, 10, 20), false},
      {Quad(-12, 0, -1, 10), true},
      {Quad(-12, 0, -0.5f, 10), false},
      {Quad(2, 2, 5, 5), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.second));
    Flush();
    Draw d = Base();
    d.State.EvenOdd = true;
    d.Vertices = Quad(0, 0, 10, 10);
    d.Run();
    d.Vertices = c.second;
    d.Run();
    ASSERT_TRUE(FlushCommands(driver_));
    EXPECT_EQ(driver_.Draws().size(), c.merges ? 1u : 2u);
  }
}

// The quads are 40 pixels apart, so distance cannot be what keeps them separate; the fill rule
// alone does. Both orders are tried because either draw may be the one already queued.
TEST_F(CommandQueueTest, EvenOddNeverMergesWithPlainFilling) {
  for (bool firstEvenOdd : {true, false}) {
    Flush();
    Draw d = Base();
    d.State.EvenOdd = firstEvenOdd;
    d.Vertices = Quad(0, 0, 10, 10);
    d.Run();
    d.State.EvenOdd = !firstEvenOdd;
    d.Vertices = Quad(50, 50, 60, 60);
    d.Run();
    ASSERT_TRUE(FlushCommands(driver_));
    ASSERT_EQ(driver_.Draws().size(), 2u);
    EXPECT_EQ(driver_.Draws()[0].State.EvenOdd, firstEvenOdd);
    EXPECT_EQ(driver_.Draws()[1].State.EvenOdd, !firstEvenOdd);
  }
}

// A first draw of `floats` vertex floats and `indices` indices, then a quad
// with the same state.
struct BatchCase {
  std::string name;
  // 524280 floats are 65535 vertices of eight floats. A quad adds 32 floats, so 524280 + 32
  // overflows the batch, while 524248 + 32 = 524280 just fits.
  size_t floats;
  // A quad adds 6 indices against a limit of 65535: 65532 + 6 = 65538 is too many, 65529 + 6 =
  // 65535 is exactly full.
  size_t indices;
  // Whether the quad has to go into a second vertex upload.
  bool split;
};

TEST_F(CommandQueueTest, DrawBeyondTheBatchLimitsStartsANewBatch) {
  const BatchCase cases[] = {
      {"vertex floats exceeded", 524280, 6, true},
      {"vertex floats exactly full", 524280 - 32, 6, false},
      {"indices exceeded", 64, 65532, true},
      {"indices exactly full", 64, 65529, false},
  };
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    Flush();
    Draw d = Base();
    d.Vertices.assign(c.floats, 0.0f);
    // Index 0 is valid for any number of vertices, so the two limits can be varied independently;
    // only the counts matter here.
    d.Indices.assign(c.indices, 0);
    d.Run();
    d.Vertices = Quad(0, 0, 8, 8);
    d.Indices = QuadIndices();
    d.Run();
    ASSERT_TRUE(FlushCommands(driver_));

    const std::vector<SetVerticesCall>& uploads = driver_.VertexUploads();
    if (c.split) {
      // The queue uploads a batch, draws from it, and only then uploads the next, all within one
      // Begin and End.
      EXPECT_EQ(driver_.Calls(),
                (Strings{"Begin", "SetVertices", "DrawTriangles", "SetVertices", "DrawTriangles", "End"}));
      ASSERT_EQ(uploads.size(), 2u);
      EXPECT_EQ(uploads[0].Vertices.size(), c.floats);
      EXPECT_EQ(uploads[0].Indices.size(), c.indices);
      EXPECT_EQ(uploads[1].Vertices, Quad(0, 0, 8, 8));
      EXPECT_EQ(uploads[1].Indices, QuadIndices());  // rebased from 0
      ASSERT_EQ(driver_.Draws().size(), 2u);
      // Offsets restart with each upload, because they point into the indices uploaded last.
      EXPECT_EQ(driver_.Draws()[1].IndexOffset, 0);
      EXPECT_EQ(driver_.Draws()[1].IndexLen, 6);
    } else {
      EXPECT_EQ(driver_.Calls(), (Strings{"Begin", "SetVertices", "DrawTriangles", "End"}));
      ASSERT_EQ(uploads.size(), 1u);
      // The quad's first vertex number in the shared batch. For 524248 floats it is 524248 / 8 =
      // 65531, so the quad uses 65531 to 65534 and still fits into 16 bits; for 64 floats it is 8.
      const auto base = static_cast<uint16_t>(c.floats / 8);
      EXPECT_EQ(std::vector<uint16_t>(uploads[0].Indices.end() - 6, uploads[0].Indices.end()),
                (std::vector<uint16_t>{base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 1),
                                       uint16_t(base + 2), uint16_t(base + 3)}));
      ASSERT_EQ(driver_.Draws().size(), 1u);
      // The states are equal, so a draw that fits the batch also merges into the first command: 6
      // + 6 = 12, or 65529 + 6 = 65535.
      EXPECT_EQ(driver_.Draws()[0].IndexLen, static_cast<int>(c.indices + 6));
    }
  }
}

// One draw cannot be divided between batches, so a draw longer than a whole batch is refused when
// it is queued, not at the flush.
TEST_F(CommandQueueTest, TooManyIndicesIsFatal) {
  Draw d = Base();
  d.Indices.assign(65536, 0);
  EXPECT_EQ(PanicMessage([&] { d.Run(); }),
            "graphicscommand: len(indices) must be <= graphics.IndicesNum but not at EnqueueDrawTrianglesCommand: "
            "len(indices): 65536, graphics.IndicesNum: 65535");
  d.Indices.assign(65535, 0);
  // Runs on the same queue after the panic; the single draw counted below shows that the refused
  // one left no command behind.
  d.Run();
  ASSERT_TRUE(FlushCommands(driver_));
  ASSERT_EQ(driver_.Draws().size(), 1u);
  EXPECT_EQ(driver_.Draws()[0].IndexLen, 65535);
}

// Callers give regions and offsets in pixels, and the driver receives them divided by the source's
// internal size. That size may be larger than the image: 17 x 5 becomes 32 x 16, while a screen
// keeps its exact size.
TEST_F(CommandQueueTest, SourceRegionAndOffsetsInTextureCoordinates) {
  auto small = NewImage(17, 5);
  EXPECT_EQ(small->InternalSize(), (std::pair<int, int>{32, 16}));
  auto screen = NewScreenFramebufferImage(100, 50);
  EXPECT_EQ(screen->InternalSize(), (std::pair<int, int>{100, 50}));

  Draw d = Base();
  d.Bindings.Sources[0] = small.get();
  d.State.SrcRegion = {1, 1, 15, 3};
  // One offset for each source after the first. Divided by 32 x 16, (16, 8) becomes (0.5, 0.5) and
  // (-8, 4) becomes (-0.25, 0.25).
  d.Bindings.Offsets = {{{16, 8}, {-8, 4}, {0, 0}}};
  d.Vertices = Quad(0, 0, 0.5f, 0.25f);
  d.Run();
  ASSERT_TRUE(FlushCommands(driver_));
  ASSERT_EQ(driver_.Draws().size(), 1u);
  const Region& r = driver_.Draws()[0].State.SrcRegion;
  // Dividing by the image's own width of 17 would give another value; the divisors are 32 across
  // and 16 down.
  EXPECT_EQ(r.X, 1.0f / 32);
  EXPECT_EQ(r.Y, 1.0f / 16);
  EXPECT_EQ(r.Width, 15.0f / 32);
  EXPECT_EQ(r.Height, 3.0f / 16);
  EXPECT_EQ(driver_.Draws()[0].Offsets, (graphicsdriver::SourceOffsets{{{0.5f, 0.5f}, {-0.25f, 0.25f}, {0, 0}}}));
  // Vertices pass unchanged.
  EXPECT_EQ(driver_.VertexUploads()[0].Vertices, Quad(0, 0, 0.5f, 0.25f));
  // The driver was asked for the image's own size.
  EXPECT_EQ(driver_.ImageByID(IDOf(small))->width(), 17);
}

// NewImage accepts the zero width; the panic comes only when the internal size is worked out.
TEST_F(CommandQueueTest, NonPositiveSizeIsFatal) {
  auto empty = NewImage(0, 5);
  EXPECT_EQ(PanicMessage([&] { empty->InternalSize(); }), "graphics: x must be positive");
}

// ReadPixels flushes by itself: the waiting upload is sent first, and both go between the same
// Begin and End.
TEST_F(CommandQueueTest, UploadAndReadWithoutDraws) {
  const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  // After the bytes come the mask, here empty so that each pixel is written, then x, y, width and
  // height.
  src_->ReplacePixels(pixels, {}, 3, 2, 2, 1);
  std::vector<uint8_t> out(16 * 16 * 4);
  ASSERT_TRUE(src_->ReadPixels(driver_, out));

  EXPECT_EQ(driver_.Calls(), (Strings{"Begin", "ReplacePixels", "ReadPixels", "End"}));
  EXPECT_EQ(driver_.Presents(), std::vector<bool>{false});
  // Rows are 16 pixels of four bytes, so pixel (3, 2) starts at byte (2 * 16 + 3) * 4 = 140.
  const size_t at = (2 * 16 + 3) * 4;
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + at, out.begin() + at + 8), pixels);
}

// A failed flush keeps its commands, so the read runs again later, when the caller's memory may be
// gone. It therefore has to fill a buffer of the command's own, which is copied out only on
// success.
TEST_F(CommandQueueTest, FailedReadLeavesTheCallersBufferAlone) {
  const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  src_->ReplacePixels(pixels, {}, 0, 0, 2, 1);
  driver_.FailNext("ReadPixels");
  {
    // On the heap, so that the buffer can really be freed before the second flush; the 0xee
    // filling makes any early write visible.
    auto out = std::make_unique<std::vector<uint8_t>>(16 * 16 * 4, 0xee);
    auto failed = src_->ReadPixels(driver_, *out);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().Is(driver_.Failure()));
    EXPECT_TRUE(std::all_of(out->begin(), out->end(), [](uint8_t b) { return b == 0xee; }));
  }  // the caller's buffer is gone; the read stays queued
  ASSERT_TRUE(FlushCommands(driver_));  // runs it into its own buffer (ASan sees a write into freed memory)
  std::vector<uint8_t> out(16 * 16 * 4);
  // A new read after the retry shows that the upload queued ahead of the failed read was carried
  // out and not lost.
  ASSERT_TRUE(src_->ReadPixels(driver_, out));
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 8), pixels);
}

// A mask holds one bit per pixel, lowest bit first. Drivers are not given masks: the queue sends
// the earlier uploads, reads the image back, fills the kept pixels from it and uploads the result
// unmasked.
TEST_F(CommandQueueTest, MaskedUploadKeepsUnmaskedPixels) {
  auto image = NewImage(2, 1);
  Flush();
  const std::vector<uint8_t> red = {255, 0, 0, 255, 9, 9, 9, 9};
  image->ReplacePixels(red, {}, 0, 0, 2, 1);
  const std::vector<uint8_t> given = {0, 0, 255, 255, 0, 255, 0, 255};
  // Bit 1 is set, so pixel (1, 0) takes bytes 4 to 7 of the given pixels, while (0, 0) keeps its
  // red.
  const std::vector<uint8_t> mask = {0b10};  // bit 0 clear: keep (0, 0)
  image->ReplacePixels(given, mask, 0, 0, 2, 1);
  std::vector<uint8_t> out(8);
  ASSERT_TRUE(image->ReadPixels(driver_, out));

  EXPECT_EQ(out, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));
  // The run before the masked rectangle, the read of the image, the rest.
  EXPECT_EQ(driver_.Calls(), (Strings{"Begin", "ReplacePixels", "ReadPixels", "ReplacePixels", "ReadPixels", "End"}));
  ASSERT_EQ(driver_.PixelUploads().size(), 2u);
  for (const ReplacePixelsCall& call : driver_.PixelUploads()) {
    for (const ReplacedRect& rect : call.Rects) EXPECT_FALSE(rect.Masked);
  }
  EXPECT_EQ(driver_.PixelUploads()[1].Rects[0].Pixels, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));
  // The caller's bytes are not written.
  EXPECT_EQ(given, (std::vector<uint8_t>{0, 0, 255, 255, 0, 255, 0, 255}));
}

// A masked rectangle in the middle of a run splits it in two: what comes before must be in the
// image before it is read back, and what comes after can share the upload of the merged rectangle.
TEST_F(CommandQueueTest, MaskedRectanglesInARun) {
  auto image = NewImage(4, 1);
  const std::vector<uint8_t> base = {10, 10, 10, 10, 20, 20, 20, 20, 30, 30, 30, 30, 40, 40, 40, 40};
  const std::vector<uint8_t> one = {1, 1, 1, 1};
  const std::vector<uint8_t> pair = {2, 2, 2, 2, 3, 3, 3, 3};
  const std::vector<uint8_t> keepSecond = {0b01};  // write column 0, keep column 1
  image->ReplacePixels(base, {}, 0, 0, 4, 1);
  image->ReplacePixels(one, {}, 0, 0, 1, 1);
  // Covers columns 2 and 3. Bit 0 writes the 2s into column 2; bit 1 is clear, so column 3 keeps
  // the 40s of the first upload.
  image->ReplacePixels(pair, keepSecond, 2, 0, 2, 1);
  image->ReplacePixels(one, {}, 1, 0, 1, 1);
  std::vector<uint8_t> out(16);
  ASSERT_TRUE(image->ReadPixels(driver_, out));
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 40, 40, 40, 40}));
  ASSERT_EQ(driver_.PixelUploads().size(), 2u);
  EXPECT_EQ(driver_.PixelUploads()[0].Rects.size(), 2u);
  // The masked rectangle, now merged with what was read, and the plain write to column 1 that
  // follows it.
  EXPECT_EQ(driver_.PixelUploads()[1].Rects.size(), 2u);
}

// Uploads are collected per image, so the two for the source travel together although one for the
// destination was queued between them. A draw's destination counts as a use as much as its source,
// because the draw has to land on top of the uploaded pixels.
TEST_F(CommandQueueTest, UploadsWaitUntilTheImageIsUsed) {
  const std::vector<uint8_t> pixel = {1, 2, 3, 4};
  src_->ReplacePixels(pixel, {}, 0, 0, 1, 1);
  dst_->ReplacePixels(pixel, {}, 1, 1, 1, 1);
  src_->ReplacePixels(pixel, {}, 2, 2, 1, 1);
  Base().Run();
  ASSERT_TRUE(FlushCommands(driver_));
  // Each image's uploads as one call, just before the draw that uses them.
  EXPECT_EQ(driver_.Calls(),
            (Strings{"Begin", "SetVertices", "ReplacePixels", "ReplacePixels", "DrawTriangles", "End"}));
  ASSERT_EQ(driver_.PixelUploads().size(), 2u);
  EXPECT_EQ(driver_.PixelUploads()[0].Image, IDOf(src_));
  EXPECT_EQ(driver_.PixelUploads()[0].Rects.size(), 2u);
  EXPECT_EQ(driver_.PixelUploads()[1].Image, IDOf(dst_));
}

// The bytes of an upload live until the next flush only (the atlas's
// scratch memory is written again in the next frame): an image that is not
// used before the flush has its uploads sent by it, after the draws queued
// before them.
TEST_F(CommandQueueTest, AFlushSendsTheUploadsOfImagesNotUsedYet) {
  std::vector<uint8_t> pixel = {1, 2, 3, 4};
  // The draw below neither reads nor writes this image, so nothing but the end of the flush can
  // send its upload.
  src2_->ReplacePixels(pixel, {}, 0, 0, 1, 1);
  Base().Run();
  ASSERT_TRUE(FlushCommands(driver_));
  EXPECT_EQ(driver_.Calls(), (Strings{"Begin", "SetVertices", "DrawTriangles", "ReplacePixels", "End"}));
  ASSERT_EQ(driver_.PixelUploads().size(), 1u);
  EXPECT_EQ(driver_.PixelUploads()[0].Image, IDOf(src2_));
  driver_.ClearCalls();
  // If the upload were still pending, or were sent again, the read below would find these 9s in
  // place of 1, 2, 3, 4.
  pixel = {9, 9, 9, 9};  // the memory written again after the flush

  Draw d = Base();
  d.Bindings.Sources[0] = src2_.get();
  d.Run();
  std::vector<uint8_t> out(16 * 16 * 4);
  ASSERT_TRUE(src2_->ReadPixels(driver_, out));
  // No ReplacePixels here: the first flush sent the upload and dropped it from the queue.
  EXPECT_EQ(driver_.Calls(), (Strings{"Begin", "SetVertices", "DrawTriangles", "ReadPixels", "End"}));
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
}

// End is told to present when a flush has drawn onto the screen image.
TEST_F(CommandQueueTest, DrawsOntoTheScreenPresent) {
  auto screen = NewScreenFramebufferImage(64, 48);
  Flush();
  Draw d = Base();
  d.Dst = screen.get();
  d.Run();
  ASSERT_TRUE(FlushCommands(driver_));
  EXPECT_EQ(driver_.Presents(), std::vector<bool>{true});
  EXPECT_TRUE(driver_.ImageByID(IDOf(screen))->screen());
}

// Both misuses panic in the call that makes them, before anything reaches the driver.
TEST_F(CommandQueueTest, ScreenMisuseIsFatal) {
  auto screen = NewScreenFramebufferImage(64, 48);
  Draw d = Base();
  d.Bindings.Sources[0] = screen.get();
  EXPECT_EQ(PanicMessage([&] { d.Run(); }), "graphicscommand: the screen image cannot be the rendering source");
  EXPECT_EQ(PanicMessage([&] { screen->IsInvalidated(); }),
            "graphicscommand: IsInvalidated cannot be called on the screen image");
}

// An image whose creation is still queued counts as valid; from then on the answer follows the
// driver's image.
TEST_F(CommandQueueTest, IsInvalidatedAsksTheDriverImage) {
  auto image = NewImage(8, 8);
  EXPECT_FALSE(image->IsInvalidated());  // no driver image yet
  Flush();
  EXPECT_FALSE(image->IsInvalidated());
  driver_.ImageByID(IDOf(image))->set_invalidated(true);
  EXPECT_TRUE(image->IsInvalidated());
}

TEST_F(CommandQueueTest, DisposeReleasesTheDriverImageAndDropsUploads) {
  auto image = NewImage(8, 8);
  Flush();
  // Fetched before Dispose, because the image gives up its driver image when the disposal is
  // flushed.
  RecordingImage* driverImage = driver_.ImageByID(IDOf(image));
  const std::vector<uint8_t> pixel = {1, 2, 3, 4};
  image->ReplacePixels(pixel, {}, 0, 0, 1, 1);
  image->Dispose();
  ASSERT_TRUE(FlushCommands(driver_));
  // The upload is missing from the calls: nobody can see pixels of an image that is being disposed
  // of, so they are dropped and not sent.
  EXPECT_EQ(driver_.Calls(), (Strings{"Begin", "DisposeImage", "End"}));
  EXPECT_TRUE(driverImage->disposed());
  // Capacity and not size, to show that the memory itself was given back.
  EXPECT_EQ(driverImage->pixels().capacity(), 0u);
  EXPECT_EQ(image->DriverImage(), nullptr);
}

// The whole life of an image may pass within one flush. A batch's vertices are uploaded first;
// creation, draw and disposal then follow in the order they were queued.
TEST_F(CommandQueueTest, CreateDrawAndDisposeInOneFlush) {
  auto image = NewImage(8, 8);
  Draw d = Base();
  d.Dst = image.get();
  d.Run();
  image->Dispose();
  image.reset();  // the queued commands keep the record
  ASSERT_TRUE(FlushCommands(driver_));
  EXPECT_EQ(driver_.Calls(), (Strings{"Begin", "SetVertices", "NewImage", "DrawTriangles", "DisposeImage", "End"}));
}

TEST_F(CommandQueueTest, FlushedDrawsDoNotKeepImagesAlive) {
  auto image = NewImage(8, 8);
  // A weak pointer observes the image without keeping it alive, so whatever keeps it alive after
  // the reset below is the queue.
  const std::weak_ptr<Image> watch = image;
  Draw d = Base();
  d.Bindings.Sources[0] = image.get();
  d.Run();
  image.reset();
  // The draw was given a raw pointer, so the queue must have taken a share of the ownership;
  // without it the flush would use a destroyed image.
  EXPECT_FALSE(watch.expired());
  ASSERT_TRUE(FlushCommands(driver_));
  EXPECT_TRUE(watch.expired());
}

// Whichever driver call fails, the flush stops there and leaves the queue as it was. The next
// flush replays everything from Begin, and the draw is there once, neither lost nor doubled.
TEST_F(CommandQueueTest, DriverErrorsKeepTheCommands) {
  for (const std::string failing : {"Begin", "SetVertices", "DrawTriangles", "End"}) {
    SCOPED_TRACE(failing);
    Flush();
    Base().Run();
    driver_.FailNext(failing);
    const base::Result<> result = FlushCommands(driver_);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().Is(driver_.Failure()));
    EXPECT_EQ(driver_.Calls().back(), failing);  // the flush ends at once
    // The failed attempt may already have recorded the draw, as when End fails, so it is forgotten
    // before the replay is counted.
    driver_.ClearCalls();

    ASSERT_TRUE(FlushCommands(driver_));
    EXPECT_EQ(driver_.Calls(), (Strings{"Begin", "SetVertices", "DrawTriangles", "End"}));
    ASSERT_EQ(driver_.Draws().size(), 1u);
    EXPECT_EQ(driver_.Draws()[0].IndexLen, 6);
  }
}

// A failed image creation ends the flush with the error, unlike a refused shader. The creation
// stays queued, so the next flush makes the driver image.
TEST_F(CommandQueueTest, FailedCreationLeavesNoDriverImage) {
  auto image = NewImage(8, 8);
  driver_.FailNext("NewImage");
  const base::Result<> result = FlushCommands(driver_);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().Message(), "recording: injected failure");
  EXPECT_EQ(image->DriverImage(), nullptr);
  Flush();
  EXPECT_NE(image->DriverImage(), nullptr);
}

// Adds two shaders to the fixture, both already created in the driver when a test starts.
class CustomShaderTest : public CommandQueueTest {
 protected:
  void SetUp() override {
    // The base class goes first: it creates the images and empties the queue that the shaders are
    // then added to.
    CommandQueueTest::SetUp();
    program_ = std::make_shared<shaderir::Program>();
    shader_ = NewShader(program_);
    // Made from the same program, so a draw that splits on this shader shows that shaders are
    // compared as objects, not by their program.
    other_ = NewShader(program_);
    Flush();
  }

  // Uses two sources, an offset and two uniforms of different length, so that a test can alter
  // each of them alone.
  Draw ShaderDraw() const {
    Draw d = Base();
    d.Bindings.Sources[1] = src2_.get();
    d.Bindings.Shader = shader_.get();
    d.Bindings.Offsets = {{{16, 0}, {0, 0}, {0, 0}}};
    d.Uniforms = {{1, 2}, {3}};
    return d;
  }

  std::shared_ptr<shaderir::Program> program_;
  std::shared_ptr<Shader> shader_;
  std::shared_ptr<Shader> other_;
};

// Only a custom shader gets the sources after the first; a plain draw passes its first source, and
// the rest go out as 0 even if they are set.
TEST_F(CustomShaderTest, ShaderDrawsPassEverySource) {
  Draw d = ShaderDraw();
  d.Run();
  Draw plain = Base();
  plain.Bindings.Sources[1] = src2_.get();  // ignored without a shader
  plain.Vertices = Quad(50, 50, 60, 60);
  plain.Run();
  ASSERT_TRUE(FlushCommands(driver_));
  ASSERT_EQ(driver_.Draws().size(), 2u);
  const DrawTrianglesCall& custom = driver_.Draws()[0];
  EXPECT_EQ(custom.Shader, shader_->DriverShader()->ID());
  EXPECT_EQ(custom.Sources, (graphicsdriver::ImageIDs{IDOf(src_), IDOf(src2_), 0, 0}));
  EXPECT_EQ(custom.Uniforms, (std::vector<std::vector<float>>{{1, 2}, {3}}));
  EXPECT_EQ(driver_.ShaderByID(custom.Shader)->program(), program_);
  // This ID tells the driver that the draw uses no custom shader.
  EXPECT_EQ(driver_.Draws()[1].Shader, graphicsdriver::InvalidShaderID);
  EXPECT_EQ(driver_.Draws()[1].Sources, (graphicsdriver::ImageIDs{IDOf(src_), 0, 0, 0}));
}

// For shader draws the merge also looks at the shader, its extra sources, their offsets, and the
// number, lengths and values of the uniforms.
TEST_F(CustomShaderTest, MergeComparesShaderUniformsAndOffsets) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    std::string name;
    std::function<void(Draw&)> change;
    bool merges;
    bool both = false;  // changed in both draws
  } cases[] = {
      {"same", [](Draw&) {}, true},
      {"offset of source 1", [](Draw& d) { d.Bindings.Offsets[0][0] = 8; }, false},
      {"offset of source 3", [](Draw& d) { d.Bindings.Offsets[2][1] = 4; }, false},
      {"uniform value", [](Draw& d) { d.Uniforms[1][0] = 4; }, false},
      {"uniform length", [](Draw& d) { d.Uniforms[0].push_back(0); }, false},
      {"uniform count", [](Draw& d) { d.Uniforms.pop_back(); }, false},
      {"NaN uniform", [nan](Draw& d) { d.Uniforms[0][0] = nan; }, false, true},
      {"other shader", [this](Draw& d) { d.Bindings.Shader = other_.get(); }, false},
      {"no shader", [](Draw& d) { d.Bindings.Shader = nullptr; }, false},
      {"source 1", [](Draw& d) { d.Bindings.Sources[1] = nullptr; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Flush();
    Draw d = ShaderDraw();
    // The NaN case alters the same Draw twice, which is harmless because it sets the same element
    // again; a case that appends or removes would not survive that.
    if (c.both) c.change(d);
    d.Run();
    d.Vertices = Quad(20, 20, 30, 30);
    // Alters the uniforms in place while the first draw is still queued. The split shows that the
    // queued draw keeps values of its own, since otherwise both would show the new ones.
    c.change(d);
    d.Run();
    ASSERT_TRUE(FlushCommands(driver_));
    EXPECT_EQ(driver_.Draws().size(), c.merges ? 1u : 2u);
  }
}

TEST_F(CustomShaderTest, DisposeReleasesTheDriverShader) {
  // Taken beforehand, since the shader no longer gives its driver shader after the flush.
  RecordingShader* driverShader = driver_.ShaderByID(shader_->DriverShader()->ID());
  shader_->Dispose();
  ASSERT_TRUE(FlushCommands(driver_));
  EXPECT_EQ(driver_.Calls(), (Strings{"Begin", "DisposeShader", "End"}));
  EXPECT_TRUE(driverShader->disposed());
  EXPECT_EQ(shader_->DriverShader(), nullptr);
}

// A program the driver refuses is the shader's fault: the flush goes on with
// the other commands, the shader tells of the refusal, and draws with it
// reach the driver no more.
TEST_F(CustomShaderTest, ARefusedProgramSkipsItsDrawsAndTheFlushGoesOn) {
  auto refused = NewShader(program_);
  EXPECT_TRUE(refused->DriverStatus()) << "nothing known before the flush";
  Draw d = ShaderDraw();
  d.Bindings.Shader = refused.get();
  d.Run();
  Draw plain = Base();
  plain.Vertices = Quad(50, 50, 60, 60);
  plain.Run();
  // Only the refused shader's creation is waiting, since the fixture's shaders were flushed in
  // SetUp, so the failure falls on it.
  driver_.FailNext("NewShader");
  // Succeeds in spite of the refusal: the error is kept in the shader for DriverStatus and is not
  // returned by the flush.
  ASSERT_TRUE(FlushCommands(driver_));
  const base::Result<> status = refused->DriverStatus();
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().Message(), driver_.Failure().Message());
  EXPECT_EQ(refused->DriverShader(), nullptr);
  ASSERT_EQ(driver_.Draws().size(), 1u);
  EXPECT_EQ(driver_.Draws()[0].Shader, graphicsdriver::InvalidShaderID);

  driver_.ClearCalls();
  // The refusal is remembered between flushes, so this draw is skipped without a new attempt to
  // create the shader.
  d.Run();
  ASSERT_TRUE(FlushCommands(driver_));
  EXPECT_TRUE(driver_.Draws().empty());
  EXPECT_FALSE(refused->DriverStatus());
  EXPECT_TRUE(shader_->DriverStatus()) << "the other shaders are not touched";
}

// Runs every call on the test's thread and counts them.
class CountingThread final : public thread::Thread {
 public:
  // Returns after the work is done, so the test can look at results and count at once, with no
  // second thread involved.
  void Call(std::function<void()> f) override {
    calls++;
    f();
  }
  void Loop() override {}
  void Stop() override {}
  int calls = 0;
};

// A driver that can be reset. It fails on purpose, so that the test can see the driver's own error
// come back to the caller.
class ResettableGraphics final : public RecordingGraphics, public graphicsdriver::Resetter {
 public:
  base::Result<> Reset() override {
    resets++;
    return base::Fail(graphicsdriver::GraphicsNotReady());
  }
  int resets = 0;
};

// Uses a thread that counts its calls to show that questions and state changes for the driver are
// handed over just as flushes are.
TEST_F(CommandQueueTest, DriverStateCallsGoThroughTheRenderingThread) {
  auto thread = std::make_shared<CountingThread>();
  SetRenderingThread(thread);
  ResettableGraphics resettable;
  driver_.set_max_image_size(8192);

  EXPECT_EQ(MaxImageSize(driver_), 8192);
  EXPECT_TRUE(InitializeGraphicsDriverState(driver_));
  EXPECT_TRUE(ResetGraphicsDriverState(driver_));  // no Reset: nothing to do
  const base::Result<> reset = ResetGraphicsDriverState(resettable);
  EXPECT_TRUE(!reset && reset.error().Is(graphicsdriver::GraphicsNotReady()));
  EXPECT_EQ(resettable.resets, 1);
  EXPECT_TRUE(FlushCommands(driver_));
  EXPECT_EQ(thread->calls, 4);
  // No Begin or End: SetUp emptied the queue, and flushing an empty queue makes no driver calls.
  EXPECT_EQ(driver_.Calls(), (Strings{"MaxImageSize", "Initialize"}));
  SetRenderingThread(nullptr);
}

// Notes the thread of every Begin.
class ThreadNotingGraphics final : public RecordingGraphics {
 public:
  base::Result<> Begin() override {
    beginThread = std::this_thread::get_id();
    return RecordingGraphics::Begin();
  }
  std::thread::id beginThread;
};

// The flush is asked for on the test's thread, while another thread runs the queue's Loop; Begin
// must be seen on that other one.
TEST_F(CommandQueueTest, FlushRunsOnTheRenderingThread) {
  ThreadNotingGraphics driver;
  auto queue = thread::NewOSThread();
  std::thread::id served;
  std::thread main([&] {
    served = std::this_thread::get_id();
    queue->Loop();
  });
  SetRenderingThread(queue);
  // Gives the flush something to do, since an empty queue would never reach Begin.
  auto image = NewImage(4, 4);
  const base::Result<> result = FlushCommands(driver);
  // Removed before Stop, so that later work is not handed to a loop that has ended.
  SetRenderingThread(nullptr);
  queue->Stop();
  // Joined before the thread IDs are read, because the other thread writes them, and before the
  // ASSERT below, because returning early with a joinable std::thread would end the process.
  main.join();
  ASSERT_TRUE(result);
  EXPECT_EQ(driver.beginThread, served);
  EXPECT_NE(driver.beginThread, std::this_thread::get_id());
}

// The recording driver that also draws runs: each run is recorded with
// its draws; single draws come as DrawTriangles as before.
class RunRecordingGraphics final : public RecordingGraphics, public graphicsdriver::RunDrawer {
 public:
  struct Run {
    graphicsdriver::ImageID Dst;
    graphicsdriver::ImageID Source;
    // The state handed over for the whole run; its source region is that of the first draw.
    graphicsdriver::DrawState State;
    std::vector<int> IndexLens;
    std::vector<Region> Regions;
    // Where the run starts in the batch's indices; the draws follow each other from there, each
    // taking its own IndexLen.
    int IndexOffset;
  };

  // Adds nothing to Calls(), so a run shows up in Runs alone, and Calls() lists just the draws
  // that went singly.
  base::Result<> DrawTrianglesRun(graphicsdriver::ImageID dstID, const graphicsdriver::Bindings& bindings,
                                  const graphicsdriver::DrawState& state, const graphicsdriver::ColorM&,
                                  std::span<const graphicsdriver::RunDraw> draws, int indexOffset) override {
    Run& run = Runs.emplace_back(Run{dstID, bindings.Sources[0], state, {}, {}, indexOffset});
    for (const graphicsdriver::RunDraw& d : draws) {
      run.IndexLens.push_back(d.IndexLen);
      run.Regions.push_back(d.SrcRegion);
    }
    return {};
  }

  std::vector<Run> Runs;
};

// Draws the command queue could not merge only because their source
// regions differ reach a driver that draws runs as one run, in order, each
// draw with its region in texture coordinates; anything else between them
// (another matrix, mode or destination region, a custom shader, an even-odd
// fill, an upload) ends the run.
TEST(CommandQueueRunTest, DrawsThatDifferOnlyInTheirSourceRegionsGoAsOneRun) {
  base::FreshState<CreateState, SetCurrentState, DestroyState> state;
  RunRecordingGraphics driver;
  auto dst = NewImage(64, 64);
  auto src = NewImage(16, 16);
  auto program = std::make_shared<shaderir::Program>();
  auto shader = NewShader(program);
  ASSERT_TRUE(FlushCommands(driver));
  driver.ClearCalls();

  const std::vector<uint16_t> indices = QuadIndices();
  const affine::ColorMPtr half = affine::Identity()->Scale(1, 1, 1, 0.5f);
  const affine::ColorMPtr quarter = affine::Identity()->Scale(1, 1, 1, 0.25f);
  // Equal to the matrix above but a separate object, so the run of two depends on comparing
  // elements.
  const affine::ColorMPtr quarterAgain = affine::Identity()->Scale(1, 1, 1, 0.25f);
  auto draw = [&](float region, affine::ColorMPtr colorM = affine::Identity(),
                  graphicsdriver::CompositeMode mode = graphicsdriver::CompositeModeSourceOver, bool evenOdd = false,
                  Shader* custom = nullptr) {
    // The quad moves with its source region. Different regions stop the draws from merging into
    // one command, which is what makes them candidates for a run.
    const std::vector<float> v = Quad(region, 0, region + 4, 4);
    dst->DrawTriangles({.Sources = {src.get()}, .Shader = custom}, v, indices, colorM,
                       {.Mode = mode,
                        .Address = graphicsdriver::AddressClampToZero,
                        .DstRegion = {0, 0, 64, 64},
                        .SrcRegion = {region, 0, 4, 4},
                        .EvenOdd = evenOdd});
  };
  draw(0);
  draw(4);
  draw(8);
  draw(12, half);         // another matrix: alone
  draw(0, quarter);       // another one again, equal to the next: a run of two
  draw(4, quarterAgain);
  // Has the same matrix, region and mode as later draws, but the even-odd draw right after it cuts
  // it off; a run joins neighbours only.
  draw(0, affine::Identity(), graphicsdriver::CompositeModeCopy);
  draw(4, affine::Identity(), graphicsdriver::CompositeModeCopy, true);  // even-odd: alone
  draw(8, affine::Identity(), graphicsdriver::CompositeModeCopy);
  draw(12, affine::Identity(), graphicsdriver::CompositeModeCopy, false, shader.get());  // custom: alone
  // Would form a run with the draw after the upload if the pixels could be sent later; drawn
  // together, this one would already show the new pixels.
  draw(0, affine::Identity(), graphicsdriver::CompositeModeCopy);
  const std::vector<uint8_t> pixels(4 * 4 * 4, 255);
  src->ReplacePixels(pixels, {}, 0, 0, 4, 4);  // an upload of a source: before the next draw
  draw(4, affine::Identity(), graphicsdriver::CompositeModeCopy);
  ASSERT_TRUE(FlushCommands(driver));

  // Single draws do not come as runs of one; they go through DrawTriangles, which leaves the runs
  // of three and two.
  ASSERT_EQ(driver.Runs.size(), 2u);
  const RunRecordingGraphics::Run& first = driver.Runs[0];
  EXPECT_EQ(first.Dst, dst->DriverImage()->ID());
  EXPECT_EQ(first.Source, src->DriverImage()->ID());
  EXPECT_EQ(first.IndexOffset, 0);
  EXPECT_EQ(first.IndexLens, (std::vector<int>{6, 6, 6}));
  // In texture coordinates of the 16 x 16 source.
  EXPECT_EQ(first.Regions, (std::vector<Region>{{0, 0, 0.25f, 0.25f}, {0.25f, 0, 0.25f, 0.25f}, {0.5f, 0, 0.25f, 0.25f}}));
  EXPECT_EQ(first.State.SrcRegion, first.Regions[0]);
  const RunRecordingGraphics::Run& second = driver.Runs[1];
  // Each quad has 6 indices and four draws come before this run: 4 * 6 = 24.
  EXPECT_EQ(second.IndexOffset, 24);
  EXPECT_EQ(second.IndexLens, (std::vector<int>{6, 6}));
  // The rest one by one, each at its place in the batch.
  std::vector<int> offsets;
  for (const DrawTrianglesCall& d : driver.Draws()) offsets.push_back(d.IndexOffset);
  // Draw number n, counted from 0, starts at 6 * n. Draws 0 to 2 and 4 to 5 went as runs, which
  // leaves 3 at 18 and 6 to 11 at 36 to 66.
  EXPECT_EQ(offsets, (std::vector<int>{18, 36, 42, 48, 54, 60, 66}));
  EXPECT_EQ(driver.Calls(), (Strings{"Begin", "SetVertices", "DrawTriangles", "DrawTriangles", "DrawTriangles",
                                     "DrawTriangles", "DrawTriangles", "DrawTriangles", "ReplacePixels",
                                     "DrawTriangles", "End"}));
}

}  // namespace
}  // namespace veskel::graphicscommand
