#include "tessivo/node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <random>
#include <vector>

namespace tessivo {
namespace {

constexpr double kQuarter = std::numbers::pi / 2;

TEST(Node, SetAttributeConvertsFromDocumentUnits) {
  struct Case {
    const char* name;
    double value;
    Point position, scale;
    std::array<double, 3> color;
    double alpha, rotation;
  };
  const Case cases[] = {
      {"colorG", 255, {0, 0}, {1, 1}, {0, 1, 0}, 1, 0},
      {"colorR", -127.5, {0, 0}, {1, 1}, {-0.5, 0, 0}, 1, 0},
      {"rotation", 90, {0, 0}, {1, 1}, {0, 0, 0}, 1, kQuarter},
      {"scaleX", 50, {0, 0}, {0.5, 1}, {0, 0, 0}, 1, 0},
      {"positionY", -16, {0, -16}, {1, 1}, {0, 0, 0}, 1, 0},
      {"alpha", 127.5, {0, 0}, {1, 1}, {0, 0, 0}, 0.5, 0},
      {"opacity", 3, {0, 0}, {1, 1}, {0, 0, 0}, 1, 0},
      {"Alpha", 3, {0, 0}, {1, 1}, {0, 0, 0}, 1, 0},
  };
  for (const Case& c : cases) {
    Node n;
    n.SetAttribute(c.name, c.value);
    EXPECT_EQ(n.position.x, c.position.x) << c.name;
    EXPECT_EQ(n.position.y, c.position.y) << c.name;
    EXPECT_EQ(n.scale.x, c.scale.x) << c.name;
    EXPECT_EQ(n.scale.y, c.scale.y) << c.name;
    EXPECT_EQ(n.color, c.color) << c.name;
    EXPECT_EQ(n.alpha, c.alpha) << c.name;
    EXPECT_DOUBLE_EQ(n.rotation, c.rotation) << c.name;
  }
}

// A sprite node over a w x h cell.
Node* SpriteChild(Node& root, int64_t w, int64_t h) {
  Node* n = root.AddChild(std::make_unique<Node>());
  n->sprite = SpriteCell{"cell", {0, 0, w, h}};
  return n;
}

TEST(Node, ImageTransformPutsThePivotOnThePosition) {
  Node root;
  Node* n = SpriteChild(root, 32, 32);
  n->position = {100, 50};
  root.UpdateTransformMatrix(true);
  Matrix m = n->TransformMatrix();
  EXPECT_EQ(m.m[2][0], 84);
  EXPECT_EQ(m.m[2][1], 34);
  // The cell's middle lies on the node's position.
  Point mid = TransformPoint({16, 16}, m);
  EXPECT_EQ(mid.x, 100);
  EXPECT_EQ(mid.y, 50);

  // A quarter turn is exact: cos and sin are rounded to 5 decimals.
  n->rotation = kQuarter;
  root.UpdateTransformMatrix(true);
  m = n->TransformMatrix();
  EXPECT_EQ(m.m[0][0], 0);
  EXPECT_EQ(m.m[0][1], 1);
  EXPECT_EQ(m.m[1][0], -1);
  EXPECT_EQ(m.m[1][1], 0);
  mid = TransformPoint({16, 16}, m);
  EXPECT_EQ(mid.x, 100);
  EXPECT_EQ(mid.y, 50);
}

TEST(Node, PivotHalvesTheCellDownAndAddsTheCentre) {
  struct Case {
    int64_t w, h;
    std::array<int64_t, 2> center;
    Point pivot;  // the cell point that lands on the node's position
  };
  const Case cases[] = {
      {33, 33, {0, 0}, {16, 16}},
      {32, 32, {4, -2}, {20, 14}},
      {1, 1, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    Node root;
    Node* n = SpriteChild(root, c.w, c.h);
    n->center = c.center;
    n->position = {7, 9};
    n->scale = {2, 3};
    n->rotation = 0.3;
    root.UpdateTransformMatrix(true);
    Point p = TransformPoint(c.pivot, n->TransformMatrix());
    EXPECT_NEAR(p.x, 7, 1e-4) << c.w;
    EXPECT_NEAR(p.y, 9, 1e-4) << c.w;
  }
}

TEST(Node, WorldTransformIsLocalThenParent) {
  Node root;
  root.position = {100, 100};
  root.rotation = kQuarter;
  Node* child = root.AddChild(std::make_unique<Node>());
  child->position = {10, 0};
  root.UpdateTransformMatrix(true);
  const Matrix& m = child->TransformMatrix();
  EXPECT_NEAR(m.m[2][0], 100, 1e-9);
  EXPECT_NEAR(m.m[2][1], 110, 1e-9);
  // The node transform is not rounded, unlike the image transform.
  EXPECT_NE(root.TransformMatrix().m[0][0], 0);
}

bool SameBits(const Matrix& a, const Matrix& b) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (std::bit_cast<uint64_t>(a.m[i][j]) != std::bit_cast<uint64_t>(b.m[i][j])) return false;
    }
  }
  return true;
}

