// A program with the player's entry routine around a game that the test
// chooses with PLAYER_PROBE: "fault" faults in its first update, "quit" ends
// the run normally there, "error" ends it with an error, "background-fault"
// faults in a background task started there, "error-while-saving" ends the
// run with an error while a save that takes a second is under way, "close-loading"
// runs the game shell with a slow loader and closes the window while it
// loads, "close-stuck" the same with a loader that never ends; the entry's own start-up step, flags, log and exit statuses are the
// real ones.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "base/fatal.h"
#include "base/task.h"
#include "internal/game/game.h"
#include "internal/gamelog/gamelog.h"
#include "internal/storage/files.h"
#include "internal/storage/storage.h"
#include "main/entry.h"
#include "main/services.h"

namespace {

// The game shell whose loader takes a second and logs its end, closed (as
// the window's close button ends a run) at the third tick, long before; or,
// stuck, a loader that never ends (a read that never returns).
class CloseWhileLoading final : public veskel::Game {
 public:
  explicit CloseWhileLoading(bool stuck) {
    game::Services s = player::ShippedServices("", player::GameScenes());
    s.load = [stuck](base::Chan<load::LoadProgress>& progress) {
      gamelog::Print("probe: the loader starts");
      if (stuck) base::Latch(1).Wait();
      std::this_thread::sleep_for(std::chrono::seconds(1));
      gamelog::Print("probe: the loader ends");
      progress.Close();
    };
    shell_ = game::NewWithDefaultRequester(player::kBuildVersion, std::move(s));
  }
  void Draw(veskel::Image& screen) override { shell_->Draw(screen); }
  std::pair<int64_t, int64_t> Layout(int64_t w, int64_t h) override { return shell_->Layout(w, h); }
  base::Result<> Update() override {
    if (++ticks_ == 3) return base::Fail(veskel::RegularTermination());
    return shell_->Update();
  }

 private:
  std::unique_ptr<game::Game> shell_;
  int ticks_ = 0;
};

// The system's file operations, each write a second late.
class SlowFiles final : public storage::Files {
 public:
  base::Result<void> WriteSynced(const std::string& path, std::span<const uint8_t> bytes) override {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return storage::Files::WriteSynced(path, bytes);
  }
};

class Probe final : public veskel::Game {
 public:
  explicit Probe(std::string mode) : mode_(std::move(mode)) {}
  void Draw(veskel::Image&) override {}
  std::pair<int64_t, int64_t> Layout(int64_t, int64_t) override { return {320, 180}; }
  base::Result<> Update() override {
    if (mode_ == "fault") base::Fatal("probe: a fault in the first update");
    if (mode_ == "background-fault") {
      // Once; the run goes on until the fault ends it.
      if (ticks_++ == 0) base::Go([] { base::Fatal("probe: a fault in a background task"); });
      return {};
    }
    if (mode_ == "error-while-saving") {
      storage::SetFiles(&slowFiles_);
      base::Go([turn = storage::TakeTurn(storage::SaveFile::Progress)] {
        const std::string saved = "saved";
        (void)storage::Save(turn, std::span(reinterpret_cast<const uint8_t*>(saved.data()), saved.size()));
      });
    }
    if (mode_ == "quit") return base::Fail(veskel::RegularTermination());
    return base::Fail("probe: the run failed");
  }

 private:
  std::string mode_;
  int64_t ticks_ = 0;
  SlowFiles slowFiles_;
};

}  // namespace

int main(int argc, char** argv) {
  const player::Startup startup = player::RunStartupStep("3141590");
  player::RunEntry(startup, player::Arguments(argc, argv),
                          [](const std::string&, const std::vector<std::string>&) {
                            const std::string mode = std::getenv("PLAYER_PROBE") ? std::getenv("PLAYER_PROBE") : "";
                            if (mode == "close-loading" || mode == "close-stuck") {
                              return std::unique_ptr<veskel::Game>(new CloseWhileLoading(mode == "close-stuck"));
                            }
                            return std::unique_ptr<veskel::Game>(new Probe(mode));
                          });
}
