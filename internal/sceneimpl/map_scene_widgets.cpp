// The map scene's widgets: where they go, how they are built and what their
// callbacks do.
#include "internal/sceneimpl/map_scene_widgets.h"

#include <algorithm>
#include <string>

#include "base/format.h"
#include "internal/data/project.h"
#include "internal/gamestate/minigame.h"
#include "internal/gamestate/services.h"
#include "internal/items/items.h"
#include "internal/scene/manager.h"
#include "internal/ui/units.h"
#include "veskel/image.h"

namespace sceneimpl {

// Results are in units of three offscreen pixels. For 480 x 720 pixels, the quit popup lands at X
// (160 - 152) / 2 = 4 and Y (240 - 128) / 2 = 56.
MapSceneLayout::MapSceneLayout(int64_t width, int64_t height, int64_t inventoryHeight) {
  QuitPopupX = (width / 3 - QuitPopupWidth) / 2;
  QuitPopupY = (height / 3 - QuitPopupHeight) / 2;
  const int64_t w3 = (width - 1) / 3;
  const int64_t h3 = (height - 1) / 3;
  InventoryX = (w3 - 159) / 2;
  // Rounds the division by three up: height 720 with an inventory of 120 pixels gives 599 / 3 + 1
  // = 200, and one of 119 gives 600 / 3 + 1 = 201.
  InventoryY = (height - inventoryHeight - 1) / 3 + 1;
  PreviewX = InventoryX;
  // The lower of two tops wins. With an inventory of 120 pixels, height 720 gives max(43, 47) =
  // 47, while height 600 gives max(23, 7) = 23.
  PopupY = std::max((h3 - inventoryHeight / 3 - 112) / 2, h3 - 192);
}

MapScene::Widgets::Widgets(ui::Env env, ui::Random& random, ui::Clock& clock, const MapSceneLayout& layout,
                           int64_t screenWidth, bool withHeader, bool cameraEnabled, bool showItemName, bool china)
    : QuitLabel(ui::NewLabel(16, 8)),
      QuitYesButton(ui::NewButton(env, 16, 72, 120, 20, std::string(ui::SoundClick))),
      QuitNoButton(ui::NewButton(env, 16, 96, 120, 20, std::string(ui::SoundCancel))),
      QuitPopup(env, layout.QuitPopupX, layout.QuitPopupY, QuitPopupWidth, QuitPopupHeight),
      Inventory(ui::NewInventory(env, layout.InventoryX, layout.InventoryY, showItemName)),
      ItemPreviewPopup(ui::NewItemPreviewPopup(env, layout.PreviewX, layout.PopupY)),
      MinigamePopup(ui::NewMinigamePopup(env, random, clock, layout.PopupY)),
      Credits(ui::NewCredits(env, china)) {
  if (withHeader) Header = ui::NewGameHeader(env, screenWidth / 3, cameraEnabled);
  // The popup is handed the addresses of sibling members, so the set must stay where it was built.
  // The label and buttons are declared before the popup and are therefore destroyed after it.
  QuitPopup.AddChild(&QuitLabel);
  QuitPopup.AddChild(&QuitYesButton);
  QuitPopup.AddChild(&QuitNoButton);
}

// The inventory height has to be known before the layout is computed from it. Callbacks come last
// because each rebuild yields fresh widgets with none set.
void MapScene::InitUI(scene::Manager& manager) {
  const scene::Size size = manager.OffscreenSize();
  inventoryHeight_ = InventoryHeight(manager.LogicalHeight());
  // Rounds up so that a partial unit at the edge is still covered: 480 pixels give 160, 481 give
  // 161.
  screenImage_ = veskel::NewImage((size.Width - 1) / 3 + 1, (size.Height - 1) / 3 + 1);
  tintScreenImage_ = veskel::NewImage((size.Width - 1) / 3 + 1, (size.Height - 1) / 3 + 1);
  // Destroys the old set first; the assignment alone would build the new one while the old still
  // existed.
  widgets_.reset();
  widgets_ = std::make_unique<Widgets>(WidgetEnv(), *host_.Random, *host_.Clock,
                                       MapSceneLayout(size.Width, size.Height, inventoryHeight_), size.Width,
                                       !IsTitle(), manager.HasTag("share"), manager.LogicalHeight() >= 960,
                                       manager.HasTag("china"));
  SetCallbacks();
}

// Needs widgets_ to be filled. The callbacks capture the scene, which owns the widgets, and look
// up the game, manager and popups only when they run.
void MapScene::SetCallbacks() {
  Widgets& w = *widgets_;
  w.QuitYesButton.SetOnPressed([this](ui::Button&) { QuitGame(*manager_); });
  w.QuitNoButton.SetOnPressed([this](ui::Button&) { widgets_->QuitPopup.Hide(); });
  if (w.Header) {
    w.Header->SetOnTitleButtonPressed([this] { ShowQuitUI(*manager_); });
    // The camera button exists only with the tag "share".
    w.Header->SetOnCameraButtonPressed([this] { manager_->ShareScreenshot(); });
  }

  w.Inventory->SetOnSlotPressed([this](ui::Inventory&, int64_t index) { PressInventorySlot(index); });
  w.Inventory->SetOnOutsidePressed([this](ui::Inventory&) {
    items::Items& items = game_->Items();
    if (!items.ChoiceCancelable()) return;
    items.Deactivate();
    game_->Services().Inventory.HideInventory();
  });
  w.Inventory->SetOnActiveItemPressed([this](ui::Inventory&) { PressActiveItem(); });
  w.Inventory->SetOnBackPressed([this](ui::Inventory&) { CloseItemPreviewPopup(); });
  w.ItemPreviewPopup->SetOnClosePressed([this](ui::ItemPreviewPopup&) { CloseItemPreviewPopup(); });
  w.ItemPreviewPopup->SetOnActionPressed([this](ui::ItemPreviewPopup&) { PressPreviewAction(); });

  w.MinigamePopup->SetOnClose([this] { CloseMinigamePopup(*manager_); });
  w.MinigamePopup->SetOnProgress([this](int64_t percent) {
    // Without a current minigame nothing is sent. ID 3 at 50 percent sends
    // "minigame3_progress_50".
    if (gamestate::Minigame* minigame = game_->Services().Game.Minigame()) {
      manager_->RequestSendAnalytics(base::Sprintf("minigame%d_progress_%d", minigame->ID(), percent), "");
    }
  });
  w.MinigamePopup->SetOnSave([this] {
    if (gamestate::Minigame* minigame = game_->Services().Game.Minigame()) {
      manager_->RequestSavePermanentMinigame(0, minigame->ID(), minigame->Score(), minigame->LastActiveAt());
    }
  });
  w.MinigamePopup->SetOnRequestRewardedAds([this] {
    // The ID is stored before the request goes out, so waitingRequestID_ already matches it during
    // the call.
    waitingRequestID_ = manager_->GenerateRequestID();
    manager_->RequestRewardedAds(waitingRequestID_, true);
  });
}

// Outside a waiting choice the press only makes the active item the event item. In one, it closes
// the inventory and then starts the item's commands, unless the choice skips them.
void MapScene::PressActiveItem() {
  items::Items& items = game_->Items();
  if (!items.ChoiceWait()) {
    items.SetEventItem(items.ActiveItem());
    return;
  }
  game_->Services().Inventory.HideInventory();
  if (!items.ChoiceSkipCommands()) Keep(game_->StartItemCommands(*manager_, items.ActiveItem()));
}

void MapScene::PressPreviewAction() {
  if (game_->Services().Map.IsMainSequenceEventExecuting()) return;
  items::Items& items = game_->Items();
  // A nonzero combine item selects the pair's commands over the active item's own. With no project
  // loaded, StartCombineCommands gets a null combine.
  if (items.CombineItem() != 0) {
    const data::Game* project = manager_->Game();
    std::shared_ptr<const data::Combine> combine =
        project ? project->CreateCombine(items.ActiveItem(), items.CombineItem()) : nullptr;
    Keep(game_->StartCombineCommands(*manager_, combine.get()));
    return;
  }
  Keep(game_->StartItemCommands(*manager_, items.ActiveItem()));
}

}  // namespace sceneimpl
