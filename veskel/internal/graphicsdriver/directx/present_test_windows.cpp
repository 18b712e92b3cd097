// The swap chain of a real window: a frame drawn through the command queue
// reaches the back buffer that Present shows, a new screen image resizes
// the chain after waiting on both frame slots, and the screen refuses what
// it cannot draw. The window's own driver is made here, apart from the one
// the other tests share, so that theirs never has a swap chain. Under Wine
// these tests run as a CTest part of their own on vkd3d's virtual heaps
// (CMakeLists.txt says why).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/testing.h"
#include "veskel/internal/affine/colorm.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"
#include "veskel/internal/graphicsdriver/directx/testing_windows.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/platform/window.h"

namespace veskel::graphicsdriver::directx {
namespace {

constexpr uint32_t kRed = 0xff0000ff;
constexpr uint32_t kBlue = 0xffff0000;

class PresentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto window = platform::Window::New({.Width = 64, .Height = 48, .Title = "present", .Decorated = false});
    ASSERT_TRUE(window) << window.error().Message();
    window_ = std::move(*window);
    auto g = Graphics::Probe({});
    ASSERT_TRUE(g) << g.error().Message();
    graphics_ = std::move(*g);
    ASSERT_TRUE(graphicscommand::InitializeGraphicsDriverState(*graphics_));
    graphics_->SetWindow(window_->NativeHandle());
    graphics_->SetVsyncEnabled(false);
  }
  static void TearDownTestSuite() {
    graphics_.reset();
    window_.reset();
  }
  void SetUp() override { ASSERT_NE(graphics_, nullptr); }

  // A 2 x 2 source, red on top and blue below.
  std::shared_ptr<graphicscommand::Image> TwoRows() {
    auto src = graphicscommand::NewImage(2, 2);
    static const uint32_t pixels[] = {kRed, kRed, kBlue, kBlue};
    src->ReplacePixels(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(pixels), sizeof pixels), {}, 0, 0,
                       2, 2);
    return src;
  }

  // Draws the source over the whole screen, presents and reads the back
  // buffer that was shown.
  std::vector<uint32_t> PresentFrame(graphicscommand::Image& screen, graphicscommand::Image& src) {
    const auto w = static_cast<float>(screen.Width());
    const auto h = static_cast<float>(screen.Height());
    const auto [tw, th] = src.InternalSize();
    const float u = 2.0f / static_cast<float>(tw);
    const float v = 2.0f / static_cast<float>(th);
    const float vertices[] = {0, 0, 0, 0, 1, 1, 1, 1, w, 0, u, 0, 1, 1, 1, 1,
                              0, h, 0, v, 1, 1, 1, 1, w, h, u, v, 1, 1, 1, 1};
    screen.DrawTriangles({.Sources = {&src}}, vertices, QuadIndices, affine::Identity(),
                         {.Mode = CompositeModeCopy, .DstRegion = {0, 0, w, h}, .SrcRegion = {0, 0, 2, 2}});
    EXPECT_TRUE(graphicscommand::FlushCommands(*graphics_));
    auto shown = graphics_->ReadBackBuffer(graphics_->FrameIndex(), screen.Width(), screen.Height());
    EXPECT_TRUE(shown) << shown.error().Message();
    std::vector<uint32_t> pixels(static_cast<size_t>(screen.Width() * screen.Height()));
    if (shown) std::memcpy(pixels.data(), shown->data(), shown->size());
    return pixels;
  }

  static void ExpectTwoRows(const std::vector<uint32_t>& pixels, int w, int h) {
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        ASSERT_EQ(pixels[static_cast<size_t>(y * w + x)], y < h / 2 ? kRed : kBlue) << x << "," << y;
      }
    }
  }

  static inline std::unique_ptr<platform::Window> window_;
  static inline std::unique_ptr<Graphics> graphics_;
};

