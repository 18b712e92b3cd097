/*
 * Checks the packer in four ways: scripts whose final tree is compared as text, random churn
 * checked against geometric rules, a lockstep run beside a simple reference packer, and misuse
 * that must raise base::Panic. Dump turns a tree into one string, so a test can compare a whole
 * layout, free leaves included, in a single assertion. Violation and ExpectSound check the tree
 * between steps, also while an extension is pending. The tests hold raw Node pointers beside a
 * copy of each region taken at allocation, so a node that moves or changes size shows up as a
 * difference. A pointer must be dropped once its node is passed to Free, because merging may
 * destroy the node.
 */
#include "veskel/internal/packing/packing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal.h"

namespace veskel::packing {
namespace {

// The tree in depth-first order: "x,y,w,h" with "U" for a used leaf and the
// two children of a split node in brackets.
std::string Dump(const Node* n) {
  std::string s = std::to_string(n->x()) + "," + std::to_string(n->y()) + "," + std::to_string(n->width()) + "," +
                  std::to_string(n->height());
  // The mark goes before any bracket, so a used split node, which breaks the tree's rules, would
  // still show in the text.
  if (n->used()) s += "U";
  if (n->child0() != nullptr || n->child1() != nullptr) {
    // A missing child prints as "-", so a half-split node stays readable in Violation's message
    // instead of looking like a leaf.
    s += "[" + (n->child0() ? Dump(n->child0()) : "-") + " " + (n->child1() ? Dump(n->child1()) : "-") + "]";
  }
  return s;
}

// "none" differs from the text of a single free root. IsEmpty is true for both, so only the text
// shows whether a root was made.
std::string Dump(const Page& page) { return page.root() ? Dump(page.root()) : "none"; }

// The first broken invariant of the tree, or "": children tile their parent
// exactly and link back to it, every node lies inside the page, only leaves
// are used.
std::string Violation(const Node* n, int size) {
  // A side below 1 is an error because Take never leaves an empty remainder. When the width
  // already matches, the side-by-side cut scores Squareness(0, h) = 0 while the other cut scores
  // above 0 and wins; an exact height works the same way round.
  if (n->x() < 0 || n->y() < 0 || n->width() < 1 || n->height() < 1 || n->x() + n->width() > size ||
      n->y() + n->height() > size) {
    return "outside the page: " + Dump(n);
  }
  const Node* a = n->child0();
  const Node* b = n->child1();
  // Once this has passed, a null child0 implies a null child1, so the next line can take the node
  // for a leaf by looking at one child.
  if ((a == nullptr) != (b == nullptr)) return "a single child: " + Dump(n);
  if (a == nullptr) return "";
  if (n->used()) return "a used split node: " + Dump(n);
  // Parent links carry the packer's traversals, its merging and its upward bound updates, so a
  // wrong link would send those into the wrong subtree.
  if (a->parent() != n || b->parent() != n) return "a child not linked to its parent: " + Dump(n);
  // Both tilings need child0 in the parent's upper-left corner. Side by side, the children share
  // the full height and their widths add up to the parent's; the second form is the same with the
  // axes swapped.
  const bool besideEachOther = a->x() == n->x() && a->y() == n->y() && b->y() == n->y() &&
                               a->height() == n->height() && b->height() == n->height() &&
                               b->x() == a->x() + a->width() && a->width() + b->width() == n->width();
  const bool aboveEachOther = a->x() == n->x() && a->y() == n->y() && b->x() == n->x() &&
                              a->width() == n->width() && b->width() == n->width() &&
                              b->y() == a->y() + a->height() && a->height() + b->height() == n->height();
  if (!besideEachOther && !aboveEachOther) return "children that do not tile: " + Dump(n);
  // child1 is checked only when child0's subtree has no fault, so the report is the earliest one
  // in depth-first order.
  std::string v = Violation(a, size);
  return v.empty() ? Violation(b, size) : v;
}

void ExpectSound(const Page& page) {
  if (page.root() == nullptr) return;
  // Undoing a regrowth lifts the old root out of the larger tree. If its parent link were not
  // cleared, a later Free or bounds update would climb into a destroyed node.
  EXPECT_EQ(page.root()->parent(), nullptr);
  EXPECT_EQ(Violation(page.root(), page.Size()), "");
}

// The comparisons are strict, so rectangles that share an edge do not overlap: with a at x 0,
// width 100, and b at x 100, the test 100 < 100 fails.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// One step of a packer script. Alloc records its node (nullptr on failure)
// so that a later Free can name it by its index.
struct Op {
  // The kind decides what a and b mean: width and height for an Alloc, the index of an earlier
  // Alloc in a for a Free, and the number of doublings in a for an Extend.
  enum Kind { kAlloc, kFree, kExtend, kCommit, kRollback } kind;
  int a = 0;
  int b = 0;
  bool ok = true;  // Alloc gave a node, Extend returned true
};
Op Alloc(int w, int h, bool ok = true) { return {Op::kAlloc, w, h, ok}; }
// The index counts the script's Alloc steps from 0, failed ones included, since those are recorded
// too. It must name one that succeeded and has not been freed yet.
Op Free(int index) { return {Op::kFree, index}; }
Op Extend(int count, bool ok = true) { return {Op::kExtend, count, 0, ok}; }
Op Commit() { return {Op::kCommit}; }
Op Rollback() { return {Op::kRollback}; }

struct Allocated {
  Node* node;
  // Copied when the node was handed out; comparing it with the node's present region is what
  // reveals a move or a resize.
  Rect region;
};

// Runs a script, checking each step's result, the tree after each step, and
// that no live allocation has moved or changed size.
void RunScript(Page& page, const std::vector<Op>& ops, std::vector<Allocated>& allocs) {
  // A failed ASSERT returns from this function only, so the calling test still goes on to its own
  // final comparisons. The trace adds the step number to failures reported inside the loop.
  for (size_t i = 0; i < ops.size(); ++i) {
    const Op& op = ops[i];
    SCOPED_TRACE("step " + std::to_string(i));
    switch (op.kind) {
      case Op::kAlloc: {
        Node* n = page.Alloc(op.a, op.b);
        ASSERT_EQ(n != nullptr, op.ok);
        if (n != nullptr) {
          EXPECT_TRUE(n->used());
          EXPECT_EQ(n->width(), op.a);
          EXPECT_EQ(n->height(), op.b);
          EXPECT_EQ(n->child0(), nullptr);
        }
        // A failure is recorded as well, with a null node and an empty rectangle, to keep later
        // indices in step with the script.
        allocs.push_back({n, n ? n->Region() : Rect{}});
        break;
      }
      case Op::kFree:
        page.Free(allocs[op.a].node);
        // The merge in Free may have destroyed the node, and the loop after the switch reads every
        // node that is not null.
        allocs[op.a].node = nullptr;
        break;
      case Op::kExtend:
        // This stops the script on a mismatch, because a following Commit or Rollback without a
        // pending extension would be fatal and hide the real cause.
        ASSERT_EQ(page.Extend(op.a), op.ok);
        break;
      case Op::kCommit:
        page.CommitExtension();
        break;
      case Op::kRollback:
        page.RollbackExtension();
        break;
    }
    // This runs after an Extend that is still pending too. The page already reports the new side
    // then, so the stretched or regrown tree is measured against that.
    ExpectSound(page);
    for (const Allocated& a : allocs) {
      if (a.node == nullptr) continue;
      EXPECT_TRUE(a.node->used());
      EXPECT_EQ(a.node->Region(), a.region);
    }
  }
}

struct LayoutCase {
  const char* name;
  int initSize;
  int maxSize;
  std::vector<Op> ops;
  int wantSize;
  std::string wantTree;
  bool wantEmpty;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, Script) {
  const LayoutCase& c = GetParam();
  Page page = NewPage(c.initSize, c.maxSize);
  std::vector<Allocated> allocs;
  RunScript(page, c.ops, allocs);
  EXPECT_EQ(page.Size(), c.wantSize);
  EXPECT_EQ(Dump(page), c.wantTree);
  EXPECT_EQ(page.IsEmpty(), c.wantEmpty);
}

// The strip and block of a 1024 page after a 100 x 50 allocation.
const std::string kAfter100x50 = "0,0,1024,1024[0,0,1024,50[0,0,100,50U 100,0,924,50] 0,50,1024,974]";

// Must stay below kAfter100x50, as both are initialised at run time in order of definition. For
// 100 x 50 in 1024 x 1024, the remainders score 924/1024 = 0.90 beside and 974/1024 = 0.95 below,
// so a 1024 x 50 strip is cut first and then divided. For 5 x 5 in 10 x 10 both score 0.5, and the
// tie goes side by side. The huge count is refused at the 21st doubling: 1024 times 2 to the 21st
// is 2147483648, one more than INT_MAX.
const LayoutCase kLayoutCases[] = {
    {"NewPageHasNoRoot", 1024, 4096, {}, 1024, "none", true},
    {"WholePageIsTheRoot", 1024, 4096, {Alloc(1024, 1024)}, 1024, "0,0,1024,1024U", false},
    {"StripOnTopThenSideBySide", 1024, 4096, {Alloc(100, 50)}, 1024, kAfter100x50, false},
    {"TieSplitsSideBySide", 10, 10, {Alloc(5, 5)}, 10, "0,0,10,10[0,0,5,10[0,0,5,5U 0,5,5,5] 5,0,5,10]", false},
    {"TooBigGivesNoneAndAFreeRoot", 1024, 4096, {Alloc(1025, 1, false), Alloc(1, 1025, false)}, 1024,
     "0,0,1024,1024", true},
    {"FirstFitIsTheStripRemainder",
     1024,
     4096,
     {Alloc(100, 50), Alloc(100, 50)},
     1024,
     "0,0,1024,1024[0,0,1024,50[0,0,100,50U 100,0,924,50[100,0,100,50U 200,0,824,50]] 0,50,1024,974]",
     false},
    {"TooTallForTheStripGoesBelow",
     1024,
     4096,
     {Alloc(100, 50), Alloc(200, 100)},
     1024,
     "0,0,1024,1024[0,0,1024,50[0,0,100,50U 100,0,924,50] "
     "0,50,1024,974[0,50,1024,100[0,50,200,100U 200,50,824,100] 0,150,1024,874]]",
     false},
    {"FreeingTheOnlyAllocationMergesToTheRoot", 1024, 4096, {Alloc(100, 50), Free(0)}, 1024, "0,0,1024,1024", true},
    {"FreeingOneSiblingKeepsTheSplit",
     1024,
     4096,
     {Alloc(100, 50), Alloc(100, 50), Free(0)},
     1024,
     "0,0,1024,1024[0,0,1024,50[0,0,100,50 100,0,924,50[100,0,100,50U 200,0,824,50]] 0,50,1024,974]",
     false},
    {"FreeingBothSiblingsMergesUpward",
     1024,
     4096,
     {Alloc(100, 50), Alloc(100, 50), Free(0), Free(1)},
     1024,
     "0,0,1024,1024",
     true},
    {"MergeStopsBelowAUsedSibling",
     1024,
     4096,
     {Alloc(100, 50), Alloc(200, 100), Free(0)},
     1024,
     "0,0,1024,1024[0,0,1024,50 0,50,1024,974[0,50,1024,100[0,50,200,100U 200,50,824,100] 0,150,1024,874]]",
     false},
    {"ExtendStretchesTheEdgeNodes",
     1024,
     4096,
     {Alloc(100, 50), Extend(1)},
     2048,
     "0,0,2048,2048[0,0,2048,50[0,0,100,50U 100,0,1948,50] 0,50,2048,1998]",
     false},
    {"RollbackUndoesTheStretch",
     1024,
     4096,
     {Alloc(100, 50), Alloc(1500, 1500, false), Extend(1), Alloc(2000, 2000, false), Rollback(),
      Alloc(1500, 1500, false)},
     1024,
     kAfter100x50,
     false},
    {"StretchMakesRoomForWhatDidNotFit",
     1024,
     4096,
     {Alloc(100, 50), Alloc(1500, 1500, false), Extend(1), Alloc(1500, 1500), Commit()},
     2048,
     "0,0,2048,2048[0,0,2048,50[0,0,100,50U 100,0,1948,50] "
     "0,50,2048,1998[0,50,1500,1998[0,50,1500,1500U 0,1550,1500,498] 1500,50,548,1998]]",
     false},
    {"UsedNodeOnTheEdgeRegrowsTheRoot",
     1024,
     4096,
     {Alloc(1024, 50), Extend(1)},
     2048,
     "0,0,2048,2048[0,0,1024,2048[0,0,1024,1024[0,0,1024,50U 0,50,1024,974] 0,1024,1024,1024] 1024,0,1024,2048]",
     false},
    {"RollbackRestoresTheOldRoot",
     1024,
     4096,
     {Alloc(1024, 50), Extend(1), Alloc(2048, 2048, false), Rollback()},
     1024,
     "0,0,1024,1024[0,0,1024,50U 0,50,1024,974]",
     false},
    {"RegrownTreeMergesBackWhenEmptied",
     1024,
     4096,
     {Alloc(1024, 50), Extend(1), Alloc(1024, 2048), Commit(), Free(0), Free(1)},
     2048,
     "0,0,2048,2048",
     true},
    {"LimitAllowsTwoDoublings",
     1024,
     4096,
     {Extend(1), Rollback(), Extend(2), Rollback(), Extend(3, false)},
     1024,
     "none",
     true},
    {"PageAtItsLimitRefusesEveryExtend", 4096, 4096, {Extend(1, false), Extend(2, false)}, 4096, "none", true},
    {"HugeCountIsRefusedNotWrapped",
     1024,
     INT_MAX,
     {Alloc(10, 10), Extend(22, false), Extend(INT_MAX, false)},
     1024,
     "0,0,1024,1024[0,0,10,1024[0,0,10,10U 0,10,10,1014] 10,0,1014,1024]",
     false},
    {"ExtendWithoutRootOnlyChangesTheSize", 1024, 4096, {Extend(1), Commit()}, 2048, "none", true},
    {"FirstAllocAfterExtendMakesARootOfTheNewSize",
     1024,
     4096,
     {Extend(1), Alloc(2048, 2048), Commit()},
     2048,
     "0,0,2048,2048U",
     false},
    // The failed Alloc after extending a rootless page makes a root of the
    // extended side; the rollback drops it, or the page would hand out
    // rectangles beyond its side.
    {"RollbackOfARootlessPageDropsTheRootItMade",
     1024,
     4096,
     {Extend(1), Alloc(4096, 4096, false), Rollback(), Alloc(2000, 2000, false)},
     1024,
     "0,0,1024,1024",
     true},
};

// The lambda makes the case name the test's suffix. GoogleTest requires such names to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Packing, LayoutTest, testing::ValuesIn(kLayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(PageTest, AllocOfTheWholePageReturnsTheRootItself) {
  Page page = NewPage(512, 512);
  Node* n = page.Alloc(512, 512);
  // The request equals the root's size, so Take marks the root used without cutting it.
  EXPECT_EQ(n, page.root());
  EXPECT_EQ(n->Region(), (Rect{0, 0, 512, 512}));
  // With its only leaf used, the root's free bounds are all 0, so even 1 x 1 is ruled out at the
  // root.
  EXPECT_EQ(page.Alloc(1, 1), nullptr);
}

TEST(PageTest, MovedPageKeepsItsTreeAndPendingExtension) {
  Page from = NewPage(1024, 4096);
  Node* n = from.Alloc(100, 50);
  ASSERT_TRUE(from.Extend(1));
  // Nodes point at each other and not at their Page, and the move passes on the root pointer
  // without copying nodes. So n and the node pointers in the pending extension stay valid.
  Page page = std::move(from);
  // Reading the moved-from page is deliberate: its root was a unique_ptr, which is null after the
  // move.
  EXPECT_EQ(from.root(), nullptr);
  page.RollbackExtension();
  EXPECT_EQ(Dump(page), kAfter100x50);
  page.Free(n);
  EXPECT_TRUE(page.IsEmpty());
  // Move assignment tears down the old tree before it takes over the new page's root and side, so
  // n must not be used after this line.
  page = NewPage(16, 16);
  EXPECT_EQ(page.Size(), 16);
  EXPECT_EQ(page.root(), nullptr);
}

// Random allocations, frees and extensions against the tree's invariants:
// live rectangles never move, never overlap, and a rollback leaves the tree
// exactly as it was.
TEST(PageTest, RandomChurnKeepsTheTreeSound) {
  // The fixed seed makes a failure repeatable with the same standard library; the distributions
  // may give other numbers in another one.
  std::mt19937 rng(12345);
  Page page = NewPage(64, 1024);
  std::vector<Allocated> live;
  auto rand = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    Node* added = nullptr;
    // About one step in three frees. The emptiness test must come first, since an empty list would
    // ask for an index between 0 and -1.
    if (!live.empty() && rand(0, 2) == 0) {
      const size_t i = static_cast<size_t>(rand(0, static_cast<int>(live.size()) - 1));
      page.Free(live[i].node);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      const int w = rand(1, 40);
      const int h = rand(1, 40);
      Node* n = page.Alloc(w, h);
      // Each rollback returns to the old side, so count has to rise to reach a larger one: from 64
      // the tries are 128, 256, 512 and 1024. Then Extend refuses and the rectangle is given up.
      for (int count = 1; n == nullptr; ++count) {
        // Taken after a failed Alloc, which has already made the root, so the rollback is compared
        // with a real tree and not with "none".
        const std::string before = Dump(page);
        const int size = page.Size();
        if (!page.Extend(count)) break;
        n = page.Alloc(w, h);
        if (n != nullptr) {
          page.CommitExtension();
        } else {
          page.RollbackExtension();
          ASSERT_EQ(Dump(page), before);
          ASSERT_EQ(page.Size(), size);
        }
      }
      if (n != nullptr) live.push_back({n, n->Region()});
      added = n;
    }
    ExpectSound(page);
    // A new rectangle may only take free space; an extension may only grow
    // free nodes, so every live rectangle keeps its place.
    for (size_t i = 0; i < live.size(); ++i) {
      ASSERT_EQ(live[i].node->Region(), live[i].region);
      // Comparing just the newest rectangle, which is last in the list, is enough: older pairs
      // were compared when the later of the two was added, and the line above shows that neither
      // has moved since. The bound on i keeps it from being compared with itself.
      if (added != nullptr && i + 1 < live.size()) {
        ASSERT_FALSE(Overlap(live[i].region, live.back().region)) << "overlapping rectangles";
      }
    }
  }
  EXPECT_EQ(page.IsEmpty(), live.empty());
  // Freeing one node may destroy others by merging, but a merge happens only where neither subtree
  // has a used leaf, so the pointers still to be visited stay valid.
  for (const Allocated& a : live) page.Free(a.node);
  EXPECT_TRUE(page.IsEmpty());
  EXPECT_EQ(Dump(page), "0,0," + std::to_string(page.Size()) + "," + std::to_string(page.Size()));
}