// The held transform's third column, which the node keeps apart unless it
// is (+0, +0, 1): bases with other columns (a -0, a 2, a NaN, an infinity),
// and a plain base under which a child's infinite position makes NaNs. The
// root and the child hold exactly what the matrices give, and the child
// taken again as a new node holds a plain column again.
TEST(Node, HeldTransformKeepsItsThirdColumnBitForBit) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    std::array<double, 3> column;
    double childX;
  };
  const Case cases[] = {
      {{0, 0, 1}, 3}, {{-0.0, 0, 1}, 3}, {{0, 0, 2}, 3}, {{kNaN, 0, 1}, 3}, {{0, kInf, 1}, 3}, {{0, 0, 1}, kInf},
  };
  for (const Case& c : cases) {
    Matrix base = NodeTransformMatrix(7, -2, 0.5, 2, 3);
    for (int i = 0; i < 3; ++i) base.m[i][2] = c.column[i];
    Node root(base);
    Node* child = root.AddNewChild();
    child->position = {c.childX, 4};
    child->rotation = 0.25;
    root.UpdateTransformMatrix(true);
    EXPECT_TRUE(SameBits(root.TransformMatrix(), base)) << c.column[0] << " " << c.column[1] << " " << c.column[2];
    const Matrix want = MultiplyMatrix(child->LocalNodeTransformMatrix(), base);
    EXPECT_TRUE(SameBits(child->TransformMatrix(), want)) << c.column[0] << " " << c.childX;
    EXPECT_TRUE(SameBits(child->WorldTransform(), want));

    root.RemoveAllChildren();
    Node* again = root.AddNewChild();
    ASSERT_EQ(again, child);
    again->position = {1, 1};
    again->UpdateTransformMatrix(false);
    EXPECT_TRUE(SameBits(again->TransformMatrix(), MultiplyMatrix(again->LocalNodeTransformMatrix(), base)));
  }
}

// Bit for bit, but a NaN equals any NaN: which one a sum of NaNs keeps
// depends on the order the compiler gave its operands.
bool SameValues(const Matrix& a, const Matrix& b) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double x = a.m[i][j], y = b.m[i][j];
      if (std::bit_cast<uint64_t>(x) != std::bit_cast<uint64_t>(y) && !(x != x && y != y)) return false;
    }
  }
  return true;
}

std::string Text(const Matrix& m) {
  std::string s;
  char b[32];
  for (const auto& row : m.m) {
    for (double v : row) {
      std::snprintf(b, sizeof b, " %a", v);
      s += b;
    }
  }
  return s;
}

