/*
 * Checks the colour matrices on three levels: the stored values, the form an operation leaves
 * behind, and the colours that come out. Matrices are written as rows, turned into one chosen form
 * by Full or ScaleM, and read back as rows through Elements or At, so expected tables look like
 * the mathematics. Pointer comparisons show when an operation returned an input instead of a new
 * object. Exact comparison is used for the stored values and small integers or binary fractions, a
 * tolerance where rounding enters. The last test feeds in a class from outside the package.
 */
#include "veskel/internal/affine/colorm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

#include "base/fatal.h"
#include "base/testing.h"

namespace veskel::affine {
namespace {

using base::PanicMessage;

// A matrix written the way it reads: four rows of (M(i, 0..3), translate[i]).
using Rows = std::array<std::array<float, 5>, 4>;

// kOther stands for a class that is none of the three, so an unexpected result shows up as a
// failed comparison.
enum class Form { kIdentity, kScale, kFull, kOther };

// The three classes are final and unrelated to each other, so at most one cast succeeds and their
// order does not matter.
Form FormOf(const ColorMPtr& m) {
  if (dynamic_cast<const ColorMIdentity*>(m.get())) return Form::kIdentity;
  if (dynamic_cast<const colorMImplScale*>(m.get())) return Form::kScale;
  if (dynamic_cast<const colorMImplBodyTranslate*>(m.get())) return Form::kFull;
  return Form::kOther;
}

// Lets a failed form check print a word rather than a number. The return after the switch covers a
// value outside the enumerators.
const char* FormName(Form f) {
  switch (f) {
    case Form::kIdentity: return "identity";
    case Form::kScale: return "scale";
    case Form::kFull: return "full";
    case Form::kOther: return "other";
  }
  return "?";
}

// Makes the full form whatever the values are, even for identity rows. The operations themselves
// would pick a smaller form, so tests that need a diagonal or an identity in full storage have to
// build it here.
ColorMPtr Full(const Rows& rows) {
  std::array<float, 16> body;
  Color4 translate;
  for (int i = 0; i < 4; i++) {
    // Turns rows into stored columns: rows[0][1] goes to body[4] and rows[1][0] to body[1].
    for (int j = 0; j < 4; j++) body[j * 4 + i] = rows[i][j];
    translate[i] = rows[i][4];
  }
  return std::make_shared<const colorMImplBodyTranslate>(body, translate);
}

// Builds the scale form directly. ScaleM(1, 1, 1, 1) is therefore a separate object in scale form,
// whereas Identity()->Scale(1, 1, 1, 1) hands back the shared identity.
ColorMPtr ScaleM(float r, float g, float b, float a) { return std::make_shared<const colorMImplScale>(Color4{r, g, b, a}); }

// The matrix as rows, read through Elements.
Rows RowsOf(const ColorMPtr& m) {
  std::array<float, 16> body;
  Color4 translate;
  m->Elements(body, translate);
  Rows rows;
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) rows[i][j] = body[j * 4 + i];
    rows[i][4] = translate[i];
  }
  return rows;
}

// The matrix as rows, read through At.
Rows RowsByAt(const ColorMPtr& m) {
  Rows rows;
  for (int i = 0; i < 4; i++) {
    // j runs to 4, where At answers with the translation, so the result lines up with RowsOf.
    for (int j = 0; j < 5; j++) rows[i][j] = m->At(i, j);
  }
  return rows;
}

constexpr Rows kIdentityRows = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}}};

// Distinct values everywhere, so a row/column mix-up shows.
constexpr Rows kFullRows = {{{1, 2, 3, 4, 0.5f}, {5, 6, 7, 8, 0.25f}, {9, 10, 11, 12, -1}, {13, 14, 15, 16, 2}}};

// Elements and At are written separately for each form, so both are compared with the same
// expected rows.
TEST(ColorMTest, ElementsAndAtAgreeInEveryForm) {
  struct Case {
    const char* name;
    ColorMPtr m;
    Rows want;
  };
  const Case cases[] = {
      {"identity", Identity(), kIdentityRows},
      {"scale", ScaleM(2, 3, 4, 5), {{{2, 0, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 0, 4, 0, 0}, {0, 0, 0, 5, 0}}}},
      {"full", Full(kFullRows), kFullRows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RowsOf(c.m), c.want);
    EXPECT_EQ(RowsByAt(c.m), c.want);
  }
}

