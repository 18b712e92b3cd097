// The list commands: the list and the index by their value types, records
// built from the arguments' keys and values, results stored by return
// variable types. Every one moves on in the same step. The checks of the
// records for a saved game: where values are read from and stored, fixed
// lists and indices that the commands that need them refuse, the sort
// orders.
#include <optional>
#include <string>
#include <vector>

#include "internal/data/list_args.h"
#include "internal/gamestate/command_check.h"
#include "internal/gamestate/command_step.h"
#include "internal/gamestate/commands.h"
#include "internal/gamestate/services.h"
#include "internal/variables/variables.h"

namespace gamestate::command {
namespace {

// Carries out the list commands on the game's variables and checks their records beforehand. A
// command first turns its arguments into plain numbers through the step, the list before the index
// and the values after them, then calls the list function and stores what it returns. The first
// failure ends the command with that error, and only a full success advances the interpreter. The
// checks further down follow the same arguments without a running game, so they can judge fixed
// numbers but not what a variable will hold.
template <class Args>
base::Result<int64_t> ListOfArgs(Step& step, const Args& args) {
  return step.Value(args.ListIDValueType, args.ListID);
}

// The list and the index of a record in it.
struct ListIndex {
  // Both numbers are already resolved: where an argument named a variable, this is the value it
  // held.
  int64_t List = 0;
  int64_t Index = 0;
};

// The list is read first, so when both arguments are bad the error is the list's. Reading both up
// front also fixes the position for the rest of the command.
template <class Args>
base::Result<ListIndex> ListIndexOfArgs(Step& step, const Args& args) {
  base::Result<int64_t> list = ListOfArgs(step, args);
  if (!list) return base::Fail(list.error());
  base::Result<int64_t> index = step.Value(args.IndexValueType, args.Index);
  if (!index) return base::Fail(index.error());
  return ListIndex{*list, *index};
}

// Builds the whole record before any list is touched, so a value that cannot be read leaves the
// list as it was. No arguments give an empty record.
base::Result<variables::ListRecord> RecordOfArgs(Step& step, const std::vector<data::ListArgs>& args) {
  variables::ListRecord record;
  for (const data::ListArgs& arg : args) {
    base::Result<int64_t> value = step.Value(arg.ValueType, arg.Value);
    if (!value) return base::Fail(value.error());
    // A key given twice keeps its last value: gold 1 followed by gold 5 makes a record with gold
    // 5.
    record.insert_or_assign(arg.Key.str(), *value);
  }
  return record;
}

// Turns the plain result of a list or store call into the command's move: an error is passed on,
// and success advances.
base::Result<Move> Done(base::Result<> done) {
  if (!done) return base::Fail(done.error());
  return Move::Advance();
}

}  // namespace

// The list and all values are read before the push, so an error in any of them adds nothing.
base::Result<Move> ListPushBack(Step& step, const data::CommandArgsListPushBack& args) {
  base::Result<int64_t> list = ListOfArgs(step, args);
  if (!list) return base::Fail(list.error());
  base::Result<variables::ListRecord> record = RecordOfArgs(step, args.Args);
  if (!record) return base::Fail(record.error());
  return Done(step.Game().Variables.ListPushBack(*list, *std::move(record)));
}

// The record leaves the list first and is then spread over the return places by key. Keys of the
// record that no return names are dropped with it.
base::Result<Move> ListPopBack(Step& step, const data::CommandArgsListPopBack& args) {
  base::Result<int64_t> list = ListOfArgs(step, args);
  if (!list) return base::Fail(list.error());
  base::Result<variables::ListRecord> record = step.Game().Variables.ListPopBack(*list);
  if (!record) return base::Fail(record.error());
  for (const data::ListReturn& target : args.Returns) {
    const auto found = record->find(std::string_view(target.Key));
    // A key the record lacks stores 0 and is no error. With a popped record of gold 5, returns for
    // gold and silver store 5 and 0, so an old value never lingers in the return place.
    if (base::Result<> stored = step.Store(target.ValueType, target.Value, found == record->end() ? 0 : found->second);
        !stored) {
      return base::Fail(stored.error());
    }
  }
  return Move::Advance();
}

// The size comes back as a plain number, so only reading the list id or storing the result can
// fail here.
base::Result<Move> ListSize(Step& step, const data::CommandArgsListSize& args) {
  base::Result<int64_t> list = ListOfArgs(step, args);
  if (!list) return base::Fail(list.error());
  return Done(step.Store(args.ReturnValueType, args.Return, step.Game().Variables.ListSize(*list)));
}

// Each return is fetched by its own lookup at the same position. The position was copied at the
// start, so a return that overwrites the variable holding the index does not shift the lookups
// after it.
base::Result<Move> ListGet(Step& step, const data::CommandArgsListGet& args) {
  base::Result<ListIndex> at = ListIndexOfArgs(step, args);
  if (!at) return base::Fail(at.error());
  for (const data::ListReturn& target : args.Returns) {
    const std::optional<int64_t> value = step.Game().Variables.ListGet(at->List, at->Index, target.Key);
    // A lookup that finds nothing stores 0, so a script cannot tell a missing value from a stored
    // 0.
    if (base::Result<> stored = step.Store(target.ValueType, target.Value, value.value_or(0)); !stored) {
      return base::Fail(stored.error());
    }
  }
  return Move::Advance();
}

// The position and the complete record come first, and the insert is the last call; any error
// before it leaves the list unchanged.
base::Result<Move> ListInsert(Step& step, const data::CommandArgsListInsert& args) {
  base::Result<ListIndex> at = ListIndexOfArgs(step, args);
  if (!at) return base::Fail(at.error());
  base::Result<variables::ListRecord> record = RecordOfArgs(step, args.Args);
  if (!record) return base::Fail(record.error());
  return Done(step.Game().Variables.ListInsert(at->List, at->Index, *std::move(record)));
}

// Works key by key instead of through a whole record: each value is read and written before the
// next one is read, so the keys ahead of a failing one are already set. Without arguments the list
// is not touched and the command advances.
base::Result<Move> ListSet(Step& step, const data::CommandArgsListSet& args) {
  base::Result<ListIndex> at = ListIndexOfArgs(step, args);
  if (!at) return base::Fail(at.error());
  for (const data::ListArgs& arg : args.Args) {
    base::Result<int64_t> value = step.Value(arg.ValueType, arg.Value);
    if (!value) return base::Fail(value.error());
    if (base::Result<> set = step.Game().Variables.ListSet(at->List, at->Index, arg.Key, *value); !set) {
      return base::Fail(set.error());
    }
  }
  return Move::Advance();
}

base::Result<Move> ListDelete(Step& step, const data::CommandArgsListDelete& args) {
  base::Result<ListIndex> at = ListIndexOfArgs(step, args);
  if (!at) return base::Fail(at.error());
  return Done(step.Game().Variables.ListDelete(at->List, at->Index));
}

// The conditions are handed over in the order of the arguments. The order words are passed on as
// they are; the check below is where they are compared with the known ones.
base::Result<Move> ListSort(Step& step, const data::CommandArgsListSort& args) {
  base::Result<int64_t> list = ListOfArgs(step, args);
  if (!list) return base::Fail(list.error());
  std::vector<variables::ListSortCondition> conditions;
  conditions.reserve(args.SortConditions.size());
  for (const data::ListSortCondition& condition : args.SortConditions) {
    conditions.push_back({condition.Key.str(), condition.Order.str()});
  }
  return Done(step.Game().Variables.ListSort(*list, conditions));
}

// All values to match are read before the search starts, so a failing one ends the command with
// nothing stored.
base::Result<Move> ListFindIndex(Step& step, const data::CommandArgsListFindIndex& args) {
  base::Result<int64_t> list = ListOfArgs(step, args);
  if (!list) return base::Fail(list.error());
  std::vector<variables::ListMatchCondition> conditions;
  conditions.reserve(args.MatchConditions.size());
  for (const data::ListMatchCondition& condition : args.MatchConditions) {
    base::Result<int64_t> value = step.Value(condition.ValueType, condition.Value);
    if (!value) return base::Fail(value.error());
    conditions.push_back({condition.Key.str(), *value});
  }
  const std::optional<int64_t> found = step.Game().Variables.ListFindIndex(*list, conditions);
  // No match stores -1, since 0 is the index of the first record and could not stand for a failed
  // search.
  return Done(step.Store(args.ReturnValueType, args.Return, found.value_or(-1)));
}

// The shuffle reports no result, so once the list id is read the command always advances.
base::Result<Move> ListShuffle(Step& step, const data::CommandArgsListShuffle& args) {
  base::Result<int64_t> list = ListOfArgs(step, args);
  if (!list) return base::Fail(list.error());
  step.Game().Variables.ListShuffle(*list);
  return Move::Advance();
}

// As with the shuffle, only reading the list id can fail.
base::Result<Move> ListClear(Step& step, const data::CommandArgsListClear& args) {
  base::Result<int64_t> list = ListOfArgs(step, args);
  if (!list) return base::Fail(list.error());
  step.Game().Variables.ListClear(*list);
  return Move::Advance();
}

}  // namespace gamestate::command