// A plain transcription of the packer: every search walks the tree node by
// node, with no bookkeeping of free space. The page must place every
// rectangle exactly where this one does.
class ReferencePage {
 public:
  ReferencePage(int size, int maxSize) : size_(size), maxSize_(maxSize) {}

  // The index of the allocated node, or -1 when nothing fits.
  int Alloc(int width, int height) {
    if (root_ < 0) root_ = NewNode(0, 0, size_, size_, -1);
    return AllocIn(root_, width, height);
  }

  void Free(int n) {
    // The children of a merged parent are only unlinked; they stay in nodes_, so the indices of
    // other nodes do not shift. The recursion then treats the parent as a freed leaf and tries the
    // next level up.
    nodes_[n].used = false;
    const int p = nodes_[n].parent;
    if (p < 0) return;
    if (CanFree(nodes_[p].child0) && CanFree(nodes_[p].child1)) {
      nodes_[p].child0 = nodes_[p].child1 = -1;
      Free(p);
    }
  }

  bool Extend(int count) {
    if (size_ >= maxSize_) return false;
    int64_t newSize = size_;
    // There is no early stop here, so count must be small enough for 64 bits. The test raises it
    // by one at a time and stops at the first refusal.
    for (int i = 0; i < count; ++i) newSize *= 2;
    if (newSize > maxSize_) return false;
    // A copy of the whole tree, taken before any change, so Rollback need not know whether the
    // tree was stretched or regrown.
    saved_ = {size_, root_, nodes_};
    std::vector<int> edge;
    bool regrow = false;
    // Returning true goes on into the children even for a node off the edges, where Page skips the
    // subtree. Returning false, at the first used node on an edge, ends the whole walk.
    if (root_ >= 0) Walk(root_, [&](int n) {
        const RefNode& r = nodes_[n];
        if (r.x + r.w < size_ && r.y + r.h < size_) return true;
        if (r.used) {
          regrow = true;
          return false;
        }
        edge.push_back(n);
        return true;
      });
    const int ns = static_cast<int>(newSize);
    if (regrow) {
      const int old = root_;
      root_ = NewNode(0, 0, ns, ns, -1);
      const int left = NewNode(0, 0, size_, ns, root_);
      const int right = NewNode(size_, 0, ns - size_, ns, root_);
      nodes_[root_].child0 = left;
      nodes_[root_].child1 = right;
      nodes_[left].child0 = old;
      nodes_[old].parent = left;
      // Since C++17 the right side of an assignment is evaluated first, so nodes_[left] is looked
      // up after NewNode, whose push_back may move the vector.
      nodes_[left].child1 = NewNode(0, size_, size_, ns - size_, left);
    } else {
      for (int n : edge) {
        // Two separate tests, because a node in the lower-right corner grows both ways:
        // 0,50,1024,974 in a page of 1024 becomes 0,50,2048,1998. Both compare with the old side,
        // so size_ may change only after this loop.
        if (nodes_[n].x + nodes_[n].w == size_) nodes_[n].w += ns - size_;
        if (nodes_[n].y + nodes_[n].h == size_) nodes_[n].h += ns - size_;
      }
    }
    size_ = ns;
    return true;
  }

