// The saved form of the map (see map.h): its Saved record by the field table
// below, a map of 12 entries,
//   "player" (a character or nil), "mapId", "roomId", "events" [character],
//   "eventPageIndices" {event id: page index}, "executingEventIdByUserInput",
//   "interpreters", "nonPageRouteInterpreters", "pageRouteInterpreters",
//   "parallelInterpreters" ({interpreter id: interpreter} each),
//   "playerInterpreterId", "itemInterpreter" (an interpreter or nil),
// integers in their shortest form. The characters and interpreters are
// records that the game's services make (characters over the asset store,
// interpreters from the factory): their slots read them with the host that
// the reader's fresh record carries, each by its own codec.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/character/character.h"
#include "internal/easymsgpack/codec.h"
#include "internal/gamestate/command_check.h"
#include "internal/gamestate/map.h"
#include "internal/interpreter/variables.h"
#include "internal/world/saved_references.h"

namespace gamestate {

namespace {

// A record read by its own codec one nesting level down. (The slots'
// failures are named by the map's table.)
template <class T>
base::Result<> ReadNested(easymsgpack::Reader& reader, T& record) {
  easymsgpack::NestingLevel level(reader);
  if (!level.ok()) return base::Fail(level.error());
  return record.DecodeMsgpack(reader);
}

// A map or array header; the elements are charged against the reader's
// memory budget before they are made.
base::Result<int64_t> ReadLength(easymsgpack::Reader& reader, bool map, uint64_t elementSize) {
  base::Result<int64_t> length = map ? reader.ReadMapLen() : reader.ReadArrayLen();
  if (!length) return base::Fail(length.error());
  if (*length > 0) {
    if (base::Result<> charged = reader.Charge(static_cast<uint64_t>(*length), elementSize); !charged) {
      return base::Fail(charged.error());
    }
  }
  return length;
}

std::shared_ptr<MapCharacter> NewCharacter(MapHost& host) {
  return std::make_shared<MapCharacter>(character::Character(host.Assets(), {}));
}

}  // namespace

// The saved room and map: the project's (for a map saved before its first
// update the room is not yet chosen: the first frame sets up the project's
// start room).
template <class S>
base::Result<> CheckSavedMapID(const S& saved, const world::SavedReferences& refs) {
  if (!refs.MapExists(saved.MapID)) return base::Fail("the game has no map %d", saved.MapID);
  return {};
}

template <class S>
base::Result<> CheckSavedRoomID(const S& saved, const world::SavedReferences& refs) {
  if (!saved.Player || refs.Room(saved.MapID, saved.RoomID)) return {};
  return base::Fail("map %d of the game has no room %d", saved.MapID, saved.RoomID);
}

// Each event's page is none or one that the room's event of its id has.
template <class S>
base::Result<> CheckEventPages(const S& saved, const world::SavedReferences& refs) {
  for (const auto& [id, index] : saved.EventPageIndices) {
    if (index == InvalidPageIndex) continue;
    const std::optional<int64_t> pages = refs.EventPages(saved.MapID, saved.RoomID, id);
    if (!pages) return base::Fail("event %d shows a page but room %d has no such event", id, saved.RoomID);
    if (index < 0 || index >= *pages) {
      return base::Fail("event %d shows the page %d, which it does not have", id, index);
    }
  }
  return {};
}

// Every save holds the player (nil before the first update), the map and
// room, the events and their pages and the main set; saves from before the
// route and parallel sets kept every interpreter in the main set, and the
// others read as empty. The interpreters' ids are checked against the
// game's last id when the game reads (CheckInterpreterIDs).
constexpr auto Map::Saved::MsgpackFields() {
  using easymsgpack::Field;
  using easymsgpack::NilKeeps;
  return easymsgpack::Record<Saved>(
             "Map", Field("player", &Saved::Player, NilKeeps).RequiredOrNil().CheckedInside(),
             Field("mapId", &Saved::MapID).Required().Checked<&CheckSavedMapID<Saved>>(),
             Field("roomId", &Saved::RoomID).Required().Checked<&CheckSavedRoomID<Saved>>(),
             Field("events", &Saved::Events, NilKeeps).Required().CheckedInside(),
             Field("eventPageIndices", &Saved::EventPageIndices, NilKeeps)
                 .Required()
                 .Checked<&CheckEventPages<Saved>>(),
             Field("executingEventIdByUserInput", &Saved::ExecutingEventIDByUserInput).NothingToCheck(),
             Field("interpreters", &Saved::Interpreters, NilKeeps).Required().CheckedInside(),
             Field("nonPageRouteInterpreters", &Saved::NonPageRouteInterpreters, NilKeeps).CheckedInside(),
             Field("pageRouteInterpreters", &Saved::PageRouteInterpreters, NilKeeps).CheckedInside(),
             Field("parallelInterpreters", &Saved::ParallelInterpreters, NilKeeps).CheckedInside(),
             Field("playerInterpreterId", &Saved::PlayerInterpreterID).NothingToCheck(),
             Field("itemInterpreter", &Saved::ItemInterpreter, NilKeeps).CheckedInside())
      .StrictKeys("gamestate: %s.DecodeMsgpack failed: unknown key: %s")
      .ReadFailures("gamestate: %s.DecodeMsgpack failed: %w");
}

base::Result<> Map::CharacterSlot::EncodeMsgpack(easymsgpack::Writer& writer) const {
  if (!*this) {
    writer.WriteNil();
    return {};
  }
  return (*this)->Get().EncodeMsgpack(writer);
}

base::Result<> Map::CharacterSlot::DecodeMsgpack(easymsgpack::Reader& reader) {
  std::shared_ptr<MapCharacter> read = NewCharacter(*Host);
  if (base::Result<> decoded = read->Get().DecodeMsgpack(reader); !decoded) return decoded;
  *this = std::move(read);
  return {};
}

base::Result<> Map::CharacterSlot::CheckSaved(const world::SavedReferences& refs) const {
  return *this ? (*this)->Get().CheckSaved(refs) : base::Result<>();
}

base::Result<> Map::EventSlots::EncodeMsgpack(easymsgpack::Writer& writer) const {
  writer.WriteArrayHeader(size());
  for (const std::shared_ptr<MapCharacter>& event : *this) {
    if (base::Result<> written = event->Get().EncodeMsgpack(writer); !written) return written;
  }
  return {};
}

base::Result<> Map::EventSlots::DecodeMsgpack(easymsgpack::Reader& reader) {
  base::Result<int64_t> length = ReadLength(reader, false, sizeof(MapCharacter));
  if (!length) return base::Fail(length.error());
  std::vector<std::shared_ptr<MapCharacter>> read;
  for (int64_t i = 0; i < *length; ++i) {
    // A nil element (which the writer never writes) holds no character.
    if (reader.NextIsNil()) {
      if (base::Result<> nil = reader.ReadNil(); !nil) return nil;
      continue;
    }
    std::shared_ptr<MapCharacter> event = NewCharacter(*Host);
    if (base::Result<> decoded = ReadNested(reader, event->Get()); !decoded) return decoded;
    if (!read.empty() && event->Get().EventID() < read.back()->Get().EventID()) {
      return base::Fail("events: event %d after event %d, out of id order", event->Get().EventID(),
                        read.back()->Get().EventID());
    }
    read.push_back(std::move(event));
  }
  static_cast<std::vector<std::shared_ptr<MapCharacter>>&>(*this) = std::move(read);
  return {};
}

base::Result<> Map::EventSlots::CheckSaved(const world::SavedReferences& refs) const {
  for (const std::shared_ptr<MapCharacter>& event : *this) {
    if (base::Result<> checked = event->Get().CheckSaved(refs); !checked) {
      return base::Fail("event %d: %w", event->Get().EventID(), checked.error());
    }
  }
  return {};
}

base::Result<> Map::InterpreterSlots::EncodeMsgpack(easymsgpack::Writer& writer) const {
  writer.WriteMapHeader(size());
  for (const auto& [id, interpreter] : *this) {
    writer.WriteInt(id);
    if (base::Result<> written = interpreter->EncodeMsgpack(writer); !written) return written;
  }
  return {};
}

base::Result<> Map::InterpreterSlots::DecodeMsgpack(easymsgpack::Reader& reader) {
  base::Result<int64_t> length = ReadLength(reader, true, sizeof(void*));
  if (!length) return base::Fail(length.error());
  InterpreterSet read;
  for (int64_t i = 0; i < *length; ++i) {
    base::Result<int64_t> id = reader.ReadInt64();
    if (!id) return base::Fail(id.error());
    if (reader.NextIsNil()) {
      if (base::Result<> nil = reader.ReadNil(); !nil) return nil;
      continue;
    }
    std::unique_ptr<InterpreterInterface> interpreter = Host->NewBlankInterpreter();
    if (base::Result<> decoded = ReadNested(reader, *interpreter); !decoded) return decoded;
    if (!read.emplace(*id, std::move(interpreter)).second) {
      return base::Fail("the interpreter id %d is filed twice in one set", *id);
    }
  }
  static_cast<InterpreterSet&>(*this) = std::move(read);
  return {};
}

base::Result<> Map::InterpreterSlots::CheckSaved(const world::SavedReferences& refs) const {
  for (const auto& [id, interpreter] : *this) {
    if (base::Result<> checked = interpreter->CheckSaved(refs); !checked) {
      return base::Fail("interpreter %d: %w", id, checked.error());
    }
  }
  return {};
}

base::Result<> Map::InterpreterSlot::EncodeMsgpack(easymsgpack::Writer& writer) const {
  if (!*this) {
    writer.WriteNil();
    return {};
  }
  return (*this)->EncodeMsgpack(writer);
}

base::Result<> Map::InterpreterSlot::DecodeMsgpack(easymsgpack::Reader& reader) {
  std::unique_ptr<InterpreterInterface> read = Host->NewBlankInterpreter();
  if (base::Result<> decoded = read->DecodeMsgpack(reader); !decoded) return decoded;
  *this = std::move(read);
  return {};
}

base::Result<> Map::InterpreterSlot::CheckSaved(const world::SavedReferences& refs) const {
  return *this ? (*this)->CheckSaved(refs) : base::Result<>();
}

base::Result<> Map::EncodeMsgpack(easymsgpack::Writer& writer) const { return easymsgpack::WriteSaved(writer, saved_); }

base::Result<> Map::DecodeMsgpack(easymsgpack::Reader& reader, MapHost& host) {
  Saved read;
  for (MapHost** slotHost : {&read.Player.Host, &read.Events.Host, &read.Interpreters.Host,
                             &read.NonPageRouteInterpreters.Host, &read.PageRouteInterpreters.Host,
                             &read.ParallelInterpreters.Host, &read.ItemInterpreter.Host}) {
    *slotHost = &host;
  }
  if (base::Result<> fields = easymsgpack::ReadSaved(reader, saved_, std::move(read)); !fields) return fields;
  // The events show their saved pages; entries for events the room's list
  // does not hold are dropped.
  std::map<int64_t, int64_t> pageIndices = std::move(saved_.EventPageIndices);
  saved_.EventPageIndices.clear();
  for (const std::shared_ptr<MapCharacter>& event : saved_.Events) {
    const auto index = pageIndices.find(event->Get().EventID());
    SetEventPage(*event, index == pageIndices.end() ? InvalidPageIndex : index->second, nullptr);
  }
  // Older saves kept every interpreter in the main set, marked.
  for (auto at = saved_.Interpreters.begin(); at != saved_.Interpreters.end();) {
    const LegacySetMarks marks = at->second->LegacyMarks();
    InterpreterSet* target = marks.Route && !marks.PageRoute ? &saved_.NonPageRouteInterpreters
                             : marks.PageRoute                ? &saved_.PageRouteInterpreters
                             : marks.Parallel                 ? &saved_.ParallelInterpreters
                                                              : nullptr;
    if (target == nullptr) {
      ++at;
      continue;
    }
    (*target)[at->first] = std::move(at->second);
    at = saved_.Interpreters.erase(at);
  }
  return {};
}

base::Result<> Map::CheckSaved(const world::SavedReferences& refs) const {
  return easymsgpack::CheckSaved(saved_, refs);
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
  const std::pair<std::string_view, InterpreterSet*> sets[] = {
      {"interpreters", &saved_.Interpreters},
      {"nonPageRouteInterpreters", &saved_.NonPageRouteInterpreters},
      {"pageRouteInterpreters", &saved_.PageRouteInterpreters},
      {"parallelInterpreters", &saved_.ParallelInterpreters}};
  for (const auto& [where, set] : sets) {
    for (const auto& [id, i] : *set) {
      if (i->ID() != id) {
        return base::Fail("gamestate: Game.DecodeMsgpack failed: currentMap: %s: the interpreter %d is filed under %d",
                          where, i->ID(), id);
      }
      if (base::Result<> taken = take(i.get(), where); !taken) return taken;
    }
  }
  if (base::Result<> taken = take(saved_.ItemInterpreter.get(), "itemInterpreter"); !taken) return taken;
  // The player's program is one that was started.
  if (saved_.PlayerInterpreterID < 0 || saved_.PlayerInterpreterID > lastID) {
    return base::Fail("gamestate: Game.DecodeMsgpack failed: currentMap: playerInterpreterId: %d is outside 0 to %d",
                      saved_.PlayerInterpreterID, lastID);
  }
  return {};
}

base::Result<> Map::CheckSubReturns() {
  auto chain = [&](InterpreterInterface* caller) -> base::Result<> {
    for (; caller != nullptr && caller->Sub() != nullptr; caller = caller->Sub()) {
      const InterpreterInterface& sub = *caller->Sub();
      const std::vector<interpreter::ReturnVariable>& returns = sub.ReturnVariables();
      for (size_t k = 0; k < returns.size(); ++k) {
        if (base::Result<> stored = check::ReturnPlace(returns[k].IDType, returns[k].ID); !stored) {
          return base::Fail("the sub %d of interpreter %d: return variable %d: %w", sub.ID(), caller->ID(),
                            static_cast<int64_t>(k), stored.error());
        }
      }
    }
    return {};
  };
  for (InterpreterSet* set : {&saved_.Interpreters, &saved_.NonPageRouteInterpreters, &saved_.PageRouteInterpreters,
                              &saved_.ParallelInterpreters}) {
    for (const auto& [id, i] : *set) {
      if (base::Result<> checked = chain(i.get()); !checked) return checked;
    }
  }
  return chain(saved_.ItemInterpreter.get());
}

}  // namespace gamestate
