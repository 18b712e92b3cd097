// Items, the inventory and hints: all move on in the same step but a
// show_inventory that waits for the player to close the inventory. The
// checks of the records for a saved game: an item the inventory would hold
// or show is one the game has, as the saved inventory's are.
#include <string_view>

#include "internal/data/game_platform_args.h"
#include "internal/data/item_args.h"
#include "internal/gamestate/command_check.h"
#include "internal/gamestate/command_step.h"
#include "internal/gamestate/commands.h"
#include "internal/gamestate/services.h"
#include "internal/items/items.h"
#include "internal/world/saved_references.h"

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

namespace gamestate::check {
namespace {

// A fixed item the game has (0, no item, where `none` allows it).
base::Result<> FixedItem(const CommandCheck& check, data::ValueType type, int64_t id, bool none) {
  if (base::Result<> checked = Value(type, id); !checked) return checked;
  if (type != data::ValueTypeConstant || (none && id == 0) || check.Refs.ItemExists(id)) return {};
  return base::Fail("items: the game has no item %d", id);
}

}  // namespace

base::Result<> AddItem(const CommandCheck& check, const data::CommandArgsAddItem& args) {
  return FixedItem(check, args.IDValueType, args.ID, false);
}

base::Result<> RemoveItem(const CommandCheck&, const data::CommandArgsRemoveItem& args) {
  return Value(args.IDValueType, args.ID);
}

base::Result<> ReplaceItem(const CommandCheck& check, const data::CommandArgsReplaceItem& args) {
  for (const int64_t replacement : args.ReplaceIDs) {
    if (base::Result<> checked = FixedItem(check, data::ValueTypeConstant, replacement, false); !checked) {
      return checked;
    }
  }
  return {};
}

base::Result<> ShowItem(const CommandCheck& check, const data::CommandArgsShowItem& args) {
  return FixedItem(check, args.IDValueType, args.ID, true);
}

}  // namespace gamestate::check
