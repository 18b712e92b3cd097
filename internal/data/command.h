// Command: one step of an event page, a common event, an item's script or a
// move route, as the project and saved games hold it:
//   {"name": <wire name>, "args": <map or nil>, "branches": [[command...]...],
//    "isFolded": bool}
// Args holds the record that Name selects (command_args.h), null for the
// fourteen commands without one. Commands are never changed once built and
// are shared read-only by every interpreter that runs them. A list holds its
// commands by value: a project holds about a million of them, and a block
// of its own for each would cost a pointer and a block header apiece.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>

#include <memory>
#include <new>
#include <vector>

#include "internal/data/command_args.h"
#include "internal/data/command_name.h"
#include "internal/easymsgpack/value.h"

namespace data {

struct Command;
// A command list; an element may be a null command (Command::IsNull). A
// list read in an arena lies in it (a project holds a few hundred thousand
// lists, each a heap block otherwise); copies go to the heap.
using CommandList = std::vector<Command, easymsgpack::ValueAllocator<Command>>;

// The nested command lists of a command, used as a vector of them. Most
// commands have none, so a command holds them behind one pointer (null
// while there are none), not a vector of its own; the pointer is to one
// block holding the count and then the lists, not a vector object and its
// buffer apart (a project holds a hundred thousand commands with
// branches). The block of branches read in an arena lies in it, holding a
// reference to it; others, and copies, which are deep, are heap blocks.
class CommandBranches {
 public:
  CommandBranches() = default;
  CommandBranches(std::vector<CommandList> branches);  // NOLINT: implicit, as the vector it stands for
  // The block in `arena` (the caller holds its mutex, as a read does), or
  // on the heap for null.
  CommandBranches(std::vector<CommandList> branches, easymsgpack::BlockArena* arena);
  CommandBranches(std::initializer_list<CommandList> branches);
  // `size` empty lists, whose elements go to `arena` (the caller holds its
  // mutex), in a block in it, or on the heap for null: a read fills them in
  // place.
  CommandBranches(size_t size, easymsgpack::BlockArena* arena);
  CommandBranches(const CommandBranches& other);
  CommandBranches(CommandBranches&& other) noexcept;
  CommandBranches& operator=(CommandBranches other) noexcept;
  ~CommandBranches() {
    if (block_ != nullptr) Release();
  }

  size_t size() const { return block_ != nullptr ? block_->size : 0; }
  bool empty() const { return size() == 0; }
  const CommandList& operator[](size_t i) const { return begin()[i]; }
  CommandList& operator[](size_t i) { return Lists()[i]; }
  const CommandList* begin() const { return block_ != nullptr ? Lists() : nullptr; }
  const CommandList* end() const { return begin() + size(); }
  // Makes the block again one list longer: commands are built with few
  // branches this way (a read makes the block once, at its length).
  void push_back(CommandList branch);

 private:
  // The block's head; `size` lists follow it.
  struct Block {
    uint32_t size;
    // The block's distance from the start of its arena chunk
    // (easymsgpack::BlockArena::OwnerOf); 0 for a heap block.
    uint32_t chunk_offset;
  };
  static_assert(sizeof(Block) % alignof(CommandList) == 0);
  CommandList* Lists() const { return std::launder(reinterpret_cast<CommandList*>(block_ + 1)); }
  // The block of `size` lists, not yet made, in `arena` or on the heap.
  static Block* NewBlock(size_t size, easymsgpack::BlockArena* arena);
  // Ends the lists and the block.
  void Release();

  Block* block_ = nullptr;
};

struct Command {
  CommandName Name = CommandNameNop;
  // An editor flag; always false on a command read.
  bool IsFolded = false;
  // A command of a branch read from nil: it does nothing, has no name, no
  // arguments and no branches, and is written back as nil.
  bool IsNull = false;
  CommandArgsPtr Args;
  // Nested command lists (the branches of if, one per choice, ...); a null
  // branch reads and writes as an empty one.
  CommandBranches Branches;

  // Out of line (command.cpp), so that every file that holds command lists
  // does not compile them again.
  Command();
  Command(const Command& other);
  Command(Command&& other) noexcept;
  Command& operator=(const Command& other);
  Command& operator=(Command&& other) noexcept;
  ~Command();

  // A null command, as a branch's nil reads.
  static Command Null() {
    Command command;
    command.IsNull = true;
    return command;
  }

  // The four keys "name", "args", "branches", "isFolded"; a null command as
  // nil.
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Keys in any order; the bytes of "args" are read into the record of the
  // name (command_args_bytes.h). Every successful read counts towards the
  // yield after every eighth command.
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  // By content: nested commands and argument records are compared field by
  // field; a null command equals only a null one.
  friend bool operator==(const Command& a, const Command& b);
};

// Element by element by content.
bool SameCommands(const CommandList& a, const CommandList& b);

// Reading a command yields the processor to other runnable threads after
// every eighth command read in the process (a project holds many thousands;
// the loader's thread must not hold the processor alone).
using CommandReadYield = void (*)();
// Replaces the current state's yield; returns the previous one. Tests count
// yields with it. The default offers the processor (std::this_thread::yield)
// when the thread has read for a time slice since it last did, and not while
// the system shares the processor by itself (read_slice.h), so that a busy
// machine does not stretch the read.
CommandReadYield SetCommandReadYield(CommandReadYield yield);

// The package's process-wide state: the count of commands read and the
// yield. The package reaches it through CurrentState() only; a test makes a
// fresh one (CreateState, SetCurrentState, DestroyState; see
// base/current.h), whose count starts at zero.
struct State {
  std::atomic<uint64_t> CommandsRead{0};
  std::atomic<CommandReadYield> ReadYield;
  State();
};
State& CurrentState();
State* CreateState();
// Ends a state made by CreateState; the process default becomes current
// again when it was current.
void DestroyState(State* state);
// Makes state current; null makes the process default current again.
void SetCurrentState(State* state);

}  // namespace data
