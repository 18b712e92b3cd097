// A stand-in for what a saved game's checks resolve in: the maps and rooms
// listed, the pages of the saved room's events listed, number variables of
// a record; every name (images, music, files, items) and tile resolves.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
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
  bool ItemExists(int64_t) const override { return true; }
  bool MapExists(int64_t mapID) const override {
    return std::any_of(Rooms.begin(), Rooms.end(), [mapID](const auto& room) { return room.first == mapID; });
  }
  bool RoomExists(int64_t mapID, int64_t roomID) const override { return Rooms.contains({mapID, roomID}); }
  int64_t EventPageCount(int64_t eventID) const override {
    const auto found = EventPages.find(eventID);
    return found == EventPages.end() ? -1 : found->second;
  }
  base::Result<int64_t> VariableValue(int64_t id) const override { return Variables.VariableValue(id); }
  bool TileInRoom(int64_t, int64_t) const override { return true; }
  bool TileEnterable(int64_t, int64_t) const override { return true; }

  // (map id, room id).
  std::set<std::pair<int64_t, int64_t>> Rooms;
  // Event id -> its number of pages, in the saved room.
  std::map<int64_t, int64_t> EventPages;
  mutable variables::Variables Variables;
};

}  // namespace gamestate::testutil
