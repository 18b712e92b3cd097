#include "internal/path/path.h"

#include <algorithm>
#include <array>
#include <vector>

namespace path {
namespace {

struct Pos {
  int64_t x = 0;
  int64_t y = 0;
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
  constexpr uint64_t kCap = uint64_t{1} << 40;
  const uint64_t dx = std::min(Distance(p.x, goal.x), kCap);
  const uint64_t dy = std::min(Distance(p.y, goal.y), kCap);
  return static_cast<int64_t>(7071 * (dx + dy));
}

constexpr int64_t kStraightCost = 10000;
constexpr int64_t kDiagonalCost = 14142;

constexpr int8_t kNoParent = -1;

struct Node {
  Pos pos;
  int64_t cost = 0;
  uint32_t generation = 0;  // the node is in use when it equals the table's
  int8_t parent = kNoParent;  // index into kNeighbours of the step that led here
  bool open = false;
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
      for (Node& node : slots_) node.generation = 0;
      generation_ = 1;
    }
  }
  // The node of `pos`, and whether it was there before.
  std::pair<Node*, bool> Find(Pos pos) {
    if (2 * (size_ + 1) > slots_.size()) Grow();
    Node* node = Probe(slots_, generation_, pos);
    if (node->generation == generation_) return {node, true};
    *node = Node{pos, 0, generation_, kNoParent, false};
    ++size_;
    return {node, false};
  }
  Node* Get(Pos pos) {
    Node* node = Probe(slots_, generation_, pos);
    return node->generation == generation_ ? node : nullptr;
  }

 private:
  static Node* Probe(std::vector<Node>& slots, uint32_t generation, Pos pos) {
    const size_t mask = slots.size() - 1;
    const uint64_t h =
        static_cast<uint64_t>(pos.x) * 0x9e3779b97f4a7c15u ^ static_cast<uint64_t>(pos.y) * 0xc2b2ae3d27d4eb4fu;
    size_t i = static_cast<size_t>(h ^ (h >> 29)) & mask;
    while (slots[i].generation == generation && !(slots[i].pos == pos)) i = (i + 1) & mask;
    return &slots[i];
  }
  void Grow() {
    std::vector<Node> bigger(slots_.size() * 2);
    for (const Node& node : slots_) {
      if (node.generation == generation_) *Probe(bigger, generation_, node.pos) = node;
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
  int64_t f;
  Pos pos;
  int64_t cost;
};
bool After(const Entry& a, const Entry& b) {
  if (a.f != b.f) return a.f > b.f;
  if (a.pos.y != b.pos.y) return a.pos.y > b.pos.y;
  return a.pos.x > b.pos.x;
}

// The thread's table and open heap, kept between searches for their memory
// only; a search that starts while another runs on the thread (from inside a
// map query) gets its own.
struct Scratch {
  NodeTable nodes;
  std::vector<Entry> open;
  bool busy = false;
};

struct Offset {
  int64_t dx;
  int64_t dy;
};
constexpr std::array<Offset, 8> kNeighbours = {{{1, 0}, {0, 1}, {0, -1}, {-1, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};

// The move from a tile to its neighbour at (dx, dy).
RouteCommand MoveOf(int64_t dx, int64_t dy) {
  if (dy == -1) return dx == 0 ? RouteCommandMoveUp : dx == 1 ? RouteCommandMoveUpRight : RouteCommandMoveUpLeft;
  if (dy == 1) return dx == 0 ? RouteCommandMoveDown : dx == 1 ? RouteCommandMoveDownRight : RouteCommandMoveDownLeft;
  return dx == 1 ? RouteCommandMoveRight : RouteCommandMoveLeft;
}

}  // namespace

Result Calc(Map& map, int64_t start_x, int64_t start_y, int64_t goal_x, int64_t goal_y, bool must_reach_goal,
            bool allow_diagonal_move) {
  const Pos start{start_x, start_y};
  const Pos goal{goal_x, goal_y};
  thread_local Scratch shared;
  Scratch own;
  Scratch& scratch = shared.busy ? own : shared;
  scratch.busy = true;
  struct Release {
    Scratch& scratch;
    ~Release() { scratch.busy = false; }
  } release{scratch};
  NodeTable& nodes = scratch.nodes;
  std::vector<Entry>& open = scratch.open;
  nodes.Clear();
  open.clear();
  {
    Node* node = nodes.Find(start).first;
    node->open = true;
    open.push_back({Estimate(start, goal), start, 0});
  }
  const size_t neighbour_count = allow_diagonal_move ? 8 : 4;
  while (!open.empty()) {
    std::pop_heap(open.begin(), open.end(), After);
    const Entry entry = open.back();
    open.pop_back();
    Node* current = nodes.Get(entry.pos);
    if (!current->open || current->cost != entry.cost) continue;
    current->open = false;
    const Pos p = entry.pos;
    if (p == goal) break;
    const int64_t cost = current->cost;
    const int64_t tag = map.TileTagAt(p.x, p.y);
    for (size_t i = 0; i < neighbour_count; ++i) {
      const Offset offset = kNeighbours[i];
      const Pos n{Add(p.x, offset.dx), Add(p.y, offset.dy)};
      const bool diagonal = offset.dx != 0 && offset.dy != 0;
      if (!map.PassableAt(n.x, n.y) && !(n == goal && !diagonal)) continue;
      if (diagonal && !(map.PassableAt(n.x, p.y) && map.PassableAt(p.x, n.y))) continue;
      int64_t t = cost + (diagonal ? kDiagonalCost : kStraightCost);
      if (map.TileTagAt(n.x, n.y) != tag) t += 1;
      if (map.EventExistsAt(n.x, n.y)) t += 2;
      auto [node, known] = nodes.Find(n);
      if (known && t >= node->cost) continue;
      node->parent = static_cast<int8_t>(i);
      node->cost = t;
      node->open = true;
      open.push_back({t + Estimate(n, goal), n, t});
      std::push_heap(open.begin(), open.end(), After);
    }
  }

  std::vector<RouteCommand> route;
  for (Pos at = goal; !(at == start);) {
    const Node* node = nodes.Get(at);
    if (node == nullptr || node->parent == kNoParent) return {};
    const Offset step = kNeighbours[static_cast<size_t>(node->parent)];
    route.push_back(MoveOf(step.dx, step.dy));
    at = Pos{Add(at.x, -step.dx), Add(at.y, -step.dy)};
  }
  std::reverse(route.begin(), route.end());

  if (map.PassableAt(goal_x, goal_y)) return {std::move(route), goal_x, goal_y};
  if (must_reach_goal) return {};
  if (route.empty()) return {std::move(route), goal_x, goal_y};
  // A refused goal is only ever entered straight: the last step turns
  // towards it instead, and the route ends beside it.
  RouteCommand& last = route.back();
  Result result;
  switch (last) {
    case RouteCommandMoveUp: result = {{}, goal_x, Add(goal_y, 1)}; last = RouteCommandTurnUp; break;
    case RouteCommandMoveRight: result = {{}, Add(goal_x, -1), goal_y}; last = RouteCommandTurnRight; break;
    case RouteCommandMoveDown: result = {{}, goal_x, Add(goal_y, -1)}; last = RouteCommandTurnDown; break;
    case RouteCommandMoveLeft: result = {{}, Add(goal_x, 1), goal_y}; last = RouteCommandTurnLeft; break;
    default: return {};  // only a map that changed its answer during the search gets here
  }
  result.route = std::move(route);
  return result;
}

}  // namespace path