// A world transform three levels down equals the general product of the
// local transforms bit for bit (NaNs as NaNs), for negative zeros in every place and for
// infinities and NaNs in the parent's translation, in its first columns
// and in the child's own transform (whose products make NaN columns).
TEST(Node, WorldTransformIsTheProductBitForBit) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  struct Place {
    double x, y, rotation, sx, sy;
  };
  struct Case {
    Place root, mid, leaf;
  };
  const Case cases[] = {
      {{3, 4, 0.3, 2, 0.5}, {-7, 1.5, -1.1, 0.7, 3}, {0.25, -9, 2.5, 1.25, -0.5}},
      {{-0.0, -0.0, 0, -0.0, 1}, {-0.0, 0, -0.0, 1, -0.0}, {0, -0.0, 0, -0.0, -0.0}},
      {{0, 0, 0, 1, 1}, {-0.0, -0.0, 0, 1, 1}, {-0.0, -0.0, 0, 1, 1}},
      {{kInf, 2, 0, 1, 1}, {1, 2, 0.5, 1, 1}, {3, 4, 0, 1, 1}},
      {{1, kNaN, 0, 1, 1}, {1, 2, 0.5, 1, 1}, {3, 4, 0, 1, 1}},
      {{1, 2, 0, kInf, 1}, {1, 2, 0.5, 1, 1}, {3, 4, 0.2, 1, 1}},
      {{1, 2, 0, 1, 1}, {1, 2, kInf, 1, 1}, {3, 4, 0.2, 1, 1}},
      {{1, 2, 0, 1, 1}, {1, 2, 0.5, kNaN, 1}, {-3, 4, 0, 1, 1}},
      {{1, 2, 0, 1, 1}, {1, 2, 0.5, 1, 1}, {-kInf, 4, 0, 1, 1}},
      {{1, 2, 0, 1, 1}, {1, 2, 0.5, 1, 1}, {3, 4, 0, 1e308, 1e308}},
  };
  for (const Case& c : cases) {
    for (bool image : {false, true}) {
      Node root;
      Node* mid = root.AddNewChild();
      Node* leaf = mid->AddNewChild();
      const Place* places[] = {&c.root, &c.mid, &c.leaf};
      Node* nodes[] = {&root, mid, leaf};
      for (int i = 0; i < 3; ++i) {
        nodes[i]->position = {places[i]->x, places[i]->y};
        nodes[i]->rotation = places[i]->rotation;
        nodes[i]->scale = {places[i]->sx, places[i]->sy};
      }
      if (image) {
        leaf->sprite = SpriteCell{"img", {0, 0, 33, 20}};
        leaf->center = {-2, 5};
      }
      const Matrix local = image ? leaf->LocalImageTransformMatrix() : leaf->LocalNodeTransformMatrix();
      const Matrix want = MultiplyMatrix(local, MultiplyMatrix(mid->LocalNodeTransformMatrix(),
                                                               root.LocalNodeTransformMatrix()));
      root.FinishLayout(nullptr);
      EXPECT_TRUE(SameValues(leaf->TransformMatrix(), want)) << Text(leaf->TransformMatrix()) << " want " << Text(want);
      // Computed on demand from the parent's, with nothing held before.
      leaf->position.x += 1;
      Node* other = mid->AddNewChild();
      other->position = leaf->position;
      other->rotation = leaf->rotation;
      other->scale = leaf->scale;
      const Matrix want2 = MultiplyMatrix(other->LocalNodeTransformMatrix(), mid->TransformMatrix());
      EXPECT_TRUE(SameValues(other->TransformMatrix(), want2)) << Text(other->TransformMatrix()) << " want " << Text(want2);
    }
  }
}

// A cell is there from its assignment until it is reset, an id of no text
// included.
TEST(Node, ACellIsThereUntilReset) {
  Node n;
  EXPECT_FALSE(n.sprite);
  n.sprite = SpriteCell{};
  ASSERT_TRUE(n.sprite.has_value());
  EXPECT_EQ(n.sprite->srcPath, "");
  n.sprite = SpriteCell{"img", {1, 2, 3, 4}};
  EXPECT_EQ(n.sprite->srcPath, "img");
  EXPECT_EQ(n.sprite->srcRect.h, 4);
  n.sprite.reset();
  EXPECT_FALSE(n.sprite.has_value());
}

TEST(Node, HeldTransformIsRecomputedOnlyOnUpdate) {
  Node root;
  Node* child = root.AddChild(std::make_unique<Node>());
  child->position = {5, 0};
  EXPECT_EQ(child->TransformMatrix().m[2][0], 5);  // computed on demand
  child->position = {6, 0};
  EXPECT_EQ(child->TransformMatrix().m[2][0], 5);  // held
  root.UpdateTransformMatrix(true);
  EXPECT_EQ(child->TransformMatrix().m[2][0], 6);
}