  // Valid only after an Extend that returned true. Indices of nodes made since then no longer name
  // anything. A commit needs no counterpart, since the next Extend simply overwrites the copy.
  void Rollback() {
    size_ = saved_.size;
    root_ = saved_.root;
    nodes_ = saved_.nodes;
  }

  int Size() const { return size_; }
  Rect Region(int n) const { return {nodes_[n].x, nodes_[n].y, nodes_[n].w, nodes_[n].h}; }

  // The same text as Dump of a Page.
  std::string Dump() const { return root_ < 0 ? "none" : DumpNode(root_); }

 private:
  struct RefNode {
    int x, y, w, h;
    bool used;
    // Indices into nodes_, with -1 for none. The two children are set and cleared together, so
    // testing child0 is enough to tell a leaf.
    int parent, child0, child1;
  };
  struct Saved {
    int size = 0;
    int root = -1;
    std::vector<RefNode> nodes;
  };

  int NewNode(int x, int y, int w, int h, int parent) {
    nodes_.push_back({x, y, w, h, false, parent, -1, -1});
    return static_cast<int>(nodes_.size()) - 1;
  }

  int AllocIn(int n, int width, int height) {
    // Only the node's own size and use are tested, so a subtree full of used leaves is still
    // searched. Page skips it by its bounds, and both must end at the same leaf.
    if (width > nodes_[n].w || height > nodes_[n].h || nodes_[n].used) return -1;
    if (nodes_[n].child0 >= 0) {
      const int got = AllocIn(nodes_[n].child0, width, height);
      // child1 is searched only when child0's subtree has no room; this order is what makes the
      // chosen leaf the first in depth-first order.
      return got >= 0 ? got : AllocIn(nodes_[n].child1, width, height);
    }
    if (nodes_[n].w == width && nodes_[n].h == height) {
      nodes_[n].used = true;
      return n;
    }
    // Copied by value: a reference would dangle once NewNode's push_back moved the vector.
    const RefNode r = nodes_[n];
    const auto square = [](int a, int b) -> double {
      if (a == 0 && b == 0) return 0;
      return a <= b ? static_cast<double>(a) / b : static_cast<double>(b) / a;
    };
    int c0, c1;
    // The comparison must keep ties side by side, as Page::Take does, or the layouts part. For 3 x
    // 2 in 16 x 16 it is 13/16 = 0.81 against 14/16 = 0.875, so the strip 16 x 2 is cut first.
    if (square(r.w - width, r.h) >= square(r.w, r.h - height)) {
      c0 = NewNode(r.x, r.y, width, r.h, n);
      c1 = NewNode(r.x + width, r.y, r.w - width, r.h, n);
    } else {
      c0 = NewNode(r.x, r.y, r.w, height, n);
      c1 = NewNode(r.x, r.y + height, r.w, r.h - height, n);
    }
    nodes_[n].child0 = c0;
    nodes_[n].child1 = c1;
    // c0 already matches the request in one direction, so at most one more cut follows before the
    // exact fit is marked used.
    return AllocIn(c0, width, height);
  }

