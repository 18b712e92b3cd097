// The node graph an animation is laid out into at every evaluation: nodes
// with position, scale, rotation, colour shift, opacity and priority, their
// world transforms (3 x 3 matrices used with row vectors, the translation in
// row 2), the absolute attributes summed down the tree, and the sprites of
// the nodes that show an image cell, gathered depth first for drawing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessivo {

// m[i][j] is row i, column j; (x, y) maps to (x*m00 + y*m10 + m20, x*m01 + y*m11 + m21).
// In the product A * B, A applies first.
struct Matrix {
  std::array<std::array<double, 3>, 3> m{};
  static Matrix Identity();
};

struct Point {
  double x = 0, y = 0;
};

Matrix MultiplyMatrix(const Matrix& a, const Matrix& b);
// Gauss-Jordan elimination without row exchange; a zero pivot is replaced
// by the factor 2147483647 instead of failing.
Matrix InverseMatrix(const Matrix& m);
Point TransformPoint(Point p, const Matrix& m);
// Scale, then rotation (radians, clockwise on a y-down screen), then translation.
Matrix NodeTransformMatrix(double x, double y, double rotation, double scale_x, double scale_y);
// An image cell about its pivot (cx, cy); cos and sin rounded to 5 decimals.
Matrix ImageTransformMatrix(int64_t cx, int64_t cy, double x, double y, double rotation, double scale_x,
                            double scale_y);

// 100^levels: each level of the tree refines priorities by two decimals.
double PriorityScale(int64_t levels);

// The attributes a keyframe list animates.
enum class Attribute : uint8_t { kAlpha, kColorR, kColorG, kColorB, kScaleX, kScaleY, kPositionX, kPositionY, kRotation };
// The attribute of a list name ("alpha" ... "rotation"), if it is one.
std::optional<Attribute> AttributeNamed(std::string_view name);

class Node;

// A node's children in order: a view of the node's list, good until the
// children change.
class ChildList {
 public:
  using Item = std::unique_ptr<Node>;
  ChildList(const Item* items, size_t size) : items_(items), size_(size) {}
  const Item* begin() const { return items_; }
  const Item* end() const { return items_ + size_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Item& operator[](size_t i) const { return items_[i]; }
  const Item& at(size_t i) const {
    if (i >= size_) throw std::out_of_range("tessivo: no child " + std::to_string(i));
    return items_[i];
  }

 private:
  const Item* items_;
  size_t size_;
};

struct Rect {
  int64_t x = 0, y = 0, w = 0, h = 0;
};

// The image cell a node shows. Its image id is an id under the animations
// folder (empty draws nothing); it points into the animation's document,
// which outlives every layout of it.
struct SpriteCell {
  std::string_view srcPath;
  Rect srcRect;
};

// A node's cell, if it shows one: an optional SpriteCell held in the
// cell's own bytes (a cell is there while its image id points somewhere, and
// an id of no text at all is kept as an empty text that does).
class CellSlot {
 public:
  CellSlot() = default;
  CellSlot& operator=(const SpriteCell& cell) {
    cell_ = cell;
    if (cell_.srcPath.data() == nullptr) cell_.srcPath = std::string_view("", 0);
    return *this;
  }
  bool has_value() const { return cell_.srcPath.data() != nullptr; }
  explicit operator bool() const { return has_value(); }
  void reset() { cell_ = SpriteCell{}; }
  SpriteCell* operator->() { return &cell_; }
  const SpriteCell* operator->() const { return &cell_; }
  SpriteCell& operator*() { return cell_; }
  const SpriteCell& operator*() const { return cell_; }

