#include "tessivo/node.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace tessivo {

// Five cache lines: what drawing reads in the first two, the rest of a
// layout's fields in the next three.
static_assert(sizeof(Node) == 320);

Matrix Matrix::Identity() {
  Matrix r;
  for (int i = 0; i < 3; ++i) r.m[i][i] = 1;
  return r;
}

namespace {

// Each element's sum starts from 0 and adds its three products in order
// (so a sum of negative zeros is +0), written out for the compiler.
[[gnu::always_inline]] inline double ProductElement(const Matrix& a, const Matrix& b, int i, int j) {
  double sum = 0;
  sum += a.m[i][0] * b.m[0][j];
  sum += a.m[i][1] * b.m[1][j];
  sum += a.m[i][2] * b.m[2][j];
  return sum;
}

// Written once and inlined where the layout multiplies, every node (its
// elements too, however large the rest of the library's code grows).
[[gnu::always_inline]] inline Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r;
  r.m = {{{ProductElement(a, b, 0, 0), ProductElement(a, b, 0, 1), ProductElement(a, b, 0, 2)},
          {ProductElement(a, b, 1, 0), ProductElement(a, b, 1, 1), ProductElement(a, b, 1, 2)},
          {ProductElement(a, b, 2, 0), ProductElement(a, b, 2, 1), ProductElement(a, b, 2, 2)}}};
  return r;
}

}  // namespace

Matrix MultiplyMatrix(const Matrix& a, const Matrix& b) { return Multiply(a, b); }

Matrix InverseMatrix(const Matrix& m) {
  Matrix w = m, r = Matrix::Identity();
  for (int i = 0; i < 3; ++i) {
    double f = w.m[i][i] == 0 ? 2147483647.0 : 1 / w.m[i][i];
    for (int k = 0; k < 3; ++k) {
      w.m[i][k] *= f;
      r.m[i][k] *= f;
    }
    for (int j = 0; j < 3; ++j) {
      if (j == i) continue;
      double g = w.m[j][i];
      for (int k = 0; k < 3; ++k) {
        w.m[j][k] -= g * w.m[i][k];
        r.m[j][k] -= g * r.m[i][k];
      }
    }
  }
  return r;
}

Point TransformPoint(Point p, const Matrix& m) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + m.m[2][0], p.x * m.m[0][1] + p.y * m.m[1][1] + m.m[2][1]};
}

namespace {

// The cosine and sine of an angle, kept for the next call: the nodes of an
// animation often share their angle (most often 0). Held per thread, keyed
// by the angle's bits (so -0 and NaNs are told apart).
struct AngleCache {
  uint64_t bits = 0;
  bool held = false;
  double c = 1, s = 0;
};

template <double (*Round)(double)>
[[gnu::always_inline]] inline void CosSin(double angle, AngleCache& cache, double* c, double* s) {
  const uint64_t bits = std::bit_cast<uint64_t>(angle);
  if (!cache.held || cache.bits != bits) {
    cache = AngleCache{bits, true, Round(std::cos(angle)), Round(std::sin(angle))};
  }
  *c = cache.c;
  *s = cache.s;
}

double Unrounded(double v) { return v; }
double RoundTo5(double v) { return std::round(v * 100000) / 100000; }  // halves away from zero

// The image cell's transform, written once and inlined where a layout
// makes each node's.
thread_local AngleCache imageAngle;

[[gnu::always_inline]] inline Matrix ImageTransform(int64_t cx, int64_t cy, double x, double y, double rotation,
                                                    double scale_x, double scale_y) {
  double c, s;
  CosSin<RoundTo5>(rotation, imageAngle, &c, &s);
  double px = static_cast<double>(cx), py = static_cast<double>(cy);
  Matrix r;
  r.m = {{{c * scale_x, s * scale_x, 0},
          {-s * scale_y, c * scale_y, 0},
          {x - px * scale_x * c + py * scale_y * s, y - px * scale_x * s - py * scale_y * c, 1}}};
  return r;
}

}  // namespace

