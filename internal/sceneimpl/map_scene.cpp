/*
 * Runs the map scene, in play and as the title, tick by tick. Update passes through input, widgets
 * and then the game, and returns early while something in front holds the game still: a developer
 * panel, a request awaiting its answer, the quit question or the credits. The popups follow the
 * game's state, so closing one means changing that state and letting UpdateUI hide it. Resize
 * clears initialized_, which makes the next Update rebuild the widgets and keeps Draw from using
 * them until then.
 */
#include "internal/sceneimpl/map_scene.h"

#include <utility>

#include "base/format.h"
#include "internal/data/project.h"
#include "internal/gamestate/go_to_title.h"
#include "internal/gamestate/minigame.h"
#include "internal/gamestate/services.h"
#include "internal/input/input.h"
#include "internal/items/items.h"
#include "internal/lang/lang.h"
#include "internal/scene/manager.h"
#include "internal/sceneimpl/map_scene_widgets.h"
#include "internal/sceneimpl/title_map_scene.h"
#include "internal/texts/texts.h"
#include "internal/ui/title_view.h"
#include "internal/ui2/canvas.h"
#include "internal/ui2/env.h"
#include "internal/ui2/title_view.h"
#include "veskel/image.h"

namespace sceneimpl {

int64_t InventoryHeight(int64_t logicalHeight) { return logicalHeight < 960 ? 99 : 147; }

MapScene::MapScene(const SceneHost& host, bool initialState) : host_(host), initialState_(initialState) {}

// The widgets and the title views go before the game whose records they
// show.
MapScene::~MapScene() {
  widgets_.reset();
  portraitTitleView_.reset();
  landscapeTitleView_.reset();
}

// The scene starts in its initial state, so Update requests a save before the game's first update
// if the game allows it.
std::unique_ptr<MapScene> NewMapScene(std::unique_ptr<gamestate::Game> game, const SceneHost& host) {
  auto scene = std::make_unique<MapScene>(host, true);
  scene->SetGame(std::move(game));
  return scene;
}

// For a game that needs no save at its start: the initial state is off from the beginning.
std::unique_ptr<MapScene> NewMapSceneWithGame(std::unique_ptr<gamestate::Game> game, const SceneHost& host) {
  auto scene = std::make_unique<MapScene>(host, false);
  scene->SetGame(std::move(game));
  return scene;
}

void MapScene::SetPortraitTitleView(std::unique_ptr<ui::TitleView> view) { portraitTitleView_ = std::move(view); }

// The scene owns both. Its destructor drops the view while the callbacks still exist.
void MapScene::SetLandscapeTitleView(std::unique_ptr<ui2::TitleViewCallbacks> callbacks,
                                     std::unique_ptr<ui2::TitleView> view) {
  titleViewCallbacks_ = std::move(callbacks);
  landscapeTitleView_ = std::move(view);
}

// The first error is kept and later ones are dropped; Update returns it at its next call.
void MapScene::SetError(base::Error err) {
  if (!err_) err_ = std::move(err);
}

void MapScene::Keep(const base::Result<>& result) {
  if (!result) SetError(result.error());
}

ui::Env MapScene::WidgetEnv() const { return ui::Env{*host_.Input, *host_.Sound, *host_.Images}; }

// The widgets are not rebuilt here but at the next Update, which has the manager that InitUI
// needs.
void MapScene::Resize(int64_t width, int64_t height) {
  initialized_ = false;
  if (portraitTitleView_) portraitTitleView_->Resize(width, height);
}

// Without a landscape title view this does nothing, as the call below does without a portrait one.
void MapScene::DisableNewGameButton() {
  if (landscapeTitleView_) landscapeTitleView_->DisableNewGameButton();
}

void MapScene::ShakeStartGameButton() {
  if (portraitTitleView_) portraitTitleView_->ShakeStartGameButton();
}

base::Result<> MapScene::Update(scene::Manager& manager) {
  // Kept for Draw, which is given just the screen; it is null until the first update.
  manager_ = &manager;
  if (err_) return base::Fail(*err_);
  if (DevPanelShown()) return UpdateDevPanel(manager);
  // The widgets are built before the credits are asked for, so that a
  // request that meets a rebuild is not dropped with the old roll.
  if (!initialized_) {
    InitUI(manager);
    initialized_ = true;
  }
  ShowCreditsIfAsked(manager);
  // The tick that brings the answer also stops here, so the game goes on with the tick after it.
  if (!ReceiveRequest(manager)) return {};
  TryHandleBackButton(manager);
  HandleInput(manager);
  UpdateUI(manager);
  // Tested after UpdateUI, so that an open quit question or credit roll is still updated while the
  // game waits.
  if (IsUIBusy()) return {};
  if (!IsTitle()) UpdateInventory(manager);

  gamestate::Services& services = game_->Services();
  // The flag is cleared even when the game may not save now, so the save is not made up for later.
  // A save that fails returns first and leaves the flag set.
  if (initialState_) {
    if (services.Game.CanAutoSave()) {
      if (base::Result<> saved = game_->RequestSaveProgress(0, manager); !saved) return saved;
    }
    initialState_ = false;
  }
  bool headerIncludesInput = false;
  if (widgets_->Header && services.Game.IsHeaderControlEnabled()) {
    const auto [x, y] = host_.Input->Position();
    headerIncludesInput = widgets_->Header->IncludesInput(x, y);
  }
  if (base::Result<> updated = game_->Update(manager, headerIncludesInput, widgets_->ItemPreviewPopup->Visible(),
                                             inventoryHeight_);
      !updated) {
    // This error is a signal from the game and no failure: it starts the way to the title. Other
    // errors go up to the caller.
    if (updated.error().Is(gamestate::GoToTitle())) {
      GoToTitle(manager);
      return {};
    }
    return updated;
  }
  UpdateHeader(manager);
  return {};
}

// The game is told as soon as the roll opens, not when it closes.
void MapScene::ShowCreditsIfAsked(scene::Manager& manager) {
  if (!game_->ShouldShowCredits()) return;
  widgets_->Credits->SetData(manager.Credits());
  widgets_->Credits->Show();
  game_->ShowedCredits();
}

// True means that no request is waiting, which an ID of 0 stands for. The ID is cleared whatever
// the answer; a failed advertisement merely ends the wait, without a reward.
bool MapScene::ReceiveRequest(scene::Manager& manager) {
  if (waitingRequestID_ == 0) return true;
  std::optional<scene::RequestResult> result = manager.ReceiveResultIfExists(waitingRequestID_);
  if (!result) return false;
  waitingRequestID_ = 0;
  if (result->Type == scene::RequestTypeRewardedAds && result->Succeeded) {
    // The minigame is needed just for the event's name, "minigame3_reward" for ID 3; the boost is
    // granted without one too.
    if (gamestate::Minigame* minigame = game_->Services().Game.Minigame()) {
      manager.RequestSendAnalytics(base::Sprintf("minigame%d_reward", minigame->ID()), "");
    }
    widgets_->MinigamePopup->ActivateBoostMode();
  }
  return false;
}

// One press closes one thing at most, and the order of the checks decides which: the item choice,
// the quit question, the item preview, the minigame. With none of them open, "back" asks whether
// to quit. "Cancel" acts on the item choice and the preview alone.
void MapScene::TryHandleBackButton(scene::Manager& manager) {
  input::State& in = *host_.Input;
  const bool back = in.BackButtonTriggered();
  const bool home = in.KeyTriggered(input::KeyTypeHome);
  const bool cancel = in.KeyTriggered(input::KeyTypeCancel);
  Widgets& w = *widgets_;
  items::Items& items = game_->Items();
  // The credits swallow "back", which would otherwise open the quit question behind them.
  if (back && w.Credits->Visible()) return;
  // A choice that cannot be cancelled does not use up the press, which goes on to the checks
  // below. The same holds for a preview whose close button is disabled.
  if ((back || cancel) && w.Inventory->Visible() && items.ChoiceCancelable()) {
    items.Deactivate();
    game_->Services().Inventory.HideInventory();
    return;
  }
  if (back && w.QuitPopup.Visible()) {
    host_.Sound->PlaySE("system/cancel", 1);
    w.QuitPopup.Hide();
    return;
  }
  if ((back || cancel) && w.ItemPreviewPopup->Visible() && w.ItemPreviewPopup->CloseButtonEnabled()) {
    host_.Sound->PlaySE("system/cancel", 1);
    CloseItemPreviewPopup();
    return;
  }
  if (back) {
    if (w.MinigamePopup->Visible()) {
      host_.Sound->PlaySE("system/cancel", 1);
      CloseMinigamePopup(manager);
      return;
    }
    // The question opens, and "home" below may ask it again.
    if (!IsTitle() && game_->CanShowBackButtonMenu()) {
      host_.Sound->PlaySE("system/click", 1);
      ShowQuitUI(manager);
    }
  }
  // Unlike "back", this does not ask CanShowBackButtonMenu and leaves an open item preview or
  // minigame as it is.
  if (home && !IsTitle()) {
    host_.Sound->PlaySE("system/click", 1);
    ShowQuitUI(manager);
  }
}

// The first widget that takes the input keeps it from those after it. The quit question comes
// first, since Draw paints it over the item preview and the minigame.
void MapScene::HandleInput(scene::Manager& manager) {
  const int64_t width = manager.OffscreenSize().Width;
  Widgets& w = *widgets_;
  if (w.QuitPopup.HandleInput(0, 0, width)) return;
  if (w.ItemPreviewPopup->HandleInput(0, 0, width)) return;
  if (w.MinigamePopup->HandleInput(0, 0, width)) return;
  if (landscapeTitleView_) landscapeTitleView_->HandleInput(0, 0, width);
}

namespace {

// The portrait title view's view of the scene manager.
class TitleQueries final : public ui::TitleSceneQueries {
 public:
  // Holds a reference, so it must not outlive the manager; UpdateUI makes a fresh one for its
  // call.
  explicit TitleQueries(const scene::Manager& manager) : manager_(manager) {}
  bool HasTag(std::string_view tag) const override { return manager_.HasTag(tag); }
  bool IsNewsEnabled() const override { return manager_.IsNewsEnabled(); }
  bool HasExtraBottomGrid() const override { return manager_.HasExtraBottomGrid(); }
  int64_t OffscreenWidth() const override { return manager_.OffscreenSize().Width; }
  std::string TitleTextColor() const override {
    const data::Game* game = manager_.Game();
    return game && game->System ? game->System->TitleTextColor : std::string();
  }
  bool HasProgress() const override { return manager_.HasProgress(); }