 private:
  SpriteCell cell_;
};

// A node's cell as it is listed for drawing. The drawing side reads the
// node's world transform, absColor, absAlpha, blendType, scale and
// rotation, which lie together in the node. A default Sprite draws nothing.
struct alignas(64) Sprite {  // one cache line
  const Node* node = nullptr;
  // As in the node's cell.
  std::string_view srcPath;
  Rect srcRect;
  // The node's absolute priority when it was listed, which the sort reads
  // without going to the node.
  double absPriority = 0;
};

// Orders sprites by their absPriority, lowest first; sprites of equal
// priority keep their order. Through a sorter of the calling thread.
void SortSpritesByPriority(std::vector<Sprite>* sprites);

// Sorts lists as SortSpritesByPriority does. The order depends on the
// priorities alone, and a scene mostly gives the same ones frame after
// frame: a sorter keeps the priorities of the last list it sorted (bit for
// bit) and their order, and puts a list of the same priorities in that
// order without sorting. A drawing pass keeps a sorter of its own, so that
// the passes of a frame do not undo each other's.
class SpriteSorter {
 public:
  void Sort(std::vector<Sprite>* sprites);

  struct Key {
    double priority;
    size_t place;
  };

 private:
  std::vector<Key> keys_, spare_;
  std::vector<size_t> starts_;
  std::vector<Sprite> sorted_;
  std::vector<double> lastPriorities_, priorities_;
  bool lastInOrder_ = true;
};

class alignas(64) Node {
 public:
  Node() = default;
  // A root whose world transform is given and never recomputed.
  explicit Node(const Matrix& base) : has_transform_(true), has_base_transform_(true) { Hold(base); }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Sets one attribute from a key value in the document's units.
  void SetAttribute(Attribute attribute, double value) {
    switch (attribute) {
      case Attribute::kAlpha: alpha = value / 255; break;
      case Attribute::kColorR: color[0] = value / 255; break;
      case Attribute::kColorG: color[1] = value / 255; break;
      case Attribute::kColorB: color[2] = value / 255; break;
      case Attribute::kScaleX: scale.x = value / 100; break;
      case Attribute::kScaleY: scale.y = value / 100; break;
      case Attribute::kPositionX: position.x = value; break;
      case Attribute::kPositionY: position.y = value; break;
      case Attribute::kRotation: rotation = value * std::numbers::pi / 180; break;
    }
  }
  void SetAttribute(std::string_view name, double value);

  // Appends a child the node owns and returns it.
  Node* AddChild(std::unique_ptr<Node> child);
  // Appends a child in the state of a new Node and returns it. It reuses a
  // child dropped earlier when there is one, so laying out an animation
  // again and again makes no new nodes.
  Node* AddNewChild();
  // Swaps the child with the last one and drops it; not a child: no-op.
  // Dropped children are kept for AddNewChild until the node goes.
  void RemoveChild(const Node* child);
  void RemoveAllChildren();
  // Depth first, this node first; null when there is none.
  const Node* Find(std::string_view name) const;

  Matrix LocalNodeTransformMatrix() const;
  Matrix LocalImageTransformMatrix() const;
  // The held world transform, first computed for this node alone if none.
  Matrix TransformMatrix();
  // The same matrix for a reader that may not store it: the held one, or
  // one computed (with the parents') and not kept.
  Matrix WorldTransform() const;
  // Its first two columns: m00, m01, m10, m11, m20, m21.
  std::array<double, 6> WorldTransformColumns() const { return has_transform_ ? held_ : WorkedOutColumns(); }
  void UpdateTransformMatrix(bool recursive);
  void UpdateAttributes(bool recursive);
  // UpdateTransformMatrix(true) and UpdateAttributes(true) in one walk
  // (neither reads what the other writes), and with `sprites` also
  // AppendSprites(sprites) after them.
  void FinishLayout(std::vector<Sprite>* sprites);
  void ApplyVelocity(double dt);
  // The sprites of the subtree, a parent before its children; a node of
  // absolute opacity 0 or less gives none for its whole subtree.
  void AppendSprites(std::vector<Sprite>* out) const;
  // The sprite of the node's cell as the lists have it; the node must show
  // a cell.
  Sprite ListedSprite() const { return Sprite{this, sprite->srcPath, sprite->srcRect, abs_priority_}; }
  // Appends ListedSprite() to the list, written in its place.
  void ListSpriteIn(std::vector<Sprite>* out) const {
    Sprite& s = out->emplace_back();
    s.node = this;
    s.srcPath = sprite->srcPath;
    s.srcRect = sprite->srcRect;
    s.absPriority = abs_priority_;
  }