TEST(Node, AbsoluteAttributesAccumulateDownTheTree) {
  Node root;
  root.alpha = 0.5;
  root.color = {0.5, 0, 0};
  Node* a = root.AddChild(std::make_unique<Node>());
  a->alpha = 0.5;
  a->color = {0.25, -0.5, 0};
  a->priority = 3;
  Node* b = a->AddChild(std::make_unique<Node>());
  b->priority = 5;
  root.UpdateAttributes(true);
  EXPECT_EQ(a->absAlpha(), 0.25);
  EXPECT_EQ(a->absColor()[0], 0.75);
  EXPECT_EQ(a->absColor()[1], -0.5);
  EXPECT_DOUBLE_EQ(a->absPriority(), 0.03);
  EXPECT_DOUBLE_EQ(b->absPriority(), 0.0305);
  EXPECT_EQ(b->depth(), 2);
  // An emitted root at depth 1 shifts its nodes two places further down.
  Node emitted;
  emitted.priority = 0.03;
  emitted.rootDepth = 1;
  Node* e = emitted.AddChild(std::make_unique<Node>());
  e->priority = 7;
  emitted.UpdateAttributes(true);
  EXPECT_DOUBLE_EQ(e->absPriority(), 0.0307);
}

TEST(Node, PriorityScaleEqualsPowAtEveryDepth) {
  // Sort keys of sprites compare exactly, so the table must give pow's value.
  for (int64_t n = -2; n <= 40; ++n) {
    EXPECT_EQ(PriorityScale(n), std::pow(100.0, static_cast<double>(n))) << n;
  }
}

TEST(Node, TransparentNodesHideTheirSubtreeFromTheSpriteList) {
  Node root;
  Node* a = SpriteChild(root, 4, 4);
  Node* hidden = SpriteChild(root, 4, 4);
  hidden->alpha = 0;
  Node* under = SpriteChild(*hidden, 4, 4);
  under->alpha = 1;
  Node* b = SpriteChild(*a, 4, 4);
  root.UpdateAttributes(true);
  std::vector<Sprite> list;
  root.AppendSprites(&list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].node, a);
  EXPECT_EQ(list[1].node, b);
}

// The one walk gives what the three walks give: the same matrices, absolute
// attributes and sprite list, on a tree with a turned and scaled base, a
// transparent subtree (whose nodes are still updated), sprite nodes with
// children, and an emitted root's depth.
TEST(Node, FinishLayoutIsTheThreeWalks) {
  auto build = [](Node& root) {
    root.rotation = 0.7;
    root.scale = {1.5, 0.5};
    root.rootDepth = 2;
    root.priority = 3;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> u(-2, 2);
    std::vector<Node*> nodes{&root};
    for (int i = 0; i < 40; ++i) {
      Node* n = nodes[static_cast<size_t>(random() % nodes.size())]->AddChild(std::make_unique<Node>());
      n->position = {u(random) * 20, u(random) * 20};
      n->rotation = u(random);
      n->scale = {u(random), u(random)};
      n->color = {u(random) / 4, u(random) / 4, u(random) / 4};
      n->alpha = i % 7 == 3 ? 0 : i % 11 == 5 ? -0.5 : std::abs(u(random));
      n->priority = static_cast<double>(i);
      if (i % 3 != 1) n->sprite = SpriteCell{"img", {i, 2 * i, 8 + i % 5, 9}};
      n->center = {i % 4, -(i % 3)};
      nodes.push_back(n);
    }
    // Below a node of opacity -1 a child of opacity -1 is opaque again, and
    // still gives no sprite.
    Node* negative = root.AddChild(std::make_unique<Node>());
    negative->alpha = -1;
    Node* back = negative->AddChild(std::make_unique<Node>());
    back->alpha = -1;
    back->sprite = SpriteCell{"img", {1, 1, 4, 4}};
    nodes.push_back(negative);
    nodes.push_back(back);
    return nodes;
  };
  Node three, one;
  std::vector<Node*> a = build(three), b = build(one);
  three.UpdateTransformMatrix(true);
  three.UpdateAttributes(true);
  std::vector<Sprite> want, got;
  three.AppendSprites(&want);
  one.FinishLayout(&got);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].srcRect.x, want[i].srcRect.x) << i;
    EXPECT_EQ(got[i].node->priority, want[i].node->priority) << i;
    EXPECT_EQ(got[i].absPriority, got[i].node->absPriority()) << i;
    EXPECT_EQ(want[i].absPriority, want[i].node->absPriority()) << i;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(b[i]->TransformMatrix().m, a[i]->TransformMatrix().m) << i;
    EXPECT_EQ(b[i]->absColor(), a[i]->absColor()) << i;
    EXPECT_EQ(b[i]->absAlpha(), a[i]->absAlpha()) << i;
    EXPECT_EQ(b[i]->absPriority(), a[i]->absPriority()) << i;
    EXPECT_EQ(b[i]->depth(), a[i]->depth()) << i;
  }
  // Without a list it only updates.
  Node alone;
  std::vector<Node*> c = build(alone);
  alone.FinishLayout(nullptr);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(c[i]->TransformMatrix().m, a[i]->TransformMatrix().m) << i;
}

