#include "internal/gamestate/character_tiles.h"

#include "internal/character/character.h"
#include "internal/gamestate/passability.h"

namespace gamestate {
namespace {

// Rooms up to this many tiles keep their characters' tiles (8 bytes each).
constexpr int64_t MaxKeptCells = int64_t{1} << 20;

}  // namespace

CharacterTiles::CharacterTiles(int64_t width, int64_t height)
    : width_(width), height_(height), keeps_(width > 0 && height > 0 && width <= MaxKeptCells / height) {}

uint32_t CharacterTiles::Take(const RoomCharacters& characters, bool blockers) {
  if (keeps_ && cells_.empty()) cells_.resize(static_cast<size_t>(width_ * height_));
  if (++take_ == 0) {  // wrapped: no cell may keep an old number that comes round again
    for (Cell& cell : cells_) cell = Cell{};
    take_ = 1;
  }
  takeHasBlockers_ = blockers;
  if (!keeps_) return take_;
  // The order of the questions is Passable's: through first, the page only
  // for the others.
  for (size_t i = 0; i < characters.EventCount(); ++i) {
    const character::Character& event = characters.EventCharacter(i);
    const bool blocks = blockers && !event.Through() && characters.EventOnMiddlePriority(i);
    const character::Point at = event.Position();
    Mark(at.X, at.Y, blocks ? EventMark | BlockerMark : EventMark);
  }
  if (blockers) {
    if (const character::Character* player = characters.Player()) {
      const character::Point at = player->Position();
      Mark(at.X, at.Y, BlockerMark);
    }
  }
  return take_;
}

void CharacterTiles::Mark(int64_t x, int64_t y, uint32_t marks) {
  if (!Keeps(x, y)) return;
  Cell& cell = cells_[static_cast<size_t>(x + y * width_)];
  if (cell.Take != take_) cell = Cell{take_, 0};
  cell.Marks |= marks;
}

}  // namespace gamestate
