// The holder behind CommandArgs and the helpers that the record families
// and code that builds commands use: MakeCommandArgs wraps a record,
// AddCommandArgs registers a record type under a command name.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "internal/data/command_args.h"
#include "internal/easymsgpack/codec.h"

namespace data {

template <class T>
concept NormalizedArgs = requires(T& record) {
  { record.Normalize() } -> std::same_as<base::Result<>>;
};

template <class T>
  requires std::equality_comparable<T>
class CommandArgsOf final : public CommandArgs {
 public:
  // A heap block of its own.
  explicit CommandArgsOf(T record) : CommandArgs(Type(), 0), record_(std::move(record)) {}
  // Placed in a block of `arena` at `chunk_offset` in its chunk
  // (BlockArena::AllocateLocated), holding a reference to the arena, with
  // a zero record, which a read then fills in its place.
  CommandArgsOf(easymsgpack::BlockArena* arena, uint32_t chunk_offset) : CommandArgs(Type(), chunk_offset), record_() {
    arena->AddRef();
  }

  const T& record() const { return record_; }

 private:
  static base::Result<> Encode(const CommandArgs& args, easymsgpack::Writer& writer) {
    return easymsgpack::WriteAny(writer, Of(args).record_);
  }
  static bool Equal(const CommandArgs& args, const CommandArgs& other) {
    const T* record = other.As<T>();
    return record != nullptr && *record == Of(args).record_;
  }
  static void Destroy(const CommandArgs& args) {
    const CommandArgsOf& holder = Of(args);
    const uint32_t chunk_offset = holder.ChunkOffset();
    if (chunk_offset == 0) {
      delete &holder;
      return;
    }
    easymsgpack::BlockArena* arena = easymsgpack::BlockArena::OwnerOf(&holder, chunk_offset);
    holder.~CommandArgsOf();
    arena->Release();
  }
  static const void* Record(const CommandArgs& args) { return &Of(args).record_; }
  static const CommandArgsOf& Of(const CommandArgs& args) { return static_cast<const CommandArgsOf&>(args); }
  static uint8_t Type() {
    static constexpr CommandArgsOps kOps = {&detail::kCommandArgsTag<T>, &Record, &Encode, &Equal,
                                            &Destroy};
    static const uint8_t type = RegisterCommandArgsOps(&kOps);
    return type;
  }

  template <class U>
  friend base::Result<CommandArgsPtr> DecodeCommandArgs(easymsgpack::Reader& reader);

  T record_;
};

template <class T>
CommandArgsPtr MakeCommandArgs(T record) {
  return CommandArgsPtr::First(new CommandArgsOf<T>(std::move(record)));
}

// Reads a T from the next value of `reader`, an "args" value, then
// normalises it; the record and the records it holds are made in the
// reader's arena when it has one.
// In an arena the record is read in its holder's place, not moved there
// after; a failed read leaves the holder's block to the arena.
template <class T>
base::Result<CommandArgsPtr> DecodeCommandArgs(easymsgpack::Reader& reader) {
  auto read = [&](T& record) -> base::Result<> {
    if (base::Result<> got = easymsgpack::ReadAny(reader, record); !got) return base::Fail(got.error());
    if constexpr (NormalizedArgs<T>) {
      if (base::Result<> normalized = record.Normalize(); !normalized) return base::Fail(normalized.error());
    }
    return {};
  };
  easymsgpack::BlockArena* const arena = reader.arena();
  if (arena == nullptr) {
    T record{};
    if (base::Result<> done = read(record); !done) return base::Fail(done.error());
    return MakeCommandArgs(std::move(record));
  }
  // The caller holds the arena's mutex, as for every record of its read.
  const easymsgpack::BlockArena::LocatedBlock located =
      arena->AllocateLocated(sizeof(CommandArgsOf<T>), alignof(CommandArgsOf<T>), CommandArgs::kMaxChunkOffset);
  auto* holder = new (located.block) CommandArgsOf<T>(arena, located.chunk_offset);
  CommandArgsPtr args = CommandArgsPtr::First(holder);
  if (base::Result<> done = read(holder->record_); !done) return base::Fail(done.error());
  return args;
}

template <class T>
void AddCommandArgs(CommandArgsTable& table, CommandName name) {
  table.Add(name, &DecodeCommandArgs<T>);
}

}  // namespace data
