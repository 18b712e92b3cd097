// What a resumed game's saved names resolve in (world::SavedReferences): the
// project's maps, rooms, events, common events and items, the saved
// variables, the asset store by the draw's and the audio's own lookups, and
// the saved room's tiles. The
// resume check (Game::CheckResumable) makes one for the game it checks; the
// tests of the command checks make one over their own project and store.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "internal/world/saved_references.h"

namespace assets {
class Store;
}  // namespace assets

namespace data {
struct Game;
}  // namespace data

namespace variables {
class Variables;
}  // namespace variables

namespace gamestate {

class Passability;

class ResumeReferences final : public world::SavedReferences {
 public:
  // Without a passability (before the first frame sets up a room for a
  // save without a player) every tile counts as in the room and enterable.
  // The variables are the saved game's.
  ResumeReferences(const data::Game& project, const assets::Store& store, Passability* passability,
                   variables::Variables& variables)
      : project_(project), store_(store), passability_(passability), variables_(variables) {}

  bool ImageExists(std::string_view key) const override;
  bool MusicExists(std::string_view name) const override;
  bool FileExists(std::string_view path) const override;
  bool SoundExists(std::string_view name) const override;
  bool ItemExists(int64_t id) const override;
  bool CommonEventExists(int64_t id) const override;
  bool MapExists(int64_t mapID) const override;
  std::optional<world::RoomTiles> Room(int64_t mapID, int64_t roomID) const override;
  std::optional<int64_t> EventPages(int64_t mapID, int64_t roomID, int64_t eventID) const override;
  base::Result<int64_t> VariableValue(int64_t id) const override;
  bool TileInRoom(int64_t x, int64_t y) const override;
  bool TileEnterable(int64_t x, int64_t y) const override;

 private:
  const data::Game& project_;
  const assets::Store& store_;
  Passability* passability_;
  variables::Variables& variables_;
};

}  // namespace gamestate
