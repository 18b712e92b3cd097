// The check of a resumed game against the project and the asset store (see
// game.h): what the game reads of them in its first ticks, before the title
// offers Resume, so that a saved game the project cannot play falls back to
// its backup instead of ending the run.
#include <optional>
#include <string>

#include "internal/assets/assets.h"
#include "internal/character/character.h"
#include "internal/data/project.h"
#include "internal/gamestate/game.h"
#include "internal/gamestate/game_areas.h"
#include "internal/gamestate/map.h"
#include "internal/gamestate/passability.h"
#include "internal/variables/variables.h"
#include "internal/world/saved_references.h"

namespace gamestate {
namespace {

constexpr std::string_view Refused = "gamestate: the saved game cannot be resumed: %s";

const data::Map* FindMap(const data::Game& project, int64_t id) {
  for (const std::shared_ptr<data::Map>& map : project.Maps) {
    if (map && map->ID() == id) return map.get();
  }
  return nullptr;
}

const data::Room* FindRoom(const data::Map& map, int64_t id) {
  for (const std::shared_ptr<data::Room>& room : map.Rooms()) {
    if (room && room->ID == id) return room.get();
  }
  return nullptr;
}

const data::Event* FindEvent(const data::Room& room, int64_t id) {
  for (const std::shared_ptr<data::Event>& event : room.Events) {
    if (event && event->ID() == id) return event.get();
  }
  return nullptr;
}

// The room the first frame sets up for a saved map without a player.
int64_t FirstRoomID(const data::Game& project) {
  if (project.System && project.System->InitialPlayerState) return project.System->InitialPlayerState->RoomID;
  return 1;
}

// What the saved game's names resolve in: the project, the asset store,
// the saved room's tiles (none before the first frame sets up a room for a
// save without a player, or when the project lacks the room), and the saved
// variables.
class ResumeReferences final : public world::SavedReferences {
 public:
  ResumeReferences(const data::Game& project, const assets::Store& store, Passability* passability,
                   variables::Variables& variables)
      : project_(project), store_(store), passability_(passability), variables_(variables) {}

  bool ImageExists(std::string_view key) const override { return store_.LocalizedImagePath(key).has_value(); }
  bool MusicExists(std::string_view name) const override {
    for (const char* extension : {".mp3", ".ogg", ".wav"}) {
      if (store_.Exists("audio/bgm/" + std::string(name) + extension)) return true;
    }
    return false;
  }
  bool FileExists(std::string_view path) const override { return store_.Exists(path); }
  bool ItemExists(int64_t id) const override {
    for (const std::shared_ptr<data::Item>& item : project_.Items) {
      if (item && item->ID == id) return true;
    }
    return false;
  }
  bool MapExists(int64_t mapID) const override { return FindMap(project_, mapID) != nullptr; }
  std::optional<world::RoomTiles> Room(int64_t mapID, int64_t roomID) const override {
    const data::Room* room = RoomOf(mapID, roomID);
    if (room == nullptr) return std::nullopt;
    const auto [width, height] = room->Size();
    return world::RoomTiles{width, height};
  }
  std::optional<int64_t> EventPages(int64_t mapID, int64_t roomID, int64_t eventID) const override {
    const data::Room* room = RoomOf(mapID, roomID);
    const data::Event* event = room != nullptr ? FindEvent(*room, eventID) : nullptr;
    if (event == nullptr) return std::nullopt;
    return static_cast<int64_t>(event->Pages().size());
  }
  // Reading a variable grows the table to it, as the command's first step
  // would.
  base::Result<int64_t> VariableValue(int64_t id) const override { return variables_.VariableValue(id); }
  bool TileInRoom(int64_t x, int64_t y) const override {
    if (passability_ == nullptr) return true;
    const auto [width, height] = passability_->RoomSize();
    return x >= 0 && y >= 0 && x < width && y < height;
  }
  bool TileEnterable(int64_t x, int64_t y) const override {
    if (passability_ == nullptr) return true;
    const auto [width, height] = passability_->RoomSize();
    return passability_->Passable(false, x, y, true, width, height);
  }

 private:
  const data::Room* RoomOf(int64_t mapID, int64_t roomID) const {
    const data::Map* map = FindMap(project_, mapID);
    return map != nullptr ? FindRoom(*map, roomID) : nullptr;
  }

  const data::Game& project_;
  const assets::Store& store_;
  Passability* passability_;
  variables::Variables& variables_;
};

}  // namespace

base::Result<> Game::CheckResumable(const data::Game& project) {
  const assets::Store& store = *host_.Assets;
  if (!lostEntries_.empty()) {
    const auto& [key, how] = lostEntries_.front();
    return base::Fail(Refused, base::Sprintf("the entry %q that every save holds is %s", key, how));
  }
  // The saved room, or for a map saved before its first update the room its
  // first frame sets up: the project's start room, which must exist (the
  // saved map's own entries are checked by the map's table, in the
  // "currentMap" entry's check).
  MapCharacter* player = map_->PlayerCharacter();
  const data::Map* map = FindMap(project, map_->MapID());
  const int64_t roomID = player != nullptr ? map_->RoomID() : FirstRoomID(project);
  const data::Room* room = map != nullptr ? FindRoom(*map, roomID) : nullptr;
  if (player == nullptr && map != nullptr && room == nullptr) {
    return base::Fail(Refused, base::Sprintf("map %d of the game has no start room %d", map_->MapID(), roomID));
  }
  std::optional<Passability> passability;
  if (player != nullptr && room != nullptr) {
    passability.emplace(*room, project.TileSets, areas_->Moves.TileSetMetadata(), *map_);
  }
  // The player walks by input at the game's speed, so a speed it cannot
  // walk at becomes that one; an event's becomes a new character's, which
  // the event's page replaces once it changes.
  if (player != nullptr) player->Get().RepairSpeeds(playerSpeed_, true);
  for (const std::shared_ptr<MapCharacter>& event : map_->Events()) event->Get().RepairSpeeds(data::Speed3, false);
  // The entries of the saved game that name something outside it, each
  // with its check beside it in the table of entries.
  const ResumeReferences refs(project, store, passability ? &*passability : nullptr, *variables_);
  return CheckSavedEntries(refs);
}

}  // namespace gamestate
