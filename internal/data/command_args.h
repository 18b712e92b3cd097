// CommandArgs: the argument record of an event command, held type-erased by
// `Command::Args` (command.h), and the table that picks the record type by
// the command's name when a command is read.
//
// Argument records are plain structs (CommandArgs + the record's name in
// command_list.h) declared in the family headers that the table names. A
// record is read and written either generically by its MsgpackFields table
// (codec.h) or, where its value forms depend on other keys, by its own
// `EncodeMsgpack(easymsgpack::Writer&) const` / `DecodeMsgpack(easymsgpack::
// Reader&)`. Every record has an `operator==` (deep: nested commands are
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
#include <memory>
#include <string_view>

#include "base/error.h"
#include "internal/data/command_list.h"

namespace easymsgpack {
class BlockArena;
class Writer;
}  // namespace easymsgpack

namespace data {

// command_name.h
enum CommandName : int;
// One past the highest CommandName number.
inline constexpr int kCommandNameLimit = [] {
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

class CommandArgs {
 public:
  virtual ~CommandArgs() = default;

  // The record when it is a T, else null.
  template <class T>
  const T* As() const {
    return Tag() == &detail::kCommandArgsTag<T> ? static_cast<const T*>(Record()) : nullptr;
  }

  // The record as a MessagePack map (its own writer or its fields).
  virtual base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const = 0;
  // Same record type with equal fields.
  virtual bool Equals(const CommandArgs& other) const = 0;

 protected:
  virtual const void* Tag() const = 0;
  virtual const void* Record() const = 0;
};

// Builds a command's record from the MessagePack bytes of its "args" value
// (nil gives an all-zero record), read as nested `depth` levels deep (the
// depth of the command's reader: commands nest through the records of
// set_route too) and starting at `origin` of their file (failures name
// offsets in the file). The record is made in `arena`, the arena of the
// command's read, when there is one. Failures come back unchanged.
using CommandArgsDecoder = base::Result<std::shared_ptr<const CommandArgs>> (*)(std::string_view bytes, int depth,
                                                                                 size_t origin,
                                                                                 easymsgpack::BlockArena* arena);

class CommandArgsTable {
 public:
  // Registering a name twice is a broken invariant (fatal).
  void Add(CommandName name, CommandArgsDecoder decoder);
  // Null when nothing is registered under the name.
  CommandArgsDecoder Find(CommandName name) const;

 private:
  std::array<CommandArgsDecoder, kCommandNameLimit> decoders_{};
};

// The table of every family, filled once (thread-safe) on first use.
const CommandArgsTable& CommandArgsRegistry();

// Registers the records of one family's rows; defined in the family's file
// (command_family.h).
template <CommandFamily family>
void RegisterCommandFamily(CommandArgsTable& table);

}  // namespace data