  bool CanFree(int n) const {
    if (nodes_[n].used) return false;
    if (nodes_[n].child0 < 0) return true;
    return CanFree(nodes_[n].child0) && CanFree(nodes_[n].child1);
  }

  // Visits n, then child0's subtree, then child1's; f returning false stops.
  template <typename F>
  bool Walk(int n, const F& f) {
    // A false from f passes up through every && on the way back, so no further node is visited.
    if (!f(n)) return false;
    if (nodes_[n].child0 < 0) return true;
    return Walk(nodes_[n].child0, f) && Walk(nodes_[n].child1, f);
  }

  std::string DumpNode(int n) const {
    const RefNode& r = nodes_[n];
    std::string s = std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
                    std::to_string(r.h);
    if (r.used) s += "U";
    if (r.child0 >= 0) s += "[" + DumpNode(r.child0) + " " + DumpNode(r.child1) + "]";
    return s;
  }

  int size_;
  int maxSize_;
  int root_ = -1;
  std::vector<RefNode> nodes_;
  Saved saved_;
};

// Random workloads of the atlas's kind (allocation with growth by 1, 2, ...
// doublings, frees of random live rectangles) run on both packers; after
// every allocation both give the same rectangle, and the trees stay the
// same node for node. The shapes range
// from slivers to squares so that free space of every form builds up.
TEST(PageTest, PlacesEveryRectangleWhereTheNodeByNodeSearchDoes) {
  struct Workload {
    // freeEvery is the average number of steps per free while something is live: 2 frees in about
    // half of them, 5 in a fifth.
    int initSize, maxSize, minSide, maxSide, freeEvery;
    unsigned seed;
  };
  const Workload workloads[] = {
      {64, 1024, 1, 40, 3, 1},     // small page, heavy churn
      {256, 4096, 3, 130, 4, 2},   // sprite-like sizes
      {1024, 8192, 1, 300, 2, 3},  // mostly freeing: merges everywhere
      {16, 16384, 1, 9, 5, 4},     // tiny rectangles: deep trees
  };
  for (const Workload& wl : workloads) {
    SCOPED_TRACE("seed " + std::to_string(wl.seed));
    std::mt19937 rng(wl.seed);
    auto rand = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Page page = NewPage(wl.initSize, wl.maxSize);
    ReferencePage ref(wl.initSize, wl.maxSize);
    // The same allocation as each packer knows it, so a free always hits the matching rectangle in
    // both.
    std::vector<std::pair<Node*, int>> live;
    for (int step = 0; step < 1500; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      if (!live.empty() && rand(0, wl.freeEvery - 1) == 0) {
        const size_t i = static_cast<size_t>(rand(0, static_cast<int>(live.size()) - 1));
        page.Free(live[i].first);
        ref.Free(live[i].second);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        const int w = rand(wl.minSide, wl.maxSide);
        // Three heights in four lie within 3 of the width, never below minSide but up to 3 above
        // maxSide. The rest are drawn independently, which brings in the slivers.
        const int h = rand(0, 3) == 0 ? rand(wl.minSide, wl.maxSide) : std::max(wl.minSide, w + rand(-3, 3));
        Node* n = page.Alloc(w, h);
        int r = ref.Alloc(w, h);
        for (int count = 1; n == nullptr; ++count) {
          const bool extended = page.Extend(count);
          // Both must agree on refusals too; otherwise one side would hold an extension that the
          // other lacks.
          ASSERT_EQ(extended, ref.Extend(count));
          if (!extended) break;
          n = page.Alloc(w, h);
          r = ref.Alloc(w, h);
          ASSERT_EQ(n != nullptr, r >= 0);
          if (n != nullptr) {
            page.CommitExtension();
          } else {
            page.RollbackExtension();
            ref.Rollback();
          }
        }
        // When the first Alloc succeeds the loop is skipped, and this is then the first check that
        // both packers found room.
        ASSERT_EQ(n != nullptr, r >= 0);
        if (n != nullptr) {
          ASSERT_EQ(n->Region(), ref.Region(r));
          live.emplace_back(n, r);
        }
      }
      ASSERT_EQ(page.Size(), ref.Size());
      // Writing out both trees costs time that grows with them, so it is done every 20th step. The
      // comparison after the loop covers the steps after 1480.
      if (step % 20 == 0) {
        ASSERT_EQ(Dump(page), ref.Dump());
      }
    }
    EXPECT_EQ(Dump(page), ref.Dump());
  }
}

