// The title screen and the start of play. The title is a map scene over the
// game behind the title (the saved game's items and variables taken over)
// with a title view above it: the landscape menu (New Game, Resume Game,
// Settings, Quit) or, in a portrait layout, the portrait view (a start
// button, settings, more games). Its buttons start a new game or continue
// the saved progress, which the scene manager holds as the bytes of the last
// save.
//
// A saved progress that the game cannot play is no reason to end the run.
// Resume is offered for a save that reads, whose every reference resolves
// and that holds every entry a save holds (Game::CheckResumable); the
// storage layer reads the file again with that as its check, keeping a
// refused file aside, and its backup too when the backup is refused, and
// taking the backup when it passes; without a usable one the title offers
// only a new game. What the check misses is refused the same way in the
// resumed game's first ticks (ResumedScene).
//
//   manager.GoToWithFading(sceneimpl::NewTitleMapScene(manager, host), FadingCount, FadingCount);
#pragma once

#include <cstdint>
#include <memory>
#include <span>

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

// The saved game resumed from `resumed` failed in its first ticks (`why`):
// the stored progress (that save, or one the game made since) is kept aside
// with the reason logged, and its backup, unless it is `resumed` itself and
// when it passes the check before Resume, becomes the manager's progress;
// none without a usable one.
void RefuseProgress(scene::Manager& manager, const SceneHost& host, std::span<const uint8_t> resumed,
                    const base::Error& why);

// Play begins: the saved game when there is progress, else a new game,
// after a fade; nothing while the manager fades.
base::Result<> StartGame(scene::Manager& manager, const SceneHost& host);

}  // namespace sceneimpl
