// Passability of the current room, shared by the path search, the key
// moves and the move routes. A room with a passage-override list blocks a
// tile whose override is 2 or whose tile on any layer has the tileset
// passage type "block"; a room without that list lets everyone onto every
// tile by its tiles. A mover is then blocked by the room's edges, the tiles,
// events of the "middle" priority that are neither through nor erased, and
// the player; a through mover only by the edges.
//
//   gamestate::Passability passability(room, project.TileSets, metadata, characters);
//   if (passability.Passable(player.Through(), x, y, false, w, h)) ...
//
// The tile test is taken once per tile and kept: tiles, overrides and
// tileset data do not change while the room is current. A tile word whose
// tileset id names no tileset of the project blocks nothing, as it draws
// nothing. Passable asks the characters each time, as they may have moved;
// a path search asks through MapForPath, which takes their tiles once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/character/character.h"
#include "internal/gamestate/character_tiles.h"
#include "internal/path/path.h"

namespace data {
struct Room;
struct TileSet;
}  // namespace data

namespace tileset {
class Metadata;
}  // namespace tileset

namespace gamestate {

// The characters of the current room as passability sees them.
class RoomCharacters {
 public:
  virtual ~RoomCharacters() = default;
  // The event characters of the room, in id order.
  virtual size_t EventCount() const = 0;
  virtual const character::Character& EventCharacter(size_t index) const = 0;
  // Whether the event's current page has the priority "middle"; false
  // without a page.
  virtual bool EventOnMiddlePriority(size_t index) const = 0;
  // Null before the player exists.
  virtual const character::Character* Player() const = 0;
};

class Passability {
 public:
  // All four must outlive it.
  Passability(const data::Room& room, const std::vector<std::shared_ptr<data::TileSet>>& tileSets,
              const tileset::Metadata& metadata, const RoomCharacters& characters);

  // The room's width and height in tiles (10 and 22 where not positive).
  std::pair<int64_t, int64_t> RoomSize() const { return {width_, height_}; }
  // Whether the room's tiles let anyone onto (x, y).
  bool PassableTile(int64_t x, int64_t y);
  // The tile tag; 0 without tags and outside the list.
  int64_t TileTag(int64_t x, int64_t y) const;
  // Whether an event character, erased and through ones too, stands on
  // (x, y) (its Position).
  bool EventExistsAt(int64_t x, int64_t y) const;
  // Whether a mover may enter (x, y); false outside tileXNum x tileYNum.
  bool Passable(bool through, int64_t x, int64_t y, bool ignoreCharacters, int64_t tileXNum, int64_t tileYNum);

 private:
  friend class MapForPath;

  // Passable as far as the edges and the tiles decide; none where the
  // characters on (x, y) decide.
  std::optional<bool> PassableByRoom(bool through, int64_t x, int64_t y, bool ignoreCharacters, int64_t tileXNum,
                                     int64_t tileYNum);
  // Whether a character on (x, y) blocks movers, asking each character.
  bool CharacterBlocks(int64_t x, int64_t y) const;
  // Whether the tiles of the cell at `index` of the room's per-cell lists
  // block it.
  bool TilesBlock(int64_t index) const;
  // The image name of the project's tileset with that id.
  std::optional<std::string_view> TileSetName(int64_t id) const;

  const data::Room& room_;
  const std::vector<std::shared_ptr<data::TileSet>>& tileSets_;
  const tileset::Metadata& metadata_;
  const RoomCharacters& characters_;
  int64_t width_;
  int64_t height_;
  // Whether the room is small enough to remember its cells.
  bool remembers_ = false;
  // By cell: 0 not yet taken, 1 passable, 2 blocked.
  std::vector<uint8_t> tiles_;
  // The characters' tiles of the latest search (MapForPath).
  CharacterTiles characterTiles_;
};

// The room as one path search sees it for one mover: PassableAt is
// Passable with the mover's through flag within tileXNum x tileYNum (the
// room's size unless given), TileTagAt is TileTag and EventExistsAt
// EventExistsAt. The characters' tiles are taken at the first question
// that needs them and stand for the rest of the search, as nothing moves
// while a search runs: make one for each search. Both the player's tap
// move and the "target" moves of the move commands search over it.
class MapForPath final : public path::Map {
 public:
  MapForPath(Passability& passability, bool through, bool ignoreCharacters)
      : MapForPath(passability, through, ignoreCharacters, passability.RoomSize().first,
                   passability.RoomSize().second) {}
  MapForPath(Passability& passability, bool through, bool ignoreCharacters, int64_t tileXNum, int64_t tileYNum)
      : passability_(passability), through_(through), ignoreCharacters_(ignoreCharacters), tileXNum_(tileXNum),
        tileYNum_(tileYNum) {}

  bool EventExistsAt(int64_t x, int64_t y) override;
  bool PassableAt(int64_t x, int64_t y) override;
  int64_t TileTagAt(int64_t x, int64_t y) override { return passability_.TileTag(x, y); }

 private:
  // The characters' tiles of this search, taken now unless they are; with
  // `blockers` the blocking characters' too.
  const CharacterTiles& Taken(bool blockers);

  Passability& passability_;
  bool through_;
  bool ignoreCharacters_;
  int64_t tileXNum_;
  int64_t tileYNum_;
  uint32_t take_ = 0;  // none yet
};

// From one character towards another by their tiles: left or right when
// the horizontal distance is the greater, else up or down; DirNone when
// either is missing or they share a tile.
data::Dir DirToCharacter(const character::Character* source, const character::Character* destination);

}  // namespace gamestate
