/*
 * Decides whether a mover may enter a tile by asking the edges, the mover's through flag, the
 * tiles and the characters in that order, stopping at the first that settles it. PassableByRoom
 * holds the steps before the characters, and both Passable and MapForPath start from it. They
 * differ in the last step: Passable looks at the characters anew, while MapForPath reads a table
 * of their tiles. That table belongs to the Passability and is shared by its searches, so each
 * search checks that it still holds its own take.
 */
#include "internal/gamestate/passability.h"

#include <cstdlib>

#include "internal/data/map.h"
#include "internal/data/project.h"
#include "internal/tileset/tileset.h"

namespace gamestate {
namespace {

constexpr uint8_t CellUnknown = 0;
constexpr uint8_t CellPassable = 1;
constexpr uint8_t CellBlocked = 2;
// Rooms up to this many cells remember their tiles' answers.
constexpr int64_t MaxRememberedCells = int64_t{1} << 22;

// The entry of a per-cell list; 0 beyond its end.
template <class List>
int64_t EntryAt(const List& list, int64_t index) {
  if (index < 0 || static_cast<uint64_t>(index) >= list.size()) return 0;
  return static_cast<int64_t>(list[static_cast<size_t>(index)]);
}

}  // namespace

// The size test divides instead of multiplying, so a huge room cannot overflow it: a height of 22
// allows widths up to 190650. It relies on width_ and height_ being declared, and so initialised,
// before remembers_.
Passability::Passability(const data::Room& room, const std::vector<std::shared_ptr<data::TileSet>>& tileSets,
                         const tileset::Metadata& metadata, const RoomCharacters& characters)
    : room_(room), tileSets_(tileSets), metadata_(metadata), characters_(characters),
      width_(room.Size().first), height_(room.Size().second), remembers_(width_ <= MaxRememberedCells / height_),
      characterTiles_(width_, height_) {}

std::optional<std::string_view> Passability::TileSetName(int64_t id) const {
  for (const std::shared_ptr<data::TileSet>& tileSet : tileSets_) {
    if (tileSet != nullptr && tileSet->ID == id) return tileSet->Name;
  }
  return std::nullopt;
}

bool Passability::TilesBlock(int64_t index) const {
  // Only a block override settles the tile; with any other value the layers still decide.
  if (EntryAt(room_.PassageTypeOverrides, index) == data::PassageTypeBlock) return true;
  for (const data::IntList& layer : room_.Tiles) {
    const int64_t tile = EntryAt(layer, index);
    if (tile == 0) continue;
    const std::optional<std::string_view> name = TileSetName(tileset::ExtractImageID(tile));
    if (!name) continue;
    const int64_t passage = tileset::PassageIndex(tile, tileset::IsAutoTile(metadata_, *name));
    if (tileset::PassageType(metadata_, *name, passage) == data::PassageTypeBlock) return true;
  }
  return false;
}

bool Passability::PassableTile(int64_t x, int64_t y) {
  if (room_.PassageTypeOverrides.empty()) return true;
  const bool inside = x >= 0 && y >= 0 && x < width_ && y < height_;
  // Callers may give bounds larger than the room. A cell outside must not reach the remembered
  // answers, where x = width_ would name the first cell of the next row.
  if (!inside || !remembers_) return !TilesBlock(tileset::TileIndex(width_, x, y));
  if (tiles_.empty()) tiles_.assign(static_cast<size_t>(width_ * height_), CellUnknown);
  const int64_t index = x + y * width_;
  uint8_t& known = tiles_[static_cast<size_t>(index)];
  if (known == CellUnknown) known = TilesBlock(index) ? CellBlocked : CellPassable;
  return known == CellPassable;
}

int64_t Passability::TileTag(int64_t x, int64_t y) const {
  return EntryAt(room_.TileTags, tileset::TileIndex(width_, x, y));
}

bool Passability::EventExistsAt(int64_t x, int64_t y) const {
  const character::Point tile{x, y};
  for (size_t i = 0; i < characters_.EventCount(); ++i) {
    if (characters_.EventCharacter(i).Position() == tile) return true;
  }
  return false;
}

std::optional<bool> Passability::PassableByRoom(bool through, int64_t x, int64_t y, bool ignoreCharacters,
                                                int64_t tileXNum, int64_t tileYNum) {
  // The edges come before the through flag, as a through mover must stay inside as well.
  if (x < 0 || x >= tileXNum || y < 0 || y >= tileYNum) return false;
  if (through) return true;
  if (!PassableTile(x, y)) return false;
  if (ignoreCharacters) return true;
  return std::nullopt;
}

bool Passability::CharacterBlocks(int64_t x, int64_t y) const {
  const character::Point tile{x, y};
  for (size_t i = 0; i < characters_.EventCount(); ++i) {
    const character::Character& event = characters_.EventCharacter(i);
    if (!event.Through() && characters_.EventOnMiddlePriority(i) && event.Position() == tile) return true;
  }
  // The player blocks whatever his through flag says, and his own tile counts as blocked for
  // himself too.
  const character::Character* player = characters_.Player();
  return player != nullptr && player->Position() == tile;
}

bool Passability::Passable(bool through, int64_t x, int64_t y, bool ignoreCharacters, int64_t tileXNum,
                           int64_t tileYNum) {
  if (const std::optional<bool> byRoom = PassableByRoom(through, x, y, ignoreCharacters, tileXNum, tileYNum)) {
    return *byRoom;
  }
  return !CharacterBlocks(x, y);
}

const CharacterTiles& MapForPath::Taken(bool blockers) {
  CharacterTiles& tiles = passability_.characterTiles_;
  // Another search may have refilled the shared table since; take_ tells whether it still holds
  // this search's tiles.
  if (!tiles.IsLatest(take_, blockers)) take_ = tiles.Take(passability_.characters_, blockers);
  return tiles;
}

bool MapForPath::PassableAt(int64_t x, int64_t y) {
  const std::optional<bool> byRoom =
      passability_.PassableByRoom(through_, x, y, ignoreCharacters_, tileXNum_, tileYNum_);
  if (byRoom) return *byRoom;
  // A tile the table does not keep is asked of the characters directly.
  if (!passability_.characterTiles_.Keeps(x, y)) return !passability_.CharacterBlocks(x, y);
  return !Taken(true).BlockerAt(x, y);
}

bool MapForPath::EventExistsAt(int64_t x, int64_t y) {
  if (!passability_.characterTiles_.Keeps(x, y)) return passability_.EventExistsAt(x, y);
  return Taken(false).EventAt(x, y);
}

data::Dir DirToCharacter(const character::Character* source, const character::Character* destination) {
  if (source == nullptr || destination == nullptr) return data::DirNone;
  const character::Point from = source->Position();
  const character::Point to = destination->Position();
  // Differences of far-apart tiles wrap; their magnitudes compare unsigned.
  const int64_t dx = static_cast<int64_t>(static_cast<uint64_t>(to.X) - static_cast<uint64_t>(from.X));
  const int64_t dy = static_cast<int64_t>(static_cast<uint64_t>(to.Y) - static_cast<uint64_t>(from.Y));
  // Negating as unsigned gives even the lowest int64_t its true magnitude, where a signed negation
  // would overflow.
  auto magnitude = [](int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); };
  // A tie goes to the vertical: dx = 3, dy = -3 gives up, while dx = -4, dy = 3 gives left.
  if (magnitude(dy) < magnitude(dx)) return dx < 0 ? data::DirLeft : data::DirRight;
  if (dy < 0) return data::DirUp;
  if (dy > 0) return data::DirDown;
  return data::DirNone;
}

}  // namespace gamestate
