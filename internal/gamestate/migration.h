// The shift of old saves: a save made before its project took the wide room
// layout has every event and picture moved by its game's shift once, when it
// is resumed. The table of game keys and shifts is a build setting
// (PLAYER_WIDE_MAP_SHIFTS, "key=dx,dy;key=dx,dy", in tiles).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "base/error.h"

namespace gamestate {

struct GridShift {
  int64_t X = 0;
  int64_t Y = 0;
  friend bool operator==(const GridShift&, const GridShift&) = default;
};

using WideMapShifts = std::map<std::string, GridShift, std::less<>>;

// The table of a setting's text; a malformed entry is an error naming it.
base::Result<WideMapShifts> ParseWideMapShifts(std::string_view setting);
// The build's table.
const WideMapShifts& BuildWideMapShifts();

}  // namespace gamestate
