#include "internal/commanditerator/commanditerator.h"
#include "internal/data/flow_args.h"
#include "internal/easymsgpack/codec.h"

namespace commanditerator {

// The forms of the saved fields (in the package's namespace: a type of an
// anonymous one may not appear in the table of a record with linkage).

// The used entries of the position, each in the shortest form; an empty
// array for an ended list, nil for none.
struct CursorForm {
  static base::Result<> Read(easymsgpack::Reader& reader, Position& out) {
    base::Result<int64_t> length = reader.ReadArrayLen();
    if (!length) return base::Fail(length.error());
    if (*length > MaxIndicesSize) return base::Fail("position of %d entries", *length);
    out.Size = static_cast<int>(std::max<int64_t>(*length, 0));
    for (int64_t j = 0; j < *length; ++j) {
      base::Result<int64_t> entry = reader.ReadInt64();
      if (!entry) return base::Fail(entry.error());
      if (*entry < 0 || *entry > MaxListLength) return base::Fail("position entry %d", *entry);
      out.Indices[static_cast<size_t>(j)] = static_cast<uint16_t>(*entry);
    }
    return {};
  }
  static base::Result<> Write(easymsgpack::Writer& writer, const Position& position) {
    writer.WriteArrayHeader(static_cast<size_t>(position.Size));
    for (int i = 0; i < position.Size; ++i) writer.WriteUint(position.Indices[static_cast<size_t>(i)]);
    return {};
  }
};

// The whole command tree, each command in its own form (a null command as
// nil); the tree read is the iterator's own. Nil reads as an empty list.
struct CommandsForm {
  using Commands = std::shared_ptr<const data::CommandList>;
  static base::Result<> Read(easymsgpack::Reader& reader, Commands& out) {
    auto commands = std::make_shared<data::CommandList>();
    if (base::Result<> read = easymsgpack::ReadAny(reader, *commands); !read) return read;
    out = std::move(commands);
    return {};
  }
  static base::Result<> Write(easymsgpack::Writer& writer, const Commands& commands) {
    return easymsgpack::WriteAny(writer, *commands);
  }
};

// {position text: {"endValue", "currentValue"}}, both in the nine-byte
// form; a state's other keys are skipped. The reader's failures pass as they
// are.
struct LoopRangeStatesForm {
  using States = std::map<std::string, LoopRangeState, std::less<>>;
  static base::Result<> Read(easymsgpack::Reader& reader, States& out) {
    base::Result<int64_t> states = reader.ReadMapLen();
    if (!states) return base::Fail(states.error());
    out.clear();
    for (int64_t j = 0; j < *states; ++j) {
      base::Result<std::string_view> id = reader.ReadString();
      if (!id) return base::Fail(id.error());
      std::string key(*id);
      LoopRangeState state;
      base::Result<int64_t> fields = reader.ReadMapLen();
      if (!fields) return base::Fail(fields.error());
      for (int64_t k = 0; k < *fields; ++k) {
        base::Result<std::string_view> field = reader.ReadString();
        if (!field) return base::Fail(field.error());
        if (*field == "endValue" || *field == "currentValue") {
          base::Result<int64_t> value = reader.ReadInt64();
          if (!value) return base::Fail(value.error());
          (*field == "endValue" ? state.EndValue : state.CurrentValue) = *value;
        } else if (base::Result<> skipped = reader.Skip(); !skipped) {
          return skipped;
        }
      }
      out.insert_or_assign(std::move(key), state);
    }
    return {};
  }
  static base::Result<> Write(easymsgpack::Writer& writer, const States& states) {
    writer.WriteMapHeader(states.size());
    for (const auto& [id, state] : states) {
      writer.WriteString(id);
      writer.WriteMapHeader(2);
      writer.WriteString("endValue");
      writer.WriteInt64(state.EndValue);
      writer.WriteString("currentValue");
      writer.WriteInt64(state.CurrentValue);
    }
    return {};
  }
};

constexpr auto CommandIterator::Saved::MsgpackFields() {
  using easymsgpack::Field;
  return easymsgpack::Record<Saved>(
             "CommandIterator", Field("indices", &Saved::Cursor, CursorForm()).NothingToCheck(),
             Field("commands", &Saved::Commands, CommandsForm()).NothingToCheck(),
             Field("terminating", &Saved::Terminating).NothingToCheck(),
             Field("loopRangeStates", &Saved::LoopRangeStates, LoopRangeStatesForm()).NothingToCheck())
      .StrictKeys("commanditerator: %s.DecodeMsgpack failed: invalid key: %s")
      .ReadFailures("commanditerator: %s.DecodeMsgpack failed: %w");
}

base::Result<> CommandIterator::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return easymsgpack::WriteSaved(writer, saved_);
}

namespace {

constexpr std::string_view Failed = "commanditerator: CommandIterator.DecodeMsgpack failed: ";

std::string Prefix(const Position& position, int size) {
  Position prefix = position;
  prefix.Size = size;
  return prefix.ID();
}

// A saved position must name a command of the saved tree, through branches
// its commands have, and every range or table loop it stands in must have a
// state to continue with.
base::Result<> CheckPosition(const data::CommandList& commands, const Position& position,
                             const std::map<std::string, LoopRangeState, std::less<>>& states) {
  if (position.Size == 0) return {};
  if (position.Size % 2 == 0) return base::Fail("%sinvalid position: %s", Failed, position.ID());
  const data::CommandList* list = &commands;
  for (int i = 0; i < position.Size; i += 2) {
    const size_t index = position.Indices[static_cast<size_t>(i)];
    if (index >= list->size() || index >= static_cast<size_t>(MaxListLength) || (*list)[index].IsNull) {
      return base::Fail("%sinvalid position: %s", Failed, position.ID());
    }
    const data::Command& command = (*list)[index];
    if (i + 1 == position.Size) break;
    const size_t branch = position.Indices[static_cast<size_t>(i + 1)];
    if (branch >= command.Branches.size()) return base::Fail("%sinvalid position: %s", Failed, position.ID());
    if (command.Name == data::CommandNameLoop) {
      const auto* args = command.Args ? command.Args->As<data::CommandArgsLoop>() : nullptr;
      const std::string id = Prefix(position, i + 1);
      if (args != nullptr && (args->Type == "range" || args->Type == "table") && !states.contains(id)) {
        return base::Fail("%sno state for the running loop at %s", Failed, id);
      }
    }
    list = &command.Branches[branch];
  }
  return {};
}

}  // namespace

base::Result<> CommandIterator::DecodeMsgpack(easymsgpack::Reader& reader) {
  CommandIterator read;
  if (base::Result<> fields = easymsgpack::ReadSaved(reader, read.saved_); !fields) return fields;
  Position at;
  at.Size = 1;
  if (!read.RecordLabels(*read.saved_.Commands, at)) {
    return base::Fail("%stoo deep indent: maximum indentation is 32", Failed);
  }
  const Saved& saved = read.saved_;
  if (base::Result<> checked = CheckPosition(*saved.Commands, saved.Cursor, saved.LoopRangeStates); !checked) {
    return checked;
  }
  *this = std::move(read);
  return {};
}

}  // namespace commanditerator
