// CommandIterator: the cursor of one interpreter through a tree of event
// commands. The interpreter executes the command under the cursor and asks
// the iterator to move on (Advance) or into a branch (Choose); the iterator
// itself leaves finished branches, repeats and leaves loops and carries out
// break, continue and goto, so that every move settles on a command for the
// interpreter or on the end of the list. It keeps the states of running
// range and table loops, keyed by the loop command's position text, and
// saves itself with its whole command tree.
//
//   base::Result<CommandIterator> it = CommandIterator::New(pageCommands, context);
//   while (!it->IsTerminated()) { Execute(it->Command()); it->Advance(context); }
//
// A null command in a list is stepped over like a command that does
// nothing. One move gives up with an error after MaxStepsPerMove control
// steps (a loop whose body holds nothing to execute never settles).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "internal/commanditerator/position.h"
#include "internal/data/command.h"
#include "internal/world/world.h"

namespace easymsgpack {
class Reader;
class Writer;
}  // namespace easymsgpack

namespace commanditerator {

// What loops read and write of the game, for the interpreter that owns the
// iterator (Caller): range ends by value type, loop variables by return
// variable type (world/rules.h), table records and loop conditions. The
// interpreter hands it in with every move (interpreter/iterator_context.h).
struct Context {
  world::Values& Values;
  world::InterpreterVariables& Interpreters;
  world::Targets& Targets;
  world::Conditions& Conditions;
  world::Tables& Tables;
  world::Caller Caller;
};

struct LoopRangeState {
  int64_t EndValue = 0;
  int64_t CurrentValue = 0;
  friend bool operator==(const LoopRangeState&, const LoopRangeState&) = default;
};

// Control steps (loop starts and passes, climbs, jumps) one move may take.
inline constexpr int64_t MaxStepsPerMove = 1'000'000;

class CommandIterator {
 public:
  // An ended iterator over an empty list (what a saved form is read into).
  CommandIterator();

  // An iterator at the first command to execute of `commands`, which it
  // shares and never changes (a list inside a record can be shared through
  // shared_ptr's aliasing constructor). Fails when a loop cannot start.
  static base::Result<CommandIterator> New(std::shared_ptr<const data::CommandList> commands, const Context& context);

  // The command under the cursor; stops the program on an ended list.
  const data::Command& Command() const;
  // To the next command of the current list; on a terminating iterator the
  // list ends instead; on an ended one nothing happens.
  base::Result<> Advance(const Context& context);
  // Into branch `branch` of the current command (a branch it lacks counts
  // as empty); deeper than 31 levels below the top list stops the program
  // with "commanditerator: too deep indent: maximum indentation is 32".
  base::Result<> Choose(int64_t branch, const Context& context);
  // Back to the first command; loop states and the terminating flag stay.
  base::Result<> Rewind(const Context& context);

  bool IsTerminated() const { return saved_.Cursor.Size == 0; }
  // Ends the list at once.
  void Terminate();
  // The running command may finish; the next move ends the list.
  void TerminateGracefully() {
    if (!IsTerminated()) saved_.Terminating = true;
  }
  bool Terminating() const { return saved_.Terminating; }
  // Grows on every change of position.
  int64_t Counter() const { return counter_; }

  const Position& Cursor() const { return saved_.Cursor; }
  const std::map<std::string, LoopRangeState, std::less<>>& LoopRangeStates() const { return saved_.LoopRangeStates; }
  const data::CommandList& Commands() const { return *saved_.Commands; }

  // {"indices", "commands", "terminating", "loopRangeStates"}.
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Replaces this iterator by the saved one, which owns the tree read with
  // it and starts with counter 0. Positions and loop states are checked
  // against that tree: a damaged one fails the read.
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

 private:
  // The list that holds the command at the first `size` entries of the
  // position (an absent branch is an empty list), and the command whose
  // branch it is (null for the top list).
  const data::CommandList& ListAt(const Position& position, int size, const data::Command*& owner) const;
  const data::Command* CommandAt(const Position& position, int size) const;
  base::Result<> Adjust(const Context& context);
  // The moves that control flow ends in; each one settles with Adjust's loop.
  void Next();
  // Fails for a branch nested deeper than a position holds.
  base::Result<> Enter(int64_t branch);
  // Into the loop's body when it runs, else past the loop.
  base::Result<> EnterOrLeave(bool run);
  void End();
  base::Result<> StartLoop(const Context& context, const data::Command& loop);
  base::Result<> ContinueLoop(const Context& context);
  // The next pass of `loop`, the command at the first `size` entries of the
  // position, or the move past it.
  base::Result<> ContinueLoopAt(const Context& context, int size, const data::Command& loop);
  base::Result<> BreakLoop();
  base::Result<> Jump(const Position& label, std::string_view name);
  // The size of the position of the nearest loop that encloses the current
  // command, or 0.
  int EnclosingLoop() const;
  // Records the labels of the tree; false when one stands deeper than a
  // position can hold.
  bool RecordLabels(const data::CommandList& list, Position& at);

  // What is saved, in its saved order (the table is in saved_form.cpp).
  struct Saved {
    Position Cursor;
    std::shared_ptr<const data::CommandList> Commands;
    bool Terminating = false;
    std::map<std::string, LoopRangeState, std::less<>> LoopRangeStates;

    static constexpr auto MsgpackFields();
  };

  Saved saved_;
  std::map<std::string, Position, std::less<>> labels_;
  int64_t counter_ = 0;
  // The command under the cursor as found at move counter currentAt_ (the
  // move that settled on it finds it): the interpreter asks for it at
  // every step.
  mutable const data::Command* current_ = nullptr;
  mutable int64_t currentAt_ = -1;
};

}  // namespace commanditerator
