// What a saved game's names and numbers resolve in, for the check that
// decides whether the save is resumed (easymsgpack::CheckSaved): the
// project's records, the asset store and the room the save is in. The game
// root answers it for the game it read; the saved records' field tables
// ask it beside each field, and the command table's checks ask it for the
// commands a saved interpreter carries.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/error.h"

namespace world {

// A room's size in tiles.
struct RoomTiles {
  int64_t Width = 0;
  int64_t Height = 0;
};

class SavedReferences {
 public:
  virtual ~SavedReferences() = default;
  // Whether the draw finds an image of the key (a path below the image
  // folder without extension, "characters/hero"): the variants for the
  // language, its base language, the device and the censored build count.
  virtual bool ImageExists(std::string_view key) const = 0;
  // Whether background music of that name exists (any of its encodings).
  virtual bool MusicExists(std::string_view name) const = 0;
  // Whether the archive holds the path ("animations/x.json").
  virtual bool FileExists(std::string_view path) const = 0;
  // Whether a sound effect of that name exists (any of its encodings).
  virtual bool SoundExists(std::string_view name) const = 0;
  // Whether the project has an item of that id.
  virtual bool ItemExists(int64_t id) const = 0;
  // Whether the project has a common event of that id.
  virtual bool CommonEventExists(int64_t id) const = 0;
  // Whether the project has the map.
  virtual bool MapExists(int64_t mapID) const = 0;
  // The size of room `roomID` of map `mapID` (10 by 22 where unset); none
  // when the project has no such map or room.
  virtual std::optional<RoomTiles> Room(int64_t mapID, int64_t roomID) const = 0;
  // The number of pages of event `eventID` in that room; none when the room
  // has no such event.
  virtual std::optional<int64_t> EventPages(int64_t mapID, int64_t roomID, int64_t eventID) const = 0;
  // The saved game's number variable (an id that names none fails).
  virtual base::Result<int64_t> VariableValue(int64_t id) const = 0;
  // The saved room: whether (x, y) lies in it, and whether a mover that is
  // not through may stand on it by the room's tiles.
  virtual bool TileInRoom(int64_t x, int64_t y) const = 0;
  virtual bool TileEnterable(int64_t x, int64_t y) const = 0;
};

}  // namespace world