TEST(Node, RemoveChildSwapsWithTheLastAndFindGoesDepthFirst) {
  Node root;
  Node* n[3];
  for (int i = 0; i < 3; ++i) {
    n[i] = root.AddChild(std::make_unique<Node>());
    n[i]->name = std::string_view("abc").substr(static_cast<size_t>(i), 1);
  }
  Node* deep = n[0]->AddChild(std::make_unique<Node>());
  deep->name = "c";
  EXPECT_EQ(root.Find("c"), deep);  // a's subtree comes before c
  EXPECT_EQ(root.Find(""), &root);
  EXPECT_EQ(root.Find("z"), nullptr);
  root.RemoveChild(n[0]);
  ASSERT_EQ(root.children().size(), 2u);
  EXPECT_EQ(root.children()[0].get(), n[2]);
  EXPECT_EQ(root.children()[1].get(), n[1]);
  Node stranger;
  root.RemoveChild(&stranger);
  EXPECT_EQ(root.children().size(), 2u);
}

TEST(Matrix, InverseUndoesAndSurvivesAZeroPivot) {
  Matrix m = NodeTransformMatrix(30, -7, 0.7, 2, 0.5);
  Matrix r = MultiplyMatrix(m, InverseMatrix(m));
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(r.m[i][j], i == j ? 1 : 0, 1e-12) << i << j;
  }
  Matrix zero = NodeTransformMatrix(5, 5, 0, 0, 1);
  Matrix inv = InverseMatrix(zero);
  EXPECT_EQ(inv.m[0][0], 2147483647.0);
  EXPECT_EQ(inv.m[1][1], 1);
}

TEST(Node, VelocityMovesOnlyABaseTransformAlongItsOwnAxes) {
  Matrix base = NodeTransformMatrix(10, 20, kQuarter, 2, 2);
  Node root(base);
  root.velocity = {3, 0};
  root.position = {500, 500};
  root.ApplyVelocity(0.49);
  root.UpdateTransformMatrix(true);  // a base transform is never recomputed
  EXPECT_NEAR(root.TransformMatrix().m[2][0], 10, 1e-9);
  EXPECT_NEAR(root.TransformMatrix().m[2][1], 20 + 1.47 * 2, 1e-9);

  Node plain;
  plain.velocity = {3, 0};
  plain.ApplyVelocity(0.49);
  EXPECT_NEAR(plain.TransformMatrix().m[2][0], 1.47, 1e-12);
  plain.UpdateTransformMatrix(false);
  EXPECT_EQ(plain.TransformMatrix().m[2][0], 0);
}

// The sprites in the order a stable sort by `less` gives. The order is
// found on their places: the standard library's stable sort takes its
// buffer without the sprites' cache-line alignment.
template <class Less>
std::vector<Sprite> StablySorted(const std::vector<Sprite>& sprites, Less less) {
  std::vector<size_t> order(sprites.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return less(sprites[a], sprites[b]); });
  std::vector<Sprite> sorted;
  sorted.reserve(sprites.size());
  for (size_t i : order) sorted.push_back(sprites[i]);
  return sorted;
}

