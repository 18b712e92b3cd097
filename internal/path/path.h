// Path search over the tile grid of the current room: an A* search with
// fixed step costs (10000 straight, 14142 diagonal, +1 for a change of tile
// tag, +2 onto a tile with an event), a Manhattan estimate of 7071 a tile,
// a fixed neighbour order and the tie-break f, then Y, then X, so that one
// map always gives one route. The game state walks the player to a tapped
// tile along it, and a "target" move searches again before every step.
//
//   path::Result found = path::Calc(map, 0, 0, 2, 2, false, true);
//   if (found.Route) ... // steps from the start; empty when already there
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "internal/data/command.h"
#include "internal/data/motion.h"

namespace path {

// How the search sees the room. It asks about the room's tiles and about the
// goal, which may lie outside the room: outside it PassableAt must be false
// (the search relies on that to end), EventExistsAt false and TileTagAt 0.
class Map {
 public:
  virtual ~Map() = default;
  virtual bool EventExistsAt(int64_t x, int64_t y) = 0;
  virtual bool PassableAt(int64_t x, int64_t y) = 0;
  virtual int64_t TileTagAt(int64_t x, int64_t y) = 0;
};

// One route step: moves clockwise from up, then turns (a numbering of its
// own, not data::Dir's).
enum RouteCommand : int {
  RouteCommandMoveUp = 0,
  RouteCommandMoveUpRight = 1,
  RouteCommandMoveRight = 2,
  RouteCommandMoveDownRight = 3,
  RouteCommandMoveDown = 4,
  RouteCommandMoveDownLeft = 5,
  RouteCommandMoveLeft = 6,
  RouteCommandMoveUpLeft = 7,
  RouteCommandTurnUp = 8,
  RouteCommandTurnRight = 9,
  RouteCommandTurnDown = 10,
  RouteCommandTurnLeft = 11,
};

struct Result {
  // None when there is no way; empty when the start is the goal.
  std::optional<std::vector<RouteCommand>> Route;
  // The tile the route ends on; (0, 0) with no route.
  int64_t X = 0;
  int64_t Y = 0;
};

// The route from the start to the goal. A goal that the map refuses (a wall
// or an event that was tapped) can only be entered straight, never
// diagonally; with mustReachGoal such a goal gives no route, without it the
// last step becomes a turn towards the goal and the route ends beside it.
// Diagonal steps never cut a corner.
Result Calc(Map& map, int64_t startX, int64_t startY, int64_t goalX, int64_t goalY, bool mustReachGoal,
            bool allowDiagonalMove);

// The data::Dir of a step; a value outside 0..11 stops the program with
// "path: invalid command: <value> at RouteCommandsToEventCommands".
data::Dir Dir(RouteCommand command);
// True for the turns 8 to 11.
bool Turn(RouteCommand command);

// One event command a step: a move is "move_character" of type "direction"
// over 1 tile, a turn "turn_character" of type "direction" with a constant
// value.
data::CommandList RouteCommandsToEventCommands(const std::vector<RouteCommand>& route);

}  // namespace path
