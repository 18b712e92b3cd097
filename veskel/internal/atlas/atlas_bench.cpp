// The atlas with 2,000 small images of mixed sizes (8 to 128 pixels a side)
// over the real OpenGL driver: each frame draws every image once onto a
// canvas and flushes. Reported beside the time: the pages used, the driver
// draw calls per frame (one per page is the goal while nothing is
// isolated) and the packer's occupancy of the pages; and the packer's
// allocation rate for the same rectangles.
//
// Needs a display (a private Xvfb):
//   DISPLAY=:77 veskel_atlas_atlas_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "veskel/internal/atlas/atlas.h"
#include "veskel/internal/graphicsdriver/opengl/graphics.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/packing/packing.h"
#include "veskel/internal/platform/window.h"
#include "veskel/internal/restorable/testing/gltesting.h"

namespace veskel::atlas {
namespace {

constexpr int kImages = 2000;
constexpr int kCanvas = 1024;

struct Size {
  int width;
  int height;
};

// Sides from 8 to 128, log-uniform, aspect between 1:2 and 2:1.
std::vector<Size> SpriteSizes(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> logSide(std::log(8.0), std::log(128.0));
  std::uniform_real_distribution<double> aspect(0.5, 2.0);
  std::vector<Size> sizes;
  for (int i = 0; i < kImages; ++i) {
    const double side = std::exp(logSide(rng));
    const int w = static_cast<int>(std::lround(side));
    const int h = std::clamp(static_cast<int>(std::lround(side * aspect(rng))), 8, 128);
    sizes.push_back({w, h});
  }
  return sizes;
}

class Setup {
 public:
  Setup() {
    auto window = platform::Window::New({.Width = 64, .Height = 48, .Title = "atlas_bench", .Visible = false});
    if (!window) return;
    window_ = std::move(*window);
    gl_.SetProcResolver(platform::Window::ProcAddress);
    driver_ = std::make_unique<restorable::CountingGraphics>(gl_);
    ok_ = static_cast<bool>(BeginFrame(*driver_));
  }
  bool ok() const { return ok_; }
  restorable::CountingGraphics& driver() { return *driver_; }

 private:
  std::unique_ptr<platform::Window> window_;
  graphicsdriver::opengl::Graphics gl_;
  std::unique_ptr<restorable::CountingGraphics> driver_;
  bool ok_ = false;
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void Frame(restorable::CountingGraphics& driver) {
  if (!graphicsdriver::LockAndResetVertices([&] { return EndFrame(driver); })) std::abort();
  if (!BeginFrame(driver)) std::abort();
}

// Draws every image once onto the canvas, in creation order.
void DrawAll(Image& canvas, const std::vector<std::shared_ptr<Image>>& images) {
  int x = 0;
  int y = 0;
  for (const auto& image : images) {
    const auto w = static_cast<float>(image->Width());
    const auto h = static_cast<float>(image->Height());
    std::span<float> v = graphicsdriver::QuadVertices(0, 0, w, h, 1, 0, 0, 1, static_cast<float>(x),
                                                      static_cast<float>(y), 1, 1, 1, 1);
    canvas.DrawTriangles({.Sources = {image.get()}}, v, graphicsdriver::QuadIndices, affine::Identity(),
                         {.DstRegion = {0, 0, kCanvas, kCanvas}});
    x = (x + 37) % (kCanvas - 128);
    y = (y + 53) % (kCanvas - 128);
  }
}

std::vector<std::shared_ptr<Image>> CreateAll(const std::vector<Size>& sizes) {
  std::vector<std::shared_ptr<Image>> images;
  uint8_t shade = 0;
  for (const Size& s : sizes) {
    auto image = NewImage(s.width, s.height);
    const std::vector<uint8_t> pix(4 * static_cast<size_t>(s.width) * static_cast<size_t>(s.height), ++shade);
    image->ReplacePixels(pix, {});
    images.push_back(std::move(image));
  }
  return images;
}

void ReportPages(benchmark::State& state) {
  const std::vector<PageInfo> pages = Pages();
  double area = 0;
  double used = 0;
  for (const PageInfo& p : pages) {
    area += static_cast<double>(p.Side) * p.Side;
    used += static_cast<double>(p.UsedArea);
  }
  state.counters["pages"] = static_cast<double>(pages.size());
  state.counters["occupancy"] = area > 0 ? used / area : 0;
  state.counters["side0"] = pages.empty() ? 0 : pages[0].Side;
}

// Steady state: the images exist, each frame draws all of them and flushes.
void BM_DrawEveryImageAndFlush(benchmark::State& state) {
  Setup& setup = TheSetup();
  if (!setup.ok()) {
    state.SkipWithError("no OpenGL context (is DISPLAY set?)");
    return;
  }
  auto canvas = NewImage(kCanvas, kCanvas);
  const auto images = CreateAll(SpriteSizes(1));
  DrawAll(*canvas, images);
  Frame(setup.driver());
  int64_t frames = 0;
  setup.driver().ClearCounts();
  for (auto _ : state) {
    DrawAll(*canvas, images);
    Frame(setup.driver());
    ++frames;
  }
  state.counters["draws_per_frame"] = static_cast<double>(setup.driver().counts().draws) / static_cast<double>(frames);
  ReportPages(state);
  state.SetItemsProcessed(state.iterations() * kImages);
  for (const auto& image : images) image->MarkDisposed();
  canvas->MarkDisposed();
  Frame(setup.driver());
}
BENCHMARK(BM_DrawEveryImageAndFlush)->Unit(benchmark::kMillisecond);

// Each frame creates the 2,000 images, draws each once, flushes, and the
// next frame disposes them.
void BM_CreateDrawAndFlush(benchmark::State& state) {
  Setup& setup = TheSetup();
  if (!setup.ok()) {
    state.SkipWithError("no OpenGL context (is DISPLAY set?)");
    return;
  }
  auto canvas = NewImage(kCanvas, kCanvas);
  const auto sizes = SpriteSizes(2);
  int64_t draws = 0;
  for (auto _ : state) {
    const auto images = CreateAll(sizes);
    DrawAll(*canvas, images);
    setup.driver().ClearCounts();
    Frame(setup.driver());
    draws += setup.driver().counts().draws;
    state.PauseTiming();
    ReportPages(state);
    for (const auto& image : images) image->MarkDisposed();
    state.ResumeTiming();
  }
  state.counters["draws_per_frame"] = static_cast<double>(draws) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kImages);
  canvas->MarkDisposed();
  Frame(setup.driver());
}
BENCHMARK(BM_CreateDrawAndFlush)->Unit(benchmark::kMillisecond);

// The packer alone with the same bordered rectangles, growing its page as
// the atlas does.
void BM_PackerAllocation(benchmark::State& state) {
  const auto sizes = SpriteSizes(1);
  for (auto _ : state) {
    packing::Page page = packing::NewPage(1024, 16384);
    for (const Size& s : sizes) {
      packing::Node* n = page.Alloc(s.width + 2, s.height + 2);
      for (int count = 1; n == nullptr && page.Extend(count); ++count) {
        n = page.Alloc(s.width + 2, s.height + 2);
        n ? page.CommitExtension() : page.RollbackExtension();
      }
      benchmark::DoNotOptimize(n);
    }
    state.PauseTiming();
    page = packing::NewPage(16, 16);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_PackerAllocation);

}  // namespace
}  // namespace veskel::atlas

BENCHMARK_MAIN();