namespace gamestate::check {
namespace {

// Where a list command reads its list; for the commands that refuse a list
// that does not exist (`mustExist`), a fixed list is one a game can have.
template <class Args>
base::Result<> ListOf(const Args& args, bool mustExist) {
  if (base::Result<> checked = Value(args.ListIDValueType, args.ListID); !checked) return checked;
  // An id that comes from a variable or another place is known only when the command runs, so its
  // range is left to the command itself.
  if (!mustExist || args.ListIDValueType != data::ValueTypeConstant) return {};
  // The upper bound is exclusive: the last list a fixed id may name is MaxLists - 1.
  if (args.ListID < 0 || args.ListID >= variables::MaxLists) {
    return base::Fail("variables: the list index (%d) must be in [0, %d)", args.ListID, variables::MaxLists);
  }
  return {};
}

// The list and the index of a command that refuses a position outside the
// list: a fixed index is not negative.
template <class Args>
base::Result<> PositionOf(const Args& args) {
  if (base::Result<> checked = ListOf(args, true); !checked) return checked;
  if (base::Result<> checked = Value(args.IndexValueType, args.Index); !checked) return checked;
  // Only the lower bound can be judged here, because the length of the list is not known until the
  // command runs. A fixed 0 passes even if the list turns out to be empty.
  if (args.IndexValueType == data::ValueTypeConstant && args.Index < 0) {
    return base::Fail("variables: the index must be equal to or greater than 0 but not: %d", args.Index);
  }
  return {};
}

// Looks at where each value is read from; the keys are not checked, and a repeated key passes, as
// RecordOfArgs accepts it too.
base::Result<> RecordArgs(const std::vector<data::ListArgs>& args) {
  for (const data::ListArgs& arg : args) {
    if (base::Result<> checked = Value(arg.ValueType, arg.Value); !checked) return checked;
  }
  return {};
}

// Return places are written to, not read, so they go through ReturnPlace and not through Value.
base::Result<> Returns(const std::vector<data::ListReturn>& returns) {
  for (const data::ListReturn& target : returns) {
    if (base::Result<> checked = ReturnPlace(target.ValueType, target.Value); !checked) return checked;
  }
  return {};
}

}  // namespace

base::Result<> ListPushBack(const CommandCheck&, const data::CommandArgsListPushBack& args) {
  if (base::Result<> checked = ListOf(args, true); !checked) return checked;
  return RecordArgs(args.Args);
}

base::Result<> ListPopBack(const CommandCheck&, const data::CommandArgsListPopBack& args) {
  if (base::Result<> checked = ListOf(args, true); !checked) return checked;
  return Returns(args.Returns);
}

// The list's range is not checked, matching a command that takes the size without an error path
// for the list.
base::Result<> ListSize(const CommandCheck&, const data::CommandArgsListSize& args) {
  if (base::Result<> checked = ListOf(args, false); !checked) return checked;
  return ReturnPlace(args.ReturnValueType, args.Return);
}

// Even a fixed negative index passes, unlike in PositionOf: the command stores 0 where it finds
// nothing and does not refuse the position.
base::Result<> ListGet(const CommandCheck&, const data::CommandArgsListGet& args) {
  if (base::Result<> checked = ListOf(args, false); !checked) return checked;
  if (base::Result<> checked = Value(args.IndexValueType, args.Index); !checked) return checked;
  return Returns(args.Returns);
}

base::Result<> ListInsert(const CommandCheck&, const data::CommandArgsListInsert& args) {
  if (base::Result<> checked = PositionOf(args); !checked) return checked;
  return RecordArgs(args.Args);
}

// Checks the same things as an insert, though the command reads its values one by one; a bad value
// type is found here before any key is written.
base::Result<> ListSet(const CommandCheck&, const data::CommandArgsListSet& args) {
  if (base::Result<> checked = PositionOf(args); !checked) return checked;
  return RecordArgs(args.Args);
}

base::Result<> ListDelete(const CommandCheck&, const data::CommandArgsListDelete& args) { return PositionOf(args); }

// Only "asc" and "desc" are accepted as orders. The keys are not looked at, and a sort without
// conditions passes.
base::Result<> ListSort(const CommandCheck&, const data::CommandArgsListSort& args) {
  if (base::Result<> checked = ListOf(args, false); !checked) return checked;
  for (const data::ListSortCondition& condition : args.SortConditions) {
    if (base::Result<> known = OneOf("sort order", condition.Order, {"asc", "desc"}); !known) return known;
  }
  return {};
}

// Covers the three kinds of places the command uses: the list, the values to match and the place
// for the found index.
base::Result<> ListFindIndex(const CommandCheck&, const data::CommandArgsListFindIndex& args) {
  if (base::Result<> checked = ListOf(args, false); !checked) return checked;
  for (const data::ListMatchCondition& condition : args.MatchConditions) {
    if (base::Result<> checked = Value(condition.ValueType, condition.Value); !checked) return checked;
  }
  return ReturnPlace(args.ReturnValueType, args.Return);
}

base::Result<> ListShuffle(const CommandCheck&, const data::CommandArgsListShuffle& args) {
  return ListOf(args, false);
}

base::Result<> ListClear(const CommandCheck&, const data::CommandArgsListClear& args) { return ListOf(args, false); }

}  // namespace gamestate::check