// Looks at raw positions. Full and RowsOf use the same index formula, so a swap of rows and
// columns made in both would cancel out in the other tests; here it would not.
TEST(ColorMTest, FullFormStoresBodyColumnByColumn) {
  const ColorMPtr m = Full(kFullRows);
  std::array<float, 16> body;
  Color4 translate;
  m->Elements(body, translate);
  EXPECT_EQ(body[1], 5);  // row 1, column 0
  EXPECT_EQ(body[4], 2);  // row 0, column 1
  EXPECT_EQ(translate, (Color4{0.5f, 0.25f, -1, 2}));
}

// Scale and Translate: the form each one leaves and whether the receiver
// itself comes back.
TEST(ColorMTest, ScaleAndTranslateForms) {
  const ColorMPtr scale = ScaleM(2, 3, 4, 5);
  const ColorMPtr full = Full(kFullRows);
  // Full storage with only a diagonal in use, the case in which Scale changes to the smaller form.
  const ColorMPtr diagonal = Full({{{2, 0, 0, 0, 0}, {0, 4, 0, 0, 0}, {0, 0, 6, 0, 0}, {0, 0, 0, 0.5f, 0}}});
  struct Case {
    const char* name;
    ColorMPtr receiver;
    // A function, so that Scale and Translate share one table.
    std::function<ColorMPtr(const ColorMPtr&)> op;
    Form form;
    bool same;  // the receiver itself comes back
    Rows want;
  };
  auto scale_by = [](float r, float g, float b, float a) {
    return [=](const ColorMPtr& m) { return m->Scale(r, g, b, a); };
  };
  auto translate_by = [](float r, float g, float b, float a) {
    return [=](const ColorMPtr& m) { return m->Translate(r, g, b, a); };
  };
  // In the full case scaled by (2, 0.5, -1, 0), row 1 shows the rule: 5 6 7 8 with translation
  // 0.25 becomes 2.5 3 3.5 4 with 0.125. The zero factor clears row 3 together with its
  // translation. The negative zeros count as neutral because -0 compares equal to 0, so the
  // receiver comes back there as well.
  const Case cases[] = {
      {"identity scaled by ones", Identity(), scale_by(1, 1, 1, 1), Form::kIdentity, true, kIdentityRows},
      {"identity scaled", Identity(), scale_by(2, 1, 1, 1), Form::kScale, false,
       {{{2, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}}}},
      {"identity translated by zeros", Identity(), translate_by(0, 0, 0, 0), Form::kIdentity, true, kIdentityRows},
      {"identity translated by negative zeros", Identity(), translate_by(-0.0f, 0, -0.0f, 0), Form::kIdentity, true,
       kIdentityRows},
      {"identity translated", Identity(), translate_by(0.1f, 0, 0, 0), Form::kFull, false,
       {{{1, 0, 0, 0, 0.1f}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}}}},
      {"scale scaled by ones", scale, scale_by(1, 1, 1, 1), Form::kScale, true,
       {{{2, 0, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 0, 4, 0, 0}, {0, 0, 0, 5, 0}}}},
      {"scale scaled", scale, scale_by(0.5f, 2, 1, 3), Form::kScale, false,
       {{{1, 0, 0, 0, 0}, {0, 6, 0, 0, 0}, {0, 0, 4, 0, 0}, {0, 0, 0, 15, 0}}}},
      {"scale translated by zeros", scale, translate_by(0, 0, 0, 0), Form::kScale, true,
       {{{2, 0, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 0, 4, 0, 0}, {0, 0, 0, 5, 0}}}},
      {"scale translated", scale, translate_by(1, -2, 0, 0.5f), Form::kFull, false,
       {{{2, 0, 0, 0, 1}, {0, 3, 0, 0, -2}, {0, 0, 4, 0, 0}, {0, 0, 0, 5, 0.5f}}}},
      {"full scaled by ones", full, scale_by(1, 1, 1, 1), Form::kFull, true, kFullRows},
      {"full scaled: rows and translation times their factor", full, scale_by(2, 0.5f, -1, 0), Form::kFull, false,
       {{{2, 4, 6, 8, 1}, {2.5f, 3, 3.5f, 4, 0.125f}, {-9, -10, -11, -12, 1}, {0, 0, 0, 0, 0}}}},
      {"diagonal full form scaled comes back as scale", diagonal, scale_by(0.5f, 0.5f, 0.5f, 1), Form::kScale, false,
       {{{1, 0, 0, 0, 0}, {0, 2, 0, 0, 0}, {0, 0, 3, 0, 0}, {0, 0, 0, 0.5f, 0}}}},
      {"full translated by zeros", full, translate_by(0, 0, 0, 0), Form::kFull, true, kFullRows},
      {"full translated: translation grows", full, translate_by(1, 1, 0, -2), Form::kFull, false,
       {{{1, 2, 3, 4, 1.5f}, {5, 6, 7, 8, 1.25f}, {9, 10, 11, 12, -1}, {13, 14, 15, 16, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ColorMPtr got = c.op(c.receiver);
    EXPECT_STREQ(FormName(FormOf(got)), FormName(c.form));
    // Compares pointers, not values: an equal copy would fail where the receiver itself is
    // expected, and the reverse.
    EXPECT_EQ(got == c.receiver, c.same);
    EXPECT_EQ(RowsOf(got), c.want);
  }
}

// Runs the operations that produce new matrices and discards the results, then reads both
// receivers again. Matrices are shared through pointers, so a write into a receiver would show up
// in every holder.
TEST(ColorMTest, OperationsNeverChangeTheReceiver) {
  const ColorMPtr scale = ScaleM(2, 3, 4, 5);
  const ColorMPtr full = Full(kFullRows);
  (void)scale->Scale(3, 3, 3, 3);
  (void)scale->Translate(1, 1, 1, 1);
  (void)scale->Concat(full);
  (void)full->Scale(2, 2, 2, 2);
  (void)full->Translate(1, 1, 1, 1);
  (void)full->Concat(full);
  EXPECT_EQ(RowsOf(scale), (Rows{{{2, 0, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 0, 4, 0, 0}, {0, 0, 0, 5, 0}}}));
  EXPECT_EQ(RowsOf(full), kFullRows);
}

TEST(ColorMTest, ConcatForms) {
  const ColorMPtr scale = ScaleM(2, 3, 4, 5);
  const ColorMPtr full = Full(kFullRows);
  // A full form with an identity body. Against it a product changes just the translation, or keeps
  // it, depending on the order.
  const ColorMPtr translation = Identity()->Translate(0.5f, 0.25f, 0, 1);
  // ones and identity_full hold identity values without being the shared identity object, so they
  // show that Concat decides by value.
  const ColorMPtr ones = ScaleM(1, 1, 1, 1);
  const ColorMPtr identity_full = Full(kIdentityRows);
  struct Case {
    const char* name;
    ColorMPtr receiver;
    ColorMPtr other;
    Form form;
    // Points at one of the local pointers above, or at a temporary-free null when a new matrix is
    // expected; the locals outlive the table.
    const ColorMPtr* same;  // which input comes back itself, if any
    Rows want;
  };
  // Traces for two rows. Scale then full, row 1: 5 6 7 8 times (2, 3, 4, 5) is 10 18 28 40, with
  // the translation 0.25 kept. Full then full, row 0 of other is 1 2 3 4 with 0.5: column 1 gives
  // 1 * 1 + 2 * 1 = 3, column 2 gives 3 * 2 = 6, and the translation is 1 * 1 + 4 * -1 + 0.5 =
  // -2.5. The diagonal product has identity values and still stays full, since the full form does
  // not look for a smaller result.
  const Case cases[] = {
      {"identity then anything is the other", Identity(), full, Form::kFull, &full, kFullRows},
      {"scale then identity", scale, Identity(), Form::kScale, &scale,
       {{{2, 0, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 0, 4, 0, 0}, {0, 0, 0, 5, 0}}}},
      {"scale then a scale of ones", scale, ones, Form::kScale, &scale,
       {{{2, 0, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 0, 4, 0, 0}, {0, 0, 0, 5, 0}}}},
      {"scale then an identity in full form", scale, identity_full, Form::kScale, &scale,
       {{{2, 0, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 0, 4, 0, 0}, {0, 0, 0, 5, 0}}}},
      {"scale then scale multiplies", scale, ScaleM(0.5f, 2, 0.25f, 0), Form::kScale, nullptr,
       {{{1, 0, 0, 0, 0}, {0, 6, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}}}},
      {"scale then translation: body columns times the factors, translation kept", scale, translation, Form::kFull,
       nullptr, {{{2, 0, 0, 0, 0.5f}, {0, 3, 0, 0, 0.25f}, {0, 0, 4, 0, 0}, {0, 0, 0, 5, 1}}}},
      {"scale then full: column j times s[j]", scale, full, Form::kFull, nullptr,
       {{{2, 6, 12, 20, 0.5f}, {10, 18, 28, 40, 0.25f}, {18, 30, 44, 60, -1}, {26, 42, 60, 80, 2}}}},
      {"full then identity", full, Identity(), Form::kFull, &full, kFullRows},
      {"full then an identity scale", full, ones, Form::kFull, &full, kFullRows},
      {"full then scale: rows times the factors", full, ScaleM(2, 1, 0.5f, 0), Form::kFull, nullptr,
       {{{2, 4, 6, 8, 1}, {5, 6, 7, 8, 0.25f}, {4.5f, 5, 5.5f, 6, -0.5f}, {0, 0, 0, 0, 0}}}},
      {"a diagonal product stays full", Full({{{2, 0, 0, 0, 0}, {0, 2, 0, 0, 0}, {0, 0, 2, 0, 0}, {0, 0, 0, 2, 0}}}),
       ScaleM(0.5f, 0.5f, 0.5f, 0.5f), Form::kFull, nullptr, kIdentityRows},
      // other x receiver with other = translation (identity body, t): the
      // receiver's translation plus t.
      {"full then translation", full, translation, Form::kFull, nullptr,
       {{{1, 2, 3, 4, 1}, {5, 6, 7, 8, 0.5f}, {9, 10, 11, 12, -1}, {13, 14, 15, 16, 3}}}},
      // other x receiver, worked out by hand: other = kFullRows, receiver =
      // rows (1 1 0 0 | 1), (0 1 0 0 | 0), (0 0 2 0 | 0), (0 0 0 1 | -1).
      {"full then full is other x receiver",
       Full({{{1, 1, 0, 0, 1}, {0, 1, 0, 0, 0}, {0, 0, 2, 0, 0}, {0, 0, 0, 1, -1}}}), full, Form::kFull, nullptr,
       {{{1, 3, 6, 4, -2.5f}, {5, 11, 14, 8, -2.75f}, {9, 19, 22, 12, -4}, {13, 27, 30, 16, -1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ColorMPtr got = c.receiver->Concat(c.other);
    EXPECT_STREQ(FormName(FormOf(got)), FormName(c.form));
    // Where no input should come back, the result must at least differ from the receiver's
    // pointer.
    if (c.same) EXPECT_EQ(got, *c.same);
    else EXPECT_NE(got, c.receiver);
    EXPECT_EQ(RowsOf(got), c.want);
  }
}

// Concat means "receiver first, then other" for any colour.
TEST(ColorMTest, ConcatAppliesReceiverThenOther) {
  // One matrix of each form plus a pure translation. The loops pair each with each, itself
  // included, so both orders of a pair are covered: 16 products, three colours each.
  const ColorMPtr matrices[] = {
      Identity(),
      ScaleM(0.5f, 2, 0.25f, 0.75f),
      Identity()->Translate(0.1f, -0.2f, 0.3f, 0),
      Full({{{0.2f, 0.3f, 0.1f, 0, 0.05f}, {0.6f, -0.1f, 0.2f, 0.1f, 0}, {0, 0.4f, 0.9f, 0, -0.1f},
             {0.1f, 0, 0, 0.8f, 0.2f}}}),
  };
  const Color4 colours[] = {{0, 0, 0, 0}, {1, 0.5f, 0.25f, 1}, {0.3f, 0.9f, 0.1f, 0.6f}};
  for (const ColorMPtr& first : matrices) {
    for (const ColorMPtr& second : matrices) {
      const ColorMPtr both = first->Concat(second);
      for (const Color4& c : colours) {
        // The reference result never touches Concat: it maps the colour twice.
        const Color4 want = second->Apply(first->Apply(c));
        const Color4 got = both->Apply(c);
        // The product rounds at other points than two separate mappings do, so the results may
        // differ in the last bits.
        for (int i = 0; i < 4; i++) EXPECT_NEAR(got[i], want[i], 1e-6);
      }
    }
  }
}

// The products sum k = 0..3 in float32, and other's translation comes last:
// with float32 1e8 + 1 == 1e8, so the order shows in the result.
TEST(ColorMTest, ConcatSumsInFloat32InOrder) {
  // Column 0 is 1e8, 1, -1e8, 0 and the translation holds the same numbers. Row 0 of other is 1 1
  // 1 0, so both sums add these numbers in turn, and the 1 is lost as soon as it meets 1e8.
  const ColorMPtr receiver =
      Full({{{1e8f, 0, 0, 0, 1e8f}, {1, 1, 0, 0, 1}, {-1e8f, 0, 1, 0, -1e8f}, {0, 0, 0, 1, 0}}});
  const ColorMPtr other = Full({{{1, 1, 1, 0, 1}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}}});
  const Rows got = RowsOf(receiver->Concat(other));
  // Row 0, column 0: ((1e8 + 1) + -1e8) + 0 = 0 in float32 (1 in float64).
  EXPECT_EQ(got[0][0], 0);
  // Row 0, translation: the same sum (0), then other's 1.
  EXPECT_EQ(got[0][4], 1);
}

TEST(ColorMTest, Equals) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const ColorMPtr full = Full(kFullRows);
  Rows changed = kFullRows;
  // Row 3, column 2 was 15, stored at index 11. One changed element in the middle of the body must
  // be enough to make the matrices unequal.
  changed[3][2] = 15.5f;
  struct Case {
    const char* name;
    ColorMPtr lhs;
    ColorMPtr rhs;
    bool want;
  };
  // Equals is chosen by the left matrix's class, so mixed pairs of forms appear in both orders.
  // Equality concerns values and not forms: a scale of (2, 3, 4, 5) equals a full form with that
  // diagonal, and stops being equal once 0.1 appears in the translation. The NaN cases hold the
  // same bits on both sides and are still unequal.
  const Case cases[] = {
      {"identity, identity", Identity(), Identity(), true},
      {"identity, scale of ones", Identity(), ScaleM(1, 1, 1, 1), true},
      {"identity, full identity", Identity(), Full(kIdentityRows), true},
      {"identity, scale", Identity(), ScaleM(1, 1, 1, 2), false},
      {"scale, same scale", ScaleM(2, 3, 4, 5), ScaleM(2, 3, 4, 5), true},
      {"scale, other scale", ScaleM(2, 3, 4, 5), ScaleM(2, 3, 4, 6), false},
      {"scale of ones, identity", ScaleM(1, 1, 1, 1), Identity(), true},
      {"scale, diagonal full form", ScaleM(2, 3, 4, 5),
       Full({{{2, 0, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 0, 4, 0, 0}, {0, 0, 0, 5, 0}}}), true},
      {"scale, diagonal with translation", ScaleM(2, 3, 4, 5),
       Full({{{2, 0, 0, 0, 0}, {0, 3, 0, 0, 0.1f}, {0, 0, 4, 0, 0}, {0, 0, 0, 5, 0}}}), false},
      {"full, same values", full, Full(kFullRows), true},
      {"full, one element differs", full, Full(changed), false},
      {"full, scale", Full({{{2, 0, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 0, 4, 0, 0}, {0, 0, 0, 5, 0}}}),
       ScaleM(2, 3, 4, 5), true},
      {"full identity, identity", Full(kIdentityRows), Identity(), true},
      {"negative zero equals zero", Full({{{1, -0.0f, 0, 0, -0.0f}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}}}),
       Identity(), true},
      {"scale with NaN, itself", ScaleM(nan, 1, 1, 1), ScaleM(nan, 1, 1, 1), false},
      {"full with NaN, itself",
       Full({{{1, 0, 0, 0, nan}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}}}),
       Full({{{1, 0, 0, 0, nan}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.lhs->Equals(*c.rhs), c.want);
  }
  // A matrix compared with itself: equal unless it holds a NaN.
  EXPECT_TRUE(full->Equals(*full));
}

TEST(ColorMTest, IdentityAndScaleOnlyQueries) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    ColorMPtr m;
    bool identity;
    bool scale_only;
  };
  // The two NaN cases in full form differ by position. Off the diagonal the element has to be 0,
  // which NaN is not, so the matrix is not scale-only. On the diagonal any value is allowed, so it
  // is scale-only, though not an identity.
  const Case cases[] = {
      {"identity", Identity(), true, true},
      {"scale of ones", ScaleM(1, 1, 1, 1), true, true},
      {"scale", ScaleM(1, 1, 1, 0.5f), false, true},
      {"scale with NaN", ScaleM(1, nan, 1, 1), false, true},
      {"full identity", Full(kIdentityRows), true, true},
      {"full diagonal", Full({{{2, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}}}), false, true},
      {"full with translation", Full({{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0.5f}}}), false,
       false},
      {"full with off-diagonal", Full({{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0.1f, 0, 1, 0, 0}, {0, 0, 0, 1, 0}}}), false,
       false},
      {"full with NaN off the diagonal",
       Full({{{1, nan, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}}}), false, false},
      {"full with NaN on the diagonal",
       Full({{{nan, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}}}), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.m->IsIdentity(), c.identity);
    EXPECT_EQ(c.m->ScaleOnly(), c.scale_only);
  }
  // scaleElements reads the diagonal without checking the rest: the 9 in row 0 is ignored, and
  // callers must ask ScaleOnly first.
  EXPECT_EQ(Full({{{2, 9, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 0, 4, 0, 0}, {0, 0, 0, 5, 0}}})->scaleElements(),
            (Color4{2, 3, 4, 5}));
}

TEST(ColorMTest, ApplyMapsAStraightColour) {
  struct Case {
    const char* name;
    ColorMPtr m;
    Color4 in;
    Color4 want;
  };
  // The inputs of the full case are binary fractions, so its sums are exact and can be compared
  // with ==. Row 0: 1 * 1 + 2 * 0.5 + 3 * 0.25 + 4 * 0 + 0.5 = 3.25. The last case leaves the
  // range 0 to 1 on both sides, which a clamp would alter.
  const Case cases[] = {
      {"identity", Identity(), {0.2f, 0.4f, 0.6f, 0.8f}, {0.2f, 0.4f, 0.6f, 0.8f}},
      {"scale", ScaleM(2, 0.5f, 0, 1), {0.25f, 0.5f, 0.75f, 1}, {0.5f, 0.25f, 0, 1}},
      {"full: body times colour plus translation", Full(kFullRows), {1, 0.5f, 0.25f, 0},
       {1 + 1 + 0.75f + 0.5f, 5 + 3 + 1.75f + 0.25f, 9 + 5 + 2.75f - 1, 13 + 7 + 3.75f + 2}},
      {"no clamping", Identity()->Translate(1, -1, 0, 0), {0.5f, 0.5f, 0.5f, 0.5f}, {1.5f, -0.5f, 0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.m->Apply(c.in), c.want);
  }
}

// Names the component in a failure, since the caller's trace only gives the colour.
void ExpectNear(const Color4& got, const Color4& want, float tolerance) {
  for (int i = 0; i < 4; i++) EXPECT_NEAR(got[i], want[i], tolerance) << "component " << i;
}

// The same weights as the Y row of the conversion, worked out apart from the matrices so that the
// expected gray does not come from the code under test.
float Luma(const Color4& c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

// The two conversion matrices carry rounded coefficients, so their product only comes close to the
// identity. Row 0, column 1 is 0.587 - 1.402 * 0.4187, about -0.00002 instead of 0; hence the
// tolerance of 1e-4.
TEST(ColorMTest, ChangeHSVNeutralIsNearlyIdentity) {
  const ColorMPtr m = ChangeHSV(Identity(), 0, 1, 1);
  // Neutral arguments are not short-cut: the last product is still a full form.
  EXPECT_EQ(FormOf(m), Form::kFull);
  const Rows rows = RowsOf(m);
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 5; j++) EXPECT_NEAR(rows[i][j], kIdentityRows[i][j], 1e-4) << i << ", " << j;
  }
  // Alpha is untouched exactly.
  EXPECT_EQ(rows[3], kIdentityRows[3]);
}

// The alphas differ from colour to colour and must come through each change. The half turn negates
// Cb and Cr while Y stays, so each channel c becomes y - (c - y) = 2y - c. For pure red that is 2
// * 0.299 - 1 = -0.402, a negative value that is expected because nothing clamps.
TEST(ColorMTest, ChangeHSVColours) {
  const Color4 colours[] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0.2f, 0.4f, 0.9f, 1}, {0.5f, 0.5f, 0.5f, 0.25f}};
  for (const Color4& c : colours) {
    SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " " << c[2] << " " << c[3]);
    // Saturation 0: every channel is the gray value.
    const float y = Luma(c);
    ExpectNear(ChangeHSV(Identity(), 0, 0, 1)->Apply(c), {y, y, y, c[3]}, 1e-4f);
    // Value 0.5 halves red, green and blue.
    ExpectNear(ChangeHSV(Identity(), 0, 1, 0.5f)->Apply(c), {c[0] / 2, c[1] / 2, c[2] / 2, c[3]}, 1e-4f);
    // A half turn of hue mirrors the colour through its gray value.
    ExpectNear(ChangeHSV(Identity(), std::numbers::pi, 1, 1)->Apply(c), {2 * y - c[0], 2 * y - c[1], 2 * y - c[2], c[3]},
               1e-3f);
    // A full turn comes back.
    ExpectNear(ChangeHSV(Identity(), 2 * std::numbers::pi, 1, 1)->Apply(c), c, 1e-4f);
  }
}

