/*
 * Keeps two bits per tile for each question, one for having asked and one for the answer, so that
 * a repeated question is read from known_ instead of being put to the wrapped map. Index decides
 * which tiles this covers.
 */
#include "internal/path/memoized_map.h"

namespace path {
namespace {

// Rooms up to this many tiles are remembered.
constexpr int64_t MaxRememberedTiles = int64_t{1} << 22;

constexpr uint8_t PassableKnown = 1;
constexpr uint8_t Passable = 2;
constexpr uint8_t EventKnown = 4;
constexpr uint8_t Event = 8;

}  // namespace

MemoizedMap::MemoizedMap(Map& map, int64_t width, int64_t height) : map_(map), width_(width), height_(height) {
  // Dividing keeps the check itself from overflowing, as width * height could.
  if (width > 0 && height > 0 && width <= MaxRememberedTiles / height) {
    known_.assign(static_cast<size_t>(width * height), 0);
  } else {
    // With no size, Index gives -1 for every tile, so each question goes through.
    width_ = height_ = 0;
  }
}

int64_t MemoizedMap::Index(int64_t x, int64_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  return x + y * width_;
}

bool MemoizedMap::PassableAt(int64_t x, int64_t y) {
  const int64_t i = Index(x, y);
  if (i < 0) return map_.PassableAt(x, y);
  uint8_t& known = known_[static_cast<size_t>(i)];
  // A free tile becomes 1 | 2 = 3, a wall 1.
  if (!(known & PassableKnown)) known |= PassableKnown | (map_.PassableAt(x, y) ? Passable : 0);
  return (known & Passable) != 0;
}

bool MemoizedMap::EventExistsAt(int64_t x, int64_t y) {
  const int64_t i = Index(x, y);
  if (i < 0) return map_.EventExistsAt(x, y);
  uint8_t& known = known_[static_cast<size_t>(i)];
  if (!(known & EventKnown)) known |= EventKnown | (map_.EventExistsAt(x, y) ? Event : 0);
  return (known & Event) != 0;
}

}  // namespace path
