// The map scene's widgets as built for one offscreen size (map_scene.h):
// the portrait widget set's header, back-to-title question, inventory bar,
// item preview, minigame popup and credits roll. The scene builds them at
// its first update and again after every resize.
#pragma once

#include <cstdint>
#include <memory>

#include "internal/sceneimpl/map_scene.h"
#include "internal/ui/button.h"
#include "internal/ui/credits.h"
#include "internal/ui/game_header.h"
#include "internal/ui/inventory.h"
#include "internal/ui/item_preview_popup.h"
#include "internal/ui/label.h"
#include "internal/ui/minigame_popup.h"
#include "internal/ui/popup.h"

namespace sceneimpl {

// Where the widgets go, in units of three offscreen pixels, for an
// offscreen image of width x height pixels.
struct MapSceneLayout {
  MapSceneLayout(int64_t width, int64_t height, int64_t inventoryHeight);
  int64_t QuitPopupX, QuitPopupY;
  int64_t InventoryX, InventoryY;
  // The item preview's left edge; the minigame popup's is the screen's.
  int64_t PreviewX;
  // The item preview's and the minigame popup's top.
  int64_t PopupY;
};

inline constexpr int64_t QuitPopupWidth = 152;
inline constexpr int64_t QuitPopupHeight = 128;

struct MapScene::Widgets {
  // The header only in play (withHeader).
  Widgets(ui::Env env, ui::Random& random, ui::Clock& clock, const MapSceneLayout& layout, int64_t screenWidth,
          bool withHeader, bool cameraEnabled, bool showItemName, bool china);
  Widgets(const Widgets&) = delete;
  Widgets& operator=(const Widgets&) = delete;

  std::unique_ptr<ui::GameHeader> Header;
  ui::Label QuitLabel;
  ui::Button QuitYesButton;
  ui::Button QuitNoButton;
  // Holds the label and the buttons above.
  ui::Popup QuitPopup;
  std::unique_ptr<ui::Inventory> Inventory;
  std::unique_ptr<ui::ItemPreviewPopup> ItemPreviewPopup;
  std::unique_ptr<ui::MinigamePopup> MinigamePopup;
  std::unique_ptr<ui::Credits> Credits;
};

}  // namespace sceneimpl