TEST_F(PresentTest, TheShownBackBufferHoldsTheFrameTopRowFirst) {
  auto screen = graphicscommand::NewScreenFramebufferImage(64, 48);
  auto src = TwoRows();
  for (int frame = 0; frame < 3; frame++) ExpectTwoRows(PresentFrame(*screen, *src), 64, 48);
  src->Dispose();
  screen->Dispose();
  EXPECT_TRUE(graphicscommand::FlushCommands(*graphics_));
}

TEST_F(PresentTest, AResizeWaitsForBothSlotsAndReleasesTheirDisposals) {
  auto screen = graphicscommand::NewScreenFramebufferImage(64, 48);
  auto src = TwoRows();
  ExpectTwoRows(PresentFrame(*screen, *src), 64, 48);
  // Disposed during a frame: held until that frame's slot comes round
  // again, past the next present.
  auto spare = graphicscommand::NewImage(8, 8);
  spare->Dispose();
  ExpectTwoRows(PresentFrame(*screen, *src), 64, 48);
  EXPECT_GT(graphics_->PendingDisposals(), 0);
  screen->Dispose();
  // The same size still resizes.
  auto again = graphicscommand::NewScreenFramebufferImage(64, 48);
  EXPECT_TRUE(graphicscommand::FlushCommands(*graphics_));
  EXPECT_EQ(graphics_->PendingDisposals(), 0);
  again->Dispose();
  auto larger = graphicscommand::NewScreenFramebufferImage(80, 60);
  ExpectTwoRows(PresentFrame(*larger, *src), 80, 60);
  src->Dispose();
  larger->Dispose();
  EXPECT_TRUE(graphicscommand::FlushCommands(*graphics_));
}

TEST_F(PresentTest, TheScreenRefusesCustomShadersAndEvenOddFills) {
  // Screen images are made inside a flush, as the command queue does.
  ASSERT_TRUE(graphics_->Begin());
  auto screen = graphics_->NewScreenFramebufferImage(64, 48);
  ASSERT_TRUE(screen) << screen.error().Message();
  const ImageID id = (*screen)->ID();
  const DrawState state{.DstRegion = {0, 0, 64, 48}, .SrcRegion = {0, 0, 1, 1}};
  EXPECT_EQ(base::PanicMessage([&] {
              (void)graphics_->DrawTriangles(id, {.Shader = 1}, state, IdentityColorM(), 6, 0);
            }),
            "directx: a custom shader cannot be drawn into the screen image");
  DrawState evenOdd = state;
  evenOdd.EvenOdd = true;
  EXPECT_EQ(base::PanicMessage([&] { (void)graphics_->DrawTriangles(id, {}, evenOdd, IdentityColorM(), 6, 0); }),
            "directx: an even-odd fill cannot be drawn into the screen image");
  // Its pixels are not readable either.
  std::vector<uint8_t> buf(64 * 48 * 4);
  auto r = (*screen)->ReadPixels(buf);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "directx: Pixels cannot be called on the screen");
  EXPECT_TRUE(graphics_->End(false));
  (*screen)->Dispose();
}

