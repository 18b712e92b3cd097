// MapScene: the scene in which a game runs, and, over the game behind the
// title with a title view drawn above it, the title screen. It owns the game
// (gamestate::Game), updates it once a tick after its own widgets (the
// sliding header, the inventory bar, the item preview, the minigame popup,
// the credits roll and the back-to-title question), draws the map, the
// widgets and the message windows, and leaves for the title when the game
// asks for it or the player quits. The title's own parts (its views, their
// buttons, the start of play) are title_map_scene.h's.
//
// The developer panels (internal/debug) take the scene over while one
// shows: the editor of the switches or the variables, else the panel that
// hides the tap marker and the message windows, is then the only thing
// updated and drawn, and the game stands still. Nothing in this program
// shows them: ShowDebugPanel, ShowDevConfigPanel and CloseDevPanels are
// the calls a build that wants them makes.
//
//   auto play = sceneimpl::NewMapScene(gamestate::Game::NewGame(project, *host.Game), host);
//   manager.GoToWithFading(std::move(play), sceneimpl::FadingCount, sceneimpl::FadingCount);
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "internal/debug/debug.h"
#include "internal/gamestate/game.h"
#include "internal/scene/scene.h"
#include "internal/sceneimpl/scene_host.h"
#include "internal/ui/env.h"

namespace ui {
class TitleView;
}

namespace ui2 {
class TitleView;
class TitleViewCallbacks;
}  // namespace ui2

namespace veskel {
class Image;
}

namespace sceneimpl {

// The fade-out and fade-in, in ticks, of every switch between title and
// play.
inline constexpr int64_t FadingCount = 30;

// The inventory bar's height in offscreen pixels for a logical height.
int64_t InventoryHeight(int64_t logicalHeight);

class MapScene final : public scene::Scene, public gamestate::TitleGameCallback {
 public:
  // initialState: a freshly made game, saved once at its first full
  // update when autosave allows it. The host outlives the scene.
  MapScene(const SceneHost& host, bool initialState);
  ~MapScene() override;
  MapScene(const MapScene&) = delete;
  MapScene& operator=(const MapScene&) = delete;

  // The running game, owned from here on (the title sets it after its
  // view, as the title game reports to the scene).
  // The developer panels over a game go with it.
  void SetGame(std::unique_ptr<gamestate::Game> game);
  gamestate::Game* Game() const { return game_.get(); }
  // On the title: exactly one view is set.
  void SetPortraitTitleView(std::unique_ptr<ui::TitleView> view);
  void SetLandscapeTitleView(std::unique_ptr<ui2::TitleViewCallbacks> callbacks,
                             std::unique_ptr<ui2::TitleView> view);
  ui::TitleView* PortraitTitleView() const { return portraitTitleView_.get(); }
  ui2::TitleView* LandscapeTitleView() const { return landscapeTitleView_.get(); }
  bool IsTitle() const { return portraitTitleView_ != nullptr || landscapeTitleView_ != nullptr; }
  // An error met outside the update (a callback's); every update from the
  // next on returns it.
  void SetError(base::Error err);

  bool CanShowNewsPopup(bool forTitle) const override { return !forTitle || IsTitle(); }
  void Draw(veskel::Image& screen) override;
  // The widgets are built anew at the next update (a portrait title view
  // too, for the new size).
  void Resize(int64_t width, int64_t height) override;
  base::Result<> Update(scene::Manager& manager) override;

  // TitleGameCallback: the title game's special commands.
  void DisableNewGameButton() override;
  void ShakeStartGameButton() override;

  // The quit question of the layout: the portrait popup, or the manager's
  // quit overlay in a landscape layout.
  void ShowQuitUI(scene::Manager& manager);
  // Both stop the game's audio and switch to a new title scene with a fade,
  // unless the manager is fading already.
  void GoToTitle(scene::Manager& manager);
  void QuitGame(scene::Manager& manager) { GoToTitle(manager); }