TEST(ColorMTest, ChangeHSVAppliesAfterTheMatrix) {
  const ColorMPtr scaled = ScaleM(0.5f, 1, 1, 1);
  const ColorMPtr gray = ChangeHSV(scaled, 0, 0, 1);
  // Red is halved first and then turned gray: 0.299 * 0.5 = 0.1495 in all three channels. In the
  // opposite order only the red channel would be halved, and green and blue would stay at 0.299.
  const float y = 0.299f * 0.5f;
  ExpectNear(gray->Apply({1, 0, 0, 1}), {y, y, y, 1}, 1e-4f);
}

// The full matrix has a different number in each body cell, so columns printed as rows would be
// noticed; the identity looks the same either way.
TEST(ColorMTest, String) {
  EXPECT_EQ(ColorMString(*Identity()),
            "[[1.000000, 0.000000, 0.000000, 0.000000, 0.000000], [0.000000, 1.000000, 0.000000, 0.000000, 0.000000], "
            "[0.000000, 0.000000, 1.000000, 0.000000, 0.000000], [0.000000, 0.000000, 0.000000, 1.000000, 0.000000]]");
  EXPECT_EQ(ColorMString(*Full(kFullRows)),
            "[[1.000000, 2.000000, 3.000000, 4.000000, 0.500000], [5.000000, 6.000000, 7.000000, 8.000000, 0.250000], "
            "[9.000000, 10.000000, 11.000000, 12.000000, -1.000000], "
            "[13.000000, 14.000000, 15.000000, 16.000000, 2.000000]]");
}

