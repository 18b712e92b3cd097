// The player (entry, shell, loader, scene manager) over the game of the
// data folder, with an initial scene of the test's own: two colour stripes
// that fade in, then switch with a 30-tick fade to two other stripes, which
// quit 60 ticks later. At chosen ticks it holds the game still and asks the
// test on its standard output to capture the window ("capture <name>"),
// then waits for a line on its standard input before it goes on. Run by
// scenes_capture_test.py.
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "internal/scene/manager.h"
#include "internal/shape/shape.h"
#include "main/entry.h"
#include "main/services.h"
#include "veskel/image.h"

namespace {

// Ticks of the shell counted by the wrapper, read by the scenes.
struct Timeline {
  int64_t ticks = 0;      // the shell's ticks so far, the current one included
  int64_t firstTick = 0;  // the tick of the first scene's first update
};

// The left and the right half of the screen in one colour each.
class Stripes : public scene::Scene {
 public:
  Stripes(veskel::RGBA64 left, veskel::RGBA64 right) : left_(left), right_(right) {}
  bool CanShowNewsPopup(bool) const override { return false; }
  void Draw(veskel::Image& screen) override {
    const auto [width, height] = screen.Size();
    shape::DrawRect(screen, 0, 0, width / 2, height, left_);
    shape::DrawRect(screen, width / 2, 0, width - width / 2, height, right_);
  }
  void Resize(int64_t, int64_t) override {}

 protected:
  int64_t updates_ = 0;

 private:
  veskel::RGBA64 left_, right_;
};

constexpr veskel::RGBA64 Colour(uint8_t r, uint8_t g, uint8_t b) {
  return {static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257), static_cast<uint16_t>(b * 257), 65535};
}

// Quits at its 60th update.
class Second final : public Stripes {
 public:
  Second() : Stripes(Colour(40, 40, 200), Colour(230, 230, 60)) {}
  base::Result<> Update(scene::Manager& manager) override {
    if (++updates_ == 60) manager.Quit();
    return {};
  }
};

// Asks for the switch at its 40th update, well after its fade-in.
class First final : public Stripes {
 public:
  explicit First(Timeline& timeline) : Stripes(Colour(200, 40, 40), Colour(40, 200, 40)), timeline_(timeline) {}
  base::Result<> Update(scene::Manager& manager) override {
    if (++updates_ == 1) timeline_.firstTick = timeline_.ticks;
    if (updates_ == SwitchUpdate) manager.GoToWithFading(std::make_unique<Second>(), 30, 30);
    return {};
  }
  static constexpr int64_t SwitchUpdate = 40;

 private:
  Timeline& timeline_;
};

// The shell behind the holds: at each capture's tick the shell stops
// ticking until a frame of that tick has been drawn (and shown), then the
// test captures it.
class Captured final : public veskel::Game {
 public:
  Captured(std::unique_ptr<veskel::Game> shell, Timeline& timeline) : shell_(std::move(shell)), timeline_(timeline) {}

  void Draw(veskel::Image& screen) override {
    shell_->Draw(screen);
    drawnTick_ = timeline_.ticks;
  }
  std::pair<int64_t, int64_t> Layout(int64_t w, int64_t h) override { return shell_->Layout(w, h); }
  base::Result<> Update() override {
    if (next_ < std::size(Captures) && timeline_.firstTick > 0) {
      // The switch's update: the first scene's 40th.
      const int64_t switchTick = timeline_.firstTick + First::SwitchUpdate - 1;
      const int64_t at = switchTick + Captures[next_].sinceSwitch;
      if (timeline_.ticks == at) {
        if (drawnTick_ != at) return {};  // held until a frame of it is on the screen
        std::printf("capture %s\n", Captures[next_].name);
        std::fflush(stdout);
        std::string go;
        std::getline(std::cin, go);
        ++next_;
      }
    }
    ++timeline_.ticks;
    return shell_->Update();
  }

 private:
  struct Capture {
    const char* name;
    int64_t sinceSwitch;  // the frame after the tick this many ticks after the switch's
  };
  static constexpr Capture Captures[] = {
      {"first", -5},            // the first scene fully shown
      {"fade-out-10", 9},       // black at 10/30 over the first scene
      {"black", 29},            // the fully black frame
      {"fade-in-15", 30 + 14},  // black at 15/30 over the second scene
  };
  std::unique_ptr<veskel::Game> shell_;
  Timeline& timeline_;
  int64_t drawnTick_ = -1;
  size_t next_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const player::Startup startup = player::RunStartupStep("3141590");
  Timeline timeline;
  return player::RunEntry(startup, player::Arguments(argc, argv),
                          [&timeline](const std::string& buildVersion, const std::vector<std::string>& args) {
                            auto first = [&timeline](scene::Manager&) -> base::Result<std::unique_ptr<scene::Scene>> {
                              return std::make_unique<First>(timeline);
                            };
                            return std::make_unique<Captured>(player::NewShell(buildVersion, args, first), timeline);
                          });
}
