#include "internal/path/path.h"

#include <algorithm>
#include <array>
#include <vector>

namespace path {
namespace {

struct Pos {
  int64_t X = 0;
  int64_t Y = 0;
  friend bool operator==(const Pos&, const Pos&) = default;
};

// Coordinates wrap instead of overflowing (a start or goal may lie anywhere).
int64_t Add(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }

uint64_t Distance(int64_t a, int64_t b) {
  return a >= b ? static_cast<uint64_t>(a) - static_cast<uint64_t>(b) : static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
}

// The estimate 7071 per tile of Manhattan distance. Costs and estimates are
// 64-bit: each axis is capped at 2^40 tiles, far beyond any room, so the sum
// cannot overflow; wherever 32-bit arithmetic would not overflow the values
// are the same.
int64_t Estimate(Pos p, Pos goal) {
  constexpr uint64_t Cap = uint64_t{1} << 40;
  const uint64_t dx = std::min(Distance(p.X, goal.X), Cap);
  const uint64_t dy = std::min(Distance(p.Y, goal.Y), Cap);
  return static_cast<int64_t>(7071 * (dx + dy));
}

constexpr int64_t StraightCost = 10000;
constexpr int64_t DiagonalCost = 14142;

constexpr int8_t NoParent = -1;

struct Node {
  Pos At;
  int64_t Cost = 0;
  uint32_t Generation = 0;  // the node is in use when it equals the table's
  int8_t Parent = NoParent;  // index into Neighbours of the step that led here
  bool Open = false;
};

// Nodes by position: open addressing with linear probing, doubled at half
// load. A search touches only the tiles it reaches. Clear empties the table
// by moving to a new generation, so that a table reused by the searches of a
// thread costs nothing to empty.
class NodeTable {
 public:
  NodeTable() : slots_(1024) {}

  void Clear() {
    size_ = 0;
    if (++generation_ == 0) {  // wrapped: forget every stamp
      for (Node& node : slots_) node.Generation = 0;
      generation_ = 1;
    }
  }
  // The node of `pos`, and whether it was there before.
  std::pair<Node*, bool> Find(Pos pos) {
    if (2 * (size_ + 1) > slots_.size()) Grow();
    Node* node = Probe(slots_, generation_, pos);
    if (node->Generation == generation_) return {node, true};
    *node = Node{pos, 0, generation_, NoParent, false};
    ++size_;
    return {node, false};
  }
  Node* Get(Pos pos) {
    Node* node = Probe(slots_, generation_, pos);
    return node->Generation == generation_ ? node : nullptr;
  }

 private:
  static Node* Probe(std::vector<Node>& slots, uint32_t generation, Pos pos) {
    const size_t mask = slots.size() - 1;
    const uint64_t h =
        static_cast<uint64_t>(pos.X) * 0x9e3779b97f4a7c15u ^ static_cast<uint64_t>(pos.Y) * 0xc2b2ae3d27d4eb4fu;
    size_t i = static_cast<size_t>(h ^ (h >> 29)) & mask;
    while (slots[i].Generation == generation && !(slots[i].At == pos)) i = (i + 1) & mask;
    return &slots[i];
  }
  void Grow() {
    std::vector<Node> bigger(slots_.size() * 2);
    for (const Node& node : slots_) {
      if (node.Generation == generation_) *Probe(bigger, generation_, node.At) = node;
    }
    slots_ = std::move(bigger);
  }