// A matrix of some other implementation: reading its elements for a product
// or a comparison stops the program.
class ForeignColorM final : public ColorM {
 public:
  Color4 Apply(const Color4& clr) const override { return clr; }
  float At(int, int) const override { return 0.5f; }
  ColorMPtr Concat(const ColorMPtr& other) const override { return other; }
  // Fills in usable numbers, so a product that did read them would finish quietly and the test
  // would see no stop.
  void Elements(std::span<float, 16> body, std::span<float, 4> translate) const override {
    std::fill(body.begin(), body.end(), 0.5f);
    std::fill(translate.begin(), translate.end(), 0.5f);
  }
  bool Equals(const ColorM&) const override { return false; }
  // Both this answer and the one below are false so that Concat passes its shortcuts for
  // identities and scales and arrives at the element read.
  bool IsIdentity() const override { return false; }
  bool ScaleOnly() const override { return false; }
  ColorMPtr Scale(float, float, float, float) const override { return shared_from_this(); }
  ColorMPtr Translate(float, float, float, float) const override { return shared_from_this(); }
  Color4 scaleElements() const override { return {0.5f, 0.5f, 0.5f, 0.5f}; }
};

TEST(ColorMTest, ForeignImplementationStops) {
  const ColorMPtr foreign = std::make_shared<const ForeignColorM>();
  const std::string want = "affine: unexpected ColorM implementation";
  // Concat is tried from the full and the scale form, which reach the check by separate code;
  // Equals reaches it from the full form.
  EXPECT_EQ(PanicMessage([&] { (void)Full(kFullRows)->Concat(foreign); }), want);
  EXPECT_EQ(PanicMessage([&] { (void)ScaleM(2, 2, 2, 2)->Concat(foreign); }), want);
  EXPECT_EQ(PanicMessage([&] { (void)Full(kFullRows)->Equals(*foreign); }), want);
  // The identity and the scale form never read the other's elements here.
  EXPECT_EQ(Identity()->Concat(foreign), foreign);
  // The scale form gives up as soon as the other matrix says it is not scale-only, so the answer
  // is false and the program goes on.
  EXPECT_FALSE(ScaleM(2, 2, 2, 2)->Equals(*foreign));
}

}  // namespace
}  // namespace veskel::affine
