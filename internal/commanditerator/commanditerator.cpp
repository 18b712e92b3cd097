/*
 * Moves a cursor through a tree of commands so that a successful move rests on a command to
 * execute or on the end of the list. A position alternates command and branch indices, so each
 * level down adds two entries. Advance, Choose and Rewind place the cursor and leave the rest to
 * Adjust, which works through finished branches, null commands and control commands until it
 * settles. Loop starts and later passes share the states keyed by the loop's position text, and
 * counter_ goes up with the cursor's moves to date the cached command. New records the labels
 * before it first settles, since a goto may be met there.
 */
#include "internal/commanditerator/commanditerator.h"

#include <algorithm>

#include "base/fatal.h"
#include "internal/data/flow_args.h"
#include "internal/world/rules.h"

namespace commanditerator {
namespace {

// Each level below the top takes a branch index and a command index, so 63 entries give (63 - 1) /
// 2 + 1 = 32 levels.
constexpr int MaxIndentation = (MaxIndicesSize - 1) / 2 + 1;  // the top list and 31 levels

// Serves for a branch that a command lacks. Being static, it lets ListAt return a reference that
// outlives the call.
const data::CommandList& EmptyList() {
  static const data::CommandList empty;
  return empty;
}

// Gives default arguments when the command has none or has those of another kind, so that callers
// read Type and Delta without a null test.
const data::CommandArgsLoop& LoopArgs(const data::Command& command) {
  static const data::CommandArgsLoop none;
  const data::CommandArgsLoop* args = command.Args ? command.Args->As<data::CommandArgsLoop>() : nullptr;
  return args != nullptr ? *args : none;
}

// The reachable length of a list: positions hold 16-bit indices.
size_t Reachable(const data::CommandList& list) {
  return std::min(list.size(), static_cast<size_t>(MaxListLength));
}

// Wrapping arithmetic for loop values.
int64_t Plus(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }

// Tells a branch too deep to record that holds a label, which is an error, from one that can be
// ignored. Null commands are passed over before their fields are read.
bool ContainsLabel(const data::CommandList& list) {
  for (size_t i = 0; i < Reachable(list); ++i) {
    const data::Command* command = &list[i];
    if (command->IsNull) continue;
    if (command->Name == data::CommandNameLabel) return true;
    for (const data::CommandList& branch : command->Branches) {
      if (ContainsLabel(branch)) return true;
    }
  }
  return false;
}

}  // namespace

// An empty list rather than a null pointer, because ListAt dereferences it without a test.
CommandIterator::CommandIterator() { saved_.Commands = std::make_shared<const data::CommandList>(); }

// A null `commands` leaves the constructor's empty list in place. Adjust already runs the control
// commands at the front, so a loop standing first starts here and its errors come out of New.
base::Result<CommandIterator> CommandIterator::New(std::shared_ptr<const data::CommandList> commands,
                                                   const Context& context) {
  CommandIterator it;
  if (commands) it.saved_.Commands = std::move(commands);
  Position at;
  at.Size = 1;
  if (!it.RecordLabels(*it.saved_.Commands, at)) {
    return base::Fail("commanditerator: too deep indent: maximum indentation is %d", MaxIndentation);
  }
  it.saved_.Cursor.Size = 1;
  if (base::Result<> adjusted = it.Adjust(context); !adjusted) return base::Fail(adjusted.error());
  return it;
}

// Walks in document order with `at` as the one shared path, each level writing its own index at
// size - 1. A label standing first in branch 1 of command 2 is recorded as 2,1,0.
bool CommandIterator::RecordLabels(const data::CommandList& list, Position& at) {
  const int size = at.Size;
  for (size_t i = 0; i < Reachable(list); ++i) {
    at.Indices[static_cast<size_t>(size - 1)] = static_cast<uint16_t>(i);
    const data::Command* command = &list[i];
    if (command->IsNull) continue;
    if (command->Name == data::CommandNameLabel) {
      const auto* label = command->Args ? command->Args->As<data::CommandArgsLabel>() : nullptr;
      // The walk through an earlier command's branches leaves at.Size two larger, so it is cut
      // back before the path is copied.
      at.Size = size;
      // try_emplace keeps an entry that is already there: of two labels with one name the first in
      // document order wins.
      labels_.try_emplace(label != nullptr ? std::string(label->Name) : std::string(), at);
    }
    for (size_t b = 0; b < command->Branches.size(); ++b) {
      // One level down needs two more entries: with a limit of 63 a list at size 61 can still go
      // down, one at 63 cannot.
      if (size + 2 > MaxIndicesSize) {
        if (ContainsLabel(command->Branches[b])) return false;
        continue;
      }
      at.Indices[static_cast<size_t>(size)] = static_cast<uint16_t>(std::min<size_t>(b, MaxListLength));
      at.Size = size + 2;
      if (!RecordLabels(command->Branches[b], at)) return false;
    }
  }
  at.Size = size;
  return true;
}

// Walks down in pairs of command and branch index. For 2,1,0 and size 3 the owner is command 2 and
// the result its branch 1. The command indices on the way are not checked and must be in range.
const data::CommandList& CommandIterator::ListAt(const Position& position, int size,
                                                 const data::Command*& owner) const {
  const data::CommandList* list = saved_.Commands.get();
  owner = nullptr;
  for (int i = 0; i + 1 < size; i += 2) {
    owner = &(*list)[position.Indices[static_cast<size_t>(i)]];
    const size_t branch = position.Indices[static_cast<size_t>(i + 1)];
    list = branch < owner->Branches.size() ? &owner->Branches[branch] : &EmptyList();
  }
  return *list;
}

// The last index is used without a bounds test, so it must lie inside the list. A smaller odd size
// names an enclosing command, which is how the loop methods find their loop.
const data::Command* CommandIterator::CommandAt(const Position& position, int size) const {
  const data::Command* owner = nullptr;
  return &ListAt(position, size, owner)[position.Indices[static_cast<size_t>(size - 1)]];
}

const data::Command& CommandIterator::Command() const {
  if (IsTerminated()) base::Fatal("commanditerator: Command called on an ended list");
  // Every change of position counts a move.
  if (currentAt_ != counter_) {
    // Adjust fills the cache when it settles; this lookup covers a cursor that moved without
    // settling, as when the loop it reached failed to start.
    current_ = CommandAt(saved_.Cursor, saved_.Cursor.Size);
    currentAt_ = counter_;
  }
  return *current_;
}

// Size 0 marks the end. The terminating flag is used up here, so a later Rewind can run the list
// again.
void CommandIterator::End() {
  saved_.Cursor.Size = 0;
  ++counter_;
  saved_.Terminating = false;
}

// The index may now lie one past the list; Adjust resolves that by climbing, repeating a loop or
// ending.
void CommandIterator::Next() {
  if (saved_.Terminating) {
    End();
    return;
  }
  ++saved_.Cursor.Indices[static_cast<size_t>(saved_.Cursor.Size - 1)];
  ++counter_;
}

base::Result<> CommandIterator::Enter(int64_t branch) {
  if (saved_.Terminating) {
    End();
    return {};
  }
  // The commands may come from a saved game: nested too deep is an error of
  // the move.
  if (saved_.Cursor.Size + 2 > MaxIndicesSize) {
    return base::Fail("commanditerator: too deep indent: maximum indentation is %d", MaxIndentation);
  }
  // A branch index a position cannot hold names a branch no command has.
  const bool representable = branch >= 0 && branch < MaxListLength;
  // Without the substitution the cast to 16 bits would turn branch 65536 into 0 and enter the
  // first branch.
  saved_.Cursor.Indices[static_cast<size_t>(saved_.Cursor.Size)] =
      static_cast<uint16_t>(representable ? branch : MaxListLength);
  saved_.Cursor.Indices[static_cast<size_t>(saved_.Cursor.Size + 1)] = 0;
  saved_.Cursor.Size += 2;
  ++counter_;
  return {};
}

void CommandIterator::Terminate() { End(); }

// The test must come first: on an ended list Next would index entry -1.
base::Result<> CommandIterator::Advance(const Context& context) {
  if (IsTerminated()) return {};
  Next();
  return Adjust(context);
}

// When Enter fails the cursor still stands on the current command, since the depth is tested
// before anything is written.
base::Result<> CommandIterator::Choose(int64_t branch, const Context& context) {
  if (IsTerminated()) return {};
  if (base::Result<> entered = Enter(branch); !entered) return entered;
  return Adjust(context);
}

// Works on an ended list too, as it sets the size anew.
base::Result<> CommandIterator::Rewind(const Context& context) {
  saved_.Cursor.Size = 1;
  saved_.Cursor.Indices[0] = 0;
  ++counter_;
  return Adjust(context);
}

// Each pass deals with one situation at the cursor. Only a command to execute or the end of the
// top list finishes the move without an error; the other cases change the cursor and go round
// again.
base::Result<> CommandIterator::Adjust(const Context& context) {
  for (int64_t steps = 0;; ++steps) {
    if (steps == MaxStepsPerMove) {
      return base::Fail("commanditerator: loop without executable commands: no command reached in %d steps",
                        MaxStepsPerMove);
    }
    if (saved_.Cursor.Size == 0) return {};
    const data::Command* owner = nullptr;
    const data::CommandList& list = ListAt(saved_.Cursor, saved_.Cursor.Size, owner);
    const size_t index = saved_.Cursor.Last();
    if (index >= Reachable(list)) {
      if (saved_.Cursor.Size == 1) {
        saved_.Cursor.Size = 0;
        ++counter_;
        return {};
      }
      // The cursor ran off a loop's body. Dropping two entries gives the loop's own position,
      // where the next pass or the way out is decided.
      if (owner->Name == data::CommandNameLoop) {
        if (base::Result<> continued = ContinueLoopAt(context, saved_.Cursor.Size - 2, *owner); !continued) {
          return continued;
        }
        continue;
      }
      // Any other owner is finished with its branch: climb to it and step past it. From 0,0,2 the
      // cursor goes to 1, and the next pass climbs again if that list has ended as well.
      saved_.Cursor.Size -= 2;
      ++saved_.Cursor.Indices[static_cast<size_t>(saved_.Cursor.Size - 1)];
      ++counter_;
      continue;
    }
    const data::Command* command = &list[index];
    if (command->IsNull) {  // does nothing: step over it
      ++saved_.Cursor.Indices[static_cast<size_t>(saved_.Cursor.Size - 1)];
      ++counter_;
      continue;
    }
    base::Result<> acted;
    switch (command->Name) {
      case data::CommandNameLoop: acted = StartLoop(context, *command); break;
      case data::CommandNameBreak: acted = BreakLoop(); break;
      case data::CommandNameContinue: acted = ContinueLoop(context); break;
      case data::CommandNameGoto: {
        const auto* args = command->Args ? command->Args->As<data::CommandArgsGoto>() : nullptr;
        const std::string_view name = args != nullptr ? std::string_view(args->Label) : std::string_view();
        // A goto whose label was not recorded only passes on to the next command.
        if (auto label = labels_.find(name); label != labels_.end()) {
          acted = Jump(label->second, name);
        } else {
          Next();
        }
        break;
      }
      default:
        current_ = command;
        currentAt_ = counter_;
        return {};
    }
    if (!acted) return acted;
  }
}

// Tests the owners on the cursor's path from the inside out, leaving out the current command
// itself. At 0,0,1,0,0 it looks at 0,0,1 and then at 0.
int CommandIterator::EnclosingLoop() const {
  for (int size = saved_.Cursor.Size - 2; size >= 1; size -= 2) {
    if (CommandAt(saved_.Cursor, size)->Name == data::CommandNameLoop) return size;
  }
  return 0;
}

namespace {

// Whether an infinite or a condition loop runs (again): they keep no state.
base::Result<bool> RunsWithoutState(const Context& context, const data::CommandArgsLoop& args) {
  if (args.Type == "infinite") return true;
  return world::MeetsConditions(context.Conditions, context.Caller, args.Conditions, args.MatchType);
}

base::Result<int64_t> ByValueType(const Context& context, data::ValueType type, int64_t value) {
  return world::ValueByValueType(context.Values, context.Interpreters, context.Caller.InterpreterID, type, value);
}

// Stores the loop variable; a store that fails (an id out of range) fails
// the move.
base::Result<> SetLoopVariable(const Context& context, const data::CommandArgsLoop& args, int64_t value) {
  return world::SetValueByReturnVariableType(context.Targets, context.Caller.InterpreterID, args.CurrentValueType,
                                             args.Current, value);
}

}  // namespace

// Expects the cursor on the loop command itself, since both ways start from there.
base::Result<> CommandIterator::EnterOrLeave(bool run) {
  if (run) return Enter(0);
  Next();
  return {};
}

base::Result<> CommandIterator::StartLoop(const Context& context, const data::Command& loop) {
  const data::CommandArgsLoop& args = LoopArgs(loop);
  std::string id = saved_.Cursor.ID();
  // A break or a goto leaves the old state behind, and emplace below would keep it instead of the
  // new one.
  saved_.LoopRangeStates.erase(id);
  const int64_t delta = args.Delta;
  bool run = false;
  if (args.Type == "range") {
    // The bounds are read only here: a variable that the body changes does not move the end of a
    // running loop.
    base::Result<int64_t> startValue = ByValueType(context, args.StartValueType, args.Start);
    if (!startValue) return base::Fail(startValue.error());
    base::Result<int64_t> endValue = ByValueType(context, args.EndValueType, args.End);
    if (!endValue) return base::Fail(endValue.error());
    const int64_t start = *startValue;
    const int64_t end = *endValue;
    if (delta == 0) return base::Fail("commanditerator: delta should not be zero");
    if (delta > 0 && end < start) {
      return base::Fail("commanditerator: delta is positive but the start value is larger than the end value: "
                        "start=%d end=%d",
                        start, end);
    }
    if (delta < 0 && start < end) {
      return base::Fail("commanditerator: delta is negative but the start value is smaller than the end value: "
                        "start=%d end=%d",
                        start, end);
    }
    if (base::Result<> set = SetLoopVariable(context, args, start); !set) return set;
    // An included end becomes an excluded one: 1 to 3 by 1 stops at 4, 6 to 1 by -2 stops at 0.
    // One strict comparison then serves both kinds.
    const int64_t stop = args.EndIncluded ? Plus(end, delta > 0 ? 1 : -1) : end;
    saved_.LoopRangeStates.emplace(std::move(id), LoopRangeState{stop, start});
    run = (start < stop && delta > 0) || (stop < start && delta < 0);
  } else if (args.Type == "table") {
    const int64_t n = context.Tables.TableRecordsCount(args.Name);
    if (n > 0) {
      // Positions in the table, not record ids: with three records 0 up to 2 for a positive delta,
      // otherwise 2 down to 0.
      const int64_t first = delta < 1 ? n - 1 : 0;
      base::Result<int64_t> record = context.Tables.TableRecordID(args.Name, first);
      if (!record) return base::Fail(record.error());
      if (base::Result<> set = SetLoopVariable(context, args, *record); !set) return set;
      saved_.LoopRangeStates.emplace(std::move(id), LoopRangeState{delta < 1 ? 0 : n - 1, first});
      run = true;
    }
  } else if (args.Type == "infinite" || args.Type == "condition") {
    base::Result<bool> again = RunsWithoutState(context, args);
    if (!again) return base::Fail(again.error());
    run = *again;
  }
  return EnterOrLeave(run);
}

base::Result<> CommandIterator::ContinueLoop(const Context& context) {
  const int size = EnclosingLoop();
  if (size == 0) return base::Fail("commanditerator: continue command without loop");
  return ContinueLoopAt(context, size, *CommandAt(saved_.Cursor, size));
}

// The cursor returns to the loop command first, as its position text is the key of the state.
base::Result<> CommandIterator::ContinueLoopAt(const Context& context, int size, const data::Command& loop) {
  saved_.Cursor.Size = size;
  ++counter_;
  const data::CommandArgsLoop& args = LoopArgs(loop);
  const int64_t delta = args.Delta;
  bool run = false;
  if (args.Type == "range" || args.Type == "table") {
    const PositionText id(saved_.Cursor);
    auto state = saved_.LoopRangeStates.find(id.View());
    if (state == saved_.LoopRangeStates.end()) {
      return base::Fail("commanditerator: no state for the loop at %s", id.View());
    }
    LoopRangeState& s = state->second;
    if (args.Type == "range") {
      // Counts from the state, so a value the body gave the variable is overwritten. The store
      // comes before the test: after 1 to 3 by 1 with the end included the variable holds 4.
      s.CurrentValue = Plus(s.CurrentValue, delta);
      if (base::Result<> set = SetLoopVariable(context, args, s.CurrentValue); !set) return set;
      run = (s.CurrentValue < s.EndValue && delta > 0) || (s.EndValue < s.CurrentValue && delta < 0);
    } else {
      // Only the sign of delta counts. With 0 neither clause below holds, so the loop ends after
      // its first record, the last of the table.
      s.CurrentValue = Plus(s.CurrentValue, delta < 1 ? -1 : 1);
      run = (delta > 0 && s.EndValue >= s.CurrentValue) || (delta < 0 && s.CurrentValue >= s.EndValue);
      if (run) {
        base::Result<int64_t> record = context.Tables.TableRecordID(args.Name, s.CurrentValue);
        if (!record) return base::Fail(record.error());
        if (base::Result<> set = SetLoopVariable(context, args, *record); !set) return set;
      }
    }
  } else if (args.Type == "infinite" || args.Type == "condition") {
    base::Result<bool> again = RunsWithoutState(context, args);
    if (!again) return base::Fail(again.error());
    run = *again;
  }
  return EnterOrLeave(run);
}

base::Result<> CommandIterator::BreakLoop() {
  const int size = EnclosingLoop();
  if (size == 0) return base::Fail("commanditerator: break command without loop");
  saved_.Cursor.Size = size;
  ++counter_;
  Next();
  return {};
}

base::Result<> CommandIterator::Jump(const Position& label, std::string_view name) {
  if (saved_.Terminating) {
    End();
    return {};
  }
  // The first level at which the goto's path and the label's part ways;
  // every command on the label's path from there down must not be a loop.
  int level = 0;
  // Both indices must match, as two branches of one command are different places: from 0,0,0 to
  // 0,1,0 the level stays 0.
  while (level + 1 < saved_.Cursor.Size && level + 1 < label.Size &&
         saved_.Cursor.Indices[static_cast<size_t>(level)] == label.Indices[static_cast<size_t>(level)] &&
         saved_.Cursor.Indices[static_cast<size_t>(level + 1)] == label.Indices[static_cast<size_t>(level + 1)]) {
    level += 2;
  }
  // Loops on the shared part are already running. One further down would be entered without
  // StartLoop, and so without the state that a range or table loop needs.
  for (int owner = level; owner + 1 < label.Size; owner += 2) {
    if (CommandAt(label, owner + 1)->Name == data::CommandNameLoop) {
      return base::Fail("commanditerator: goto into a loop from outside is forbidden: label: %s", name);
    }
  }
  saved_.Cursor = label;
  ++counter_;
  return {};
}

}  // namespace commanditerator