TEST(Sprites, SortByPriorityOrdersAsAStableSortDoes) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::vector<double> cases[] = {
      {3, 0, -2, 3, 1e-4, 0, 7, -2, 3, 1e-4},
      {-0.0, 0.0, 0.0, -0.0, 1, -1},  // below a root at -0 the zeros stay -0: equal to +0
      {kInf, -kInf, 1e300, -1e300, 5e-324, -5e-324, 0, 2.5},
      {1, std::numeric_limits<double>::quiet_NaN(), 0, -1, 1},  // no order: the stable sort's own
      {},
  };
  for (const std::vector<double>& priorities : cases) {
    Node root;
    root.priority = -0.0;
    std::vector<Node*> nodes;
    for (double p : priorities) {
      nodes.push_back(root.AddChild(std::make_unique<Node>()));
      nodes.back()->priority = p;
    }
    root.UpdateAttributes(true);
    std::mt19937_64 rng(11);
    std::vector<Sprite> sprites;
    for (int i = 0; i < 500 && !nodes.empty(); ++i) {
      Sprite s;
      s.node = nodes[rng() % nodes.size()];
      s.absPriority = s.node->absPriority();
      s.srcRect.x = i;  // tells equal-priority sprites apart
      sprites.push_back(s);
    }
    const std::vector<Sprite> expected = StablySorted(
        sprites, [](const Sprite& x, const Sprite& y) { return x.node->absPriority() < y.node->absPriority(); });
    SortSpritesByPriority(&sprites);
    ASSERT_EQ(sprites.size(), expected.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
      ASSERT_EQ(sprites[i].srcRect.x, expected[i].srcRect.x) << "place " << i << " of case " << priorities.size();
    }
  }
}

// Lists made of ascending runs, as a drawing pass gathers them: runs of
// one animation's priorities after another, equal priorities across and
// within runs, a falling list, one run, and a NaN among runs.
TEST(Sprites, SortByPriorityMergesRunsAsAStableSortDoes) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::vector<double>> cases[] = {
      {{0, 0.01, 0.02, 0.03}, {0, 0.01, 0.02, 0.03}, {0, 0.01, 0.02, 0.03}},
      {{0.5, 0.5, 1}, {0.25, 0.5, 0.5, 2}, {0.5}, {-1, 0.5, 0.5}, {0.5, 0.5}},
      {{5}, {4}, {3}, {2}, {1}, {0}, {-1}},
      {{-3, -1, 0, 0, 2, 9}},
      {{1, 2, 3}, {kNaN, 0}, {1, 2}},
      {{-0.0, 1}, {0.0, 1}, {-0.0}},
  };
  for (const auto& runs : cases) {
    Node root;
    std::vector<Sprite> sprites;
    int place = 0;
    for (int copy = 0; copy < 3; ++copy) {  // the runs again, so runs go on merging after the first pass
      for (const std::vector<double>& run : runs) {
        for (double p : run) {
          Node* n = root.AddChild(std::make_unique<Node>());
          n->priority = p;
          sprites.push_back(Sprite{n, "img", {place++, 0, 1, 1}});
        }
      }
    }
    root.UpdateAttributes(true);
    for (Sprite& s : sprites) s.absPriority = s.node->absPriority();
    const std::vector<Sprite> expected = StablySorted(
        sprites, [](const Sprite& x, const Sprite& y) { return x.node->absPriority() < y.node->absPriority(); });
    SortSpritesByPriority(&sprites);
    ASSERT_EQ(sprites.size(), expected.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
      ASSERT_EQ(sprites[i].srcRect.x, expected[i].srcRect.x) << "place " << i << " of runs from " << runs[0][0];
    }
  }
}

