// CharacterTiles: which tiles of the room hold an event character, and
// which a character that blocks movers, as the characters stood when they
// were taken. A path search asks about a tile many times and about
// hundreds of tiles, while nothing moves; looking through every character
// for each question made the search cost characters x tiles. A take costs
// one pass over the characters and nothing to clear: each cell remembers
// the number of the take that marked it, so a cell of an older take reads
// as empty.
//
//   CharacterTiles tiles(width, height);
//   if (!tiles.IsLatest(take, true)) take = tiles.Take(characters, true);
//   if (tiles.Keeps(x, y) && tiles.BlockerAt(x, y)) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gamestate {

class RoomCharacters;

class CharacterTiles {
 public:
  // Cells of (0, 0) to (width - 1, height - 1); a room too large keeps
  // none, and its questions go to the characters.
  CharacterTiles(int64_t width, int64_t height);

  // Marks the tiles of the characters as they stand now, ending the last
  // take, and gives the new take's number (never 0). With `blockers` the
  // tiles of the characters that block are marked too: the events of the
  // "middle" priority neither through nor erased, and the player. Without
  // it the events' pages are not looked at.
  uint32_t Take(const RoomCharacters& characters, bool blockers);
  // Whether `take` is the latest take, made with blockers when `blockers`
  // is set.
  bool IsLatest(uint32_t take, bool blockers) const {
    return take != 0 && take == take_ && (takeHasBlockers_ || !blockers);
  }
  // Whether (x, y) is one of the cells kept: only for those EventAt and
  // BlockerAt answer, as of the latest take.
  bool Keeps(int64_t x, int64_t y) const { return keeps_ && x >= 0 && y >= 0 && x < width_ && y < height_; }
  bool EventAt(int64_t x, int64_t y) const { return Marked(x, y, EventMark); }
  bool BlockerAt(int64_t x, int64_t y) const { return Marked(x, y, BlockerMark); }

 private:
  static constexpr uint32_t EventMark = 1;
  static constexpr uint32_t BlockerMark = 2;
  struct Cell {
    uint32_t Take = 0;  // the take that marked it; 0 for none
    uint32_t Marks = 0;
  };

  bool Marked(int64_t x, int64_t y, uint32_t mark) const {
    const Cell& cell = cells_[static_cast<size_t>(x + y * width_)];
    return cell.Take == take_ && (cell.Marks & mark) != 0;
  }
  // Adds `marks` to the cell of (x, y) for this take; nothing outside.
  void Mark(int64_t x, int64_t y, uint32_t marks);

  int64_t width_;
  int64_t height_;
  bool keeps_;
  std::vector<Cell> cells_;  // made by the first take
  uint32_t take_ = 0;
  bool takeHasBlockers_ = false;
};

}  // namespace gamestate