  std::vector<Node> slots_;
  size_t size_ = 0;
  uint32_t generation_ = 1;
};

// An entry of the open set's heap, ordered by f, then Y, then X: the order
// in which the search takes tiles. A tile whose cost fell since it was pushed
// has a newer entry; the old one is passed over when it comes up.
struct Entry {
  int64_t F;
  Pos At;
  int64_t Cost;
};
bool After(const Entry& a, const Entry& b) {
  if (a.F != b.F) return a.F > b.F;
  if (a.At.Y != b.At.Y) return a.At.Y > b.At.Y;
  return a.At.X > b.At.X;
}

// The thread's table and open heap, kept between searches for their memory
// only; a search that starts while another runs on the thread (from inside a
// map query) gets its own.
struct Scratch {
  NodeTable Nodes;
  std::vector<Entry> Open;
  bool Busy = false;
};

struct Offset {
  int64_t Dx;
  int64_t Dy;
};
constexpr std::array<Offset, 8> Neighbours = {{{1, 0}, {0, 1}, {0, -1}, {-1, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};

// The move from a tile to its neighbour at (dx, dy).
RouteCommand MoveOf(int64_t dx, int64_t dy) {
  if (dy == -1) return dx == 0 ? RouteCommandMoveUp : dx == 1 ? RouteCommandMoveUpRight : RouteCommandMoveUpLeft;
  if (dy == 1) return dx == 0 ? RouteCommandMoveDown : dx == 1 ? RouteCommandMoveDownRight : RouteCommandMoveDownLeft;
  return dx == 1 ? RouteCommandMoveRight : RouteCommandMoveLeft;
}

}  // namespace

Result Calc(Map& map, int64_t startX, int64_t startY, int64_t goalX, int64_t goalY, bool mustReachGoal,
            bool allowDiagonalMove) {
  const Pos start{startX, startY};
  const Pos goal{goalX, goalY};
  thread_local Scratch shared;
  Scratch own;
  Scratch& scratch = shared.Busy ? own : shared;
  scratch.Busy = true;
  struct Release {
    Scratch& scratch;
    ~Release() { scratch.Busy = false; }
  } release{scratch};
  NodeTable& nodes = scratch.Nodes;
  std::vector<Entry>& open = scratch.Open;
  nodes.Clear();
  open.clear();
  {
    Node* node = nodes.Find(start).first;
    node->Open = true;
    open.push_back({Estimate(start, goal), start, 0});
  }
  const size_t neighbourCount = allowDiagonalMove ? 8 : 4;
  while (!open.empty()) {
    std::pop_heap(open.begin(), open.end(), After);
    const Entry entry = open.back();
    open.pop_back();
    Node* current = nodes.Get(entry.At);
    if (!current->Open || current->Cost != entry.Cost) continue;
    current->Open = false;
    const Pos p = entry.At;
    if (p == goal) break;
    const int64_t cost = current->Cost;
    const int64_t tag = map.TileTagAt(p.X, p.Y);
    for (size_t i = 0; i < neighbourCount; ++i) {
      const Offset offset = Neighbours[i];
      const Pos n{Add(p.X, offset.Dx), Add(p.Y, offset.Dy)};
      const bool diagonal = offset.Dx != 0 && offset.Dy != 0;
      if (!map.PassableAt(n.X, n.Y) && !(n == goal && !diagonal)) continue;
      if (diagonal && !(map.PassableAt(n.X, p.Y) && map.PassableAt(p.X, n.Y))) continue;
      int64_t t = cost + (diagonal ? DiagonalCost : StraightCost);
      if (map.TileTagAt(n.X, n.Y) != tag) t += 1;
      if (map.EventExistsAt(n.X, n.Y)) t += 2;
      auto [node, known] = nodes.Find(n);
      if (known && t >= node->Cost) continue;
      node->Parent = static_cast<int8_t>(i);
      node->Cost = t;
      node->Open = true;
      open.push_back({t + Estimate(n, goal), n, t});
      std::push_heap(open.begin(), open.end(), After);
    }
  }

  std::vector<RouteCommand> route;
  for (Pos at = goal; !(at == start);) {
    const Node* node = nodes.Get(at);
    if (node == nullptr || node->Parent == NoParent) return {};
    const Offset step = Neighbours[static_cast<size_t>(node->Parent)];
    route.push_back(MoveOf(step.Dx, step.Dy));
    at = Pos{Add(at.X, -step.Dx), Add(at.Y, -step.Dy)};
  }
  std::reverse(route.begin(), route.end());

  if (map.PassableAt(goalX, goalY)) return {std::move(route), goalX, goalY};
  if (mustReachGoal) return {};
  if (route.empty()) return {std::move(route), goalX, goalY};
  // A refused goal is only ever entered straight: the last step turns
  // towards it instead, and the route ends beside it.
  RouteCommand& last = route.back();
  Result result;
  switch (last) {
    case RouteCommandMoveUp: result = {{}, goalX, Add(goalY, 1)}; last = RouteCommandTurnUp; break;
    case RouteCommandMoveRight: result = {{}, Add(goalX, -1), goalY}; last = RouteCommandTurnRight; break;
    case RouteCommandMoveDown: result = {{}, goalX, Add(goalY, -1)}; last = RouteCommandTurnDown; break;
    case RouteCommandMoveLeft: result = {{}, Add(goalX, 1), goalY}; last = RouteCommandTurnLeft; break;
    default: return {};  // only a map that changed its answer during the search gets here
  }
  result.Route = std::move(route);
  return result;
}

}  // namespace path