 private:
  const scene::Manager& manager_;
};

}  // namespace

void MapScene::UpdateUI(scene::Manager& manager) {
  const int64_t width = manager.OffscreenSize().Width;
  const languagetag::Language& lang = lang::Get();
  Widgets& w = *widgets_;
  // The texts are set anew at each call, so a change of language shows without rebuilding the
  // widgets.
  w.QuitLabel.Text = texts::Text(lang, texts::TextIDBackToTitle);
  w.QuitYesButton.SetText(texts::Text(lang, texts::TextIDYes));
  w.QuitNoButton.SetText(texts::Text(lang, texts::TextIDNo));
  w.QuitPopup.Update(width);
  if (!IsTitle()) {
    UpdatePreview(manager);
    gamestate::Minigame* minigame = game_->Services().Game.Minigame();
    // Visibility is copied from the game at each call: a popup hidden directly would come back at
    // the next one, so CloseMinigamePopup goes through the game.
    if (minigame && minigame->Active()) {
      w.MinigamePopup->Show();
    } else {
      w.MinigamePopup->Hide();
    }
    w.MinigamePopup->Update(minigame);
    w.MinigamePopup->SetAdsLoaded(manager.RewardedAdsLoaded());
  }
  if (portraitTitleView_) portraitTitleView_->Update(TitleQueries(manager));
  if (landscapeTitleView_) landscapeTitleView_->Update();
  w.Credits->Update(width);
  w.Credits->SetCloseButtonVisible(game_->ShouldShowCreditsCloseButton());
}

// Makes the preview and the inventory's mode follow the game's event item, where 0 or less means
// none. While an event runs the preview can stay visible but is disabled.
void MapScene::UpdatePreview(scene::Manager& manager) {
  Widgets& w = *widgets_;
  ui::ItemPreviewPopup& preview = *w.ItemPreviewPopup;
  const bool eventRunning = game_->Services().Map.IsMainSequenceEventExecuting();
  if (preview.Visible()) preview.Update(lang::Get());
  preview.SetEnabled(!eventRunning);
  items::Items& items = game_->Items();
  const int64_t eventItem = items.EventItem();
  if (eventItem <= 0) {
    preview.Hide();
    preview.SetActiveItem(nullptr);
    w.Inventory->SetMode(ui::DefaultMode);
    return;
  }
  w.Inventory->SetActiveItemID(eventItem);
  w.Inventory->SetCombineItemID(items.CombineItem());
  w.Inventory->SetMode(ui::PreviewMode);
  // Stays null when there is no project or it does not list the ID. The list may hold null
  // entries, which are passed over.
  std::shared_ptr<const data::Item> shown;
  if (const data::Game* project = manager.Game()) {
    for (const std::shared_ptr<data::Item>& item : project->Items) {
      if (item && item->ID == eventItem) {
        shown = item;
        break;
      }
    }
  }
  // Another item than the one shown drops the shown combination.
  preview.SetActiveItem(shown);
  preview.Show();
}

// Covers the scene's own quit popup; in landscape the question is the manager's overlay, which is
// not seen here.
bool MapScene::IsUIBusy() const { return widgets_->QuitPopup.Visible() || widgets_->Credits->Visible(); }

void MapScene::UpdateHeader(scene::Manager& manager) {
  Widgets& w = *widgets_;
  gamestate::Services& services = game_->Services();
  if (!w.Header || !services.Game.IsHeaderControlEnabled() || w.QuitPopup.Visible() || w.Credits->Visible()) return;
  w.Header->Update(manager.OffscreenSize().Width);
  // A busy player or a key device merely puts the opening off: the flag stays unset, and the next
  // update tries again.
  if (autoHeaderShown_ || services.Map.IsMainSequenceEventExecuting() || services.Map.IsPlayerMovingByUserInput() ||
      host_.Input->IsLastDeviceKeys()) {
    return;
  }
  // Once a scene, the first time the player is idle with a pointer device,
  // the header slides in as a tap on it would make it.
  autoHeaderShown_ = true;
  w.Header->Open();
}

void MapScene::ShowQuitUI(scene::Manager& manager) {
  if (!manager.IsLandscapeMode()) {
    widgets_->QuitPopup.Show();
    return;
  }
  // The callback holds this scene, which must therefore still exist when the overlay calls it.
  manager.ShowQuitOverlay([this](scene::Manager& m) { QuitGame(m); });
}

void MapScene::GoToTitle(scene::Manager& manager) {
  // The game may ask again while the fade runs; a second request must not build another title
  // scene or restart the fade.
  if (manager.Fading()) return;
  if (host_.StopAudio) host_.StopAudio();
  manager.GoToWithFading(NewTitleMapScene(manager, host_), FadingCount, FadingCount);
}

// Changes the game's items only; UpdatePreview then finds no event item and hides the popup, in
// the same tick when "back" or "cancel" led here.
void MapScene::CloseItemPreviewPopup() {
  items::Items& items = game_->Items();
  items.SetEventItem(0);
  items.SetCombineItem(0);
}

void MapScene::CloseMinigamePopup(scene::Manager& manager) {
  gamestate::GameAccessors& accessors = game_->Services().Game;
  if (gamestate::Minigame* minigame = accessors.Minigame()) {
    // Score and time are read before HideMinigame takes the minigame away. waitingRequestID_ is
    // left alone, so the scene does not wait for this save.
    accessors.RequestSavePermanentMinigame(0, manager, minigame->ID(), minigame->Score(), minigame->LastActiveAt());
  }
  accessors.HideMinigame();
}

// Paints from the bottom up: map, item preview and minigame, inventory, the game's windows,
// header, quit question, title views. The credits replace all of that, and a developer panel
// replaces even the credits.
void MapScene::Draw(veskel::Image& screen) {
  if (DevPanelShown()) {
    DrawDevPanel(screen);
    return;
  }
  // Nothing is drawn before the first update has built the widgets, or between a resize and the
  // update that rebuilds them.
  if (!initialized_ || !widgets_) return;
  ui2::ImageCanvas canvas(screen);
  Widgets& w = *widgets_;
  if (w.Credits->Visible()) {
    w.Credits->Draw(canvas);
    return;
  }
  game_->DrawMap(*screenImage_, *tintScreenImage_, screen);
  if (!IsTitle()) {
    // A question or screen of the manager's (the quit question that
    // "home" opens over an item preview) stands above the scene: the
    // scene's own popups would show through its dimming, their buttons
    // where its own lie, so they are left out until it closes.
    if (manager_ == nullptr || !manager_->IsUIActive()) {
      w.ItemPreviewPopup->Draw(canvas);
      w.MinigamePopup->Draw(canvas);
    }
    w.Inventory->Draw(canvas);
  }
  game_->DrawWindows(screen);
  if (w.Header && game_->Services().Game.IsHeaderControlEnabled()) w.Header->Draw(canvas);
  w.QuitPopup.Draw(canvas);
  if (portraitTitleView_) portraitTitleView_->Draw(canvas);
  if (landscapeTitleView_) landscapeTitleView_->Draw(canvas);
}

}  // namespace sceneimpl