Matrix NodeTransformMatrix(double x, double y, double rotation, double scale_x, double scale_y) {
  static thread_local AngleCache cache;
  double c, s;
  CosSin<Unrounded>(rotation, cache, &c, &s);
  Matrix r;
  r.m = {{{c * scale_x, s * scale_x, 0}, {-s * scale_y, c * scale_y, 0}, {x, y, 1}}};
  return r;
}

Matrix ImageTransformMatrix(int64_t cx, int64_t cy, double x, double y, double rotation, double scale_x,
                            double scale_y) {
  return ImageTransform(cx, cy, x, y, rotation, scale_x, scale_y);
}

std::optional<Attribute> AttributeNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, Attribute> kNames[] = {
      {"alpha", Attribute::kAlpha},         {"colorR", Attribute::kColorR},       {"colorG", Attribute::kColorG},
      {"colorB", Attribute::kColorB},       {"scaleX", Attribute::kScaleX},       {"scaleY", Attribute::kScaleY},
      {"positionX", Attribute::kPositionX}, {"positionY", Attribute::kPositionY}, {"rotation", Attribute::kRotation},
  };
  for (const auto& [n, a] : kNames) {
    if (n == name) return a;
  }
  return std::nullopt;
}

void Node::SetAttribute(std::string_view name, double value) {
  if (auto a = AttributeNamed(name)) SetAttribute(*a, value);
}

Node::Kids& Node::kids() {
  if (!kids_) kids_ = std::make_unique<Kids>();
  return *kids_;
}

Node* Node::AddChild(std::unique_ptr<Node> child) {
  child->parent_ = this;
  Kids& k = kids();
  k.nodes.push_back(std::move(child));
  // Put in front of the spares.
  std::swap(k.nodes[k.live], k.nodes.back());
  return k.nodes[k.live++].get();
}

[[gnu::always_inline]] inline void Node::Renew() {
  RemoveAllChildren();
  position = {};
  velocity = {};
  scale = {1, 1};
  color = {0, 0, 0};
  alpha = 1;
  rotation = 0;
  priority = 0;
  rootDepth = 0;
  blendType = {};
  center = {0, 0};
  name = {};
  sprite.reset();
  parent_ = nullptr;
  has_transform_ = false;
  has_base_transform_ = false;
  has_odd_column_ = false;
  depth_ = 0;
  abs_color_ = {0, 0, 0};
  abs_alpha_ = 1;
  abs_priority_ = 0;
}

Node* Node::AddNewChild() {
  if (!kids_) [[unlikely]] kids_ = std::make_unique<Kids>();
  Kids& k = *kids_;
  if (k.live == k.nodes.size()) return AddChild(std::make_unique<Node>());
  Node* child = k.nodes[k.live++].get();
  // A spare taken a few children later is brought into the cache meanwhile:
  // between two layouts of an animation the drawing of a whole scene has
  // mostly pushed its nodes out.
  constexpr size_t kAhead = 3;
  if (k.live + kAhead <= k.nodes.size()) Prefetch(*k.nodes[k.live + kAhead - 1]);
  child->Renew();
  child->parent_ = this;
  return child;
}

void Node::Prefetch(const Node& node) {
  constexpr size_t kLine = 64;
  const char* bytes = reinterpret_cast<const char*>(&node);
  for (size_t at = 0; at < sizeof(Node); at += kLine) __builtin_prefetch(bytes + at, 1);
}

void Node::RemoveChild(const Node* child) {
  if (!kids_) return;
  Kids& k = *kids_;
  // A layout drops the child it added last: the search starts there.
  for (size_t i = k.live; i-- > 0;) {
    if (k.nodes[i].get() != child) continue;
    std::swap(k.nodes[i], k.nodes[k.live - 1]);
    --k.live;
    k.nodes[k.live]->parent_ = nullptr;
    return;
  }
}

void Node::RemoveAllChildren() {
  // Spares are put back in a new node's state when they are taken.
  if (kids_) kids_->live = 0;
}

