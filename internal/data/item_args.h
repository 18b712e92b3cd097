// Argument records of items: add_item, remove_item, replace_item, show_item,
// show_inventory. All are read and written generically by their fields.
#pragma once

#include <vector>

#include "internal/data/value_types.h"
#include "internal/easymsgpack/record_codec.h"

namespace data {

struct CommandArgsAddItem {
  int64_t ID = 0;
  data::ValueType IDValueType = ValueTypeConstant;

  friend bool operator==(const CommandArgsAddItem&, const CommandArgsAddItem&) = default;
};

struct CommandArgsRemoveItem {
  int64_t ID = 0;
  data::ValueType IDValueType = ValueTypeConstant;

  friend bool operator==(const CommandArgsRemoveItem&, const CommandArgsRemoveItem&) = default;
};

// Shows the item as the event item.
struct CommandArgsShowItem {
  int64_t ID = 0;
  data::ValueType IDValueType = ValueTypeConstant;

  friend bool operator==(const CommandArgsShowItem&, const CommandArgsShowItem&) = default;
};

struct CommandArgsReplaceItem {
  int64_t ID = 0;                   // a constant item id
  std::vector<int64_t> ReplaceIDs;  // inserted in its place, in order

  friend bool operator==(const CommandArgsReplaceItem&, const CommandArgsReplaceItem&) = default;
};

struct CommandArgsShowInventory {
  int64_t Group = 0;
  bool Wait = false;  // wait for the player's choice
  bool Cancelable = false;
  bool SkipCommands = false;  // picking an item does not start its commands

  friend bool operator==(const CommandArgsShowInventory&, const CommandArgsShowInventory&) = default;
};

}  // namespace data

// Compiled once, in item_args.cpp.
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsAddItem);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsRemoveItem);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsShowItem);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsReplaceItem);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsShowInventory);
