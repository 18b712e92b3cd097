// The shell's services in the shipped program: the loader over the data
// folder (each save file checked as it is decoded), the asset store, the
// start-up logo, audio, the window, and the scene manager over them. The
// initial scene comes from the caller: the game's own (GameScenes), or a
// probe's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/game/game.h"

namespace player {

using InitialSceneFactory = std::function<base::Result<std::unique_ptr<scene::Scene>>(scene::Manager& manager)>;

// The services over the data folder ("" is the working folder).
game::Services ShippedServices(const std::string& dataFolder, InitialSceneFactory newInitialScene);

// The shell over the data folder that the arguments name.
std::unique_ptr<veskel::Game> NewShell(const std::string& buildVersion, const std::vector<std::string>& args,
                                       InitialSceneFactory newInitialScene);

// The game's own scenes: the initial scene (a quick-played game, the
// game's logo or the title) and all that follow it. What they are made with
// (the games' host and interpreter pool, the widgets' services) is made at
// the first call, once the assets are in the store, and is held by the
// factory, which the shell keeps beyond its scene manager. Each new or
// resumed game's random source (random moves, weather) is seeded from the
// clock, or by `randomSeed` when given: a probe's fixed seed makes its runs
// repeat frame for frame.
InitialSceneFactory GameScenes(std::function<uint64_t()> randomSeed = nullptr);

}  // namespace player