// Lists sorted one after another, as frames do: the same priorities again
// (other sprites), one priority a little off that moves its sprite, zeros of the other sign, a
// NaN list twice, one sprite fewer, a list in order between two that are
// not, and lists of one or none between two of the same priorities.
std::vector<std::vector<double>> ListsInTurn() {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  return {
      {0, 0.01, 0.02, 0, 0.01, 0.02, 0.5, 0},
      {0, 0.01, 0.02, 0, 0.01, 0.02, 0.5, 0},
      {0, 0.01, 0.02, 0, std::nextafter(0.02, 1.0), 0.02, 0.5, 0},
      {-0.0, 0.01, 0.02, -0.0, 0.01, 0.02, 0.5, -0.0},
      {0, 0.01, 0.02, 0, 0.01, 0.02, 0.5, 0},
      {1, kNaN, 0, 2, 0.5},
      {1, kNaN, 0, 2, 0.5},
      {1, kNaN, 0, 2},
      {0, 1, 2, 3},
      {3, 2, 1, 0},
      {0, 1, 2, 3},
      {},
      {2, 1},
      {5},
      {2, 1},
      {},
      {2, 1},
      {0, 1},
      {kNaN},
      {0, 1},
  };
}

// Sorts list l of ListsInTurn with `sort` and checks it against a stable sort.
template <class Sort>
void ExpectListsInTurnSorted(Sort sort) {
  const std::vector<std::vector<double>> lists = ListsInTurn();
  int place = 0;
  for (size_t l = 0; l < lists.size(); ++l) {
    std::vector<Sprite> sprites;
    for (double p : lists[l]) sprites.push_back(Sprite{nullptr, "img", {place++, 0, 1, 1}, p});
    const std::vector<Sprite> expected =
        StablySorted(sprites, [](const Sprite& x, const Sprite& y) { return x.absPriority < y.absPriority; });
    sort(l, &sprites);
    ASSERT_EQ(sprites.size(), expected.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
      ASSERT_EQ(sprites[i].srcRect.x, expected[i].srcRect.x) << "place " << i << " of list " << l;
    }
  }
}

TEST(Sprites, SortByPriorityOfListsInTurnOrdersEachAsAStableSortDoes) {
  ExpectListsInTurnSorted([](size_t, std::vector<Sprite>* sprites) { SortSpritesByPriority(sprites); });
}

// Passes sort with sorters of their own, in turn within a frame: each list
// goes to one of three sorters (the same one twice in a row at times), so
// every sorter meets lists that others sorted in between.
TEST(Sprites, SortersInTurnOrderEachListAsAStableSortDoes) {
  SpriteSorter sorters[3];
  ExpectListsInTurnSorted(
      [&](size_t l, std::vector<Sprite>* sprites) { sorters[(l * l + l / 3) % 3].Sort(sprites); });
}

TEST(Node, ANewChildIsANewNodeEvenWhenReused) {
  Node root;
  Node* used = root.AddNewChild();
  used->name = "old";
  used->position = {3, 4};
  used->scale = {2, 2};
  used->alpha = 0.5;
  used->blendType = "add";
  used->sprite = SpriteCell{"img", {1, 2, 3, 4}};
  used->AddNewChild()->name = "grandchild";
  root.UpdateTransformMatrix(true);
  root.UpdateAttributes(true);
  root.RemoveAllChildren();
  Node* reused = root.AddNewChild();
  EXPECT_EQ(reused, used);  // the dropped child came back
  Node fresh;
  EXPECT_EQ(reused->parent(), &root);
  EXPECT_TRUE(reused->children().empty());
  EXPECT_EQ(reused->name, "");
  EXPECT_EQ(reused->blendType, "");
  EXPECT_FALSE(reused->sprite.has_value());
  EXPECT_FALSE(reused->hasTransform());
  EXPECT_EQ(reused->position.x, fresh.position.x);
  EXPECT_EQ(reused->scale.x, fresh.scale.x);
  EXPECT_EQ(reused->alpha, fresh.alpha);
  EXPECT_EQ(reused->absAlpha(), fresh.absAlpha());
  EXPECT_EQ(reused->absPriority(), fresh.absPriority());
  EXPECT_EQ(reused->depth(), fresh.depth());
  EXPECT_EQ(root.AddNewChild()->children().size(), 0u);  // a new one when no spare is left
  EXPECT_EQ(root.children().size(), 2u);
}

}  // namespace
}  // namespace tessivo
