#include "internal/sceneimpl/title_map_scene.h"

#include <utility>

#include "internal/data/project.h"
#include "internal/gamelog/gamelog.h"
#include "internal/scene/manager.h"
#include "internal/sceneimpl/resumed_scene.h"
#include "internal/sceneimpl/settings_scene.h"
#include "internal/ui/title_view.h"
#include "internal/ui2/title_view.h"

namespace sceneimpl {
namespace {

// Play begins from the manager's progress as it is now; an error stays
// with the title scene, whose next update returns it.
void StartGameWithCurrentSave(MapScene& title, scene::Manager& manager, const SceneHost& host) {
  if (base::Result<> started = StartGame(manager, host); !started) title.SetError(started.error());
}

// The landscape title menu's entries.
class TitleViewCallbacks final : public ui2::TitleViewCallbacks {
 public:
  TitleViewCallbacks(MapScene& title, scene::Manager& manager, const SceneHost& host)
      : title_(title), manager_(manager), host_(host) {}

  void Quit() override { manager_.Quit(); }
  void ResumeGame() override { StartGameWithCurrentSave(title_, manager_, host_); }
  void ShowSettings() override { manager_.ShowSettings(); }
  // Over saved progress, only once the player confirms: the empty progress
  // is asked to be stored before the new game's own first save.
  void StartNewGame() override {
    if (!manager_.HasProgress()) {
      StartGameWithCurrentSave(title_, manager_, host_);
      return;
    }
    // The overlay answers while this title is the current scene.
    manager_.ShowNewGameOverlay([title = &title_, host = &host_](scene::Manager& manager) {
      manager.RequestSaveProgress(0, {});
      manager.SetProgress({});
      StartGameWithCurrentSave(*title, manager, *host);
    });
  }

