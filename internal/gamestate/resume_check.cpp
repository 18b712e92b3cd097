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

namespace gamestate {
namespace {

constexpr std::string_view Refused = "gamestate: the saved game cannot be resumed: %s";
constexpr std::string_view RefusedBecause = "gamestate: the saved game cannot be resumed: %w";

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

// Every command that a saved interpreter carries (each set's, the item
// interpreter's, and their subs' through their own checks) names what the
// game has: a command that does not would end the run when it comes up.
base::Result<> CheckSavedInterpreters(const Map& map, const world::SavedReferences& refs) {
  const std::pair<std::string_view, const Map::InterpreterSet*> sets[] = {
      {"interpreters", &map.MainSet()},
      {"nonPageRouteInterpreters", &map.NonPageRouteSet()},
      {"pageRouteInterpreters", &map.PageRouteSet()},
      {"parallelInterpreters", &map.ParallelSet()}};
  for (const auto& [where, set] : sets) {
    for (const auto& [id, interpreter] : *set) {
      if (base::Result<> checked = interpreter->CheckSaved(refs); !checked) {
        return base::Fail("gamestate: the saved game cannot be resumed: currentMap: %s: interpreter %d: %w", where, id,
                          checked.error());
      }
    }
  }
  if (const InterpreterInterface* item = map.ItemInterpreter()) {
    if (base::Result<> checked = item->CheckSaved(refs); !checked) {
      return base::Fail("gamestate: the saved game cannot be resumed: currentMap: itemInterpreter: %w",
                        checked.error());
    }
  }
  return {};
}

}  // namespace

base::Result<> Game::CheckResumable(const data::Game& project) {
  const assets::Store& store = *host_.Assets;
  if (!lostEntries_.empty()) {
    const auto& [key, how] = lostEntries_.front();
    return base::Fail(Refused, base::Sprintf("the entry %q that every save holds is %s", key, how));
  }
  const data::Map* map = FindMap(project, map_->MapID());
  if (map == nullptr) return base::Fail(Refused, base::Sprintf("the game has no map %d", map_->MapID()));
  MapCharacter* player = map_->PlayerCharacter();
  const int64_t roomID = player != nullptr ? map_->RoomID() : FirstRoomID(project);
  const data::Room* room = FindRoom(*map, roomID);
  if (room == nullptr) {
    return base::Fail(Refused, base::Sprintf("map %d of the game has no room %d", map_->MapID(), roomID));
  }
  std::optional<Passability> passability;
  if (player != nullptr) passability.emplace(*room, project.TileSets, areas_->Moves.TileSetMetadata(), *map_);
  const ResumeReferences refs(project, store, passability ? &*passability : nullptr);
  if (player != nullptr) {
    if (base::Result<> checked = player->Get().CheckSaved(refs); !checked) {
      return base::Fail(RefusedBecause, checked.error());
    }
    // The player walks by input at the game's speed; a speed it cannot
    // walk at becomes that one.
    player->Get().RepairSpeeds(playerSpeed_, true);
  }
  for (const std::shared_ptr<MapCharacter>& event : map_->Events()) {
    const int64_t id = event->Get().EventID();
    if (base::Result<> checked = event->Get().CheckSaved(refs); !checked) {
      return base::Fail(RefusedBecause, checked.error());
    }
    // A new character's speed, which the event's page replaces once it
    // changes.
    event->Get().RepairSpeeds(data::Speed3, false);
    if (event->PageIndex() == InvalidPageIndex || event->Page() != nullptr) continue;
    const data::Event* record = FindEvent(*room, id);
    if (record == nullptr) {
      return base::Fail(Refused, base::Sprintf("event %d shows a page but room %d has no such event", id, roomID));
    }
    if (event->PageIndex() < 0 || static_cast<size_t>(event->PageIndex()) >= record->Pages().size()) {
      return base::Fail(Refused,
                        base::Sprintf("event %d shows the page %d, which it does not have", id, event->PageIndex()));
    }
  }
  // The entries of the saved game that name something outside it, each
  // with its check beside it in the table of entries.
  if (base::Result<> entries = CheckSavedEntries(refs); !entries) return entries;
  return CheckSavedInterpreters(*map_, refs);
}

}  // namespace gamestate
