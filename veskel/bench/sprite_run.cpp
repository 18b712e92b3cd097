// The sprite scene of the benchmarks (sprites.h) drawn through RunGame as
// a program of its own, in both builds: the engine's whole road, the frame
// loop on the game thread and every driver call on the main thread, with
// vsync off. Under Wine it runs with either driver, so that the two are
// compared as whole processes (start-up included) and by the figures it
// prints at its end:
//   VESKEL_GRAPHICS_LIBRARY=directx wine veskel_sprite_run.exe --sprites 10000
//   VESKEL_GRAPHICS_LIBRARY=opengl  wine veskel_sprite_run.exe --sprites 10000
// "--sprites N" (10,000), "--side S" (32 pixels), "--frames F" (120, after
// 10 frames of warm-up). It prints the frames per second and the CPU time
// per frame of the main thread, the game thread and the whole process.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "veskel/bench/cpu_time.h"
#include "veskel/bench/engine_sprites.h"
#include "veskel/image.h"
#include "veskel/run.h"
#include "veskel/window.h"

namespace veskel::bench {
namespace {

struct Options {
  int sprites = 10000;
  int side = 32;
  int frames = 120;
};

struct Times {
  std::chrono::steady_clock::time_point wall;
  double main = 0, game = 0, process = 0;
  static Times Now() {
    return {std::chrono::steady_clock::now(), MainThreadCPUSeconds(), CurrentThreadCPUSeconds(), ProcessCPUSeconds()};
  }
};

class SpriteRun final : public Game {
 public:
  explicit SpriteRun(const Options& o) : options_(o), sprites_(Sprites(o.sprites, o.side)) {}

  // The frames' time runs from the first timed frame's Draw to the first
  // Update after the last one, when its flush and present are done.
  base::Result<> Update() override {
    if (drawn_ < kWarmUpFrames + options_.frames) return {};
    end_ = Times::Now();
    return base::Fail(RegularTermination());
  }

  void Draw(Image& screen) override {
    if (pictures_.empty()) pictures_ = NewPictures(options_.side);
    if (drawn_ == kWarmUpFrames) start_ = Times::Now();
    if (drawn_ >= kWarmUpFrames + options_.frames) return;
    ++drawn_;
    DrawSprites(screen, sprites_, options_.side, pictures_);
  }

  std::pair<int64_t, int64_t> Layout(int64_t, int64_t) override { return {kScreenWidth, kScreenHeight}; }

  void Print() const {
    const double seconds = std::chrono::duration<double>(end_.wall - start_.wall).count();
    const double n = options_.frames;
    std::printf("%d sprites of %d px: %d frames, %.2f fps; CPU ms a frame: main thread %.2f, game thread %.2f, "
                "process %.2f\n",
                options_.sprites, options_.side, options_.frames, n / seconds, (end_.main - start_.main) * 1e3 / n,
                (end_.game - start_.game) * 1e3 / n, (end_.process - start_.process) * 1e3 / n);
  }

 private:
  Options options_;
  std::vector<Sprite> sprites_;
  std::vector<std::shared_ptr<Image>> pictures_;
  int drawn_ = 0;
  Times start_, end_;
};

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const int v = std::atoi(argv[i + 1]);
    if (v <= 0) return false;
    if (std::strcmp(argv[i], "--sprites") == 0) {
      o.sprites = v;
    } else if (std::strcmp(argv[i], "--side") == 0) {
      o.side = v;
    } else if (std::strcmp(argv[i], "--frames") == 0) {
      o.frames = v;
    } else {
      return false;
    }
  }
  return argc % 2 == 1;
}

}  // namespace
}  // namespace veskel::bench

int main(int argc, char** argv) {
  using namespace veskel;
  bench::Options options;
  if (!bench::Parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: veskel_sprite_run [--sprites N] [--side S] [--frames F]\n");
    return 2;
  }
  bench::MarkMainThread();
  SetWindowResizingMode(WindowResizingModeDisabled);
  SetWindowSize(bench::kWindowWidth, bench::kWindowHeight);
  SetFPSMode(FPSModeVsyncOffMaximum);
  bench::SpriteRun game(options);
  if (base::Result<> r = RunGame(game); !r) {
    std::fprintf(stderr, "RunGame: %s\n", r.error().Message().c_str());
    return 1;
  }
  game.Print();
  return 0;
}
