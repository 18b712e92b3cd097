// Tests and benchmarks only: the search exactly as first written, with an
// open set that is scanned whole on every pass for the smallest f (then Y,
// then X) and costs and parents in ordered maps. Calc must give the same
// results; the benchmark compares the two.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "internal/path/path.h"

namespace path::reference {

// Takes the open tile with the smallest f on each pass, offers its neighbours a cheaper cost, then
// follows the parents back from the goal. The start itself need not be passable. Tiles outside the
// room are refused, so the open set runs empty when the goal cannot be reached.
inline Result LinearScanCalc(Map& map, int64_t sx, int64_t sy, int64_t gx, int64_t gy, bool mustReachGoal,
                             bool allow_diagonal_move) {
  using P = std::pair<int64_t, int64_t>;  // x, y
  const P start{sx, sy};
  const P goal{gx, gy};
  std::vector<P> open = {start};
  std::map<P, int64_t> cost = {{start, 0}};
  std::map<P, P> parent;
  while (!open.empty()) {
    size_t best = 0;
    int64_t bestF = 0;
    for (size_t i = 0; i < open.size(); ++i) {
      const P p = open[i];
      // A straight step lowers the estimate by at most 7071 and costs at least 10000; a diagonal
      // one lowers it by at most 14142, its own base cost. So a tile's cost is final once it is
      // taken. The arithmetic is plain: coordinates must stay far from the int64_t limits.
      const int64_t f = cost[p] + 7071 * (std::llabs(p.first - gx) + std::llabs(p.second - gy));
      if (i == 0 || f < bestF || (f == bestF && (p.second < open[best].second ||
                                                  (p.second == open[best].second && p.first < open[best].first)))) {
        best = i;
        bestF = f;
      }
    }
    const P p = open[best];
    open.erase(open.begin() + static_cast<std::ptrdiff_t>(best));
    if (p == goal) break;
    std::vector<P> neighbours = {{p.first + 1, p.second}, {p.first, p.second + 1}, {p.first, p.second - 1},
                                 {p.first - 1, p.second}};
    if (allow_diagonal_move) {
      neighbours.insert(neighbours.end(), {{p.first + 1, p.second + 1}, {p.first + 1, p.second - 1},
                                           {p.first - 1, p.second + 1}, {p.first - 1, p.second - 1}});
    }
    for (const P& n : neighbours) {
      const bool straight = n.first == p.first || n.second == p.second;
      if (!map.PassableAt(n.first, n.second) && !(n == goal && straight)) continue;
      if (!straight && !(map.PassableAt(n.first, p.second) && map.PassableAt(p.first, n.second))) continue;
      int64_t t = cost[p] + (straight ? 10000 : 14142);
      if (map.TileTagAt(p.first, p.second) != map.TileTagAt(n.first, n.second)) t += 1;
      if (map.EventExistsAt(n.first, n.second)) t += 2;
      // On equal cost the earlier parent stays. The start's cost of 0 cannot be beaten, so it
      // never gets a parent.
      if (auto it = cost.find(n); it != cost.end() && t >= it->second) continue;
      parent[n] = p;
      cost[n] = t;
      // A tile that is already open only gets its new cost, so the set holds no duplicates.
      if (std::find(open.begin(), open.end(), n) == open.end()) open.push_back(n);
    }
  }
  std::vector<RouteCommand> route;
  // When the start is the goal the loop does not run, and the route is empty rather than none.
  for (P at = goal; at != start;) {
    auto it = parent.find(at);
    if (it == parent.end()) return {};
    const int64_t dx = at.first - it->second.first;
    const int64_t dy = at.second - it->second.second;
    static const std::map<P, RouteCommand> Moves = {
        {{0, -1}, RouteCommandMoveUp},  {{1, -1}, RouteCommandMoveUpRight}, {{1, 0}, RouteCommandMoveRight},
        {{1, 1}, RouteCommandMoveDownRight}, {{0, 1}, RouteCommandMoveDown}, {{-1, 1}, RouteCommandMoveDownLeft},
        {{-1, 0}, RouteCommandMoveLeft}, {{-1, -1}, RouteCommandMoveUpLeft}};
    route.insert(route.begin(), Moves.at({dx, dy}));
    at = it->second;
  }
  if (map.PassableAt(gx, gy)) return {route, gx, gy};
  if (mustReachGoal) return {};
  if (route.empty()) return {route, gx, gy};
  // The route ends one tile short of a refused goal: a wall at (3, 0) entered by a move right
  // gives a turn right and the end (2, 0).
  switch (route.back()) {
    case RouteCommandMoveUp: route.back() = RouteCommandTurnUp; return {route, gx, gy + 1};
    case RouteCommandMoveRight: route.back() = RouteCommandTurnRight; return {route, gx - 1, gy};
    case RouteCommandMoveDown: route.back() = RouteCommandTurnDown; return {route, gx, gy - 1};
    case RouteCommandMoveLeft: route.back() = RouteCommandTurnLeft; return {route, gx + 1, gy};
    default: return {};
  }
}

}  // namespace path::reference
