// The scene manager as the game's rules see it: the project, the build's
// tags, the play mode, the layout and the advertisement states. The scene
// manager implements it; tests give a scripted stand-in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/world/world.h"

namespace data {
struct Game;
}

namespace gamestate {

class SceneManager {
 public:
  virtual ~SceneManager() = default;
  virtual int64_t ExperimentGroup() const = 0;
  // The project's game record; null before a project is loaded.
  virtual const data::Game* Game() const = 0;
  virtual bool HasTag(std::string_view tag) const = 0;
  virtual bool InterstitialAdsLoaded() const = 0;
  virtual bool IsLandscapeMode() const = 0;
  virtual world::Point OffscreenSize() const = 0;
  virtual std::string PlayMode() const = 0;
  virtual bool RewardedAdsLoaded() const = 0;
};

}  // namespace gamestate