 private:
  // What drawing a sprite reads of its node, in the node's first two cache
  // lines: the held world transform's first two columns (m00, m01, m10,
  // m11, m20, m21; the third column is kept apart) and whether it is held,
  // the absolute colour and opacity, the blend type, and the node's own
  // scale and rotation. (The sort reads the sprite's copy of the absolute
  // priority.)
  std::array<double, 6> held_{1, 0, 0, 1, 0, 0};
  std::array<double, 3> abs_color_{0, 0, 0};
  double abs_alpha_ = 1;
  int32_t depth_ = 0;  // nodes, 320 bytes each, never make a deeper tree
  bool has_transform_ = false;
  bool has_base_transform_ = false;
  // The held transform's third column is not (+0, +0, 1) and lies in
  // odd_column_ (local transforms and their products have that column).
  bool has_odd_column_ = false;

 public:
  // The blend type and the names point into the animation's document (or
  // other text that outlives the node's use).
  std::string_view blendType;
  Point scale{1, 1};
  double rotation = 0;

  // The rest of what a layout writes and reads.
  Point position;
  double alpha = 1;
  std::array<double, 3> color{0, 0, 0};
  double priority = 0;
  CellSlot sprite;
  std::array<int64_t, 2> center{0, 0};
  std::string_view name;
  // Set on the root of an emitted animation (the emitter's depth); the
  // nodes below take it over in UpdateAttributes.
  int64_t rootDepth = 0;
  // Read by ApplyVelocity, on roots of emitted animations.
  Point velocity;

  Node* parent() const { return parent_; }
  ChildList children() const { return kids_ ? ChildList(kids_->nodes.data(), kids_->live) : ChildList(nullptr, 0); }
  int64_t depth() const { return depth_; }
  const std::array<double, 3>& absColor() const { return abs_color_; }
  double absAlpha() const { return abs_alpha_; }
  double absPriority() const { return abs_priority_; }
  bool hasTransform() const { return has_transform_; }
  // Asks the processor to fetch what drawing the node's sprite reads.
  void PrefetchForDrawing() const {
    __builtin_prefetch(held_.data());
    __builtin_prefetch(reinterpret_cast<const char*>(held_.data()) + 64);
  }

 private:
  // Puts the node back to the state of a new Node, keeping its spares.
  void Renew();
  // WorldTransformColumns of a node that holds no transform.
  std::array<double, 6> WorkedOutColumns() const;
  // The local transform the world transform is made from: the image
  // cell's when the node shows one with an image id, else the node's.
  Matrix LocalTransform() const;
  // Holds local x the parent's held transform; the parent holds one.
  void HoldUnderParent(const Matrix& local);
  // What UpdateAttributes sets under a parent.
  struct Inherited;
  void Inherit(const Inherited& from);
  std::vector<Sprite>* ListSprite(std::vector<Sprite>* sprites) const;
  // FinishLayout of the children, for a node finished itself.
  void FinishChildren(std::vector<Sprite>* sprites);
  // Asks the processor to fetch the node's memory into the cache for writing.
  static void Prefetch(const Node& node);
  // Holds m as the world transform.
  void Hold(const Matrix& m);
  // The held matrix; only with has_transform_.
  Matrix Held() const;
  // Holds local x the held transform of a parent (its first two columns
  // `p`) when both have the third column (+0, +0, 1) and the product has it
  // too, bit for bit as Multiply makes it; false, holding nothing, when that
  // needs the whole product.
  bool HoldPlainProduct(const Matrix& local, const std::array<double, 6>& p);

  // The children, nodes[0, live), and after them the dropped children kept
  // for AddNewChild; made for the first child, so a leaf holds no list.
  // Dropping all children and taking them back in their order, as each
  // layout does, moves no node.
  struct Kids {
    std::vector<std::unique_ptr<Node>> nodes;
    size_t live = 0;
  };
  Kids& kids();

  Node* parent_ = nullptr;
  std::unique_ptr<Kids> kids_;
  std::unique_ptr<std::array<double, 3>> odd_column_;
  double abs_priority_ = 0;
};

}  // namespace tessivo
