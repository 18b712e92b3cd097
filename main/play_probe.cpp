// The player as shipped (entry, shell, loader, the game's own scenes) over
// the data folder, its ticks counted out by the test. It holds the game
// still at the start and after each line on its standard input, until a
// frame of the last tick is on the screen, and then says on its standard
// output
//
//   held <ticks> <scene> <frames> <cpu> <keys> <x> <y> <buttons>
//
// where <scene> is 1 once the loaded game's first scene is current,
// <frames> counts the frames drawn so far, <cpu> is the game thread's
// processor time so far in seconds (for measuring its time per frame), and
// the rest is the input as the engine sampled it for this frame, which the
// next tick reads: the keys down by name ("Enter,ArrowUp"), the cursor in
// the game screen's pixels and the mouse buttons down ("left"), "-" for
// none. The lines it takes:
//
//   run <n>   runs n ticks, then holds again
//   wait      runs no tick and holds again at the next frame, with the
//             input sampled anew
//
// Meanwhile the test captures the window and types into it; what it types
// reaches the game at the next frame's sample, which a hold after "wait"
// shows, so the test runs ticks only once the game will read what it
// typed. Every game's random source has one fixed seed (random moves), as
// the visual effects' generator always has (the weather's drops), so a run
// repeats frame for frame. The window is
// 1280 x 720 unless PLAYER_PROBE_WINDOW gives another size ("540x960", a
// portrait one). Run by play_capture_test.py and the tests built on it.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/game/game.h"
#include "main/entry.h"
#include "main/services.h"
#include "veskel/bench/cpu_time.h"
#include "veskel/image.h"
#include "veskel/input.h"

namespace {

// The names of a list, "-" for none.
std::string Names(const std::vector<std::string>& names) {
  if (names.empty()) return "-";
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
  return joined;
}

// The input of this frame's sample, as the held line gives it.
std::string SampledInput() {
  std::vector<std::string> keys;
  // The physical keys only: the virtual ones (Shift for either) come after.
  for (int number = 0; number < veskel::KeyAlt; ++number) {
    const auto key = static_cast<veskel::Key>(number);
    if (veskel::IsKeyPressed(key)) keys.push_back(veskel::String(key));
  }
  std::vector<std::string> buttons;
  constexpr std::pair<veskel::MouseButton, const char*> Buttons[] = {
      {veskel::MouseButtonLeft, "left"}, {veskel::MouseButtonRight, "right"}, {veskel::MouseButtonMiddle, "middle"}};
  for (const auto& [button, name] : Buttons) {
    if (veskel::IsMouseButtonPressed(button)) buttons.emplace_back(name);
  }
  const auto [x, y] = veskel::CursorPosition();
  return Names(keys) + " " + std::to_string(x) + " " + std::to_string(y) + " " + Names(buttons);
}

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
      // Held until a frame of the last tick is shown, and a frame after the
      // last hold has sampled the input.
      if (drawnTick_ != ticks_ || frames_ == heldFrame_) return {};
      heldFrame_ = frames_;
      const bool scene = shell_->SceneManager() != nullptr && shell_->SceneManager()->Current() != nullptr;
      std::printf("held %lld %d %lld %.6f %s\n", static_cast<long long>(ticks_), scene ? 1 : 0,
                  static_cast<long long>(frames_), veskel::bench::CurrentThreadCPUSeconds(), SampledInput().c_str());
      std::fflush(stdout);
      std::string line;
      if (!std::getline(std::cin, line)) return base::Fail("play_probe: the test's input ended");
      if (line == "wait") return {};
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
  // The frames drawn when the game was last held.
  int64_t heldFrame_ = -1;
  // The ticks still to run before the next hold.
  int64_t left_ = 1;
};

// PLAYER_PROBE_WINDOW's "<width>x<height>"; the player's size without it.
player::WindowSize ProbeWindow() {
  const char* text = std::getenv("PLAYER_PROBE_WINDOW");
  if (text == nullptr || *text == 0) return {};
  const std::string_view size(text);
  player::WindowSize window;
  const char* end = size.data() + size.size();
  auto [afterWidth, widthError] = std::from_chars(size.data(), end, window.Width);
  if (widthError == std::errc() && afterWidth != end && *afterWidth == 'x') {
    auto [afterHeight, heightError] = std::from_chars(afterWidth + 1, end, window.Height);
    if (heightError == std::errc() && afterHeight == end && window.Width > 0 && window.Height > 0) return window;
  }
  std::fprintf(stderr, "play_probe: PLAYER_PROBE_WINDOW is %s, not <width>x<height>\n", text);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  const player::WindowSize window = ProbeWindow();
  const player::Startup startup = player::RunStartupStep("3141590");
  player::RunEntry(
      startup, player::Arguments(argc, argv),
      [](const std::string& buildVersion, const std::vector<std::string>& args) {
        const std::string dataFolder = args.empty() ? "" : args.front();
        return std::make_unique<Held>(game::NewWithDefaultRequester(
            buildVersion, player::ShippedServices(dataFolder, player::GameScenes([] { return uint64_t{20261217}; }))));
      },
      window);
}
