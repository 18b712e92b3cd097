#include "veskel/internal/packing/packing.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/fatal.h"

namespace veskel::packing {
namespace {

// How square an a x b rectangle is: 1 for a square, 0 for a line.
double Squareness(int a, int b) {
  if (a == 0 && b == 0) return 0;
  if (a <= b) return static_cast<double>(a) / b;
  return static_cast<double>(b) / a;
}

bool IsLeaf(const Node* n) { return n->child0() == nullptr && n->child1() == nullptr; }
bool IsSplit(const Node* n) { return n->child0() != nullptr && n->child1() != nullptr; }

// The node after the subtree of n in depth-first order (child0's subtree
// before child1's), without leaving the subtree of top; nullptr at its end.
// The trees get thousands of levels deep on a page full of tiny rectangles,
// so every traversal follows parent links instead of recursing.
Node* NextAfterSubtree(Node* n, const Node* top) {
  while (n != top) {
    Node* p = n->parent();
    if (n == p->child0()) return p->child1();
    n = p;
  }
  return nullptr;
}

// True when no leaf of the subtree of top is used.
bool CanFree(Node* top) {
  for (Node* n = top; n != nullptr;) {
    if (n->used()) return false;
    n = IsSplit(n) ? n->child0() : NextAfterSubtree(n, top);
  }
  return true;
}

}  // namespace

bool Node::UpdateFreeBounds() {
  int w = 0;
  int h = 0;
  int shortSide = 0;
  int64_t area = 0;
  if (child0_ && child1_) {
    w = std::max(child0_->freeWidth_, child1_->freeWidth_);
    h = std::max(child0_->freeHeight_, child1_->freeHeight_);
    shortSide = std::max(child0_->freeShortSide_, child1_->freeShortSide_);
    area = std::max(child0_->freeArea_, child1_->freeArea_);
  } else if (!child0_ && !child1_ && !used_) {
    w = width_;
    h = height_;
    shortSide = std::min(width_, height_);
    area = static_cast<int64_t>(width_) * height_;
  }
  if (w == freeWidth_ && h == freeHeight_ && shortSide == freeShortSide_ && area == freeArea_) return false;
  freeWidth_ = w;
  freeHeight_ = h;
  freeShortSide_ = shortSide;
  freeArea_ = area;
  return true;
}

// Bounds unchanged at a node leave its ancestors' unchanged too.
void Page::UpdateFreeBoundsUpward(Node* n) {
  if (!n->UpdateFreeBounds()) return;
  for (Node* p = n->parent_; p != nullptr && p->UpdateFreeBounds(); p = p->parent_) {
  }
}

void Page::UpdateStretchedFreeBounds(const std::vector<Stretched>& stretched) {
  for (auto it = stretched.rbegin(); it != stretched.rend(); ++it) it->node->UpdateFreeBounds();
}

Page NewPage(int initSize, int maxSize) { return Page(initSize, maxSize); }

Page::Page(Page&& other) noexcept
    : root_(std::move(other.root_)),
      size_(other.size_),
      maxSize_(other.maxSize_),
      rollbackExtension_(std::exchange(other.rollbackExtension_, std::nullopt)) {}

Page& Page::operator=(Page&& other) noexcept {
  if (this != &other) {
    DestroyTree();
    root_ = std::move(other.root_);
    size_ = other.size_;
    maxSize_ = other.maxSize_;
    rollbackExtension_ = std::exchange(other.rollbackExtension_, std::nullopt);
  }
  return *this;
}

Page::~Page() { DestroyTree(); }

// Takes the tree apart node by node: letting unique_ptr destroy it would
// recurse once per level.
void Page::DestroyTree() {
  std::vector<std::unique_ptr<Node>> nodes;
  if (root_) nodes.push_back(std::move(root_));
  while (!nodes.empty()) {
    std::unique_ptr<Node> n = std::move(nodes.back());
    nodes.pop_back();
    if (n->child0_) nodes.push_back(std::move(n->child0_));
    if (n->child1_) nodes.push_back(std::move(n->child1_));
  }
}

bool Page::IsEmpty() const { return root_ == nullptr || (IsLeaf(root_.get()) && !root_->used_); }

Node* Page::Alloc(int width, int height) {
  if (width < minSize || height < minSize) base::Fatal("packing: width and height must > 0");
  if (!root_) root_.reset(new Node(0, 0, size_, size_, nullptr));

  // Depth first, the first free leaf that fits is taken. A subtree whose
  // free-space bounds rule the size out holds no such leaf (this covers a
  // node too small and a used leaf), so it is skipped whole: the search
  // finds the same leaf as a walk over every node would.
  Node* const root = root_.get();
  for (Node* n = root; n != nullptr;) {
    if (!n->MayHold(width, height)) {
      n = NextAfterSubtree(n, root);
      continue;
    }
    if (IsLeaf(n)) return Take(n, width, height);
    if (!IsSplit(n)) base::Fatal("packing: both two children must not be nil at alloc");
    n = n->child0_.get();
  }
  return nullptr;
}

// n is a free leaf at least width x height. The cut leaves the squarer of the
// two possible remainders (side by side on a tie); the requested part then
// fits exactly or is cut once more in the other direction.
Node* Page::Take(Node* n, int width, int height) {
  if (n->width_ == width && n->height_ == height) {
    n->used_ = true;
    UpdateFreeBoundsUpward(n);
    return n;
  }
  const double beside = Squareness(n->width_ - width, n->height_);
  const double below = Squareness(n->width_, n->height_ - height);
  if (beside >= below) {
    n->child0_.reset(new Node(n->x_, n->y_, width, n->height_, n));
    n->child1_.reset(new Node(n->x_ + width, n->y_, n->width_ - width, n->height_, n));
  } else {
    n->child0_.reset(new Node(n->x_, n->y_, n->width_, height, n));
    n->child1_.reset(new Node(n->x_, n->y_ + height, n->width_, n->height_ - height, n));
  }
  return Take(n->child0_.get(), width, height);
}

void Page::Free(Node* node) {
  for (;;) {
    if (!IsLeaf(node)) base::Fatal("packing: can't free the node including children");
    node->used_ = false;
    Node* parent = node->parent_;
    if (parent == nullptr) {
      node->UpdateFreeBounds();
      return;
    }
    if (!IsSplit(parent)) base::Fatal("packing: both two children must not be nil at Free: double free happened?");
    if (!CanFree(parent->child0_.get()) || !CanFree(parent->child1_.get())) {
      UpdateFreeBoundsUpward(node);
      return;
    }
    parent->child0_.reset();
    parent->child1_.reset();
    node = parent;
  }
}

bool Page::Extend(int count) {
  if (rollbackExtension_) base::Fatal("packing: Extend cannot be called without rolling back or committing");
  if (size_ >= maxSize_) return false;
  // 64-bit, and the doubling stops at the limit: a large count must not
  // overflow into a small side.
  int64_t newSize = size_;
  for (int i = 0; i < count; ++i) {
    newSize *= 2;
    if (newSize > maxSize_) return false;
  }

  Extension ext{.oldSize = size_, .hadRoot = root_ != nullptr};
  if (root_) {
    // The nodes on the right or bottom edge, in depth-first order. A node off
    // the edges has no descendant on them, so its subtree is skipped.
    Node* const root = root_.get();
    for (Node* n = root; n != nullptr;) {
      const bool onEdge = n->x_ + n->width_ >= size_ || n->y_ + n->height_ >= size_;
      if (onEdge && n->used_) {
        ext.regrown = true;
        break;
      }
      if (onEdge) ext.stretched.push_back({n, n->width_, n->height_});
      n = onEdge && IsSplit(n) ? n->child0_.get() : NextAfterSubtree(n, root);
    }
  }

  if (ext.regrown) {
    ext.stretched.clear();
    Regrow(static_cast<int>(newSize));
  } else {
    Stretch(ext, static_cast<int>(newSize));
  }
  size_ = static_cast<int>(newSize);
  rollbackExtension_ = std::move(ext);
  return true;
}

// Every free node along the right or bottom edge grows to the new edge; used
// nodes are never on those edges here, so none of them moves or grows.
void Page::Stretch(Extension& ext, int newSize) {
  const int grow = newSize - size_;
  for (const Stretched& s : ext.stretched) {
    Node* n = s.node;
    if (n->x_ + n->width_ == size_) n->width_ += grow;
    if (n->y_ + n->height_ == size_) n->height_ += grow;
  }
  UpdateStretchedFreeBounds(ext.stretched);
}

// The old tree becomes the upper-left corner of a newSize root: left holds
// it above a free block, right is a free full-height block.
void Page::Regrow(int newSize) {
  auto root = std::unique_ptr<Node>(new Node(0, 0, newSize, newSize, nullptr));
  root->child0_.reset(new Node(0, 0, size_, newSize, root.get()));
  root->child1_.reset(new Node(size_, 0, newSize - size_, newSize, root.get()));
  Node* left = root->child0_.get();
  root_->parent_ = left;
  left->child0_ = std::move(root_);
  left->child1_.reset(new Node(0, size_, size_, newSize - size_, left));
  left->UpdateFreeBounds();
  root->UpdateFreeBounds();
  root_ = std::move(root);
}

void Page::CommitExtension() {
  if (!rollbackExtension_) base::Fatal("packing: CommitExtension cannot be called without Extend");
  rollbackExtension_.reset();
}

void Page::RollbackExtension() {
  if (!rollbackExtension_) base::Fatal("packing: RollbackExtension cannot be called without Extend");
  Extension& ext = *rollbackExtension_;
  if (!ext.hadRoot) {
    // The failed Alloc after an extension of a rootless page made a free
    // root of the extended side; it must not outlive the extension.
    root_.reset();
  } else if (ext.regrown) {
    std::unique_ptr<Node> old = std::move(root_->child0_->child0_);
    old->parent_ = nullptr;
    root_ = std::move(old);
  } else {
    for (const Stretched& s : ext.stretched) {
      s.node->width_ = s.width;
      s.node->height_ = s.height;
    }
    UpdateStretchedFreeBounds(ext.stretched);
  }
  size_ = ext.oldSize;
  rollbackExtension_.reset();
}

}  // namespace veskel::packing