const Node* Node::Find(std::string_view wanted) const {
  if (name == wanted) return this;
  for (const auto& c : children()) {
    if (const Node* found = c->Find(wanted)) return found;
  }
  return nullptr;
}

Matrix Node::LocalNodeTransformMatrix() const {
  return NodeTransformMatrix(position.x, position.y, rotation, scale.x, scale.y);
}

namespace {

[[gnu::always_inline]] inline Matrix CellTransform(const Node& n) {
  int64_t w = n.sprite ? n.sprite->srcRect.w : 0, h = n.sprite ? n.sprite->srcRect.h : 0;
  // Wrapping sums: a hostile centre must not overflow.
  int64_t cx = static_cast<int64_t>(static_cast<uint64_t>(w / 2) + static_cast<uint64_t>(n.center[0]));
  int64_t cy = static_cast<int64_t>(static_cast<uint64_t>(h / 2) + static_cast<uint64_t>(n.center[1]));
  return ImageTransform(cx, cy, n.position.x, n.position.y, n.rotation, n.scale.x, n.scale.y);
}

}  // namespace

Matrix Node::LocalImageTransformMatrix() const { return CellTransform(*this); }

[[gnu::always_inline]] inline Matrix Node::LocalTransform() const {
  return sprite && !sprite->srcPath.empty() ? CellTransform(*this) : LocalNodeTransformMatrix();
}

void Node::Hold(const Matrix& m) {
  held_ = {m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1], m.m[2][0], m.m[2][1]};
  // Bit for bit: a column of -0 or NaN is kept as it is.
  const bool plain = std::bit_cast<uint64_t>(m.m[0][2]) == 0 && std::bit_cast<uint64_t>(m.m[1][2]) == 0 &&
                     std::bit_cast<uint64_t>(m.m[2][2]) == std::bit_cast<uint64_t>(1.0);
  has_odd_column_ = !plain;
  if (plain) return;
  if (!odd_column_) odd_column_ = std::make_unique<std::array<double, 3>>();
  *odd_column_ = {m.m[0][2], m.m[1][2], m.m[2][2]};
}

Matrix Node::Held() const {
  const std::array<double, 3> column = has_odd_column_ ? *odd_column_ : std::array<double, 3>{0, 0, 1};
  Matrix m;
  m.m = {{{held_[0], held_[1], column[0]}, {held_[2], held_[3], column[1]}, {held_[4], held_[5], column[2]}}};
  return m;
}

Matrix Node::TransformMatrix() {
  if (!has_transform_) UpdateTransformMatrix(false);
  return Held();
}

Matrix Node::WorldTransform() const {
  if (has_transform_) return Held();
  Matrix local = LocalTransform();
  return parent_ != nullptr ? MultiplyMatrix(local, parent_->WorldTransform()) : local;
}

std::array<double, 6> Node::WorkedOutColumns() const {
  const Matrix m = WorldTransform();
  return {m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1], m.m[2][0], m.m[2][1]};
}

[[gnu::always_inline]] inline bool Node::HoldPlainProduct(const Matrix& local, const std::array<double, 6>& p) {
  const auto& a = local.m;
  // With both third columns (+0, +0, 1), Multiply's terms of that column
  // are exact zeros and ones as long as what they multiply is finite: the
  // product then has that column too, and each element of the first two
  // columns is the sum of its first two terms (never -0, to which the +-0
  // term would add nothing either) plus, in row 2, the parent's entry.
  //
  // A finite value times zero is a zero and any other value gives a NaN,
  // so a sum of such products is zero exactly when all are finite.
  const double zeros = a[0][0] * 0.0 + a[0][1] * 0.0 + a[1][0] * 0.0 + a[1][1] * 0.0 + a[2][0] * 0.0 +
                       a[2][1] * 0.0 + p[4] * 0.0 + p[5] * 0.0;
  if (!(zeros == 0)) return false;
  auto term2 = [&](int i, int j) {
    double sum = 0;
    sum += a[i][0] * p[j];      // b[0][j]
    sum += a[i][1] * p[2 + j];  // b[1][j]
    return sum;
  };
  held_ = {term2(0, 0), term2(0, 1), term2(1, 0), term2(1, 1), term2(2, 0) + p[4], term2(2, 1) + p[5]};
  has_odd_column_ = false;
  return true;
}

