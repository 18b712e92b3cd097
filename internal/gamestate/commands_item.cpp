// Items, the inventory and hints: all move on in the same step but a
// show_inventory that waits for the player to close the inventory.
#include <string_view>

#include "internal/data/game_platform_args.h"
#include "internal/data/item_args.h"
#include "internal/gamestate/command_step.h"
#include "internal/gamestate/commands.h"
#include "internal/gamestate/services.h"
#include "internal/items/items.h"

namespace gamestate::command {

base::Result<Move> ControlHint(Step& step, const data::CommandArgsControlHint& args) {
  InventoryServices& inventory = step.Game().Inventory;
  const std::string_view type = args.Type;
  if (type == "pause") {
    inventory.PauseHint(args.ID);
  } else if (type == "start") {
    inventory.ActivateHint(args.ID);
  } else if (type == "complete") {
    inventory.CompleteHint(args.ID);
  }
  return Move::Advance();
}

base::Result<Move> AddItem(Step& step, const data::CommandArgsAddItem& args) {
  base::Result<int64_t> id = step.Value(args.IDValueType, args.ID);
  if (!id) return base::Fail(id.error());
  step.Game().Inventory.AddItem(*id);
  return Move::Advance();
}

base::Result<Move> RemoveItem(Step& step, const data::CommandArgsRemoveItem& args) {
  base::Result<int64_t> id = step.Value(args.IDValueType, args.ID);
  if (!id) return base::Fail(id.error());
  step.Game().Inventory.RemoveItem(*id);
  return Move::Advance();
}

// The replacements take the replaced item's place, in order; nothing
// changes when it is not owned.
base::Result<Move> ReplaceItem(Step& step, const data::CommandArgsReplaceItem& args) {
  InventoryServices& inventory = step.Game().Inventory;
  for (const int64_t replacement : args.ReplaceIDs) inventory.InsertItemBefore(args.ID, replacement);
  inventory.RemoveItem(args.ID);
  return Move::Advance();
}

base::Result<Move> ShowItem(Step& step, const data::CommandArgsShowItem& args) {
  base::Result<int64_t> id = step.Value(args.IDValueType, args.ID);
  if (!id) return base::Fail(id.error());
  InventoryServices& inventory = step.Game().Inventory;
  inventory.SetEventItem(*id);
  items::Items& items = inventory.Items();
  if (items.Includes(*id)) {
    items.Activate(*id);
    items.SetCombineItem(0);
  }
  return Move::Advance();
}

base::Result<Move> HideItem(Step& step) {
  step.Game().Inventory.SetEventItem(0);
  return Move::Advance();
}

base::Result<Move> ShowInventory(Step& step, const data::CommandArgsShowInventory& args) {
  InventoryServices& inventory = step.Game().Inventory;
  if (!args.Wait) {
    inventory.ShowInventory(args.Group, false, false, false);
    return Move::Advance();
  }
  if (!step.WaitingCommand()) {
    inventory.ShowInventory(args.Group, true, args.Cancelable, args.SkipCommands);
    step.WaitingCommand() = true;
  }
  if (inventory.InventoryVisible()) return Move::StopForTick();
  step.WaitingCommand() = false;
  return Move::Advance();
}

base::Result<Move> HideInventory(Step& step) {
  step.Game().Inventory.HideInventory();
  return Move::Advance();
}

}  // namespace gamestate::command