  // The developer panels, over the running game. The editor of a type is
  // made once and kept, with its scroll and folds, for the next time; the
  // configuration panel is made anew each time, from the flags as they are.
  // An editor shown hides the configuration panel until it is closed.
  // Needs the host's typed characters.
  void ShowDebugPanel(debug::DebugPanelType type);
  void ShowDevConfigPanel();
  // Both panels leave the screen; the game runs again.
  void CloseDevPanels();
  debug::DebugPanel* ActiveDebugPanel() const { return activeDebugPanel_; }
  debug::DevConfigPanel* ActiveDevConfigPanel() const { return activeDevConfigPanel_.get(); }

  // The widgets as built; null before the first update.
  struct Widgets;
  const Widgets* BuiltWidgets() const { return widgets_.get(); }
  bool InitialState() const { return initialState_; }
  int64_t WaitingRequestID() const { return waitingRequestID_; }

 private:
  ui::Env WidgetEnv() const;
  void InitUI(scene::Manager& manager);
  void SetCallbacks();
  void ShowCreditsIfAsked(scene::Manager& manager);
  // False when the scene waits for a request's answer this tick.
  bool ReceiveRequest(scene::Manager& manager);
  void TryHandleBackButton(scene::Manager& manager);
  void HandleInput(scene::Manager& manager);
  void UpdateUI(scene::Manager& manager);
  void UpdatePreview(scene::Manager& manager);
  void UpdateInventory(scene::Manager& manager);
  void UpdateHeader(scene::Manager& manager);
  bool IsUIBusy() const;
  void CloseItemPreviewPopup();
  void CloseMinigamePopup(scene::Manager& manager);
  void PressInventorySlot(int64_t index);
  void PressActiveItem();
  void PressPreviewAction();
  // An error of a callback, for the next update.
  void Keep(const base::Result<>& result);
  // The active developer panel: whether one shows, its update and its
  // drawing (map_scene_dev_panels.cpp).
  bool DevPanelShown() const { return activeDebugPanel_ != nullptr || activeDevConfigPanel_ != nullptr; }
  base::Result<> UpdateDevPanel(scene::Manager& manager);
  void DrawDevPanel(veskel::Image& screen);
  debug::Game& DebugPanelGame();

  const SceneHost& host_;
  std::unique_ptr<gamestate::Game> game_;
  std::shared_ptr<veskel::Image> screenImage_, tintScreenImage_;
  bool initialState_;
  std::unique_ptr<Widgets> widgets_;
  std::unique_ptr<ui::TitleView> portraitTitleView_;
  std::unique_ptr<ui2::TitleViewCallbacks> titleViewCallbacks_;
  std::unique_ptr<ui2::TitleView> landscapeTitleView_;
  int64_t waitingRequestID_ = 0;
  bool initialized_ = false;
  int64_t inventoryHeight_ = 0;
  bool autoHeaderShown_ = false;
  std::optional<base::Error> err_;
  // The manager of the current update, for the widgets' callbacks.
  scene::Manager* manager_ = nullptr;
  // The developer panels and what they are made with: the game as they see
  // it and the portrait widgets of the configuration panel. They go before
  // the game.
  std::unique_ptr<debug::Game> debugPanelGame_;
  std::unique_ptr<debug::PortraitWidgets> devPanelWidgets_;
  std::map<std::string, std::unique_ptr<debug::DebugPanel>, std::less<>> debugPanels_;
  debug::DebugPanel* activeDebugPanel_ = nullptr;
  std::unique_ptr<debug::DevConfigPanel> activeDevConfigPanel_;
};

// A scene over a new game: it saves once at its first full update.
std::unique_ptr<MapScene> NewMapScene(std::unique_ptr<gamestate::Game> game, const SceneHost& host);
// A scene over a game read from the saved progress: no save at its start.
std::unique_ptr<MapScene> NewMapSceneWithGame(std::unique_ptr<gamestate::Game> game, const SceneHost& host);

}  // namespace sceneimpl
