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
  int64_t ExperimentGroup() const override { return experiment_group; }
  const data::Game* Game() const override { return game; }
  bool HasTag(std::string_view tag) const override { return tags.count(std::string(tag)) > 0; }
  bool InterstitialAdsLoaded() const override { return interstitial; }
  bool IsLandscapeMode() const override { return landscape; }
  world::Point OffscreenSize() const override { return {}; }
  std::string PlayMode() const override { return play_mode; }
  bool RewardedAdsLoaded() const override { return rewarded; }

  int64_t experiment_group = 0;
  const data::Game* game = nullptr;
  std::set<std::string> tags;
  bool interstitial = false;
  bool landscape = true;
  std::string play_mode = "release";
  bool rewarded = false;
};

struct Fixture {
  variables::Variables variables;
  items::Items items;
  hints::Hints hints;
  world::testutil::ScriptedGame game;
  StandInManager manager;
  Evaluator rules{variables, items, hints, {game, game, game, game, game, game, game, game, game, game}};
};

}  // namespace gamestate::testutil
