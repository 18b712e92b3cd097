// The check of a resumed game against the project and the asset store (see
// game.h): what the game reads of them in its first ticks, before the title
// offers Resume, so that a saved game the project cannot play falls back to
// its backup instead of ending the run.
#include <string>

#include "internal/assets/assets.h"
#include "internal/camera/camera.h"
#include "internal/character/character.h"
#include "internal/data/project.h"
#include "internal/gamestate/game.h"
#include "internal/gamestate/map.h"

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

// A character's image and step as drawing and walking read them.
base::Result<> CheckCharacter(const character::Character& c, const assets::Store& store, std::string_view who) {
  const std::string& type = c.ImageType();
  const std::string& name = c.ImageName();
  if (!name.empty()) {
    if (type != character::ImageTypeCharacter && type != character::ImageTypeIcon) {
      return base::Fail(Refused, base::Sprintf("%s has the image %q of the unknown image type %q", who, name, type));
    }
    const std::string key = std::string(type == character::ImageTypeIcon ? "icons/" : "characters/") + name;
    if (!store.ImageExists(key)) {
      return base::Fail(Refused, base::Sprintf("%s has the image %q, which the game does not have", who, key));
    }
  }
  const character::Character::Saved& s = c.State();
  if (s.MoveCount > 0 && !character::Neighbour(s.X, s.Y, s.MoveDir)) {
    return base::Fail(Refused, base::Sprintf("%s steps in the unknown direction %d", who, static_cast<int64_t>(s.MoveDir)));
  }
  return {};
}

bool MusicExists(const assets::Store& store, const std::string& name) {
  for (const char* extension : {".mp3", ".ogg", ".wav"}) {
    if (store.Exists("audio/bgm/" + name + extension)) return true;
  }
  return false;
}

}  // namespace

base::Result<> Game::CheckResumable(const data::Game& project) {
  const assets::Store& store = *host_.Assets;
  const data::Map* map = FindMap(project, map_->MapID());
  if (map == nullptr) return base::Fail(Refused, base::Sprintf("the game has no map %d", map_->MapID()));
  MapCharacter* player = map_->PlayerCharacter();
  const int64_t roomID = player != nullptr ? map_->RoomID() : FirstRoomID(project);
  const data::Room* room = FindRoom(*map, roomID);
  if (room == nullptr) {
    return base::Fail(Refused, base::Sprintf("map %d of the game has no room %d", map_->MapID(), roomID));
  }
  if (player != nullptr) {
    if (base::Result<> checked = CheckCharacter(player->Get(), store, "the player"); !checked) return checked;
    // The player walks by input at the game's speed; a speed it cannot
    // walk at becomes that one.
    player->Get().RepairSpeeds(playerSpeed_, true);
  }
  for (const std::shared_ptr<MapCharacter>& event : map_->Events()) {
    const int64_t id = event->Get().EventID();
    const std::string who = base::Sprintf("event %d", id);
    if (base::Result<> checked = CheckCharacter(event->Get(), store, who); !checked) return checked;
    // A new character's speed, which the event's page replaces once it
    // changes.
    event->Get().RepairSpeeds(data::Speed3, false);
    if (event->PageIndex() == InvalidPageIndex || event->Page() != nullptr) continue;
    const data::Event* record = FindEvent(*room, id);
    if (record == nullptr) {
      return base::Fail(Refused, base::Sprintf("%s shows a page but room %d has no such event", who, roomID));
    }
    if (event->PageIndex() < 0 || static_cast<size_t>(event->PageIndex()) >= record->Pages().size()) {
      return base::Fail(Refused, base::Sprintf("%s shows the page %d, which it does not have", who, event->PageIndex()));
    }
  }
  const std::string& target = camera_->Fields().TargetType;
  if (target != camera::TargetTypeMap && target != camera::TargetTypeCharacter &&
      target != camera::TargetTypeAnimationNode) {
    return base::Fail(Refused, base::Sprintf("the camera follows the unknown target type %q", target));
  }
  if (!lastPlayingBGMName_.empty() && !MusicExists(store, lastPlayingBGMName_)) {
    return base::Fail(Refused, base::Sprintf("the music %q, which the game does not have", lastPlayingBGMName_));
  }
  return {};
}

}  // namespace gamestate
