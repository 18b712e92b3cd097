// CommandArgs: the argument record of an event command, held type-erased by
// `Command::Args` (command.h), and the table that picks the record type by
// the command's name when a command is read.
//
// Argument records are plain structs (CommandArgs + the record's name in
// command_list.h) declared in the family headers that the table names. A
// record is read and written either generically by its field table, which
// its family's .cpp holds (record_codec.h), or, where its value forms depend
// on other keys, by its own `EncodeMsgpack(easymsgpack::Writer&) const` /
// `DecodeMsgpack(easymsgpack::Reader&)`. Every record has an `operator==` (deep: nested commands are
// compared by content). A record may also have `base::Result<> Normalize()`,
// run right after it was read (show_message's text alignment, show_picture's
// default priority).
//
// Consumers test what `Args` holds:
//   if (const auto* args = command.Args->As<CommandArgsShowMessage>()) ...
// As<T> needs only a declaration of T. Code that builds commands makes a
// holder with MakeCommandArgs (command_args_holder.h).
//
// Each record family registers its rows of command_list.h in its own file
// (command_family.h); CommandArgsRegistry() runs every family once, on first
// use.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "internal/data/command_list.h"

namespace easymsgpack {
class BlockArena;
class Reader;
class Writer;
}  // namespace easymsgpack

namespace data {

// command_name.h
enum CommandName : int;
// One past the highest CommandName number.
inline constexpr int CommandNameLimit = [] {
  int limit = 0;
#define DATA_COMMAND_LIMIT(number, name, wire, record, family) limit = number >= limit ? number + 1 : limit;
  DATA_COMMANDS(DATA_COMMAND_LIMIT)
#undef DATA_COMMAND_LIMIT
  return limit;
}();

// The families of command_list.h.
#define DATA_COMMAND_FAMILY_ENUMERATOR(family) family,
enum class CommandFamily { NoArgs, DATA_COMMAND_FAMILIES(DATA_COMMAND_FAMILY_ENUMERATOR) };
#undef DATA_COMMAND_FAMILY_ENUMERATOR

namespace detail {
// One object per record type; its address tells the types apart.
template <class T>
inline constexpr char kCommandArgsTag = 0;
}  // namespace detail

class CommandArgs;

// What the holders of one record type do, in place of a virtual table: a
// holder names its table by an 8-bit number, where a table pointer would
// take a header word of its own.
struct CommandArgsOps {
  // detail::kCommandArgsTag of the record type.
  const void* tag;
  // The holder's record.
  const void* (*record)(const CommandArgs& args);
  // The record as a MessagePack map (its own writer or its fields).
  base::Result<> (*encode)(const CommandArgs& args, easymsgpack::Writer& writer);
  // Same record type with equal fields.
  bool (*equals)(const CommandArgs& args, const CommandArgs& other);
  // Ends the holder when its last reference goes, as it was made (a heap
  // block, or a block whose memory waits for its arena).
  void (*destroy)(const CommandArgs& args);
};

// The number of a record type's table, given when its first holder is
// made; more than 256 record types is a broken invariant (fatal).
uint8_t RegisterCommandArgsOps(const CommandArgsOps* ops);

namespace detail {
// The tables by number (command_args.cpp). A slot is written once, before
// any holder with its number exists.
extern const CommandArgsOps* commandArgsOps[256];
}  // namespace detail

// A holder counts its own references (CommandArgsPtr): a project holds
// about a million of them, and a shared pointer's control block would cost
// each a second header. Its header is one 8-byte word: the count, and the
// number of its type's table beside where it lies in its arena.
class alignas(8) CommandArgs {
 public:
  CommandArgs(const CommandArgs&) = delete;
  CommandArgs& operator=(const CommandArgs&) = delete;

  // The record when it is a T, else null.
  template <class T>
  const T* As() const {
    const CommandArgsOps& ops = Ops();
    return ops.tag == &detail::kCommandArgsTag<T> ? static_cast<const T*>(ops.record(*this)) : nullptr;
  }

  // The record as a MessagePack map (its own writer or its fields).
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const { return Ops().encode(*this, writer); }
  // Same record type with equal fields.
  bool Equals(const CommandArgs& other) const { return Ops().equals(*this, other); }

  // A holder made in an arena lies at most this far from the start of its
  // chunk (easymsgpack::BlockArena::AllocateLocated's limit): the distance
  // is kept in 8-byte steps in the header's 24 bits.
  static constexpr uint32_t kMaxChunkOffset = (uint32_t{1} << 24) * 8 - 8;

