// The title screen and the start of play. The title is a map scene over the
// game behind the title (the saved game's items and variables taken over)
// with a title view above it: the landscape menu (New Game, Resume Game,
// Settings, Quit) or, in a portrait layout, the portrait view (a start
// button, settings, more games). Its buttons start a new game or continue
// the saved progress, which the scene manager holds as the bytes of the last
// save.
//
// A saved progress that does not read back as a game is no reason to end
// the run: the storage layer reads the file again with the game's own
// reading as its check, keeping the damaged file aside and taking its backup
// when that reads; without a usable one the title offers only a new game.
//
//   manager.GoToWithFading(sceneimpl::NewTitleMapScene(manager, host), FadingCount, FadingCount);
#pragma once

#include <memory>

#include "base/error.h"
#include "internal/sceneimpl/map_scene.h"

namespace scene {
class Manager;
}

namespace sceneimpl {

std::unique_ptr<MapScene> NewTitleMapScene(scene::Manager& manager, const SceneHost& host);

// The game of the manager's saved progress; none without progress, or
// once progress that does not read has been recovered from without a usable
// copy (the manager's progress is then empty). The host outlives the game.
base::Result<std::unique_ptr<gamestate::Game>> SavedGame(scene::Manager& manager, const SceneHost& host);

// Play begins: the saved game when there is progress, else a new game,
// after a fade; nothing while the manager fades.
base::Result<> StartGame(scene::Manager& manager, const SceneHost& host);

}  // namespace sceneimpl
