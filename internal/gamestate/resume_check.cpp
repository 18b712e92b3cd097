// The check of a resumed game against the project and the asset store (see
// game.h): what the game reads of them in its first ticks, before the title
// offers Resume, so that a saved game the project cannot play falls back to
// its backup instead of ending the run.
#include <optional>
#include <string>

#include "internal/character/character.h"
#include "internal/data/project.h"
#include "internal/gamestate/game.h"
#include "internal/gamestate/game_areas.h"
#include "internal/gamestate/map.h"
#include "internal/gamestate/passability.h"
#include "internal/gamestate/resume_references.h"
#include "internal/variables/variables.h"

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

// The room the first frame sets up for a saved map without a player.
int64_t FirstRoomID(const data::Game& project) {
  if (project.System && project.System->InitialPlayerState) return project.System->InitialPlayerState->RoomID;
  return 1;
}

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
