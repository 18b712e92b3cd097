// Argument records of the list commands list_push_back ... list_clear. A
// list is a sequence of records of text keys and 64-bit values. All are read
// and written generically by their fields.
#pragma once

#include <string>
#include <vector>

#include "internal/data/value_types.h"
#include "internal/easymsgpack/codec.h"

namespace data {

// A key of a list record and the value to store.
struct ListArgs {
  easymsgpack::Text Key;
  data::ValueType ValueType = ValueTypeConstant;
  int64_t Value = 0;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<ListArgs>("ListArgs", Field("key", &ListArgs::Key),
                                         Field("valueType", &ListArgs::ValueType), Field("value", &ListArgs::Value));
  }
  friend bool operator==(const ListArgs&, const ListArgs&) = default;
};

// A key of a list record and where its value is stored.
struct ListReturn {
  easymsgpack::Text Key;
  easymsgpack::Text ValueType;  // ReturnVariableType
  int64_t Value = 0;          // the variable

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<ListReturn>("ListReturn", Field("key", &ListReturn::Key),
                                           Field("valueType", &ListReturn::ValueType),
                                           Field("value", &ListReturn::Value));
  }
  friend bool operator==(const ListReturn&, const ListReturn&) = default;
};

struct ListSortCondition {
  easymsgpack::Text Key;
  easymsgpack::Text Order;  // ListOrderType: "asc" or "desc"

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<ListSortCondition>("ListSortCondition", Field("key", &ListSortCondition::Key),
                                                  Field("order", &ListSortCondition::Order));
  }
  friend bool operator==(const ListSortCondition&, const ListSortCondition&) = default;
};

struct ListMatchCondition {
  easymsgpack::Text Key;
  data::ValueType ValueType = ValueTypeConstant;
  int64_t Value = 0;  // the value the key must equal

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<ListMatchCondition>("ListMatchCondition", Field("key", &ListMatchCondition::Key),
                                                   Field("valueType", &ListMatchCondition::ValueType),
                                                   Field("value", &ListMatchCondition::Value));
  }
  friend bool operator==(const ListMatchCondition&, const ListMatchCondition&) = default;
};

struct CommandArgsListPushBack {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;
  std::vector<ListArgs> Args;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsListPushBack>(
        "CommandArgsListPushBack", Field("listIdValueType", &CommandArgsListPushBack::ListIDValueType),
        Field("listId", &CommandArgsListPushBack::ListID), Field("args", &CommandArgsListPushBack::Args));
  }
  friend bool operator==(const CommandArgsListPushBack&, const CommandArgsListPushBack&) = default;
};

struct CommandArgsListPopBack {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;
  std::vector<ListReturn> Returns;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsListPopBack>(
        "CommandArgsListPopBack", Field("listIdValueType", &CommandArgsListPopBack::ListIDValueType),
        Field("listId", &CommandArgsListPopBack::ListID), Field("returns", &CommandArgsListPopBack::Returns));
  }
  friend bool operator==(const CommandArgsListPopBack&, const CommandArgsListPopBack&) = default;
};

struct CommandArgsListSize {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;
  easymsgpack::Text ReturnValueType;  // ReturnVariableType
  int64_t Return = 0;               // the variable that receives the result

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsListSize>(
        "CommandArgsListSize", Field("listIdValueType", &CommandArgsListSize::ListIDValueType),
        Field("listId", &CommandArgsListSize::ListID), Field("returnValueType", &CommandArgsListSize::ReturnValueType),
        Field("return", &CommandArgsListSize::Return));
  }
  friend bool operator==(const CommandArgsListSize&, const CommandArgsListSize&) = default;
};

struct CommandArgsListGet {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;
  data::ValueType IndexValueType = ValueTypeConstant;
  int64_t Index = 0;
  std::vector<ListReturn> Returns;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsListGet>(
        "CommandArgsListGet", Field("listIdValueType", &CommandArgsListGet::ListIDValueType),
        Field("listId", &CommandArgsListGet::ListID), Field("indexValueType", &CommandArgsListGet::IndexValueType),
        Field("index", &CommandArgsListGet::Index), Field("returns", &CommandArgsListGet::Returns));
  }
  friend bool operator==(const CommandArgsListGet&, const CommandArgsListGet&) = default;
};

