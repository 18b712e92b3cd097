// The player (entry, shell, loader, scene manager) over the game of the
// data folder, with an initial scene of the test's own: two colour stripes
// that fade in, then switch with a 30-tick fade to two other stripes. The
// second scene opens the settings overlay; once it has closed (the test
// changes the music volume by keys and closes it), the quit overlay, whose
// Yes (again by keys) ends the run. At chosen ticks it holds the game
// still and asks the test on its standard output to capture the window
// ("capture <name>"), then waits for a line on its standard input before
// it goes on. Run by scenes_capture_test.py.
#include <cstdio>
#include <deque>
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

// Ticks of the shell counted by the wrapper, read by the scenes, and the
// captures the scenes ask for.
struct Timeline {
  int64_t ticks = 0;  // the shell's ticks so far, the current one included
  struct Capture {
    const char* name;
    int64_t tick;  // captured is the frame drawn after this tick
  };
  std::deque<Capture> captures;
};

// A widget's fade-in takes 5 ticks: the frame after the 6th shows it whole.
constexpr int64_t ShownAfter = 6;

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

// Opens the settings overlay at its 40th update, after its fade-in; at
// its first update after that overlay has gone, the quit overlay, whose
// Yes ends the run.
class Second final : public Stripes {
 public:
  explicit Second(Timeline& timeline) : Stripes(Colour(40, 40, 200), Colour(230, 230, 60)), timeline_(timeline) {}
  base::Result<> Update(scene::Manager& manager) override {
    ++updates_;
    if (updates_ == 40) {
      if (!manager.ShowSettings()) return base::Fail("scenes_probe: no settings overlay on a landscape screen");
      timeline_.captures.push_back({"settings", timeline_.ticks + ShownAfter});
    } else if (updates_ == 41) {
      manager.ShowQuitOverlay([](scene::Manager& m) { m.Quit(); });
      timeline_.captures.push_back({"quit", timeline_.ticks + ShownAfter});
    }
    return {};
  }

 private:
  Timeline& timeline_;
};

// Asks for the switch at its 40th update, well after its fade-in, and for
// the captures of the fades around it.
class First final : public Stripes {
 public:
  explicit First(Timeline& timeline) : Stripes(Colour(200, 40, 40), Colour(40, 200, 40)), timeline_(timeline) {}
  base::Result<> Update(scene::Manager& manager) override {
    if (++updates_ == 1) {
      const int64_t switchTick = timeline_.ticks + SwitchUpdate - 1;
      timeline_.captures.push_back({"first", switchTick - 5});         // the first scene fully shown
      timeline_.captures.push_back({"fade-out-10", switchTick + 9});   // black at 10/30 over the first scene
      timeline_.captures.push_back({"black", switchTick + 29});        // the fully black frame
      timeline_.captures.push_back({"fade-in-15", switchTick + 44});   // black at 15/30 over the second scene
    }
    if (updates_ == SwitchUpdate) manager.GoToWithFading(std::make_unique<Second>(timeline_), 30, 30);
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
    std::deque<Timeline::Capture>& captures = timeline_.captures;
    if (!captures.empty() && timeline_.ticks == captures.front().tick) {
      if (drawnTick_ != timeline_.ticks) return {};  // held until a frame of it is on the screen
      std::printf("capture %s\n", captures.front().name);
      std::fflush(stdout);
      std::string go;
      std::getline(std::cin, go);
      captures.pop_front();
    }
    ++timeline_.ticks;
    return shell_->Update();
  }

 private:
  std::unique_ptr<veskel::Game> shell_;
  Timeline& timeline_;
  int64_t drawnTick_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  const player::Startup startup = player::RunStartupStep("3141590");
  Timeline timeline;
  player::RunEntry(startup, player::Arguments(argc, argv),
                          [&timeline](const std::string& buildVersion, const std::vector<std::string>& args) {
                            auto first = [&timeline](scene::Manager&) -> base::Result<std::unique_ptr<scene::Scene>> {
                              return std::make_unique<First>(timeline);
                            };
                            return std::make_unique<Captured>(player::NewShell(buildVersion, args, first), timeline);
                          });
}
