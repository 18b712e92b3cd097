#include "internal/data/item_args.h"

#include "internal/data/command_args_holder.h"
#include "internal/data/command_name.h"

namespace data {

void RegisterItemArgs(CommandArgsTable& table) {
  AddCommandArgs<CommandArgsAddItem>(table, CommandNameAddItem);
  AddCommandArgs<CommandArgsRemoveItem>(table, CommandNameRemoveItem);
  AddCommandArgs<CommandArgsReplaceItem>(table, CommandNameReplaceItem);
  AddCommandArgs<CommandArgsShowItem>(table, CommandNameShowItem);
  AddCommandArgs<CommandArgsShowInventory>(table, CommandNameShowInventory);
}

}  // namespace data

EASYMSGPACK_DEFINE_RECORD(data::CommandArgsAddItem);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsRemoveItem);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsShowItem);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsReplaceItem);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsShowInventory);
