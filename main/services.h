// The shell's services in the shipped program: the loader over the data
// folder, the asset store, the start-up logo, audio and the window icon.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "internal/game/game.h"

namespace player {

std::unique_ptr<veskel::Game> NewShell(const std::string& buildVersion, const std::vector<std::string>& args);

}  // namespace player
