// The player as shipped (entry, shell, loader, the game's own scenes) over
// the data folder, its ticks counted out by the test: at the start and
// after each "run <n>" line on its standard input the shell runs that many
// ticks, then holds the game still until a frame of the last one is on the
// screen and says "held <ticks> <scene> <frames> <cpu>" on its standard
// output, where <scene> is 1 once the loaded game's first scene is current,
// <frames> counts the frames drawn so far and <cpu> is the game thread's
// processor time so far in seconds (for measuring its time per frame). Meanwhile the test
// captures the window and types into it; what it types reaches the game at
// the next tick that runs. Every game's random source has one fixed seed, so
// a run repeats frame for frame (the weather's drops, random moves). Run by
// play_capture_test.py and playthrough_capture_test.py.
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "internal/game/game.h"
#include "main/entry.h"
#include "main/services.h"
#include "veskel/bench/cpu_time.h"
#include "veskel/image.h"

namespace {

class Held final : public veskel::Game {
 public:
  explicit Held(std::unique_ptr<game::Game> shell) : shell_(std::move(shell)) {}

  void Draw(veskel::Image& screen) override {
    shell_->Draw(screen);
    drawnTick_ = ticks_;
    ++frames_;
  }
  std::pair<int64_t, int64_t> Layout(int64_t w, int64_t h) override { return shell_->Layout(w, h); }
  base::Result<> Update() override {
    if (left_ == 0) {
      if (drawnTick_ != ticks_) return {};  // held until a frame of the last tick is shown
      const bool scene = shell_->SceneManager() != nullptr && shell_->SceneManager()->Current() != nullptr;
      std::printf("held %lld %d %lld %.6f\n", static_cast<long long>(ticks_), scene ? 1 : 0,
                  static_cast<long long>(frames_), veskel::bench::CurrentThreadCPUSeconds());
      std::fflush(stdout);
      std::string line;
      if (!std::getline(std::cin, line)) return base::Fail("play_probe: the test's input ended");
      if (line.rfind("run ", 0) != 0) return base::Fail("play_probe: unknown command %q", line);
      left_ = std::stoll(line.substr(4));
      if (left_ <= 0) return base::Fail("play_probe: %q runs no tick", line);
    }
    --left_;
    ++ticks_;
    return shell_->Update();
  }

 private:
  std::unique_ptr<game::Game> shell_;
  int64_t ticks_ = 0;
  int64_t drawnTick_ = -1;
  int64_t frames_ = 0;
  // The ticks still to run before the next hold.
  int64_t left_ = 1;
};

}  // namespace

int main(int argc, char** argv) {
  const player::Startup startup = player::RunStartupStep("3141590");
  return player::RunEntry(startup, player::Arguments(argc, argv),
                          [](const std::string& buildVersion, const std::vector<std::string>& args) {
                            const std::string dataFolder = args.empty() ? "" : args.front();
                            return std::make_unique<Held>(game::NewWithDefaultRequester(
                                buildVersion, player::ShippedServices(dataFolder, player::GameScenes([] { return uint64_t{20261217}; }))));
                          });
}
