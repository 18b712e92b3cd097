// The map's rooms: the first frame, room changes and the lookups on the
// current room (pages and scheduling are in scheduling.cpp).
#include "internal/gamestate/map.h"

#include <algorithm>

#include "base/fatal.h"
#include "internal/data/project.h"

namespace gamestate {
namespace {

// Adds through unsigned arithmetic so that an overflow wraps around instead of being undefined:
// the largest int64_t plus 1 gives the smallest.
int64_t Plus(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }

}  // namespace

Map::Map(bool isTitle) : isTitle_(isTitle) {}

Map::~Map() = default;

const data::Map* Map::CurrentMap() const {
  // A cached map is returned without comparing its id to the saved one again. A miss is not
  // remembered, so the search runs again on the next call.
  if (currentMap_ != nullptr || gameData_ == nullptr) return currentMap_;
  for (const std::shared_ptr<data::Map>& map : gameData_->Maps) {
    if (map && map->ID() == saved_.MapID) {
      currentMap_ = map.get();
      break;
    }
  }
  return currentMap_;
}

const data::Room* Map::CurrentRoom() const {
  // SetRoomID nulls this cache when it changes the id. Without that, the lookup would go on
  // returning the room just left.
  if (currentRoom_ != nullptr) return currentRoom_;
  const data::Map* map = CurrentMap();
  if (map == nullptr) return nullptr;
  for (const std::shared_ptr<data::Room>& room : map->Rooms()) {
    if (room && room->ID == saved_.RoomID) {
      currentRoom_ = room.get();
      break;
    }
  }
  return currentRoom_;
}

std::pair<int64_t, int64_t> Map::RoomSize() const {
  const data::Room* room = CurrentRoom();
  return room ? room->Size() : std::pair<int64_t, int64_t>{0, 0};
}

std::shared_ptr<const data::Event> Map::Event(int64_t id) const {
  if (auto cached = currentEvents_.find(id); cached != currentEvents_.end()) return cached->second;
  std::shared_ptr<const data::Event> found;
  if (const data::Room* room = CurrentRoom()) {
    for (const std::shared_ptr<data::Event>& event : room->Events) {
      if (event && event->ID() == id) {
        found = event;
        break;
      }
    }
  }
  // A null result is stored too, so an unknown id costs one scan of the room's events. SetRoomID
  // empties this cache, as the same id can name another event in the next room.
  currentEvents_.emplace(id, found);
  return found;
}

MapCharacter* Map::FindCharacter(int64_t eventID) { return SharedCharacter(eventID).get(); }

std::shared_ptr<MapCharacter> Map::SharedCharacter(int64_t eventID) {
  if (eventID == character::PlayerEventID) return saved_.Player;
  // The events are sorted by id.
  auto before = [](const std::shared_ptr<MapCharacter>& e, int64_t id) { return e->Get().EventID() < id; };
  auto at = std::lower_bound(saved_.Events.begin(), saved_.Events.end(), eventID, before);
  // The search stops at the first id not below the wanted one, which can be a different event:
  // with events 2, 5 and 9, looking for 4 stops at 5. Hence the comparison before returning.
  if (at == saved_.Events.end() || (*at)->Get().EventID() != eventID) return nullptr;
  return *at;
}

std::vector<MapCharacter*> Map::EventsAt(int64_t x, int64_t y) {
  std::vector<MapCharacter*> found;
  for (const std::shared_ptr<MapCharacter>& event : saved_.Events) {
    if (event->Get().Position() == character::Point{x, y}) found.push_back(event.get());
  }
  return found;
}

base::Result<> Map::SetUpFirstFrame(MapHost& host) {
  assets::Store& store = host.Assets();
  const data::System* system = gameData_ && gameData_->System ? gameData_->System.get() : nullptr;
  // Room 1 is kept only when neither branch below supplies one. A title map whose project has no
  // title record falls through to the initial player state.
  int64_t room = 1;
  if (isTitle_ && system && system->Title) {
    saved_.Player = std::make_shared<MapCharacter>(character::NewPlayer(store, 0, 0));
    room = system->Title->RoomID;
  } else if (system && system->InitialPlayerState) {
    const data::InitialPlayerState& initial = *system->InitialPlayerState;
    saved_.Player = std::make_shared<MapCharacter>(character::NewPlayer(store, initial.X, initial.Y));
    saved_.Player->Get().SetImage(initial.ImageType.view(), initial.Image);
    room = initial.RoomID;
  } else {
    saved_.Player = std::make_shared<MapCharacter>(character::NewPlayer(store, 0, 0));
  }
  return SetRoomID(host, room, nullptr);
}

base::Result<> Map::SetRoomID(MapHost& host, int64_t id, InterpreterInterface* interpreter) {
  // The new id and the cleared room cache must both come before CurrentRoom() below, which
  // searches by the saved id only when nothing is cached. The cached events, the passability and
  // the characters belong to the old room and go with it.
  saved_.RoomID = id;
  currentRoom_ = nullptr;
  currentEvents_.clear();
  passability_.reset();
  saved_.ExecutingEventIDByUserInput = 0;
  saved_.Events.clear();
  saved_.EventPageIndices.clear();
  const data::Room* room = CurrentRoom();
  // By now the id is changed and the old events are gone. A failure does not restore them, and the
  // interpreters have not been reset.
  if (room == nullptr) return base::Fail("gamescene: invalid room ID (%d) at setRoomID", id);
  if (room->AutoBGM) host.SetBGM(room->BGM.Name, room->BGM.Volume);
  assets::Store& store = host.Assets();
  for (const std::shared_ptr<data::Event>& event : room->Events) {
    if (!event) continue;
    const auto [x, y] = event->Position();
    saved_.Events.push_back(std::make_shared<MapCharacter>(character::NewEvent(store, event->ID(), x, y)));
  }
  // SharedCharacter's binary search needs ascending ids, whatever order the project lists them in.
  // Events with equal ids keep their project order, so that search finds the first of them.
  std::stable_sort(saved_.Events.begin(), saved_.Events.end(), [](const auto& a, const auto& b) {
    return a->Get().EventID() < b->Get().EventID();
  });
  // Every event starts without a page, matching the index a new MapCharacter holds, so CurrentPage
  // returns none until a page is chosen.
  for (const std::shared_ptr<MapCharacter>& event : saved_.Events) {
    saved_.EventPageIndices[event->Get().EventID()] = InvalidPageIndex;
  }
  ResetInterpreters(host, interpreter);
  justAfterSettingRoomID_ = true;
  return {};
}

void Map::ResetInterpreters(MapHost& host, InterpreterInterface* interpreter) {
  InterpreterID rootID = 0;
  // Climbs from the causing interpreter to the top of its chain, since the sets are compared by
  // the outermost id. If 7 was started by 3, the root is 3 and that entry is spared. With a null
  // interpreter the root stays 0.
  for (InterpreterInterface* at = interpreter; at != nullptr; at = at->Superior()) rootID = at->ID();
  for (InterpreterSet* set : {&saved_.Interpreters, &saved_.NonPageRouteInterpreters, &saved_.PageRouteInterpreters,
                              &saved_.ParallelInterpreters}) {
    InterpreterSet rekeyed;
    for (auto& [id, running] : *set) {
      // Aborted interpreters are not removed here: they move into the rebuilt set with the others,
      // filed under the id they report after the abort.
      if (id != rootID) running->Abort(host.InterpreterAborter());
      const InterpreterID key = running->ID();
      rekeyed.emplace(key, std::move(running));
    }
    *set = std::move(rekeyed);
  }
}

base::Result<> Map::TransferPlayerImmediately(MapHost& host, int64_t roomID, int64_t x, int64_t y,
                                              InterpreterInterface* interpreter) {
  // The player is placed before the room is set up, so the new position stands even if SetRoomID
  // fails.
  if (saved_.Player) saved_.Player->Get().TransferImmediately(x, y);
  return SetRoomID(host, roomID, interpreter);
}

void Map::ShiftEvents(int64_t dx, int64_t dy) {
  auto shift = [dx, dy](character::Character& c) {
    const character::Point at = c.Position();
    c.TransferImmediately(Plus(at.X, dx), Plus(at.Y, dy));
  };
  for (const std::shared_ptr<MapCharacter>& event : saved_.Events) shift(event->Get());
  if (saved_.Player) shift(saved_.Player->Get());
}

gamestate::Passability* Map::Passability(MapHost& host) {
  if (passability_) return &*passability_;
  const data::Room* room = CurrentRoom();
  if (room == nullptr || gameData_ == nullptr) return nullptr;
  // Built on first request and kept for the room. SetRoomID destroys it, so a caller must not hold
  // the returned pointer across a room change.
  passability_.emplace(*room, gameData_->TileSets, host.TileSetMetadata(), *this);
  return &*passability_;
}

EventPage Map::CurrentPage(const MapCharacter& event) const {
  if (event.PageIndex() == InvalidPageIndex) return {};
  // The page may be missing while the index is set. The code below then finds it through the
  // event's record and remembers it, so later calls return here.
  if (event.Page()) return {event.Page(), event.PageIndex()};
  const std::shared_ptr<const data::Event> record = Event(event.Get().EventID());
  if (!record) base::Fatal("gamescene: no valid page was found");
  const auto& pages = record->Pages();
  const int64_t index = event.PageIndex();
  if (index < 0 || static_cast<size_t>(index) >= pages.size()) base::Fatal("gamescene: no valid page was found");
  // Remembered beside the index: a character's page changes only with its
  // index.
  event.RememberPage(pages[static_cast<size_t>(index)]);
  return {event.Page(), index};
}

bool Map::EventOnMiddlePriority(size_t index) const {
  // The index is not checked: it must be below EventCount().
  const MapCharacter& event = *saved_.Events[index];
  const EventPage page = CurrentPage(event);
  return page.Page && page.Page->Priority.view() == "middle";
}

std::optional<TileEvent> Map::ExecutableEventAt(int64_t x, int64_t y, int64_t triggers) {
  if (!saved_.Player || saved_.Player->Get().Through()) return std::nullopt;
  // Events are visited in ascending id order, so the lowest id that qualifies wins when several
  // share the tile.
  for (const std::shared_ptr<MapCharacter>& event : saved_.Events) {
    const character::Character& c = event->Get();
    if (c.Through() || c.Position() != character::Point{x, y}) continue;
    const EventPage page = CurrentPage(*event);
    if (!page.Page || page.Page->Commands.empty()) continue;
    const std::string_view trigger = page.Page->Trigger.view();
    // A trigger counts only if its bit is in the mask; otherwise the search goes on. With
    // TriggerAction alone, event 3 with a "player" page is passed over and event 5 with an
    // "action" page on the same tile is returned.
    if (((triggers & TriggerPlayer) && trigger == "player") || ((triggers & TriggerAction) && trigger == "action")) {
      // The result points into a character held by the map's event list, which SetRoomID clears.
      return TileEvent{&event->Get(), page};
    }
  }
  return std::nullopt;
}

}  // namespace gamestate