 protected:
  // `chunk_offset`: for a holder made in an arena, its distance from the
  // start of its chunk (easymsgpack::BlockArena::OwnerOf finds the arena
  // by it), a multiple of 8 up to kMaxChunkOffset; 0 for a heap block of
  // its own.
  CommandArgs(uint8_t type, uint32_t chunk_offset) : located_(type | chunk_offset / 8 << 8) {}
  ~CommandArgs() = default;

  const CommandArgsOps& Ops() const { return *detail::commandArgsOps[static_cast<uint8_t>(located_)]; }
  uint32_t ChunkOffset() const { return located_ >> 8 << 3; }

 private:
  friend class CommandArgsPtr;
  mutable std::atomic<uint32_t> refs_{0};
  // The table's number in the low 8 bits, the chunk offset / 8 above them.
  uint32_t located_;
};

// The header of every holder: the count and the located word.
static_assert(sizeof(CommandArgs) == 8);

// A shared reference to an argument record, used as a shared pointer:
// copies share the record, which goes with its last reference. Null for a
// command without arguments.
class CommandArgsPtr {
 public:
  CommandArgsPtr() = default;
  CommandArgsPtr(std::nullptr_t) {}  // NOLINT: implicit, as a pointer's null
  // Takes a reference to `args` (a holder made by MakeCommandArgs or by a
  // read); null gives null.
  explicit CommandArgsPtr(const CommandArgs* args) : args_(args) {
    if (args_ != nullptr) args_->refs_.fetch_add(1, std::memory_order_relaxed);
  }
  // The first reference to a holder just made, which no other reference
  // (on any thread) can see yet: a plain store of the count, where a count
  // of a shared holder takes an atomic add, which costs a read of a million
  // commands several milliseconds.
  static CommandArgsPtr First(const CommandArgs* fresh) {
    CommandArgsPtr ptr;
    ptr.args_ = fresh;
    fresh->refs_.store(1, std::memory_order_relaxed);
    return ptr;
  }
  CommandArgsPtr(const CommandArgsPtr& other) : CommandArgsPtr(other.args_) {}
  CommandArgsPtr(CommandArgsPtr&& other) noexcept : args_(other.args_) { other.args_ = nullptr; }
  CommandArgsPtr& operator=(CommandArgsPtr other) noexcept {
    std::swap(args_, other.args_);
    return *this;
  }
  ~CommandArgsPtr() {
    if (args_ != nullptr && args_->refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) args_->Ops().destroy(*args_);
  }

  const CommandArgs* get() const { return args_; }
  const CommandArgs* operator->() const { return args_; }
  const CommandArgs& operator*() const { return *args_; }
  explicit operator bool() const { return args_ != nullptr; }
  friend bool operator==(const CommandArgsPtr& a, std::nullptr_t) { return a.args_ == nullptr; }
  friend bool operator==(const CommandArgsPtr& a, const CommandArgsPtr& b) { return a.args_ == b.args_; }

 private:
  const CommandArgs* args_ = nullptr;
};

// Builds a command's record from the next value of `reader`, its "args"
// value (nil gives an all-zero record). The reader is nested as deep as the
// command's reader (commands nest through the records of set_route too),
// counts offsets from the start of the file (failures name them) and has
// the arena of the command's read, in which the record is made, when there
// is one. Failures come back unchanged.
using CommandArgsDecoder = base::Result<CommandArgsPtr> (*)(easymsgpack::Reader& reader);

class CommandArgsTable {
 public:
  // Registering a name twice is a broken invariant (fatal).
  void Add(CommandName name, CommandArgsDecoder decoder);
  // Null when nothing is registered under the name.
  CommandArgsDecoder Find(CommandName name) const;

 private:
  std::array<CommandArgsDecoder, CommandNameLimit> decoders_{};
};

// The table of every family, filled once (thread-safe) on first use.
const CommandArgsTable& CommandArgsRegistry();

// Registers the records of one family's rows; defined in the family's file
// (command_family.h).
template <CommandFamily family>
void RegisterCommandFamily(CommandArgsTable& table);

// Each family is instantiated in its own file only, where its records are
// complete: nowhere else, even where command_family.h is in sight too.
#define DATA_DECLARE_COMMAND_FAMILY(family) \
  extern template void RegisterCommandFamily<CommandFamily::family>(CommandArgsTable & table);
DATA_COMMAND_FAMILIES(DATA_DECLARE_COMMAND_FAMILY)
#undef DATA_DECLARE_COMMAND_FAMILY

}  // namespace data