struct PanicCase {
  const char* name;
  // A plain function pointer is enough, as the lambdas in the table capture nothing.
  void (*misuse)(Page&);
  const char* message;
};

// Each message identifies the check that must fire. In FreeOfASplitNode, the parent of the 100 x
// 50 node is the 1024 x 50 strip, which has two children, so Free stops at its leaf test.
const PanicCase kPanicCases[] = {
    {"ZeroWidth", [](Page& p) { p.Alloc(0, 5); }, "packing: width and height must > 0"},
    {"ZeroHeight", [](Page& p) { p.Alloc(5, 0); }, "packing: width and height must > 0"},
    {"NegativeWidth", [](Page& p) { p.Alloc(-1, 5); }, "packing: width and height must > 0"},
    {"FreeOfASplitNode",
     [](Page& p) { p.Free(p.Alloc(100, 50)->parent()); },
     "packing: can't free the node including children"},
    {"ExtendTwice",
     [](Page& p) {
       p.Extend(1);
       // The first call leaves its extension pending, and Extend tests for that before it looks at
       // the size, so this one stops although the page could still grow.
       p.Extend(1);
     },
     "packing: Extend cannot be called without rolling back or committing"},
    {"RollbackWithoutExtend", [](Page& p) { p.RollbackExtension(); },
     "packing: RollbackExtension cannot be called without Extend"},
    {"RollbackAfterCommit",
     [](Page& p) {
       p.Extend(1);
       p.CommitExtension();
       p.RollbackExtension();
     },
     "packing: RollbackExtension cannot be called without Extend"},
    {"CommitWithoutExtend", [](Page& p) { p.CommitExtension(); },
     "packing: CommitExtension cannot be called without Extend"},
    {"CommitAfterRollback",
     [](Page& p) {
       p.Extend(1);
       p.RollbackExtension();
       // A rollback clears the pending record just as a commit does, so nothing is left to commit.
       p.CommitExtension();
     },
     "packing: CommitExtension cannot be called without Extend"},
};

void PrintTo(const PanicCase& c, std::ostream* os) { *os << c.name; }

class PanicTest : public testing::TestWithParam<PanicCase> {};

TEST_P(PanicTest, StopsWithItsMessage) {
  Page page = NewPage(1024, 4096);
  EXPECT_THROW(
      {
        try {
          GetParam().misuse(page);
        } catch (const base::Panic& p) {
          EXPECT_EQ(p.message(), GetParam().message);
          // Rethrown so that EXPECT_THROW still sees the exception and checks its type; the inner
          // handler is there only to compare the message.
          throw;
        }
      },
      base::Panic);
}

INSTANTIATE_TEST_SUITE_P(Packing, PanicTest, testing::ValuesIn(kPanicCases),
                         [](const testing::TestParamInfo<PanicCase>& info) { return info.param.name; });

}  // namespace
}  // namespace veskel::packing