[[gnu::always_inline]] inline void Node::HoldUnderParent(const Matrix& local) {
  if (parent_->has_odd_column_ || !HoldPlainProduct(local, parent_->held_)) Hold(Multiply(local, parent_->Held()));
}

void Node::UpdateTransformMatrix(bool recursive) {
  if (!has_base_transform_) {
    // Local transforms have the third column (+0, +0, 1).
    Matrix local = LocalTransform();
    if (parent_ == nullptr) {
      Hold(local);
    } else {
      if (!parent_->has_transform_) parent_->UpdateTransformMatrix(false);
      HoldUnderParent(local);
    }
    has_transform_ = true;
  }
  if (recursive) {
    for (auto& c : children()) c->UpdateTransformMatrix(true);
  }
}

double PriorityScale(int64_t levels) {
  // 100^n for the depths trees have; each is exact in a double, as pow's
  // result is.
  static constexpr double kPowers[] = {1, 1e2, 1e4, 1e6, 1e8, 1e10, 1e12, 1e14, 1e16, 1e18, 1e20, 1e22};
  if (levels >= 0 && levels < static_cast<int64_t>(std::size(kPowers))) return kPowers[levels];
  return std::pow(100.0, static_cast<double>(levels));
}

// What the children of a node take of it for their absolute attributes,
// with the priority scale of their level, the same for all of them.
struct Node::Inherited {
  int32_t depth;
  int64_t rootDepth;
  std::array<double, 3> color;
  double alpha, priority, scale;

  static Inherited Of(const Node& parent) {
    const int32_t depth = parent.depth_ + 1;
    return {depth,           parent.rootDepth,      parent.abs_color_,
            parent.abs_alpha_, parent.abs_priority_, PriorityScale(parent.rootDepth + depth)};
  }
};

[[gnu::always_inline]] inline void Node::Inherit(const Inherited& from) {
  depth_ = from.depth;
  // The whole emitted tree refines its priority below the emitter's level.
  rootDepth = from.rootDepth;
  for (int i = 0; i < 3; ++i) abs_color_[i] = color[i] + from.color[i];
  abs_alpha_ = from.alpha * alpha;
  abs_priority_ = priority / from.scale + from.priority;
}

void Node::UpdateAttributes(bool recursive) {
  if (parent_ != nullptr) {
    Inherit(Inherited::Of(*parent_));
  } else {
    depth_ = 0;
    abs_color_ = color;
    abs_alpha_ = alpha;
    abs_priority_ = priority;
  }
  if (recursive) {
    for (auto& c : children()) c->UpdateAttributes(true);
  }
}

// Lists the node's sprite after its transform and attributes; null when
// the subtree lists none.
[[gnu::always_inline]] inline std::vector<Sprite>* Node::ListSprite(std::vector<Sprite>* sprites) const {
  if (sprites == nullptr) return nullptr;
  if (abs_alpha_ <= 0) return nullptr;  // no sprites of this subtree
  if (sprite) ListSpriteIn(sprites);
  return sprites;
}

void Node::FinishLayout(std::vector<Sprite>* sprites) {
  UpdateTransformMatrix(false);
  UpdateAttributes(false);
  FinishChildren(ListSprite(sprites));
}

void Node::FinishChildren(std::vector<Sprite>* sprites) {
  // FinishLayout of each child, whose parent is this node, done and up to
  // date: what the children take of it is read once.
  const Inherited from = Inherited::Of(*this);
  for (auto& item : children()) {
    Node& c = *item;
    if (!c.has_base_transform_) {
      c.HoldUnderParent(c.LocalTransform());
      c.has_transform_ = true;
    }
    c.Inherit(from);
    std::vector<Sprite>* below = c.ListSprite(sprites);
    if (c.kids_) c.FinishChildren(below);
  }
}

