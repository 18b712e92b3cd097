// The map scene's inventory bar: what it shows of the game's items each
// tick, and what a press on one of its slots does.
#include "base/fatal.h"
#include "internal/data/project.h"
#include "internal/gamestate/services.h"
#include "internal/items/items.h"
#include "internal/scene/manager.h"
#include "internal/sceneimpl/map_scene_widgets.h"

namespace sceneimpl {

void MapScene::UpdateInventory(scene::Manager& manager) {
  ui::Inventory& bar = *widgets_->Inventory;
  items::Items& items = game_->Items();
  gamestate::Services& services = game_->Services();
  // The bar returns to its first page by itself when its page no longer
  // starts with the item it showed there.
  bar.SetItems(items.ActiveGroupItems());
  if (services.Inventory.InventoryVisible()) {
    items.SetLastItemIfNeeded();
    bar.Show();
  } else {
    bar.Hide();
  }
  bar.SetDisabled(services.Map.IsMainSequenceEventExecuting() && !items.ChoiceWait());
  bar.SetActiveItemID(items.ActiveItem());
  if (const data::Game* project = manager.Game(); project && project->Texts) {
    bar.Update(*project->Texts, manager.OffscreenSize().Width);
  }
}

void MapScene::PressInventorySlot(int64_t index) {
  items::Items& items = game_->Items();
  if (index < 0 || index >= items.ItemNum()) return;
  const int64_t active = items.ActiveItem();
  const int64_t id = items.ItemIDAt(index);
  const data::Game* project = manager_->Game();
  ui::Inventory& bar = *widgets_->Inventory;
  switch (bar.Mode()) {
    case ui::DefaultMode:
      if (id == active) {
        items.Deactivate();
      } else {
        items.Activate(id);
      }
      return;
    case ui::PreviewMode:
      if (project && project->IsCombineAvailable()) {
        int64_t combine = 0;
        if (active > 0) {
          combine = id == active ? 0 : id;
          items.SetCombineItem(combine);
        }
        if (combine == 0) {
          widgets_->ItemPreviewPopup->SetCombineItem(nullptr, nullptr);
        } else {
          widgets_->ItemPreviewPopup->SetCombineItem(items.Item(id), project->CreateCombine(active, id));
        }
        return;
      }
      items.Activate(id);
      items.SetEventItem(id);
      bar.SetActiveItemID(id);
      return;
  }
  base::Fatalf("sceneimpl: invalid inventory mode: %d", static_cast<int64_t>(bar.Mode()));
}

}  // namespace sceneimpl
