/*
 * Checks GeoM by building matrices from lists of small operations and comparing points, elements
 * or text with values worked out by hand. Where float64 gives an exact answer the tests ask for
 * equality, and where sines or long products round they allow a tolerance. Signed zeros, NaN and
 * the rounding of the diagonal are compared by their bits.
 */
#include "veskel/geom.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/testing.h"

namespace veskel {
namespace {

using base::PanicMessage;

using Op = std::function<void(GeoM&)>;

// Runs the operations in list order, so the first one listed is the first to act on a point.
GeoM Build(const std::vector<Op>& ops) {
  GeoM g;
  for (const Op& op : ops) op(g);
  return g;
}

Op Scale(double x, double y) {
  // Captured by value, as the operation runs after x and y have gone out of scope.
  return [=](GeoM& g) { g.Scale(x, y); };
}
Op Translate(double x, double y) {
  return [=](GeoM& g) { g.Translate(x, y); };
}
Op Rotate(double theta) {
  return [=](GeoM& g) { g.Rotate(theta); };
}
Op Set(int i, int j, double v) {
  return [=](GeoM& g) { g.SetElement(i, j, v); };
}

// The six elements, bit for bit (so -0 and NaN compare too).
std::array<uint64_t, 6> Bits(const GeoM& g) {
  // Comparing doubles with == would take -0 for 0 and call a NaN different from itself, so the
  // bits are compared as integers.
  return {std::bit_cast<uint64_t>(g.Element(0, 0)), std::bit_cast<uint64_t>(g.Element(0, 1)),
          std::bit_cast<uint64_t>(g.Element(0, 2)), std::bit_cast<uint64_t>(g.Element(1, 0)),
          std::bit_cast<uint64_t>(g.Element(1, 1)), std::bit_cast<uint64_t>(g.Element(1, 2))};
}

TEST(GeoMTest, ZeroValueIsTheIdentity) {
  const GeoM g;
  EXPECT_EQ(g.Apply(3.5, -2), std::make_pair(3.5, -2.0));
  EXPECT_EQ(g.Element(0, 0), 1);
  EXPECT_EQ(g.Element(1, 1), 1);
  EXPECT_EQ(g.Element(0, 1), 0);
  EXPECT_EQ(g.String(), "[[1.000000, 0.000000, 0.000000], [0.000000, 1.000000, 0.000000]]");
  // The fields are all 0 here; the 1s at places 0 and 3 come from the addition in elements32.
  EXPECT_EQ(g.elements32(), (std::array<float, 6>{1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(g.det2x2(), 1);
}

TEST(GeoMTest, OperationsApplyAfterTheCurrentTransform) {
  struct Case {
    const char* name;
    std::vector<Op> ops;
    std::pair<double, double> in;
    std::pair<double, double> want;
  };
  // Order matters: (1, 1) scaled is (2, 3), then moved is (12, 23), while moved first it is (11,
  // 21), then scaled (22, 63). With the half turns, (1, 2) turns to (-1, -2) and moves to (9, -2),
  // or moves to (11, 2) and turns to (-11, -2).
  const Case cases[] = {
      {"scale then translate", {Scale(2, 3), Translate(10, 20)}, {1, 1}, {12, 23}},
      {"translate then scale", {Translate(10, 20), Scale(2, 3)}, {1, 1}, {22, 63}},
      {"translations add up", {Translate(1, 2), Translate(-4, 0.5)}, {0, 0}, {-3, 2.5}},
      {"scales multiply", {Scale(2, 3), Scale(-0.5, 2)}, {1, 1}, {-1, 6}},
      {"scale by zero", {Translate(5, 5), Scale(0, 1)}, {7, 1}, {0, 6}},
      {"rotate a half turn then translate", {Rotate(std::numbers::pi), Translate(10, 0)}, {1, 2}, {9, -2}},
      {"translate then rotate a half turn", {Translate(10, 0), Rotate(std::numbers::pi)}, {1, 2}, {-11, -2}},
      {"reset forgets everything", {Scale(3, 3), Translate(1, 1), [](GeoM& g) { g.Reset(); }}, {4, 5}, {4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [x, y] = Build(c.ops).Apply(c.in.first, c.in.second);
    // The float64 nearest to pi has a sine that is not quite 0, so the half turns miss whole
    // numbers by a little.
    EXPECT_NEAR(x, c.want.first, 1e-12);
    EXPECT_NEAR(y, c.want.second, 1e-12);
  }
}

// Scale-then-translate and its reverse are exact in float64.
TEST(GeoMTest, OrderCasesAreExact) {
  // Small whole numbers add and multiply without rounding in float64, so no tolerance is needed.
  EXPECT_EQ(Build({Scale(2, 3), Translate(10, 20)}).Apply(1, 1), std::make_pair(12.0, 23.0));
  EXPECT_EQ(Build({Translate(10, 20), Scale(2, 3)}).Apply(1, 1), std::make_pair(22.0, 63.0));
}

TEST(GeoMTest, ScaleMultipliesRows) {
  GeoM g = Build({Set(0, 0, 2), Set(0, 1, 3), Set(0, 2, 4), Set(1, 0, 5), Set(1, 1, 6), Set(1, 2, 7)});
  // Rows (2, 3, 4) and (5, 6, 7) are scaled whole, translation included: 4 becomes 40 and 7
  // becomes -7.
  g.Scale(10, -1);
  EXPECT_EQ(g.String(), "[[20.000000, 30.000000, 40.000000], [-5.000000, -6.000000, -7.000000]]");
}

TEST(GeoMTest, RotateZeroKeepsEveryFieldBitForBit) {
  const double inf = std::numeric_limits<double>::infinity();
  // Recomputing with cos 0 = 1 and sin 0 = 0 would turn -0 into +0 (0 + -0)
  // and an infinite translation into NaN (0 * inf).
  const std::vector<Op> builds[] = {
      {},
      {Scale(1, -1)},  // c and ty become -0
      {Set(0, 2, 3.25), Set(1, 2, inf), Set(0, 1, -0.0)},
      {Rotate(0.3), Scale(1e300, 1e-300), Translate(0.1, 0.2)},
  };
  for (const auto& ops : builds) {
    GeoM g = Build(ops);
    const auto before = Bits(g);
    // Taken before the rotation, so that a failure prints the matrix that went in.
    const std::string text = g.String();
    g.Rotate(0);
    EXPECT_EQ(Bits(g), before) << text;
  }
}

TEST(GeoMTest, RotateQuarterTurn) {
  GeoM g;
  g.Rotate(std::numbers::pi / 2);
  const auto [x, y] = g.Apply(1, 0);
  // a is stored minus 1, so cos(pi/2) comes back through (cos - 1) + 1.
  EXPECT_EQ(x, (std::cos(std::numbers::pi / 2) - 1) + 1);
  EXPECT_NEAR(x, 0, 1e-15);
  // sin(pi/2) rounds to exactly 1, and c is stored without the minus 1, so this coordinate is
  // exact while x above is not.
  EXPECT_EQ(y, 1);
  const auto [x2, y2] = g.Apply(0, 1);
  // b is cos * 0 - sin * 1 = -1: the y axis turns towards negative x.
  EXPECT_EQ(x2, -1);
  EXPECT_NEAR(y2, 0, 1e-15);
}

TEST(GeoMTest, RotateRotatesColumnsAndTranslation) {
  // Two quarter turns make a half turn: (1, 1) moves to (3, 1) and turns to (-3, -1). The
  // translation made first has to turn too, or x would come out as 1.
  GeoM g = Build({Translate(2, 0), Rotate(std::numbers::pi / 2), Rotate(std::numbers::pi / 2)});
  const auto [x, y] = g.Apply(1, 1);
  EXPECT_NEAR(x, -3, 1e-12);
  EXPECT_NEAR(y, -1, 1e-12);
  // Angles add up: turns of 0.4 and 0.7 must match one of 1.1 within rounding.
  GeoM a = Build({Rotate(0.4), Rotate(0.7)});
  GeoM b = Build({Rotate(1.1)});
  for (int i = 0; i < 2; i++) {
    for (int j = 0; j < 3; j++) EXPECT_NEAR(a.Element(i, j), b.Element(i, j), 1e-12) << i << ", " << j;
  }
}

TEST(GeoMTest, ConcatAppliesReceiverThenOther) {
  const std::vector<Op> builds[] = {
      {},
      {Scale(2, 3), Translate(10, 20)},
      {Rotate(0.5), Translate(-3, 4)},
      {Set(0, 1, 0.25), Set(1, 0, -1.5), Translate(7, -2)},
      {Scale(-1, 0.5), Rotate(2)},
  };
  const std::pair<double, double> points[] = {{0, 0}, {1, 1}, {-3.5, 12}};
  // Each build meets each other one and itself, so the identity is tried on both sides and the
  // pairs that do not commute in both orders.
  for (const auto& gops : builds) {
    for (const auto& oops : builds) {
      const GeoM g = Build(gops);
      const GeoM o = Build(oops);
      // Concat changes its receiver, so it works on a copy; g is still needed to take the points
      // through step by step.
      GeoM both = g;
      both.Concat(o);
      for (const auto& [px, py] : points) {
        const auto [gx, gy] = g.Apply(px, py);
        // The reference result: g first, then o on what g gave.
        const auto [wx, wy] = o.Apply(gx, gy);
        const auto [x, y] = both.Apply(px, py);
        EXPECT_NEAR(x, wx, 1e-9) << g.String() << " then " << o.String();
        EXPECT_NEAR(y, wy, 1e-9) << g.String() << " then " << o.String();
      }
    }
  }
}

TEST(GeoMTest, ConcatIsOtherTimesReceiver) {
  // g = [[1, 2, 3], [4, 5, 6]], o = [[7, 8, 9], [10, 11, 12]]; o x g by hand.
  GeoM g = Build({Set(0, 0, 1), Set(0, 1, 2), Set(0, 2, 3), Set(1, 0, 4), Set(1, 1, 5), Set(1, 2, 6)});
  const GeoM o = Build({Set(0, 0, 7), Set(0, 1, 8), Set(0, 2, 9), Set(1, 0, 10), Set(1, 1, 11), Set(1, 2, 12)});
  // Top left is 7 * 1 + 8 * 4 = 39, and tx is 7 * 3 + 8 * 6 + 9 = 78. The wrong order would begin
  // with 1 * 7 + 2 * 10 = 27, so a swap cannot pass.
  g.Concat(o);
  EXPECT_EQ(g.String(), "[[39.000000, 54.000000, 78.000000], [54.000000, 75.000000, 108.000000]]");
}

TEST(GeoMTest, ElementsRoundTrip) {
  struct Case {
    int i, j;
    double value;
  };
  const Case cases[] = {{0, 0, 5}, {0, 1, -2}, {0, 2, 7.5}, {1, 0, 0.125}, {1, 1, 5}, {1, 2, -9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.i << ", " << c.j);
    GeoM g;
    g.SetElement(c.i, c.j, c.value);
    for (int i = 0; i < 2; i++) {
      for (int j = 0; j < 3; j++) {
        // The elements not set must keep their identity values, which shows that a write lands in
        // one field alone.
        const double want = (i == c.i && j == c.j) ? c.value : (i == j ? 1 : 0);
        EXPECT_EQ(g.Element(i, j), want) << i << ", " << j;
      }
    }
  }
  // d = 5 is stored as 4: the determinant and the float32 form see 5.
  GeoM g;
  g.SetElement(1, 1, 5);
  EXPECT_EQ(g.det2x2(), 5);
  // Place 3 is d in the order of elements32.
  EXPECT_EQ(g.elements32()[3], 5.0f);
}

// Setting all six at once stores what six SetElement calls store, bit for
// bit: the diagonal's "minus 1" rounding, -0, NaN and infinities included.
TEST(GeoMTest, SetElementsStoresWhatSetElementDoes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Values whose diagonal loses digits on the way in: 1 + 1e-17 is already 1 in float64, and
  // 1e-300 - 1 rounds to -1.
  const std::array<double, 6> cases[] = {
      {1, 0, 0, 1, 0, 0},     {1 + 1e-17, -0.0, 0.0, 1e-300, 100.25, -50.5}, {-0.0, 2, -3, -0.0, -0.0, 0},
      {nan, inf, -inf, 0.5, 1e308, -1e-308}, {0.7071067811865476, -0.7071067811865475, 0.7071067811865475,
                                               0.7071067811865476, 1e16 + 1, 3}};
  for (const auto& [a, b, c, d, tx, ty] : cases) {
    SCOPED_TRACE(testing::Message() << a << " " << b << " " << c << " " << d << " " << tx << " " << ty);
    GeoM one;
    one.SetElements(a, b, c, d, tx, ty);
    // The arguments run a, b, c, d, tx, ty but the indices go by row: c is (1, 0) and tx is (0,
    // 2).
    const GeoM each = Build({Set(0, 0, a), Set(0, 1, b), Set(0, 2, tx), Set(1, 0, c), Set(1, 1, d), Set(1, 2, ty)});
    // Compares the stored fields themselves. Going through Element would add 1 to the diagonal and
    // hide a difference between -0 and 0 there.
    EXPECT_EQ(std::memcmp(&one, &each, sizeof(GeoM)), 0);
  }
}

TEST(GeoMTest, OutOfIndexStops) {
  // Row 2, the constant last row of an affine matrix, is not stored, so it counts as out of range;
  // column 3 is one past the translation.
  const std::pair<int, int> bad[] = {{2, 0}, {-1, 0}, {0, 3}, {0, -1}, {1, 3}, {3, 3}};
  for (const auto& [i, j] : bad) {
    SCOPED_TRACE(testing::Message() << i << ", " << j);
    GeoM g;
    EXPECT_EQ(PanicMessage([&] { g.SetElement(i, j, 1); }), "veskel: i or j is out of index");
    EXPECT_EQ(PanicMessage([&] { (void)g.Element(i, j); }), "veskel: i or j is out of index");
  }
}

TEST(GeoMTest, Elements32ConvertsBeforeAddingOne) {
  // a - 1 = 2^-24 + 2^-50: converted first it is 2^-24, and 1 + 2^-24 ties
  // to 1 in float32; converting a itself would round up to 1 + 2^-23.
  const double a = 1 + std::ldexp(1.0, -24) + std::ldexp(1.0, -50);
  // Guards the chosen number: if converting a directly also gave 1, the checks below could not
  // tell the two orders apart.
  ASSERT_EQ(static_cast<float>(a), 1 + std::ldexp(1.0f, -23));
  GeoM g = Build({Set(0, 0, a), Set(1, 1, a), Set(0, 1, 0.1), Set(1, 0, -0.2), Translate(1e10, 1.0 / 3)});
  const auto [a32, b32, c32, d32, tx32, ty32] = g.elements32();
  EXPECT_EQ(a32, 1.0f);
  EXPECT_EQ(d32, 1.0f);
  // Off the diagonal nothing is added, so these are plain conversions of what was set.
  EXPECT_EQ(b32, 0.1f);
  EXPECT_EQ(c32, -0.2f);
  EXPECT_EQ(tx32, 1e10f);
  EXPECT_EQ(ty32, static_cast<float>(1.0 / 3));
}

TEST(GeoMTest, Det2x2) {
  struct Case {
    const char* name;
    std::vector<Op> ops;
    double want;
  };
  // The shear is 1 * 1 - 2 * 3 = -5, and the rotation has determinant 1, which Scale(2, 2) makes
  // 4.
  const Case cases[] = {
      {"scale", {Scale(2, 3)}, 6},
      {"mirror", {Scale(-1, 1)}, -1},
      {"shear", {Set(0, 1, 2), Set(1, 0, 3)}, -5},
      {"translation does not count", {Translate(100, 100), Scale(0.5, 0.5)}, 0.25},
      {"rotation keeps area", {Rotate(1), Scale(2, 2)}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(Build(c.ops).det2x2(), c.want, 1e-12);
  }
}

TEST(GeoMTest, String) {
  // The diagonal prints with its 1 added back: Scale(2, 0.5) stores d as -0.5 and shows 0.500000.
  EXPECT_EQ(Build({Scale(2, 0.5), Translate(-1.25, 3)}).String(),
            "[[2.000000, 0.000000, -1.250000], [0.000000, 0.500000, 3.000000]]");
}

}  // namespace
}  // namespace veskel
