// A stand-in for what a saved game's checks resolve in: the maps and rooms
// listed (each 10 by 8 tiles), the pages of the events listed (in any of
// them), number variables of a record; every name (images, music, files,
// items) and tile resolves.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "internal/variables/variables.h"
#include "internal/world/saved_references.h"

namespace gamestate::testutil {

class ScriptedReferences final : public world::SavedReferences {
 public:
  bool ImageExists(std::string_view) const override { return true; }
  bool MusicExists(std::string_view) const override { return true; }
  bool FileExists(std::string_view) const override { return true; }
  bool SoundExists(std::string_view) const override { return true; }
  bool ItemExists(int64_t) const override { return true; }
  bool CommonEventExists(int64_t) const override { return true; }
  bool MapExists(int64_t mapID) const override {
    return std::any_of(Rooms.begin(), Rooms.end(), [mapID](const auto& room) { return room.first == mapID; });
  }
  std::optional<world::RoomTiles> Room(int64_t mapID, int64_t roomID) const override {
    if (!Rooms.contains({mapID, roomID})) return std::nullopt;
    return world::RoomTiles{10, 8};
  }
  std::optional<int64_t> EventPages(int64_t mapID, int64_t roomID, int64_t eventID) const override {
    const auto found = PagesOfEvents.find(eventID);
    if (!Room(mapID, roomID) || found == PagesOfEvents.end()) return std::nullopt;
    return found->second;
  }
  base::Result<int64_t> VariableValue(int64_t id) const override { return Variables.VariableValue(id); }
  bool TileInRoom(int64_t, int64_t) const override { return true; }
  bool TileEnterable(int64_t, int64_t) const override { return true; }

  // (map id, room id).
  std::set<std::pair<int64_t, int64_t>> Rooms;
  // Event id -> its number of pages.
  std::map<int64_t, int64_t> PagesOfEvents;
  mutable variables::Variables Variables;
};

}  // namespace gamestate::testutil