 private:
  MapScene& title_;
  scene::Manager& manager_;
  const SceneHost& host_;
};

void SetPortraitCallbacks(ui::TitleView& view, MapScene& title, scene::Manager& manager, const SceneHost& host) {
  view.SetOnQuit([&manager] { manager.RequestTerminateGame(); });
  view.SetOnStartGame([&title, &manager, &host] { StartGameWithCurrentSave(title, manager, host); });
  view.SetOnSettings([&manager, &host] {
    if (manager.ShowSettings() || manager.Fading() || host.Portrait == nullptr) return;
    manager.GoTo(NewSettingsScene(*host.Portrait));
  });
  view.SetOnMoreGames([&manager] { manager.ShowMoreGames(); });
}

// The game of saved bytes, read and checked against the project as the
// game will play it.
base::Result<std::unique_ptr<gamestate::Game>> ResumeChecked(std::span<const uint8_t> bytes,
                                                             const data::Game& project, const SceneHost& host) {
  base::Result<std::unique_ptr<gamestate::Game>> game = gamestate::Game::Resume(bytes, *host.Game);
  if (!game) return game;
  if (base::Result<> playable = (*game)->CheckResumable(project); !playable) return base::Fail(playable.error());
  return game;
}

}  // namespace

base::Result<std::unique_ptr<gamestate::Game>> SavedGame(scene::Manager& manager, const SceneHost& host) {
  if (!manager.HasProgress()) return nullptr;
  const data::Game* project = manager.Game();
  if (project == nullptr) return base::Fail("sceneimpl: SavedGame: no project is loaded");
  base::Result<std::unique_ptr<gamestate::Game>> saved = ResumeChecked(manager.Progress(), *project, host);
  if (saved || !host.ReloadProgress) return saved;
  gamelog::Printf("sceneimpl: the saved progress cannot be played: %v", saved.error());
  // The file is read again with the game's reading as the check: the one
  // that passes, the file or its backup, is the game.
  std::unique_ptr<gamestate::Game> recovered;
  std::optional<ProgressBytes> bytes = host.ReloadProgress([&](std::span<const uint8_t> candidate) -> base::Result<> {
    base::Result<std::unique_ptr<gamestate::Game>> game = ResumeChecked(candidate, *project, host);
    if (!game) return base::Fail(game.error());
    recovered = *std::move(game);
    return {};
  });
  if (!bytes || !recovered) {
    gamelog::Printf("sceneimpl: no saved progress is usable; the title offers a new game only");
    manager.SetProgress({});
    return nullptr;
  }
  manager.SetProgress(*std::move(bytes));
  return recovered;
}

void RefuseProgress(scene::Manager& manager, const SceneHost& host, std::span<const uint8_t> resumed,
                    const base::Error& why) {
  gamelog::Printf("sceneimpl: the resumed game cannot be played: %v", why);
  std::optional<ProgressBytes> backup;
  const data::Game* project = manager.Game();
  if (host.RefuseProgress && project != nullptr) {
    backup = host.RefuseProgress(resumed, [&](std::span<const uint8_t> candidate) -> base::Result<> {
      base::Result<std::unique_ptr<gamestate::Game>> game = ResumeChecked(candidate, *project, host);
      if (!game) return base::Fail(game.error());
      return {};
    });
  }
  if (!backup) gamelog::Printf("sceneimpl: no saved progress is usable; the title offers a new game only");
  manager.SetProgress(backup ? *std::move(backup) : ProgressBytes{});
}

base::Result<> StartGame(scene::Manager& manager, const SceneHost& host) {
  // A start asked for during a fade changes nothing, the music included.
  if (manager.Fading()) return {};
  const data::Game* project = manager.Game();
  if (project == nullptr) return base::Fail("sceneimpl: StartGame: no project is loaded");
  if (host.StopAudio) host.StopAudio();
  base::Result<std::unique_ptr<gamestate::Game>> saved = SavedGame(manager, host);
  if (!saved) return base::Fail(saved.error());
  // A resumed game plays its first ticks on trial.
  std::unique_ptr<scene::Scene> play;
  if (*saved) {
    std::unique_ptr<MapScene> resumed = NewMapSceneWithGame(*std::move(saved), host);
    const gamestate::Game* game = resumed->Game();
    play = std::make_unique<ResumedScene>(std::move(resumed), host, manager.Progress(), game);
  } else {
    play = NewMapScene(gamestate::Game::NewGame(*project, *host.Game), host);
  }
  manager.GoToWithFading(std::move(play), FadingCount, FadingCount);
  return {};
}

std::unique_ptr<MapScene> NewTitleMapScene(scene::Manager& manager, const SceneHost& host) {
  // Play has ended: the saves from here on (a new game's) rotate the backup.
  manager.HoldProgressBackup(false);
  auto title = std::make_unique<MapScene>(host, false);
  // The saved game first: progress found unusable is gone before the menu
  // asks whether there is any.
  base::Result<std::unique_ptr<gamestate::Game>> saved = SavedGame(manager, host);
  if (!saved) {
    title->SetError(saved.error());
    return title;
  }
  const scene::Size size = manager.OffscreenSize();
  if (!manager.IsLandscapeMode()) {
    auto view = ui::NewTitleView(ui::Env{*host.Input, *host.Sound, *host.Images}, *host.Random, *host.Pictures,
                                 size.Width, size.Height);
    SetPortraitCallbacks(*view, *title, manager, host);
    title->SetPortraitTitleView(std::move(view));
  } else {
    auto callbacks = std::make_unique<TitleViewCallbacks>(*title, manager, host);
    auto view = ui2::NewTitleView(ui2::Env{*host.Input, *host.Sound, *host.Images}, *callbacks, manager.HasProgress());
    title->SetLandscapeTitleView(std::move(callbacks), std::move(view));
  }
  const data::Game* project = manager.Game();
  if (project == nullptr) {
    title->SetError(base::Errorf("sceneimpl: NewTitleMapScene: no project is loaded"));
    return title;
  }
  title->SetGame(gamestate::Game::NewTitleGame(*project, saved->get(), title.get(), *host.Game));
  return title;
}

}  // namespace sceneimpl