// Frames of a few draws into an offscreen image, each with an upload, presented one after another: the CPU waits only for the slot a
// frame reuses (that slot is done when the frame begins, while the frame
// before, in the other slot, may still be running: one frame is held on
// the GPU until the next has begun), nothing in the frame waits, and the
// upload memory stays what steady frames need, coming back to it after a
// frame of a large upload.
TEST_F(PresentTest, AFrameWaitsOnlyForTheSlotItReusesAndUploadMemoryStaysBounded) {
  Graphics& g = *graphics_;
  ASSERT_TRUE(g.Begin());
  auto screen = g.NewScreenFramebufferImage(64, 48);
  ASSERT_TRUE(screen) << screen.error().Message();
  auto canvas = g.NewImage(1024, 1024);
  auto sprite = g.NewImage(16, 16);
  ASSERT_TRUE(canvas && sprite);
  ASSERT_TRUE(g.End(false));
  const float quad[] = {0, 0,    0, 0, 1, 1, 1, 1, 1024, 0,    1, 0, 1, 1, 1, 1,
                        0, 1024, 0, 1, 1, 1, 1, 1, 1024, 1024, 1, 1, 1, 1, 1, 1};
  std::vector<uint32_t> pixels(16 * 16);
  std::vector<uint32_t> page(1024 * 1024, 0xff808080);
  auto waits = [&](WaitReason r) { return g.Waits(r); };
  const int64_t readBacks = waits(WaitReason::ReadBack);
  const int64_t descriptors = waits(WaitReason::Descriptors);
  const int64_t resizes = waits(WaitReason::Resize);
  uint64_t steady = 0;
  constexpr int frames = 200;
  constexpr int held = 100;
  Com<ID3D12Fence> gate;
  // Lets the GPU go should the frame after the held one wait for it, so
  // that the test fails rather than hangs.
  std::atomic<bool> begun = false, releasedLate = false;
  std::thread watchdog;
  for (int frame = 0; frame < frames; frame++) {
    const int previous = g.FrameIndex();
    ASSERT_TRUE(g.Begin());
    ASSERT_TRUE(g.SlotDone(g.FrameIndex())) << frame;
    if (frame == held + 1) {
      begun = true;
      EXPECT_FALSE(g.SlotDone(previous)) << "the frame after the held one began only once the GPU was done with it";
      ASSERT_EQ(gate->Signal(1), S_OK);
      watchdog.join();
      EXPECT_FALSE(releasedLate);
    }
    std::fill(pixels.begin(), pixels.end(), 0xff000000u | static_cast<uint32_t>(frame));
    const ReplacePixelsArgs upload[] = {{.Pixels = {reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4},
                                         .Width = 16,
                                         .Height = 16}};
    ASSERT_TRUE((*sprite)->ReplacePixels(upload));
    if (frame == 60) {
      const ReplacePixelsArgs big[] = {{.Pixels = {reinterpret_cast<const uint8_t*>(page.data()), page.size() * 4},
                                        .Width = 1024,
                                        .Height = 1024}};
      ASSERT_TRUE((*canvas)->ReplacePixels(big));
    }
    ASSERT_TRUE(g.SetVertices(quad, QuadIndices));
    for (int draw = 0; draw < 4; draw++) {
      ASSERT_TRUE(g.DrawTriangles((*canvas)->ID(), {.Sources = {(*sprite)->ID()}},
                                  {.Mode = CompositeModeSourceOver,
                                   .Filter = FilterLinear,
                                   .DstRegion = {0, 0, 256, 256},
                                   .SrcRegion = {0, 0, 1, 1}},
                                  IdentityColorM(), 6, 0));
    }
    ASSERT_TRUE(g.DrawTriangles((*screen)->ID(), {.Sources = {(*canvas)->ID()}},
                                {.Mode = CompositeModeCopy, .DstRegion = {0, 0, 64, 48}, .SrcRegion = {0, 0, 1, 1}},
                                IdentityColorM(), 6, 0));
    if (frame == held) {
      auto hold = g.HoldQueue();
      ASSERT_TRUE(hold) << hold.error().Message();
      gate = std::move(*hold);
      watchdog = std::thread([&] {
        for (int i = 0; i < 600 && !begun; i++) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!begun && gate->Signal(1) == S_OK) releasedLate = true;
      });
    }
    ASSERT_TRUE(g.End(true));
    if (frame == 20) steady = g.UploadCapacity();
  }
  EXPECT_EQ(waits(WaitReason::ReadBack), readBacks);
  EXPECT_EQ(waits(WaitReason::Descriptors), descriptors);
  EXPECT_EQ(waits(WaitReason::Resize), resizes);
  // The large upload's ring (4 MiB of the page beside the frame's other
  // bytes) grew for it and gave the memory back 60 recycles of small
  // frames later.
  EXPECT_GT(steady, 0u);
  EXPECT_EQ(g.UploadCapacity(), steady);
  ASSERT_TRUE(g.Begin());
  (*sprite)->Dispose();
  (*canvas)->Dispose();
  (*screen)->Dispose();
  ASSERT_TRUE(g.End(false));
}

}  // namespace
}  // namespace veskel::graphicsdriver::directx
