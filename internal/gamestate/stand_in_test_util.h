// Tests and benchmarks only: a scripted stand-in of the scene manager (every
// answer a field that the test sets), and the game's own records wired to one
// Evaluator whose other roles the shared scripted game answers
// (world/scripted_test_util.h).
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "internal/data/project.h"
#include "internal/easymsgpack/hex_test_util.h"
#include "internal/gamestate/evaluator.h"
#include "internal/world/scripted_test_util.h"

namespace gamestate::testutil {

class StandInManager : public SceneManager {
 public:
  int64_t ExperimentGroup() const override { return Experiment; }
  const data::Game* Game() const override { return Project; }
  bool HasTag(std::string_view tag) const override { return Tags.contains(tag); }
  bool InterstitialAdsLoaded() const override { return Interstitial; }
  bool IsLandscapeMode() const override { return Landscape; }
  world::Point OffscreenSize() const override { return {}; }
  std::string PlayMode() const override { return Mode; }
  bool RewardedAdsLoaded() const override { return Rewarded; }

  int64_t Experiment = 0;
  const data::Game* Project = nullptr;
  std::set<std::string, std::less<>> Tags;
  bool Interstitial = false;
  bool Landscape = true;
  std::string Mode = "release";
  bool Rewarded = false;
};

struct Fixture {
  variables::Variables Variables;
  items::Items Items;
  hints::Hints Hints;
  world::testutil::ScriptedGame Game;
  StandInManager Manager;
  Evaluator Rules{Variables, Items, Hints, {Game, Game, Game, Game, Game, Game, Game, Game, Game, Game}};
};

}  // namespace gamestate::testutil
