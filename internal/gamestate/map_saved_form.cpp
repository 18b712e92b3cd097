// The saved form of the map (see map.h): a map of 12 entries,
//   "player" (a character or nil), "mapId", "roomId", "events" [character],
//   "eventPageIndices" {event id: page index}, "executingEventIdByUserInput",
//   "interpreters", "nonPageRouteInterpreters", "pageRouteInterpreters",
//   "parallelInterpreters" ({interpreter id: interpreter} each),
//   "playerInterpreterId", "itemInterpreter" (an interpreter or nil),
// integers in their shortest form. Its fields are objects that the game's
// services make (characters over the asset store, interpreters from the
// factory), so the reader is a key loop of its own that reads into a new map;
// the records inside are read by their own codecs.
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/character/character.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamestate/map.h"
#include "internal/interpreter/variables.h"
#include "internal/variables/variables.h"
#include "internal/world/rules.h"

namespace gamestate {
namespace {

constexpr std::string_view ReadFailure = "gamestate: Map.DecodeMsgpack failed: %w";

// A record read by its own codec one nesting level down; its failure is its
// own text.
template <class T>
base::Result<> ReadNested(easymsgpack::Reader& reader, T& record) {
  easymsgpack::NestingLevel level(reader);
  if (!level.ok()) return base::Fail(ReadFailure, level.error());
  return record.DecodeMsgpack(reader);
}

base::Result<> WriteSet(easymsgpack::Writer& writer, const Map::InterpreterSet& set) {
  writer.WriteMapHeader(set.size());
  for (const auto& [id, interpreter] : set) {
    writer.WriteInt(id);
    if (base::Result<> written = interpreter->EncodeMsgpack(writer); !written) return written;
  }
  return {};
}

base::Result<> ReadInt(easymsgpack::Reader& reader, int64_t& out) {
  base::Result<int64_t> value = reader.ReadInt64();
  if (!value) return base::Fail(ReadFailure, value.error());
  out = *value;
  return {};
}

// A map or array header, -1 for nil; the elements are charged against the
// reader's memory budget before they are made.
base::Result<int64_t> ReadLength(easymsgpack::Reader& reader, bool map, uint64_t elementSize) {
  base::Result<int64_t> length = map ? reader.ReadMapLen() : reader.ReadArrayLen();
  if (!length) return base::Fail(ReadFailure, length.error());
  if (*length > 0 && elementSize > 0) {
    if (base::Result<> charged = reader.Charge(static_cast<uint64_t>(*length), elementSize); !charged) {
      return base::Fail(ReadFailure, charged.error());
    }
  }
  return length;
}

// The places a return stores into, checked as the stores check them but
// left as they are.
class ReturnPlaces final : public world::Targets {
 public:
  base::Result<> SetVariableValue(int64_t id, int64_t) override { return variables::CheckVariableID(id); }
  base::Result<> SetLocalNumberVariableValue(int64_t, int64_t index, int64_t) override {
    return interpreter::CheckVariableIndex(index);
  }
};

}  // namespace

base::Result<> Map::EncodeMsgpack(easymsgpack::Writer& writer) const {
  writer.WriteMapHeader(12);
  writer.WriteString("player");
  if (player_) {
    if (base::Result<> written = player_->Get().EncodeMsgpack(writer); !written) return written;
  } else {
    writer.WriteNil();
  }
  writer.WriteString("mapId");
  writer.WriteInt(mapID_);
  writer.WriteString("roomId");
  writer.WriteInt(roomID_);
  writer.WriteString("events");
  writer.WriteArrayHeader(events_.size());
  for (const std::shared_ptr<MapCharacter>& event : events_) {
    if (base::Result<> written = event->Get().EncodeMsgpack(writer); !written) return written;
  }
  writer.WriteString("eventPageIndices");
  writer.WriteMapHeader(events_.size());
  for (const std::shared_ptr<MapCharacter>& event : events_) {
    writer.WriteInt(event->Get().EventID());
    writer.WriteInt(event->PageIndex());
  }
  writer.WriteString("executingEventIdByUserInput");
  writer.WriteInt(userMove_.ExecutingEventIDByUserInput);
  const std::pair<std::string_view, const InterpreterSet*> sets[] = {
      {"interpreters", &interpreters_},
      {"nonPageRouteInterpreters", &nonPageRouteInterpreters_},
      {"pageRouteInterpreters", &pageRouteInterpreters_},
      {"parallelInterpreters", &parallelInterpreters_},
  };
  for (const auto& [key, set] : sets) {
    writer.WriteString(key);
    if (base::Result<> written = WriteSet(writer, *set); !written) return written;
  }
  writer.WriteString("playerInterpreterId");
  writer.WriteInt(userMove_.PlayerInterpreterID);
  writer.WriteString("itemInterpreter");
  if (itemInterpreter_) return itemInterpreter_->EncodeMsgpack(writer);
  writer.WriteNil();
  return {};
}

base::Result<> Map::DecodeMsgpack(easymsgpack::Reader& reader, MapHost& host) {
  base::Result<int64_t> pairs = ReadLength(reader, true, 0);
  if (!pairs) return base::Fail(pairs.error());
  std::map<int64_t, int64_t> pageIndices;
  for (int64_t pair = 0; pair < *pairs; ++pair) {
    base::Result<std::string_view> read = reader.ReadString();
    if (!read) return base::Fail(ReadFailure, read.error());
    const std::string key(*read);
    base::Result<> value;
    if (key == "mapId") {
      value = ReadInt(reader, mapID_);
    } else if (key == "roomId") {
      value = ReadInt(reader, roomID_);
    } else if (key == "executingEventIdByUserInput") {
      value = ReadInt(reader, userMove_.ExecutingEventIDByUserInput);
    } else if (key == "playerInterpreterId") {
      value = ReadInt(reader, userMove_.PlayerInterpreterID);
    } else if (key == "player") {
      if (reader.NextIsNil()) {
        value = reader.ReadNil();
      } else {
        auto player = std::make_shared<MapCharacter>(character::Character(host.Assets(), {}));
        value = ReadNested(reader, player->Get());
        player_ = std::move(player);
      }
    } else if (key == "events") {
      base::Result<int64_t> length = ReadLength(reader, false, sizeof(MapCharacter));
      if (!length) return base::Fail(length.error());
      if (*length >= 0) events_.clear();
      for (int64_t i = 0; i < *length && value; ++i) {
        // A nil element (which the writer never writes) holds no character.
        if (reader.NextIsNil()) {
          value = reader.ReadNil();
          continue;
        }
        auto event = std::make_shared<MapCharacter>(character::Character(host.Assets(), {}));
        value = ReadNested(reader, event->Get());
        events_.push_back(std::move(event));
      }
    } else if (key == "eventPageIndices") {
      base::Result<int64_t> length = ReadLength(reader, true, 2 * sizeof(int64_t));
      if (!length) return base::Fail(length.error());
      for (int64_t i = 0; i < *length && value; ++i) {
        int64_t id = 0, index = 0;
        if (value = ReadInt(reader, id); value) value = ReadInt(reader, index);
        if (value) pageIndices[id] = index;
      }
    } else if (key == "interpreters" || key == "nonPageRouteInterpreters" || key == "pageRouteInterpreters" ||
               key == "parallelInterpreters") {
      InterpreterSet& set = key == "interpreters"               ? interpreters_
                            : key == "nonPageRouteInterpreters" ? nonPageRouteInterpreters_
                            : key == "pageRouteInterpreters"    ? pageRouteInterpreters_
                                                                : parallelInterpreters_;
      base::Result<int64_t> length = ReadLength(reader, true, sizeof(void*));
      if (!length) return base::Fail(length.error());
      if (*length >= 0) set.clear();
      for (int64_t i = 0; i < *length && value; ++i) {
        int64_t id = 0;
        if (value = ReadInt(reader, id); !value) break;
        if (reader.NextIsNil()) {
          value = reader.ReadNil();
          continue;
        }
        std::unique_ptr<InterpreterInterface> interpreter = host.NewBlankInterpreter();
        value = ReadNested(reader, *interpreter);
        set[id] = std::move(interpreter);
      }
    } else if (key == "itemInterpreter") {
      if (reader.NextIsNil()) {
        value = reader.ReadNil();
      } else {
        std::unique_ptr<InterpreterInterface> interpreter = host.NewBlankInterpreter();
        value = ReadNested(reader, *interpreter);
        itemInterpreter_ = std::move(interpreter);
      }
    } else {
      return base::Fail("gamestate: Map.DecodeMsgpack failed: unknown key: %s", key);
    }
    if (!value) return value;
  }

  for (const std::shared_ptr<MapCharacter>& event : events_) {
    const auto index = pageIndices.find(event->Get().EventID());
    event->SetPage(index == pageIndices.end() ? InvalidPageIndex : index->second, nullptr);
  }
  // Older saves kept every interpreter in the main set, marked.
  for (auto at = interpreters_.begin(); at != interpreters_.end();) {
    const LegacySetMarks marks = at->second->LegacyMarks();
    InterpreterSet* target = marks.Route && !marks.PageRoute ? &nonPageRouteInterpreters_
                             : marks.PageRoute                ? &pageRouteInterpreters_
                             : marks.Parallel                 ? &parallelInterpreters_
                                                              : nullptr;
    if (target == nullptr) {
      ++at;
      continue;
    }
    (*target)[at->first] = std::move(at->second);
    at = interpreters_.erase(at);
  }
  return {};
}

// New interpreters take the ids after lastInterpreterId, and the map finds
// an interpreter by its own id: a saved interpreter whose id is below 1 or
// above the last one, repeats one (subs included), or is filed under
// another id would have a running interpreter replaced and freed while it
// runs; a last id beyond MaxInterpreterID leaves no new one.
base::Result<> Map::CheckInterpreterIDs(InterpreterID lastID) {
  if (lastID < 0 || lastID > MaxInterpreterID) {
    return base::Fail("gamestate: Game.DecodeMsgpack failed: lastInterpreterId: %d is outside 0 to %d", lastID,
                      MaxInterpreterID);
  }
  std::set<InterpreterID> seen;
  auto take = [&](InterpreterInterface* i, std::string_view where) -> base::Result<> {
    for (; i != nullptr; i = i->Sub()) {
      if (i->ID() < 1) {
        return base::Fail("gamestate: Game.DecodeMsgpack failed: currentMap: %s: the interpreter id %d is below 1",
                          where, i->ID());
      }
      if (i->ID() > lastID) {
        return base::Fail("gamestate: Game.DecodeMsgpack failed: lastInterpreterId: %d is below the id %d of %s",
                          lastID, i->ID(), where);
      }
      if (!seen.insert(i->ID()).second) {
        return base::Fail("gamestate: Game.DecodeMsgpack failed: currentMap: %s: the interpreter id %d is used twice",
                          where, i->ID());
      }
    }
    return {};
  };
  const std::pair<std::string_view, InterpreterSet*> sets[] = {{"interpreters", &interpreters_},
                                                               {"nonPageRouteInterpreters", &nonPageRouteInterpreters_},
                                                               {"pageRouteInterpreters", &pageRouteInterpreters_},
                                                               {"parallelInterpreters", &parallelInterpreters_}};
  for (const auto& [where, set] : sets) {
    for (const auto& [id, i] : *set) {
      if (i->ID() != id) {
        return base::Fail("gamestate: Game.DecodeMsgpack failed: currentMap: %s: the interpreter %d is filed under %d",
                          where, i->ID(), id);
      }
      if (base::Result<> taken = take(i.get(), where); !taken) return taken;
    }
  }
  if (base::Result<> taken = take(itemInterpreter_.get(), "itemInterpreter"); !taken) return taken;
  // The player's program is one that was started.
  if (userMove_.PlayerInterpreterID < 0 || userMove_.PlayerInterpreterID > lastID) {
    return base::Fail("gamestate: Game.DecodeMsgpack failed: currentMap: playerInterpreterId: %d is outside 0 to %d",
                      userMove_.PlayerInterpreterID, lastID);
  }
  return {};
}

base::Result<> Map::CheckSubReturns() {
  ReturnPlaces places;
  auto chain = [&](InterpreterInterface* caller) -> base::Result<> {
    for (; caller != nullptr && caller->Sub() != nullptr; caller = caller->Sub()) {
      const InterpreterInterface& sub = *caller->Sub();
      const std::vector<interpreter::ReturnVariable>& returns = sub.ReturnVariables();
      for (size_t k = 0; k < returns.size(); ++k) {
        base::Result<> stored =
            world::SetValueByReturnVariableType(places, caller->ID(), returns[k].IDType, returns[k].ID, 0);
        if (!stored) {
          return base::Fail("the sub %d of interpreter %d: return variable %d: %w", sub.ID(), caller->ID(),
                            static_cast<int64_t>(k), stored.error());
        }
      }
    }
    return {};
  };
  for (InterpreterSet* set :
       {&interpreters_, &nonPageRouteInterpreters_, &pageRouteInterpreters_, &parallelInterpreters_}) {
    for (const auto& [id, i] : *set) {
      if (base::Result<> checked = chain(i.get()); !checked) return checked;
    }
  }
  return chain(itemInterpreter_.get());
}

}  // namespace gamestate
