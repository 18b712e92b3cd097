#include "internal/data/command.h"

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/current.h"
#include "base/fatal.h"
#include "base/format.h"

#include "internal/data/command_args_bytes.h"
#include "internal/data/read_slice.h"
#include "internal/easymsgpack/arena.h"
#include "internal/easymsgpack/decoder.h"
#include "internal/easymsgpack/encoder.h"

namespace data {


namespace {

// Offers the processor when the thread's read slice says so (read_slice.h).
// A yield at every call (every eighth command, some 10^5 times a second)
// costs a system call each and, on a busy machine, hands the rest of the
// slice to another process each time: the read then takes several times its
// processor time.
void YieldThread() {
  thread_local ReadSlice slice(ReadSlice::Clock::now());
  if (!slice.ShouldOffer(ReadSlice::Clock::now())) return;
  std::this_thread::yield();
  slice.Offered(ReadSlice::Clock::now());
}

base::Current<State> current;

void CountCommandRead() {
  State& state = CurrentState();
  if ((state.CommandsRead.fetch_add(1, std::memory_order_relaxed) + 1) % 8 == 0) {
    state.ReadYield.load(std::memory_order_relaxed)();
  }
}

base::Result<> DecodeCommand(easymsgpack::Reader& reader, Command& command, std::string& path);

// The branches of a command. The list of branches and each branch count as
// levels of nesting, as the generic reader counts every container, so that
// the depth limit also bounds the stack that nested commands take. A failure
// of a nested command adds its place to `path` and comes back as it is.
base::Result<> DecodeBranches(easymsgpack::Reader& reader, CommandBranches& out, std::string& path) {
  if (!out.empty()) out = CommandBranches();
  easymsgpack::NestingLevel outer(reader);
  if (!outer.ok()) return base::Fail(outer.error());
  base::Result<int64_t> n = reader.ReadArrayLen();
  if (!n) return base::Fail(n.error());
  if (*n <= 0) return {};
  if (base::Result<> charged = reader.Charge(static_cast<uint64_t>(*n), sizeof(CommandList)); !charged) return charged;
  CommandBranches branches(static_cast<size_t>(*n), reader.arena());
  for (int64_t i = 0; i < *n; ++i) {
    CommandList& branch = branches[static_cast<size_t>(i)];
    easymsgpack::NestingLevel inner(reader);
    if (!inner.ok()) return base::Fail(inner.error());
    base::Result<int64_t> m = reader.ReadArrayLen();
    if (!m) return base::Fail(m.error());
    if (*m <= 0) continue;
    if (base::Result<> charged = reader.Charge(static_cast<uint64_t>(*m), sizeof(Command)); !charged) {
      return charged;
    }
    branch.reserve(static_cast<size_t>(*m));
    for (int64_t j = 0; j < *m; ++j) {
      if (reader.NextIsNil()) {
        branch.push_back(Command::Null());
        if (base::Result<> nil = reader.ReadNil(); !nil) return nil;
        continue;
      }
      easymsgpack::NestingLevel level(reader);
      if (!level.ok()) return base::Fail(level.error());
      Command& command = branch.emplace_back();
      if (base::Result<> read = DecodeCommand(reader, command, path); !read) {
        path.insert(0, base::Sprintf("[%d][%d]", i, j));
        return read;
      }
    }
  }
  out = std::move(branches);
  return {};
}

// Reads the bytes of "args" and builds the record of `name` from them. Kept
// out of DecodeCommand, so that its locals are not part of every level of
// nested commands on the stack.
[[gnu::noinline]] base::Result<CommandArgsPtr> ReadArgs(easymsgpack::Reader& reader, CommandName name,
                                                        const CommandArgsBytes& args) {
  if (CommandHasNoArgs(name)) return nullptr;
  const CommandArgsDecoder decoder = CommandArgsRegistry().Find(name);
  if (decoder == nullptr) {
    return base::Fail("data: no argument record registered for command: %s", CommandNameText(name));
  }
  easymsgpack::Reader bytes(args.bytes(), reader.depth(), args.origin());
  bytes.set_arena(reader.arena());
  return decoder(bytes);
}

// The record of a command's "args", read where the key stands.
struct ArgsReadInPlace {
  CommandArgsPtr record;
  CommandName name = CommandNameNop;  // whose record it is
  bool read = false;
};

// Reads the record of `name` from the "args" value at the cursor at once,
// where the command's reader knows its input to be in the shortest forms
// (easymsgpack::Reader::shortest_forms): there the check that
// CommandArgsBytes::Read makes passes, and it views the very bytes that
// the record is read from here, so that reading them after the command's
// keys, as without the knowledge, would give the same record. The bytes are
// viewed in `args` too, for a read of them after all should a later key
// change the command's name. False, with the cursor where it was, where
// that does not hold, where the record fails or where it would take more
// memory than its own bytes may: the caller then reads as without the
// knowledge, which gives every failure where and as it did. Set_route's
// arguments hold commands, counted as they are read: they stay read after
// the command's keys, so that a command that fails on a later key counts
// none of them.
[[gnu::noinline]] bool ReadArgsInPlace(easymsgpack::Reader& reader, CommandName name, CommandArgsBytes& args,
                                       ArgsReadInPlace& in_place) {
  if (!reader.shortest_forms() || CommandHasNoArgs(name) || name == CommandNameSetRoute ||
      reader.depth() > easymsgpack::Reader::kMaxDepth - easymsgpack::Reader::kMaxShortestLevels) {
    return false;
  }
  const CommandArgsDecoder decoder = CommandArgsRegistry().Find(name);
  if (decoder == nullptr) return false;
  const size_t start = reader.offset();
  easymsgpack::Reader value(reader.rest(), reader.depth(), start);
  value.set_arena(reader.arena());
  const uint64_t budget = value.budget();
  base::Result<CommandArgsPtr> record = decoder(value);
  if (!record) return false;
  const size_t length = value.offset() - start;
  if (budget - value.budget() > easymsgpack::Reader::MemoryBudget(length)) return false;
  base::Result<std::string_view> bytes = reader.Take(length);
  if (!bytes) return false;
  args.View(*bytes, start);
  in_place = {*std::move(record), name, true};
  return true;
}

// Makes `command` as a default one is; the commands that a read fills are
// nearly all fresh, and skip the assignment's moves.
void Reset(Command& command) {
  command.Name = CommandNameNop;
  command.IsFolded = false;
  command.IsNull = false;
  if (command.Args) command.Args = nullptr;
  if (!command.Branches.empty()) command.Branches = CommandBranches();
}

base::Result<> DecodeCommand(easymsgpack::Reader& reader, Command& command, std::string& path) {
  Reset(command);
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  CommandArgsBytes args;
  ArgsReadInPlace in_place;
  int64_t fixmap = 0;
  const int n = reader.TakeFixmap(fixmap) ? static_cast<int>(fixmap) : dec.DecodeMapLen();
  for (int i = 0; i < n; ++i) {
    // A failure recorded ends the keys, as the empty key that a read would
    // then give does.
    if (dec.Error()) break;
    std::string_view key;
    if (!reader.TakeFixstr(key)) key = dec.DecodeStringView();
    if (key == "name") {
      if (!easymsgpack::ReadShortEnum(reader, command.Name)) dec.DecodeInterface(&command.Name);
    } else if (key == "args") {
      // A key read means no failure is recorded yet.
      in_place = ArgsReadInPlace();
      if (!ReadArgsInPlace(reader, command.Name, args, in_place)) {
        if (base::Result<> read = args.Read(reader); !read) {
          return base::Fail("data: Command.DecodeMsgpack failed: %w", read.error());
        }
      }
    } else if (key == "branches") {
      // Nearly every command has none: an empty fixarray, read as
      // DecodeBranches reads it where its level of nesting is left.
      if (reader.depth() < easymsgpack::Reader::kMaxDepth && reader.TakeEmptyFixarray()) {
        if (!command.Branches.empty()) command.Branches = CommandBranches();
      } else if (base::Result<> read = DecodeBranches(reader, command.Branches, path); !read) {
        return path.empty() ? base::Fail("data: Command.DecodeMsgpack failed: %w", read.error()) : read;
      }
    } else if (key == "isFolded") {
      bool folded = false;
      if (!reader.TakeBool(folded)) dec.DecodeBool();
    } else if (dec.Error()) {
      break;
    } else {
      return base::Fail("data: Command.DecodeMsgpack: invalid command structure: %q", key);
    }
  }
  if (dec.Error()) return base::Fail("data: Command.DecodeMsgpack failed: %w", *dec.Error());

  if (in_place.read && in_place.name == command.Name) {
    command.Args = std::move(in_place.record);
  } else {
    base::Result<CommandArgsPtr> decoded = ReadArgs(reader, command.Name, args);
    if (!decoded) return base::Fail(decoded.error());
    command.Args = *std::move(decoded);
  }
  CountCommandRead();
  return {};
}

}  // namespace

CommandBranches::CommandBranches(std::vector<CommandList> branches) : CommandBranches(std::move(branches), nullptr) {}

CommandBranches::Block* CommandBranches::NewBlock(size_t size, easymsgpack::BlockArena* arena) {
  // The read's budget keeps a count of branches far below this.
  if (size > UINT32_MAX) base::Fatal("data: more than 2^32 branches in one command");
  const size_t bytes = sizeof(Block) + size * sizeof(CommandList);
  if (arena == nullptr) return new (::operator new(bytes)) Block{static_cast<uint32_t>(size), 0};
  const easymsgpack::BlockArena::LocatedBlock located = arena->AllocateLocated(bytes, alignof(CommandList));
  Block* block = new (located.block) Block{static_cast<uint32_t>(size), located.chunk_offset};
  arena->AddRef();
  return block;
}

CommandBranches::CommandBranches(std::vector<CommandList> branches, easymsgpack::BlockArena* arena) {
  if (branches.empty()) return;
  block_ = NewBlock(branches.size(), arena);
  CommandList* lists = Lists();
  // Moving a list cannot fail, so the block is whole once it is made.
  for (size_t i = 0; i < branches.size(); ++i) new (lists + i) CommandList(std::move(branches[i]));
}

CommandBranches::CommandBranches(size_t size, easymsgpack::BlockArena* arena) {
  if (size == 0) return;
  block_ = NewBlock(size, arena);
  CommandList* lists = Lists();
  // Making an empty list cannot fail either.
  for (size_t i = 0; i < size; ++i) new (lists + i) CommandList(CommandList::allocator_type(arena));
}
CommandBranches::CommandBranches(std::initializer_list<CommandList> branches)
    : CommandBranches(std::vector<CommandList>(branches)) {}
CommandBranches::CommandBranches(const CommandBranches& other)
    : CommandBranches(std::vector<CommandList>(other.begin(), other.end())) {}
CommandBranches::CommandBranches(CommandBranches&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
CommandBranches& CommandBranches::operator=(CommandBranches other) noexcept {
  std::swap(block_, other.block_);
  return *this;
}
void CommandBranches::Release() {
  std::destroy_n(Lists(), block_->size);
  if (block_->chunk_offset == 0) {
    ::operator delete(block_);
  } else {
    // The block's memory stays in the arena until the arena goes.
    easymsgpack::BlockArena::OwnerOf(block_, block_->chunk_offset)->Release();
  }
}

void CommandBranches::push_back(CommandList branch) {
  std::vector<CommandList> branches;
  branches.reserve(size() + 1);
  for (size_t i = 0; i < size(); ++i) branches.push_back(std::move(Lists()[i]));
  branches.push_back(std::move(branch));
  *this = CommandBranches(std::move(branches));
}

Command::Command() = default;
Command::Command(const Command& other) = default;
Command::Command(Command&& other) noexcept = default;
Command& Command::operator=(const Command& other) = default;
Command& Command::operator=(Command&& other) noexcept = default;
Command::~Command() = default;

State::State() : ReadYield(&YieldThread) {}

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

CommandReadYield SetCommandReadYield(CommandReadYield yield) { return CurrentState().ReadYield.exchange(yield); }

base::Result<> Command::EncodeMsgpack(easymsgpack::Writer& writer) const {
  if (IsNull) {
    writer.WriteNil();
    return {};
  }
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("name");
  enc.EncodeInterface(&Name);
  enc.EncodeString("args");
  enc.EncodeInterface(Args.get());
  enc.EncodeString("branches");
  enc.BeginArray();
  for (const CommandList& branch : Branches) {
    enc.BeginArray();
    for (const Command& command : branch) enc.EncodeInterface(&command);
    enc.EndArray();
  }
  enc.EndArray();
  enc.EncodeString("isFolded");
  enc.EncodeBool(IsFolded);
  enc.EndMap();
  return enc.Flush();
}

base::Result<> Command::DecodeMsgpack(easymsgpack::Reader& reader) {
  std::string path;
  base::Result<> read = DecodeCommand(reader, *this, path);
  if (read || path.empty()) return read;
  return base::Fail("data: Command.DecodeMsgpack failed: command at branches %s: %w", path, read.error());
}

bool operator==(const Command& a, const Command& b) {
  if (a.IsNull != b.IsNull) return false;
  if (a.Name != b.Name || a.IsFolded != b.IsFolded || a.Branches.size() != b.Branches.size()) return false;
  if ((a.Args == nullptr) != (b.Args == nullptr)) return false;
  if (a.Args != nullptr && !a.Args->Equals(*b.Args)) return false;
  for (size_t i = 0; i < a.Branches.size(); ++i) {
    if (!SameCommands(a.Branches[i], b.Branches[i])) return false;
  }
  return true;
}

bool SameCommands(const CommandList& a, const CommandList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

}  // namespace data
