// Frames per second of the OpenGL driver's benchmark scene (10,000 sprites
// of one atlas, opengl/bench/scene.h) drawn through the command queue by
// this driver and by the OpenGL driver in the same run, each into its own
// 1280 x 720 window with vsync off. The Windows build has no Google
// Benchmark, so the timing loop is this program's own: the drivers take
// turns, five runs each, and the medians are printed, with the CPU time
// per frame of the thread that submits and presents (the drivers' calls
// all run on it; the GPU's are the rasterisers' threads).
//
// Run under Wine with a display (Xvfb; vkd3d over lavapipe and Mesa's
// llvmpipe are both CPU renderers):
//   DISPLAY=:77 wine veskel_graphicsdriver_directx_draw_bench.exe
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "veskel/bench/cpu_time.h"
#include "veskel/internal/affine/colorm.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"
#include "veskel/internal/graphicsdriver/directx/graphics_windows.h"
#include "veskel/internal/graphicsdriver/opengl/bench/scene.h"
#include "veskel/internal/graphicsdriver/opengl/graphics.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/platform/window.h"

namespace veskel::graphicsdriver::directx::bench {
namespace {

using namespace opengl::bench;

constexpr int kRuns = 5;

void SpriteVertices(const Sprite& s, float* v) {
  const float x0 = static_cast<float>(s.dstX);
  const float y0 = static_cast<float>(s.dstY);
  const float x1 = x0 + kSpriteSize;
  const float y1 = y0 + kSpriteSize;
  const float u0 = static_cast<float>(s.srcX) / kAtlasSize;
  const float v0 = static_cast<float>(s.srcY) / kAtlasSize;
  const float u1 = static_cast<float>(s.srcX + kSpriteSize) / kAtlasSize;
  const float v1 = static_cast<float>(s.srcY + kSpriteSize) / kAtlasSize;
  const float quad[] = {x0, y0, u0, v0, 1, 1, 1, 1, x1, y0, u1, v0, 1, 1, 1, 1,
                        x0, y1, u0, v1, 1, 1, 1, 1, x1, y1, u1, v1, 1, 1, 1, 1};
  std::copy(std::begin(quad), std::end(quad), v);
}

// One driver's scene: its atlas and screen images, and how it shows a frame.
class Scene {
 public:
  Scene(graphicsdriver::Graphics& graphics, std::function<void()> show) : graphics_(graphics), show_(std::move(show)) {
    const std::vector<uint8_t>& pixels = AtlasBytes();
    atlas_ = graphicscommand::NewImage(kAtlasSize, kAtlasSize);
    atlas_->ReplacePixels(pixels, {}, 0, 0, kAtlasSize, kAtlasSize);
    screen_ = graphicscommand::NewScreenFramebufferImage(kWindowWidth, kWindowHeight);
    const std::vector<Sprite> sprites = Sprites();
    vertices_.resize(sprites.size() * 4 * VertexFloatNum);
    for (size_t i = 0; i < sprites.size(); i++) SpriteVertices(sprites[i], &vertices_[i * 4 * VertexFloatNum]);
    SpriteVertices({0, 0, 0, 0}, clear_);
    for (int i : {1, 3}) clear_[i * VertexFloatNum] = kWindowWidth;
    for (int i : {2, 3}) clear_[i * VertexFloatNum + 1] = kWindowHeight;
    // The queue is the process's: its images are made by the driver of the
    // flush that runs their commands.
    if (auto r = graphicscommand::FlushCommands(graphics_); !r) {
      std::fprintf(stderr, "flush: %s\n", r.error().Message().c_str());
    }
  }
  ~Scene() {
    atlas_->Dispose();
    screen_->Dispose();
    (void)graphicscommand::FlushCommands(graphics_);
  }

  bool Frame() {
    const Region screenRegion{0, 0, kWindowWidth, kWindowHeight};
    const Region atlasRegion{0, 0, kAtlasSize, kAtlasSize};
    const std::array<graphicscommand::Image*, ShaderImageNum> srcs = {atlas_.get()};
    screen_->DrawTriangles({.Sources = srcs}, clear_, QuadIndices, affine::Identity(),
                           {.Mode = CompositeModeClear, .DstRegion = screenRegion, .SrcRegion = atlasRegion});
    for (size_t i = 0; i < vertices_.size(); i += 4 * VertexFloatNum) {
      screen_->DrawTriangles({.Sources = srcs}, std::span<const float>(&vertices_[i], 4 * VertexFloatNum), QuadIndices,
                             affine::Identity(), {.DstRegion = screenRegion, .SrcRegion = atlasRegion});
    }
    if (auto r = graphicscommand::FlushCommands(graphics_); !r) {
      std::fprintf(stderr, "flush: %s\n", r.error().Message().c_str());
      return false;
    }
    show_();
    return true;
  }

