// A program with the player's entry routine around a game that the test
// chooses with PLAYER_PROBE: "fault" faults in its first update, "quit" ends
// the run normally there, "error" ends it with an error; the entry's own
// start-up step, flags, log and exit statuses are the real ones.
#include <cstdlib>
#include <string>

#include "base/fatal.h"
#include "internal/game/game.h"
#include "main/entry.h"

namespace {

class Probe final : public veskel::Game {
 public:
  explicit Probe(std::string mode) : mode_(std::move(mode)) {}
  void Draw(veskel::Image&) override {}
  std::pair<int64_t, int64_t> Layout(int64_t, int64_t) override { return {320, 180}; }
  base::Result<> Update() override {
    if (mode_ == "fault") base::Fatal("probe: a fault in the first update");
    if (mode_ == "quit") return base::Fail(veskel::RegularTermination());
    return base::Fail("probe: the run failed");
  }

 private:
  std::string mode_;
};

}  // namespace

int main(int argc, char** argv) {
  const player::Startup startup = player::RunStartupStep("3141590");
  return player::RunEntry(startup, player::Arguments(argc, argv),
                          [](const std::string&, const std::vector<std::string>&) {
                            const char* mode = std::getenv("PLAYER_PROBE");
                            return std::make_unique<Probe>(mode != nullptr ? mode : "");
                          });
}