void Node::ApplyVelocity(double dt) {
  if (!has_transform_) UpdateTransformMatrix(false);
  std::array<double, 6>& m = held_;  // m00, m01, m10, m11, m20, m21
  m[4] += (velocity.x * m[0] + velocity.y * m[2]) * dt;
  m[5] += (velocity.x * m[1] + velocity.y * m[3]) * dt;
}

void Node::AppendSprites(std::vector<Sprite>* out) const {
  if (abs_alpha_ <= 0) return;
  if (sprite) ListSpriteIn(out);
  for (const auto& c : children()) c->AppendSprites(out);
}

namespace {

using SortKey = SpriteSorter::Key;

// Merges the ascending runs starting at `starts` (and ending at the next
// start, the last at keys.size()) pairwise until one is left. Of equal
// priorities the one from the earlier run goes first, so runs that a stable
// sort leaves in order stay so.
void MergeRuns(std::vector<SortKey>& keys, std::vector<SortKey>& spare, std::vector<size_t>& starts) {
  spare.resize(keys.size());
  while (starts.size() > 1) {
    size_t kept = 0;
    for (size_t r = 0; r < starts.size(); r += 2) {
      const size_t lo = starts[r];
      const size_t mid = r + 1 < starts.size() ? starts[r + 1] : keys.size();
      const size_t hi = r + 2 < starts.size() ? starts[r + 2] : keys.size();
      size_t i = lo, j = mid, out = lo;
      while (i < mid && j < hi) spare[out++] = keys[j].priority < keys[i].priority ? keys[j++] : keys[i++];
      while (i < mid) spare[out++] = keys[i++];
      while (j < hi) spare[out++] = keys[j++];
      starts[kept++] = lo;
    }
    starts.resize(kept);
    keys.swap(spare);
  }
}

}  // namespace

void SortSpritesByPriority(std::vector<Sprite>* sprites) {
  thread_local SpriteSorter sorter;
  sorter.Sort(sprites);
}

void SpriteSorter::Sort(std::vector<Sprite>* sprites) {
  // The sort moves small (priority, place) pairs, read from the sprites
  // alone; the sprites are then moved once each into their places. A drawing
  // pass's list is the lists of its animations one after the other, each
  // mostly in order already, so the ascending runs are found and merged.
  // A NaN has no place in an order; a list with one goes through the
  // library's stable sort, whose order it then is.
  //
  // A list of fewer than two is in order: the kept order stays for the
  // next list, as passes that draw nothing are many.
  const size_t n = sprites->size();
  if (n < 2) return;
  priorities_.resize(n);
  for (size_t i = 0; i < n; ++i) priorities_[i] = (*sprites)[i].absPriority;
  const bool same = n == lastPriorities_.size() &&
                    std::memcmp(priorities_.data(), lastPriorities_.data(), n * sizeof(double)) == 0;
  if (!same) {
    priorities_.swap(lastPriorities_);
    keys_.clear();
    starts_.clear();
    bool nan = false;
    for (size_t i = 0; i < n; ++i) {
      const double p = lastPriorities_[i];
      nan = nan || p != p;
      if (i == 0 || p < keys_.back().priority) starts_.push_back(i);
      keys_.push_back(SortKey{p, i});
    }
    lastInOrder_ = !nan && starts_.size() <= 1;
    if (nan) {
      std::stable_sort(keys_.begin(), keys_.end(),
                       [](const SortKey& x, const SortKey& y) { return x.priority < y.priority; });
    } else if (!lastInOrder_) {
      MergeRuns(keys_, spare_, starts_);
    }
  }
  if (lastInOrder_) return;
  sorted_.clear();
  sorted_.reserve(n);
  for (const SortKey& k : keys_) sorted_.push_back((*sprites)[k.place]);
  sprites->swap(sorted_);
}

}  // namespace tessivo
