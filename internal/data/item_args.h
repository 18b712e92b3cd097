// Argument records of items: add_item, remove_item, replace_item, show_item,
// show_inventory. All are read and written generically by their fields.
#pragma once

#include <vector>

#include "internal/data/value_types.h"
#include "internal/easymsgpack/codec.h"

namespace data {

struct CommandArgsAddItem {
  int64_t ID = 0;
  data::ValueType IDValueType = ValueTypeConstant;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsAddItem>("CommandArgsAddItem", Field("id", &CommandArgsAddItem::ID),
                                                   Field("idValueType", &CommandArgsAddItem::IDValueType));
  }
  friend bool operator==(const CommandArgsAddItem&, const CommandArgsAddItem&) = default;
};

struct CommandArgsRemoveItem {
  int64_t ID = 0;
  data::ValueType IDValueType = ValueTypeConstant;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsRemoveItem>("CommandArgsRemoveItem", Field("id", &CommandArgsRemoveItem::ID),
                                                      Field("idValueType", &CommandArgsRemoveItem::IDValueType));
  }
  friend bool operator==(const CommandArgsRemoveItem&, const CommandArgsRemoveItem&) = default;
};

// Shows the item as the event item.
struct CommandArgsShowItem {
  int64_t ID = 0;
  data::ValueType IDValueType = ValueTypeConstant;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsShowItem>("CommandArgsShowItem", Field("id", &CommandArgsShowItem::ID),
                                                    Field("idValueType", &CommandArgsShowItem::IDValueType));
  }
  friend bool operator==(const CommandArgsShowItem&, const CommandArgsShowItem&) = default;
};

struct CommandArgsReplaceItem {
  int64_t ID = 0;                   // a constant item id
  std::vector<int64_t> ReplaceIDs;  // inserted in its place, in order

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsReplaceItem>("CommandArgsReplaceItem",
                                                       Field("id", &CommandArgsReplaceItem::ID),
                                                       Field("replaceIds", &CommandArgsReplaceItem::ReplaceIDs));
  }
  friend bool operator==(const CommandArgsReplaceItem&, const CommandArgsReplaceItem&) = default;
};

struct CommandArgsShowInventory {
  int64_t Group = 0;
  bool Wait = false;  // wait for the player's choice
  bool Cancelable = false;
  bool SkipCommands = false;  // picking an item does not start its commands

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsShowInventory>(
        "CommandArgsShowInventory", Field("group", &CommandArgsShowInventory::Group),
        Field("wait", &CommandArgsShowInventory::Wait), Field("cancelable", &CommandArgsShowInventory::Cancelable),
        Field("skipCommands", &CommandArgsShowInventory::SkipCommands));
  }
  friend bool operator==(const CommandArgsShowInventory&, const CommandArgsShowInventory&) = default;
};

}  // namespace data

// Compiled once, in item_args.cpp.
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsAddItem);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsRemoveItem);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsShowItem);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsReplaceItem);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsShowInventory);
