/*
 * Maps the list command records, and the small records nested in them, to MessagePack keys.
 * ListArgs, ListReturn, ListSortCondition and ListMatchCondition describe single entries, and the
 * command records hold vectors of them under keys such as "args" and "returns". Each table lists
 * its fields by hand, so a member added to a struct in list_args.h takes part in comparison at
 * once but in reading and writing only after it gets a Field here.
 */
#include "internal/data/list_args.h"

#include "internal/data/command_family.h"
#include "internal/easymsgpack/codec.h"

DATA_DEFINE_COMMAND_FAMILY(List);

namespace data {

// The element record of "args" in the push-back, insert and set commands. An entry with key "hp",
// a constant value type and value 5 stores 5 under "hp"; a command that fills three keys carries
// three such entries.
constexpr auto MsgpackFields(easymsgpack::RecordTag<ListArgs>) {
  using easymsgpack::Field;
  return easymsgpack::Record<ListArgs>("ListArgs", Field("key", &ListArgs::Key),
                                       Field("valueType", &ListArgs::ValueType), Field("value", &ListArgs::Value));
}

// Uses the same three keys as ListArgs with another meaning: "valueType" is a text here, not a
// data::ValueType, and "value" is the variable that receives the result. Data of one record
// therefore must not be read as the other.
constexpr auto MsgpackFields(easymsgpack::RecordTag<ListReturn>) {
  using easymsgpack::Field;
  return easymsgpack::Record<ListReturn>("ListReturn", Field("key", &ListReturn::Key),
                                         Field("valueType", &ListReturn::ValueType),
                                         Field("value", &ListReturn::Value));
}

// The order travels as text, so this table puts no limit on its spelling; "asc" and "desc" are a
// rule for the code that uses the record.
constexpr auto MsgpackFields(easymsgpack::RecordTag<ListSortCondition>) {
  using easymsgpack::Field;
  return easymsgpack::Record<ListSortCondition>("ListSortCondition", Field("key", &ListSortCondition::Key),
                                                Field("order", &ListSortCondition::Order));
}

// Has the keys and member types of ListArgs, but the value is compared with and not stored. Being
// a type of its own, it can gain fields without touching the stored form of "args".
constexpr auto MsgpackFields(easymsgpack::RecordTag<ListMatchCondition>) {
  using easymsgpack::Field;
  return easymsgpack::Record<ListMatchCondition>("ListMatchCondition", Field("key", &ListMatchCondition::Key),
                                                 Field("valueType", &ListMatchCondition::ValueType),
                                                 Field("value", &ListMatchCondition::Value));
}

// The value type is listed before the id, in member order, as in the other list commands. The item
// records do it the other way round, so take care when copying a table between the two.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsListPushBack>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsListPushBack>(
      "CommandArgsListPushBack", Field("listIdValueType", &CommandArgsListPushBack::ListIDValueType),
      Field("listId", &CommandArgsListPushBack::ListID), Field("args", &CommandArgsListPushBack::Args));
}

// "returns" is plural because a popped record can deliver several keys, each to a variable of its
// own.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsListPopBack>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsListPopBack>(
      "CommandArgsListPopBack", Field("listIdValueType", &CommandArgsListPopBack::ListIDValueType),
      Field("listId", &CommandArgsListPopBack::ListID), Field("returns", &CommandArgsListPopBack::Returns));
}

// The result is a single number that belongs to no key, so its destination is the flat pair
// "returnValueType" and "return" and not an array of ListReturn.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsListSize>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsListSize>(
      "CommandArgsListSize", Field("listIdValueType", &CommandArgsListSize::ListIDValueType),
      Field("listId", &CommandArgsListSize::ListID), Field("returnValueType", &CommandArgsListSize::ReturnValueType),
      Field("return", &CommandArgsListSize::Return));
}

// List and index each carry their own value type, so one can be a constant while the other is not.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsListGet>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsListGet>(
      "CommandArgsListGet", Field("listIdValueType", &CommandArgsListGet::ListIDValueType),
      Field("listId", &CommandArgsListGet::ListID), Field("indexValueType", &CommandArgsListGet::IndexValueType),
      Field("index", &CommandArgsListGet::Index), Field("returns", &CommandArgsListGet::Returns));
}

// The keys are exactly those of CommandArgsListSet. The fields alone cannot tell the two commands
// apart, so the record type has to be chosen before reading.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsListInsert>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsListInsert>(
      "CommandArgsListInsert", Field("listIdValueType", &CommandArgsListInsert::ListIDValueType),
      Field("listId", &CommandArgsListInsert::ListID),
      Field("indexValueType", &CommandArgsListInsert::IndexValueType), Field("index", &CommandArgsListInsert::Index),
      Field("args", &CommandArgsListInsert::Args));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsListSet>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsListSet>(
      "CommandArgsListSet", Field("listIdValueType", &CommandArgsListSet::ListIDValueType),
      Field("listId", &CommandArgsListSet::ListID), Field("indexValueType", &CommandArgsListSet::IndexValueType),
      Field("index", &CommandArgsListSet::Index), Field("args", &CommandArgsListSet::Args));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsListDelete>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsListDelete>(
      "CommandArgsListDelete", Field("listIdValueType", &CommandArgsListDelete::ListIDValueType),
      Field("listId", &CommandArgsListDelete::ListID),
      Field("indexValueType", &CommandArgsListDelete::IndexValueType), Field("index", &CommandArgsListDelete::Index));
}

// The conditions are kept as an array, which preserves the order in which the sort keys were
// given.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsListSort>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsListSort>(
      "CommandArgsListSort", Field("listIdValueType", &CommandArgsListSort::ListIDValueType),
      Field("listId", &CommandArgsListSort::ListID), Field("sortConditions", &CommandArgsListSort::SortConditions));
}

// Takes conditions like a search and gives one number back, so it joins an array of
// ListMatchCondition with the same flat return pair as CommandArgsListSize.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsListFindIndex>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsListFindIndex>(
      "CommandArgsListFindIndex", Field("listIdValueType", &CommandArgsListFindIndex::ListIDValueType),
      Field("listId", &CommandArgsListFindIndex::ListID),
      Field("matchConditions", &CommandArgsListFindIndex::MatchConditions),
      Field("returnValueType", &CommandArgsListFindIndex::ReturnValueType),
      Field("return", &CommandArgsListFindIndex::Return));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsListShuffle>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsListShuffle>(
      "CommandArgsListShuffle", Field("listIdValueType", &CommandArgsListShuffle::ListIDValueType),
      Field("listId", &CommandArgsListShuffle::ListID));
}

// Shares both keys with CommandArgsListShuffle; a list is all that either command needs.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsListClear>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsListClear>("CommandArgsListClear",
                                                   Field("listIdValueType", &CommandArgsListClear::ListIDValueType),
                                                   Field("listId", &CommandArgsListClear::ListID));
}

}  // namespace data

// Every record has a line here, the nested ones included, since the vectors in the commands need
// the codecs of their elements. The lines follow all MsgpackFields overloads because their deduced
// return types must be known first.
EASYMSGPACK_DEFINE_RECORD(data::ListArgs);
EASYMSGPACK_DEFINE_RECORD(data::ListReturn);
EASYMSGPACK_DEFINE_RECORD(data::ListSortCondition);
EASYMSGPACK_DEFINE_RECORD(data::ListMatchCondition);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListPushBack);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListPopBack);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListSize);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListGet);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListInsert);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListSet);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListDelete);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListSort);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListFindIndex);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListShuffle);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListClear);
