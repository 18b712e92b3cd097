/*
 * Resolves a save's references by looking them up afresh on each call, with no cache of its own.
 * Project ids are found by walking the project's pointer lists, skipping null entries; Room and
 * EventPages share FindRoom, so both answer nothing when the map or room is gone. Files, images,
 * music and sounds go to the asset store, and the two tile questions go to the passability when
 * there is one.
 */
#include "internal/gamestate/resume_references.h"

#include <memory>
#include <string>

#include "internal/assets/assets.h"
#include "internal/data/project.h"
#include "internal/gamestate/passability.h"
#include "internal/variables/variables.h"

namespace gamestate {
namespace {

// A sound of the audio folder `folder` in one of the encodings the audio
// plays.
bool AudioExists(const assets::Store& store, std::string_view folder, std::string_view name) {
  // The name comes without its extension and the folder with its closing slash:
  // MusicExists("town") tries audio/bgm/town.mp3, then town.ogg, then town.wav, and the first hit
  // is enough.
  for (const char* extension : {".mp3", ".ogg", ".wav"}) {
    if (store.Exists(std::string(folder) + std::string(name) + extension)) return true;
  }
  return false;
}

// The returned room belongs to the project, so the pointer must not outlive it.
const data::Room* FindRoom(const data::Game& project, int64_t mapID, int64_t roomID) {
  for (const std::shared_ptr<data::Map>& map : project.Maps) {
    if (!map || map->ID() != mapID) continue;
    for (const std::shared_ptr<data::Room>& room : map->Rooms()) {
      if (room && room->ID == roomID) return room.get();
    }
    // The first map with the id decides: a later one with the same id is not searched.
    return nullptr;
  }
  return nullptr;
}

}  // namespace

bool ResumeReferences::ImageExists(std::string_view key) const { return store_.LocalizedImagePath(key).has_value(); }

bool ResumeReferences::MusicExists(std::string_view name) const { return AudioExists(store_, "audio/bgm/", name); }

bool ResumeReferences::FileExists(std::string_view path) const { return store_.Exists(path); }

bool ResumeReferences::SoundExists(std::string_view name) const { return AudioExists(store_, "audio/se/", name); }

bool ResumeReferences::ItemExists(int64_t id) const {
  for (const std::shared_ptr<data::Item>& item : project_.Items) {
    if (item && item->ID == id) return true;
  }
  return false;
}

bool ResumeReferences::CommonEventExists(int64_t id) const {
  for (const std::shared_ptr<data::CommonEvent>& common : project_.CommonEvents) {
    if (common && common->ID == id) return true;
  }
  return false;
}

bool ResumeReferences::MapExists(int64_t mapID) const {
  for (const std::shared_ptr<data::Map>& map : project_.Maps) {
    if (map && map->ID() == mapID) return true;
  }
  return false;
}

// Reading a variable grows the table to it, as the command's first step
// would.
base::Result<int64_t> ResumeReferences::VariableValue(int64_t id) const { return variables_.VariableValue(id); }

std::optional<world::RoomTiles> ResumeReferences::Room(int64_t mapID, int64_t roomID) const {
  const data::Room* room = FindRoom(project_, mapID, roomID);
  if (room == nullptr) return std::nullopt;
  const auto [width, height] = room->Size();
  return world::RoomTiles{width, height};
}

std::optional<int64_t> ResumeReferences::EventPages(int64_t mapID, int64_t roomID, int64_t eventID) const {
  const data::Room* room = FindRoom(project_, mapID, roomID);
  if (room == nullptr) return std::nullopt;
  for (const std::shared_ptr<data::Event>& event : room->Events) {
    // An event without pages gives 0, which differs from the empty result for an event that was
    // not found.
    if (event && event->ID() == eventID) return static_cast<int64_t>(event->Pages().size());
  }
  return std::nullopt;
}

bool ResumeReferences::TileInRoom(int64_t x, int64_t y) const {
  if (passability_ == nullptr) return true;
  const auto [width, height] = passability_->RoomSize();
  // Tiles count from 0, so in a room 20 wide x may be 0 to 19, and 20 is outside.
  return x >= 0 && y >= 0 && x < width && y < height;
}

bool ResumeReferences::TileEnterable(int64_t x, int64_t y) const {
  if (passability_ == nullptr) return true;
  const auto [width, height] = passability_->RoomSize();
  return passability_->Passable(false, x, y, true, width, height);
}

}  // namespace gamestate
