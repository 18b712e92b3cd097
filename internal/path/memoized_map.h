// MemoizedMap: a room's answers for one path search, taken once per tile.
// A search asks about most tiles several times (from each neighbour, and
// for the corners of diagonal steps), and asking the game means looking
// through the room's characters each time; the room does not change while a
// search runs, so the first answer stands.
//
//   path::MemoizedMap once(map, roomWidth, roomHeight);
//   path::Result found = path::Calc(once, x, y, goalX, goalY, true, false);
#pragma once

#include <cstdint>
#include <vector>

#include "internal/path/path.h"

namespace path {

class MemoizedMap final : public Map {
 public:
  // Tiles of (0, 0) to (width - 1, height - 1) are remembered; others (the
  // goal may lie outside), and every tile of a room too large to remember,
  // are asked of `map` each time. `map` must outlive it.
  MemoizedMap(Map& map, int64_t width, int64_t height);

  bool EventExistsAt(int64_t x, int64_t y) override;
  bool PassableAt(int64_t x, int64_t y) override;
  int64_t TileTagAt(int64_t x, int64_t y) override { return map_.TileTagAt(x, y); }

 private:
  // The tile's place in known_; -1 when it is not remembered.
  int64_t Index(int64_t x, int64_t y) const;

  Map& map_;
  int64_t width_;
  int64_t height_;
  // By tile: bit 0 passability known, bit 1 passable, bit 2 event known,
  // bit 3 an event there.
  std::vector<uint8_t> known_;
};

}  // namespace path
