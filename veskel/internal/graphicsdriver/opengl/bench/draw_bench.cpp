// Frames per second of the scene in scene.h drawn through the command queue
// and this driver, next to the same scene drawn by SDL2's renderer
// (sdl_peer.cpp) in the same run. Each frame is submitted, flushed and
// presented with vsync off; after the run the ratios to SDL2 are printed.
//
// Needs a display (under Xvfb on llvmpipe for comparable figures); on a
// busy machine repeat the runs, and the medians are compared:
//   DISPLAY=:77 veskel_graphicsdriver_opengl_draw_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "veskel/internal/affine/colorm.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"
#include "veskel/internal/graphicsdriver/opengl/bench/scene.h"
// Also brings GLFW, with the GL headers the driver's function table needs.
#include "veskel/internal/graphicsdriver/opengl/graphics.h"
#include "veskel/internal/graphicsdriver/vertices.h"

namespace veskel::graphicsdriver::opengl::bench {
namespace {

// A visible 1280 x 720 window with an OpenGL 2.1 context, vsync off.
class Window {
 public:
  Window() {
    if (glfwInit() != GLFW_TRUE) return;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    window_ = glfwCreateWindow(kWindowWidth, kWindowHeight, "veskel", nullptr, nullptr);
    if (window_ == nullptr) return;
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(0);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window() {
    if (window_ != nullptr) glfwDestroyWindow(window_);
    glfwTerminate();
  }
  GLFWwindow* get() const { return window_; }

 private:
  GLFWwindow* window_ = nullptr;
};

// The four vertices of a sprite, source in texture coordinates.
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

// `perSpriteRegions`: each sprite's draw is limited to its own tile, as
// the atlas does for images drawn with clamping, so no two draws merge.
void DrawEngineScene(benchmark::State& state, bool perSpriteRegions) {
  // One window for every case: a second one made after the first was
  // destroyed failed now and then.
  static Window window;
  glfwMakeContextCurrent(window.get());
  if (window.get() == nullptr) {
    state.SkipWithError("no OpenGL window (is DISPLAY set?)");
    return;
  }
  Graphics graphics;
  if (!graphicscommand::InitializeGraphicsDriverState(graphics)) {
    state.SkipWithError("driver initialisation failed");
    return;
  }

  const std::vector<uint8_t> atlasPixels = AtlasPixels();
  auto atlas = graphicscommand::NewImage(kAtlasSize, kAtlasSize);
  atlas->ReplacePixels(atlasPixels, {}, 0, 0, kAtlasSize, kAtlasSize);
  auto screen = graphicscommand::NewScreenFramebufferImage(kWindowWidth, kWindowHeight);

  const std::vector<Sprite> sprites = Sprites();
  std::vector<float> vertices(sprites.size() * 4 * VertexFloatNum);
  for (size_t i = 0; i < sprites.size(); i++) SpriteVertices(sprites[i], &vertices[i * 4 * VertexFloatNum]);
  const Region screenRegion{0, 0, kWindowWidth, kWindowHeight};
  const Region atlasRegion{0, 0, kAtlasSize, kAtlasSize};
  float clear[4 * VertexFloatNum];
  SpriteVertices({0, 0, 0, 0}, clear);
  for (int i : {1, 3}) clear[i * VertexFloatNum] = kWindowWidth;
  for (int i : {2, 3}) clear[i * VertexFloatNum + 1] = kWindowHeight;
  const std::array<graphicscommand::Image*, ShaderImageNum> srcs = {atlas.get()};

  auto frame = [&] {
    screen->DrawTriangles({.Sources = srcs}, clear, QuadIndices, affine::Identity(),
                          {.Mode = CompositeModeClear, .DstRegion = screenRegion, .SrcRegion = atlasRegion});
    for (size_t i = 0; i < sprites.size(); i++) {
      const std::span<const float> v(&vertices[i * 4 * VertexFloatNum], 4 * VertexFloatNum);
      Region srcRegion = atlasRegion;
      Address address = AddressUnsafe;
      if (perSpriteRegions) {
        srcRegion = {static_cast<float>(sprites[i].srcX), static_cast<float>(sprites[i].srcY), kSpriteSize,
                     kSpriteSize};
        address = AddressClampToZero;
      }
      screen->DrawTriangles({.Sources = srcs}, v, QuadIndices, affine::Identity(),
                            {.Address = address, .DstRegion = screenRegion, .SrcRegion = srcRegion});
    }
    if (!graphicscommand::FlushCommands(graphics)) return false;
    glfwSwapBuffers(window.get());
    return true;
  };

  for (int i = 0; i < kWarmUpFrames; i++) frame();
  for (auto _ : state) {
    if (!frame()) {
      state.SkipWithError("flush failed");
      break;
    }
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);

  atlas->Dispose();
  screen->Dispose();
  (void)graphicscommand::FlushCommands(graphics);
}

void BM_VeskelOpenGL(benchmark::State& state) { DrawEngineScene(state, false); }
void BM_VeskelOpenGLPerSpriteRegions(benchmark::State& state) { DrawEngineScene(state, true); }

BENCHMARK(BM_VeskelOpenGL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(kTimedFrames);
BENCHMARK(BM_VeskelOpenGLPerSpriteRegions)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(kTimedFrames);

// Prints the runs as usual and keeps each benchmark's frames per second:
// the median when the runs are repeated.
class FPSReporter : public benchmark::ConsoleReporter {
 public:
  FPSReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      auto it = run.counters.find("fps");
      if (it == run.counters.end()) continue;
      Entry& e = fps[run.run_name.function_name];
      if (e.median && !median) continue;
      e = {it->second, median};
    }
  }

  struct Entry {
    double fps = 0;
    bool median = false;
  };
  std::map<std::string, Entry> fps;
};

}  // namespace
}  // namespace veskel::graphicsdriver::opengl::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  veskel::graphicsdriver::opengl::bench::FPSReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto peer = reporter.fps.find("BM_SDL2Renderer");
  if (peer == reporter.fps.end() || peer->second.fps <= 0) return 0;
  std::printf("\n");
  for (const auto& [name, entry] : reporter.fps) {
    if (name == peer->first) continue;
    std::printf("%s: %.1f fps, %.2f x SDL2's %.1f fps\n", name.c_str(), entry.fps, entry.fps / peer->second.fps,
                peer->second.fps);
  }
  return 0;
}
