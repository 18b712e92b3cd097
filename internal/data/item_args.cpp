#include "internal/data/item_args.h"

#include "internal/data/command_family.h"

DATA_DEFINE_COMMAND_FAMILY(Item);

EASYMSGPACK_DEFINE_RECORD(data::CommandArgsAddItem);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsRemoveItem);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsShowItem);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsReplaceItem);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsShowInventory);