  struct Figures {
    double fps = 0;
    double cpuMs = 0;  // of this thread, per frame
  };
  // Over kTimedFrames frames; zeros when a frame failed.
  Figures Run() {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = veskel::bench::CurrentThreadCPUSeconds();
    for (int i = 0; i < kTimedFrames; i++) {
      if (!Frame()) return {};
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {kTimedFrames / took.count(), (veskel::bench::CurrentThreadCPUSeconds() - cpu) * 1e3 / kTimedFrames};
  }

 private:
  static const std::vector<uint8_t>& AtlasBytes() {
    static const std::vector<uint8_t> pixels = AtlasPixels();
    return pixels;
  }

  graphicsdriver::Graphics& graphics_;
  std::function<void()> show_;
  std::shared_ptr<graphicscommand::Image> atlas_;
  std::shared_ptr<graphicscommand::Image> screen_;
  std::vector<float> vertices_;
  float clear_[4 * VertexFloatNum];
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int Main() {
  const platform::WindowOptions options{
      .Width = kWindowWidth, .Height = kWindowHeight, .Title = "veskel", .Resizable = false};
  auto dxWindow = platform::Window::New(options);
  auto glWindow = platform::Window::New(options);
  if (!dxWindow || !glWindow) {
    std::fprintf(stderr, "no window (is DISPLAY set?)\n");
    return 1;
  }
  (*glWindow)->MakeContextCurrent();
  (*glWindow)->SetSwapInterval(0);
  opengl::Graphics gl;
  gl.SetProcResolver(platform::Window::ProcAddress);
  auto dx = Graphics::Probe({});
  if (!dx) {
    std::fprintf(stderr, "%s\n", dx.error().Message().c_str());
    return 1;
  }
  (*dx)->SetWindow((*dxWindow)->NativeHandle());
  (*dx)->SetVsyncEnabled(false);
  for (graphicsdriver::Graphics* g : {static_cast<graphicsdriver::Graphics*>(&gl), static_cast<graphicsdriver::Graphics*>(dx->get())}) {
    if (auto r = graphicscommand::InitializeGraphicsDriverState(*g); !r) {
      std::fprintf(stderr, "%s\n", r.error().Message().c_str());
      return 1;
    }
  }
  Scene glScene(gl, [&] { (*glWindow)->SwapBuffers(); });
  Scene dxScene(**dx, [] {});
  for (int i = 0; i < kWarmUpFrames; i++) {
    if (!glScene.Frame() || !dxScene.Frame()) return 1;
  }
  std::vector<double> glFPS, dxFPS, glCPU, dxCPU;
  for (int run = 0; run < kRuns; run++) {
    const Scene::Figures g = glScene.Run();
    const Scene::Figures x = dxScene.Run();
    glFPS.push_back(g.fps);
    glCPU.push_back(g.cpuMs);
    dxFPS.push_back(x.fps);
    dxCPU.push_back(x.cpuMs);
    std::printf("run %d: Direct3D 12 %.2f fps %.2f ms CPU a frame, OpenGL %.2f fps %.2f ms\n", run + 1, x.fps,
                x.cpuMs, g.fps, g.cpuMs);
  }
  const double d = Median(dxFPS);
  const double o = Median(glFPS);
  std::printf("median of %d runs of %d frames: Direct3D 12 %.2f fps, OpenGL %.2f fps, ratio %.2f; CPU ms a frame: "
              "Direct3D 12 %.2f, OpenGL %.2f\n",
              kRuns, kTimedFrames, d, o, o > 0 ? d / o : 0.0, Median(dxCPU), Median(glCPU));
  return 0;
}

}  // namespace
}  // namespace veskel::graphicsdriver::directx::bench

int main() { return veskel::graphicsdriver::directx::bench::Main(); }
