// The hints, inventory and title services.
#include "internal/gamestate/game_areas.h"
#include "internal/hints/hints.h"
#include "internal/items/items.h"

namespace gamestate::detail {

// Dereferences the game's own object and hands out a reference, so the caller borrows it and must
// not keep it longer than the game. Items does the same.
hints::Hints& InventoryArea::Hints() { return *game_.hints_; }

void InventoryArea::PauseHint(int64_t id) { game_.hints_->Pause(id); }

void InventoryArea::ActivateHint(int64_t id) { game_.hints_->Activate(id); }

void InventoryArea::CompleteHint(int64_t id) { game_.hints_->Complete(id); }

items::Items& InventoryArea::Items() { return *game_.items_; }

void InventoryArea::AddItem(int64_t id) { game_.items_->Add(id); }

void InventoryArea::RemoveItem(int64_t id) { game_.items_->Remove(id); }

void InventoryArea::InsertItemBefore(int64_t targetID, int64_t id) { game_.items_->InsertBefore(targetID, id); }

void InventoryArea::SetEventItem(int64_t id) { game_.items_->SetEventItem(id); }

// Visibility is a flag of the game, while the group and the choice mode live in the items, so one
// call has to set both. MovesArea::InventoryVisible reads the same flag.
void InventoryArea::ShowInventory(int64_t group, bool wait, bool cancelable, bool skipCommands) {
  game_.inventoryVisible_ = true;
  game_.items_->SetActiveItemGroup(group);
  game_.items_->SetChoiceMode(wait, cancelable, skipCommands);
}

// Clears the flag and nothing else: the group and choice mode from the last ShowInventory stay set
// in the items.
void InventoryArea::HideInventory() { game_.inventoryVisible_ = false; }

bool InventoryArea::InventoryVisible() { return game_.inventoryVisible_; }

void InventoryArea::DisableNewGameButton() {
  // Without a title callback the request is dropped silently; it is not kept for a callback set
  // later.
  if (game_.titleGameCallback_) game_.titleGameCallback_->DisableNewGameButton();
}

void InventoryArea::ShakeStartGameButton() {
  if (game_.titleGameCallback_) game_.titleGameCallback_->ShakeStartGameButton();
}

}  // namespace gamestate::detail
