// Rectangle packing for the square pages of the texture atlas.
//
// A Page hands out rectangles of its side x side area and takes them back.
// It is a binary tree of rectangles: an allocation cuts the first free leaf
// that fits (depth first) into the requested part and a remainder, choosing
// the cut that leaves the squarer remainder; freeing merges free siblings
// back into their parent. A page grows by doubling its side: either the free
// rectangles along the right and bottom edges are stretched, or, when a used
// rectangle touches one of those edges, the old tree moves into the
// upper-left corner of a new, larger root. Every node keeps bounds of the
// free leaves below it, so the search skips the subtrees that cannot hold
// the rectangle and still finds the leaf a node-by-node walk would.
//
//   Page page = NewPage(1024, 4096);
//   Node* node = page.Alloc(w, h);
//   for (int n = 1; node == nullptr && page.Extend(n); ++n) {
//     node = page.Alloc(w, h);
//     node ? page.CommitExtension() : page.RollbackExtension();
//   }
//
// A node handed out by Alloc keeps its place and size until it is passed to
// Free; it must be freed at most once (the merge may destroy it). The packer
// takes no lock: its caller serialises every call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace veskel::packing {

// The smallest width and height that can be allocated.
inline constexpr int minSize = 1;

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

// One rectangle of a page's tree: a leaf (free or used) or a split node whose
// two children tile it side by side or one above the other.
class Node {
 public:
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  int x() const { return x_; }
  int y() const { return y_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool used() const { return used_; }
  Node* parent() const { return parent_; }
  Node* child0() const { return child0_.get(); }
  Node* child1() const { return child1_.get(); }
  Rect Region() const { return {x_, y_, width_, height_}; }

 private:
  friend class Page;
  Node(int x, int y, int width, int height, Node* parent)
      : x_(x), y_(y), width_(width), height_(height), parent_(parent) {
    UpdateFreeBounds();
  }

  // Sets the free-space bounds of this node from its own state (a leaf) or
  // from its children's bounds (a split node). True when they changed.
  bool UpdateFreeBounds();
  // Whether a free leaf of at least width x height may lie in the subtree;
  // false means none does.
  bool MayHold(int width, int height) const {
    return width <= freeWidth_ && height <= freeHeight_ && std::min(width, height) <= freeShortSide_ &&
           static_cast<int64_t>(width) * height <= freeArea_;
  }

  int x_;
  int y_;
  int width_;
  int height_;
  bool used_ = false;
  // The largest width, height, shorter side and area of the free leaves of
  // the subtree (each taken over all of them, so they may come from
  // different leaves); 0 when every leaf is used. The search skips a subtree
  // these rule out.
  int freeWidth_ = 0;
  int freeHeight_ = 0;
  int freeShortSide_ = 0;
  int64_t freeArea_ = 0;
  Node* parent_;
  std::unique_ptr<Node> child0_;
  std::unique_ptr<Node> child1_;
};

class Page {
 public:
  Page(Page&& other) noexcept;
  Page& operator=(Page&& other) noexcept;
  ~Page();

  int Size() const { return size_; }
  // True when nothing is handed out and the tree is a single free leaf.
  bool IsEmpty() const;
  // A used leaf of exactly width x height, or nullptr when nothing fits.
  Node* Alloc(int width, int height);
  void Free(Node* node);

  // Doubles the side count times. True leaves the extension pending until
  // CommitExtension or RollbackExtension; false (the page would pass its
  // limit) changes nothing.
  bool Extend(int count);
  void CommitExtension();
  // Puts the page back exactly as it was before the pending Extend, provided
  // the Alloc in between failed.
  void RollbackExtension();

  // The tree's root, nullptr until the first Alloc.
  const Node* root() const { return root_.get(); }

 private:
  friend Page NewPage(int initSize, int maxSize);
  Page(int initSize, int maxSize) : size_(initSize), maxSize_(maxSize) {}

  // A node's width and height before a stretch.
  struct Stretched {
    Node* node;
    int width;
    int height;
  };
  // What RollbackExtension needs to undo the pending Extend.
  struct Extension {
    int oldSize;
    bool hadRoot;
    // Set by a regrowth: the root in force before it.
    bool regrown = false;
    std::vector<Stretched> stretched;
  };

  void DestroyTree();
  // Marks n used when it is exactly width x height, or splits it.
  Node* Take(Node* n, int width, int height);
  void Stretch(Extension& ext, int newSize);
  // The free-space bounds of n and of its ancestors, after n changed.
  static void UpdateFreeBoundsUpward(Node* n);
  // The bounds of the stretched nodes, in reverse walk order: a node's
  // stretched descendants come after it in the walk.
  static void UpdateStretchedFreeBounds(const std::vector<Stretched>& stretched);
  void Regrow(int newSize);

  std::unique_ptr<Node> root_;
  int size_;
  int maxSize_;
  std::optional<Extension> rollbackExtension_;
};

// A page of side initSize, without a root, that may grow up to maxSize.
Page NewPage(int initSize, int maxSize);

}  // namespace veskel::packing
