// Argument records of the list commands list_push_back ... list_clear. A
// list is a sequence of records of text keys and 64-bit values. All are read
// and written generically by their fields.
#pragma once

#include <string>
#include <vector>

#include "internal/data/value_types.h"
#include "internal/easymsgpack/record_codec.h"
#include "internal/easymsgpack/text.h"

namespace data {

// A key of a list record and the value to store.
struct ListArgs {
  easymsgpack::Text Key;
  data::ValueType ValueType = ValueTypeConstant;
  int64_t Value = 0;

  // Compares member by member, so the same number under another value type is a different entry: a
  // constant 3 does not equal a 3 of any other type.
  friend bool operator==(const ListArgs&, const ListArgs&) = default;
};

// A key of a list record and where its value is stored.
struct ListReturn {
  easymsgpack::Text Key;
  easymsgpack::Text ValueType;  // ReturnVariableType
  // Names the destination and not a value to use: with Value 7 the result goes to variable 7, of
  // the kind that the text in ValueType gives.
  int64_t Value = 0;          // the variable

  friend bool operator==(const ListReturn&, const ListReturn&) = default;
};

// One sort key with its direction. Both members are texts, so unlike the value types the direction
// has no constant as its default and must be set by whoever builds the record.
struct ListSortCondition {
  easymsgpack::Text Key;
  easymsgpack::Text Order;  // ListOrderType: "asc" or "desc"

  friend bool operator==(const ListSortCondition&, const ListSortCondition&) = default;
};

// One test on a record of the list. The value to compare with can come from any source that
// ValueType allows, as in ListArgs.
struct ListMatchCondition {
  easymsgpack::Text Key;
  data::ValueType ValueType = ValueTypeConstant;
  int64_t Value = 0;  // the value the key must equal

  friend bool operator==(const ListMatchCondition&, const ListMatchCondition&) = default;
};

struct CommandArgsListPushBack {
  // Tells how ListID is to be read. With the default the number is the id itself, so ListID 4
  // means list 4; the other list commands use the pair in the same way.
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;
  std::vector<ListArgs> Args;

  friend bool operator==(const CommandArgsListPushBack&, const CommandArgsListPushBack&) = default;
};

struct CommandArgsListPopBack {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;
  // One entry for each key wanted from the record; an empty vector names no destination at all.
  std::vector<ListReturn> Returns;

  friend bool operator==(const CommandArgsListPopBack&, const CommandArgsListPopBack&) = default;
};

struct CommandArgsListSize {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;
  // A text, while ListIDValueType is a data::ValueType: the first names the kind of variable to
  // write, the second the source of a number to read.
  easymsgpack::Text ReturnValueType;  // ReturnVariableType
  int64_t Return = 0;               // the variable that receives the result

  friend bool operator==(const CommandArgsListSize&, const CommandArgsListSize&) = default;
};

struct CommandArgsListGet {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;
  // Applies to Index only and is independent of ListIDValueType, so a constant list can be read at
  // an index that is not constant.
  data::ValueType IndexValueType = ValueTypeConstant;
  int64_t Index = 0;
  std::vector<ListReturn> Returns;

  friend bool operator==(const CommandArgsListGet&, const CommandArgsListGet&) = default;
};

struct CommandArgsListInsert {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;
  data::ValueType IndexValueType = ValueTypeConstant;
  int64_t Index = 0;
  // The keys and values that make up one record, not several records: two entries are two keys at
  // the same Index.
  std::vector<ListArgs> Args;

  friend bool operator==(const CommandArgsListInsert&, const CommandArgsListInsert&) = default;
};

// Identical in layout to CommandArgsListInsert yet a separate type, which keeps the two from being
// mixed up or compared with each other.
struct CommandArgsListSet {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;
  data::ValueType IndexValueType = ValueTypeConstant;
  int64_t Index = 0;
  std::vector<ListArgs> Args;

  friend bool operator==(const CommandArgsListSet&, const CommandArgsListSet&) = default;
};

// Addresses a record by position alone and has no Returns; CommandArgsListPopBack is the one that
// hands values over.
struct CommandArgsListDelete {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;
  data::ValueType IndexValueType = ValueTypeConstant;
  int64_t Index = 0;

  friend bool operator==(const CommandArgsListDelete&, const CommandArgsListDelete&) = default;
};

struct CommandArgsListSort {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;
  // Equality of vectors goes by position, so the same conditions in another order make a different
  // command.
  std::vector<ListSortCondition> SortConditions;

  friend bool operator==(const CommandArgsListSort&, const CommandArgsListSort&) = default;
};

struct CommandArgsListFindIndex {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;
  // Each condition covers one key, so a test on two keys takes two entries.
  std::vector<ListMatchCondition> MatchConditions;
  easymsgpack::Text ReturnValueType;  // ReturnVariableType
  int64_t Return = 0;               // the variable that receives the result

  friend bool operator==(const CommandArgsListFindIndex&, const CommandArgsListFindIndex&) = default;
};

// Carries only the list, with no return pair: the command reports nothing through its arguments.
struct CommandArgsListShuffle {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;

  friend bool operator==(const CommandArgsListShuffle&, const CommandArgsListShuffle&) = default;
};

struct CommandArgsListClear {
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;

  friend bool operator==(const CommandArgsListClear&, const CommandArgsListClear&) = default;
};

}  // namespace data

// Compiled once, in list_args.cpp.
EASYMSGPACK_EXTERN_RECORD(data::ListArgs);
// A record added above needs a line here and its matching definition in list_args.cpp.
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
