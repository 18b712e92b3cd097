/*
 * Gives the item command records their MessagePack form. Each MsgpackFields overload, told apart
 * by its RecordTag, pairs key strings with member pointers of one struct from item_args.h, and the
 * definitions at the end build on these tables. The key strings are the data format: a member can
 * be renamed freely, but a changed key no longer matches data already written.
 */
#include "internal/data/item_args.h"

#include "internal/data/command_family.h"
#include "internal/easymsgpack/codec.h"

DATA_DEFINE_COMMAND_FAMILY(Item);

namespace data {

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsAddItem>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsAddItem>("CommandArgsAddItem", Field("id", &CommandArgsAddItem::ID),
                                                 Field("idValueType", &CommandArgsAddItem::IDValueType));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsRemoveItem>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsRemoveItem>("CommandArgsRemoveItem", Field("id", &CommandArgsRemoveItem::ID),
                                                    Field("idValueType", &CommandArgsRemoveItem::IDValueType));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsShowItem>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsShowItem>("CommandArgsShowItem", Field("id", &CommandArgsShowItem::ID),
                                                  Field("idValueType", &CommandArgsShowItem::IDValueType));
}

// There is no "idValueType" here, unlike the add, remove and show records, because the id to
// replace is a constant. The last key is spelled "replaceIds" while the member is ReplaceIDs.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsReplaceItem>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsReplaceItem>("CommandArgsReplaceItem",
                                                     Field("id", &CommandArgsReplaceItem::ID),
                                                     Field("replaceIds", &CommandArgsReplaceItem::ReplaceIDs));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsShowInventory>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsShowInventory>(
      "CommandArgsShowInventory", Field("group", &CommandArgsShowInventory::Group),
      Field("wait", &CommandArgsShowInventory::Wait), Field("cancelable", &CommandArgsShowInventory::Cancelable),
      Field("skipCommands", &CommandArgsShowInventory::SkipCommands));
}

}  // namespace data

// These stay below the overloads above: a function with a deduced return type can be used only
// after its definition. Each line pairs with an extern line in the header.
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsAddItem);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsRemoveItem);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsShowItem);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsReplaceItem);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsShowInventory);