struct CommandArgsListInsert {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;
  data::ValueType IndexValueType = ValueTypeConstant;
  int64_t Index = 0;
  std::vector<ListArgs> Args;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsListInsert>(
        "CommandArgsListInsert", Field("listIdValueType", &CommandArgsListInsert::ListIDValueType),
        Field("listId", &CommandArgsListInsert::ListID),
        Field("indexValueType", &CommandArgsListInsert::IndexValueType), Field("index", &CommandArgsListInsert::Index),
        Field("args", &CommandArgsListInsert::Args));
  }
  friend bool operator==(const CommandArgsListInsert&, const CommandArgsListInsert&) = default;
};

struct CommandArgsListSet {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;
  data::ValueType IndexValueType = ValueTypeConstant;
  int64_t Index = 0;
  std::vector<ListArgs> Args;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsListSet>(
        "CommandArgsListSet", Field("listIdValueType", &CommandArgsListSet::ListIDValueType),
        Field("listId", &CommandArgsListSet::ListID), Field("indexValueType", &CommandArgsListSet::IndexValueType),
        Field("index", &CommandArgsListSet::Index), Field("args", &CommandArgsListSet::Args));
  }
  friend bool operator==(const CommandArgsListSet&, const CommandArgsListSet&) = default;
};

struct CommandArgsListDelete {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;
  data::ValueType IndexValueType = ValueTypeConstant;
  int64_t Index = 0;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsListDelete>(
        "CommandArgsListDelete", Field("listIdValueType", &CommandArgsListDelete::ListIDValueType),
        Field("listId", &CommandArgsListDelete::ListID),
        Field("indexValueType", &CommandArgsListDelete::IndexValueType), Field("index", &CommandArgsListDelete::Index));
  }
  friend bool operator==(const CommandArgsListDelete&, const CommandArgsListDelete&) = default;
};

struct CommandArgsListSort {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;
  std::vector<ListSortCondition> SortConditions;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsListSort>(
        "CommandArgsListSort", Field("listIdValueType", &CommandArgsListSort::ListIDValueType),
        Field("listId", &CommandArgsListSort::ListID), Field("sortConditions", &CommandArgsListSort::SortConditions));
  }
  friend bool operator==(const CommandArgsListSort&, const CommandArgsListSort&) = default;
};

struct CommandArgsListFindIndex {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;
  std::vector<ListMatchCondition> MatchConditions;
  easymsgpack::Text ReturnValueType;  // ReturnVariableType
  int64_t Return = 0;               // the variable that receives the result

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsListFindIndex>(
        "CommandArgsListFindIndex", Field("listIdValueType", &CommandArgsListFindIndex::ListIDValueType),
        Field("listId", &CommandArgsListFindIndex::ListID),
        Field("matchConditions", &CommandArgsListFindIndex::MatchConditions),
        Field("returnValueType", &CommandArgsListFindIndex::ReturnValueType),
        Field("return", &CommandArgsListFindIndex::Return));
  }
  friend bool operator==(const CommandArgsListFindIndex&, const CommandArgsListFindIndex&) = default;
};

struct CommandArgsListShuffle {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsListShuffle>(
        "CommandArgsListShuffle", Field("listIdValueType", &CommandArgsListShuffle::ListIDValueType),
        Field("listId", &CommandArgsListShuffle::ListID));
  }
  friend bool operator==(const CommandArgsListShuffle&, const CommandArgsListShuffle&) = default;
};

struct CommandArgsListClear {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsListClear>("CommandArgsListClear",
                                                     Field("listIdValueType", &CommandArgsListClear::ListIDValueType),
                                                     Field("listId", &CommandArgsListClear::ListID));
  }
  friend bool operator==(const CommandArgsListClear&, const CommandArgsListClear&) = default;
};

}  // namespace data

// Compiled once, in list_args.cpp.
EASYMSGPACK_EXTERN_RECORD(data::ListArgs);
EASYMSGPACK_EXTERN_RECORD(data::ListReturn);
EASYMSGPACK_EXTERN_RECORD(data::ListSortCondition);
EASYMSGPACK_EXTERN_RECORD(data::ListMatchCondition);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsListPushBack);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsListPopBack);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsListSize);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsListGet);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsListInsert);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsListSet);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsListDelete);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsListSort);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsListFindIndex);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsListShuffle);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsListClear);
