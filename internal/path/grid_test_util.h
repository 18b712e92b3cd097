// Tests and benchmarks only: a room drawn as text rows. '.' is a free tile,
// '#' a wall, 'e' a free tile with an event, 'E' a wall with an event, a
// digit a free tile with that tile tag (others have tag 0). Outside the rows
// nothing is passable, there are no events and the tag is 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "internal/path/path.h"

namespace path::testing {

class GridMap : public Map {
 public:
  explicit GridMap(std::vector<std::string> rows) : rows_(std::move(rows)) {}

  int64_t Width() const { return rows_.empty() ? 0 : static_cast<int64_t>(rows_[0].size()); }
  int64_t Height() const { return static_cast<int64_t>(rows_.size()); }
  bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }
  char At(int64_t x, int64_t y) const { return Inside(x, y) ? rows_[y][x] : '#'; }
  void Set(int64_t x, int64_t y, char c) { rows_[y][x] = c; }

  bool EventExistsAt(int64_t x, int64_t y) override { return At(x, y) == 'e' || At(x, y) == 'E'; }
  bool PassableAt(int64_t x, int64_t y) override { return At(x, y) != '#' && At(x, y) != 'E'; }
  int64_t TileTagAt(int64_t x, int64_t y) override {
    const char c = At(x, y);
    return c >= '0' && c <= '9' ? c - '0' : 0;
  }

 private:
  std::vector<std::string> rows_;
};

}  // namespace path::testing
