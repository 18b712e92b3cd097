#include "internal/commanditerator/commanditerator.h"
#include "internal/data/flow_args.h"
#include "internal/easymsgpack/decoder.h"
#include "internal/easymsgpack/encoder.h"

namespace commanditerator {

base::Result<> CommandIterator::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("indices");
  enc.BeginArray();
  for (int i = 0; i < position_.size; ++i) enc.EncodeInt(position_.indices[static_cast<size_t>(i)]);
  enc.EndArray();
  enc.EncodeString("commands");
  enc.EncodeAny(*commands_);
  enc.EncodeString("terminating");
  enc.EncodeBool(terminating_);
  enc.EncodeString("loopRangeStates");
  enc.BeginMap();
  for (const auto& [id, state] : loop_range_states_) {
    enc.EncodeString(id);
    enc.BeginMap();
    enc.EncodeString("endValue");
    enc.EncodeInt64(state.EndValue);
    enc.EncodeString("currentValue");
    enc.EncodeInt64(state.CurrentValue);
    enc.EndMap();
  }
  enc.EndMap();
  enc.EndMap();
  return enc.Flush();
}

namespace {

constexpr std::string_view kFailed = "commanditerator: CommandIterator.DecodeMsgpack failed: ";

std::string Prefix(const Position& position, int size) {
  Position prefix = position;
  prefix.size = size;
  return prefix.Id();
}

// A saved position must name a command of the saved tree, through branches
// its commands have, and every range or table loop it stands in must have a
// state to continue with.
base::Result<> CheckPosition(const data::CommandList& commands, const Position& position,
                             const std::map<std::string, LoopRangeState, std::less<>>& states) {
  if (position.size == 0) return {};
  if (position.size % 2 == 0) return base::Fail("%sinvalid position: %s", kFailed, position.Id());
  const data::CommandList* list = &commands;
  for (int i = 0; i < position.size; i += 2) {
    const size_t index = position.indices[static_cast<size_t>(i)];
    if (index >= list->size() || index >= static_cast<size_t>(kMaxListLength) || (*list)[index].IsNull) {
      return base::Fail("%sinvalid position: %s", kFailed, position.Id());
    }
    const data::Command& command = (*list)[index];
    if (i + 1 == position.size) break;
    const size_t branch = position.indices[static_cast<size_t>(i + 1)];
    if (branch >= command.Branches.size()) return base::Fail("%sinvalid position: %s", kFailed, position.Id());
    if (command.Name == data::CommandNameLoop) {
      const auto* args = command.Args ? command.Args->As<data::CommandArgsLoop>() : nullptr;
      const std::string id = Prefix(position, i + 1);
      if (args != nullptr && (args->Type == "range" || args->Type == "table") && !states.contains(id)) {
        return base::Fail("%sno state for the running loop at %s", kFailed, id);
      }
    }
    list = &command.Branches[branch];
  }
  return {};
}

}  // namespace

base::Result<> CommandIterator::DecodeMsgpack(easymsgpack::Reader& reader) {
  CommandIterator read;
  auto commands = std::make_shared<data::CommandList>();
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n && !dec.Error(); ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key == "indices") {
      const int length = dec.DecodeArrayLen();
      if (length > kMaxIndicesSize) return base::Fail("%sposition of %d entries", kFailed, length);
      read.position_.size = std::max(length, 0);
      for (int j = 0; j < length; ++j) {
        const int64_t entry = dec.DecodeInt64();
        if (entry < 0 || entry > kMaxListLength) return base::Fail("%sposition entry %d", kFailed, entry);
        read.position_.indices[static_cast<size_t>(j)] = static_cast<uint16_t>(entry);
      }
    } else if (key == "commands") {
      dec.DecodeAny(commands.get());
    } else if (key == "terminating") {
      read.terminating_ = dec.DecodeBool();
    } else if (key == "loopRangeStates") {
      const int states = dec.DecodeMapLen();
      for (int j = 0; j < states && !dec.Error(); ++j) {
        std::string id = dec.DecodeString();
        LoopRangeState state;
        const int fields = dec.DecodeMapLen();
        for (int k = 0; k < fields && !dec.Error(); ++k) {
          const std::string_view field = dec.DecodeStringView();
          if (field == "endValue") {
            state.EndValue = dec.DecodeInt64();
          } else if (field == "currentValue") {
            state.CurrentValue = dec.DecodeInt64();
          } else {
            dec.Skip();
          }
        }
        read.loop_range_states_.insert_or_assign(std::move(id), state);
      }
    } else if (dec.Error()) {
      break;
    } else {
      return base::Fail("%sinvalid key: %s", kFailed, key);
    }
  }
  read.commands_ = commands;
  Position at;
  at.size = 1;
  if (!read.RecordLabels(*commands, at)) return base::Fail("%stoo deep indent: maximum indentation is 32", kFailed);
  if (dec.Error()) return base::Fail("commanditerator: CommandIterator.DecodeMsgpack failed: %w", *dec.Error());
  if (base::Result<> checked = CheckPosition(*commands, read.position_, read.loop_range_states_); !checked) {
    return checked;
  }
  *this = std::move(read);
  return {};
}

}  // namespace commanditerator
