/*
 * Builds ColorM values from lists of operations and checks them from two sides. Element gives the
 * numbers a caller sees, while bridge::AffineColorM gives the matrix object, whose dynamic type
 * tells the form and whose address tells whether it is shared. The tables pair such lists with
 * expected elements, an expected form, or the same operations done directly on affine matrices.
 * Numbers are compared exactly where both sides go through the same float32 steps; a tolerance
 * appears only for the values ChangeHSV computes.
 */
#include "veskel/colorm.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/testing.h"
#include "veskel/internal/affine/colorm.h"
#include "veskel/internal/bridge/colorm.h"

namespace veskel {
namespace {

using base::PanicMessage;

using ColorMOp = std::function<void(ColorM&)>;

// Applies the operations in list order to a fresh ColorM, so one table row can state a whole
// history and its order matters.
ColorM Build(const std::vector<ColorMOp>& ops) {
  ColorM cm;
  for (const ColorMOp& op : ops) op(cm);
  return cm;
}

// The closure copies the four doubles, so it may outlive this call. They stay doubles until
// ColorM::Scale itself narrows them to float32 when the operation runs.
ColorMOp Scale(double r, double g, double b, double a) {
  return [=](ColorM& cm) { cm.Scale(r, g, b, a); };
}
ColorMOp Translate(double r, double g, double b, double a) {
  return [=](ColorM& cm) { cm.Translate(r, g, b, a); };
}

enum class Form { kIdentity, kScale, kFull };

Form FormOf(const ColorM& cm) {
  // The shared pointer is held in a local because the matrix of a kept scale is made on request,
  // so nothing else may own it while its type is examined.
  const affine::ColorMPtr matrix = bridge::AffineColorM(cm);
  const affine::ColorM* m = matrix.get();
  if (dynamic_cast<const affine::ColorMIdentity*>(m)) return Form::kIdentity;
  if (dynamic_cast<const affine::colorMImplScale*>(m)) return Form::kScale;
  // Whatever is neither of the two simple types counts as full, even when its elements happen to
  // be close to the identity.
  return Form::kFull;
}

// The 4 x 5 elements through Element.
std::array<std::array<double, 5>, 4> Elements(const ColorM& cm) {
  std::array<std::array<double, 5>, 4> rows;
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 5; j++) rows[i][j] = cm.Element(i, j);
  }
  return rows;
}

constexpr std::array<std::array<double, 5>, 4> kIdentity = {
    {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}}};

TEST(ColorMTest, ZeroValueIsTheIdentity) {
  const ColorM cm;
  EXPECT_EQ(Elements(cm), kIdentity);
  EXPECT_TRUE(bridge::AffineColorM(cm)->IsIdentity());
  // This compares pointers, not elements: an unset ColorM must hand out the shared identity object
  // instead of making one.
  EXPECT_EQ(bridge::AffineColorM(cm), affine::Identity());
  EXPECT_EQ(cm.String(),
            "[[1.000000, 0.000000, 0.000000, 0.000000, 0.000000], [0.000000, 1.000000, 0.000000, 0.000000, 0.000000], "
            "[0.000000, 0.000000, 1.000000, 0.000000, 0.000000], [0.000000, 0.000000, 0.000000, 1.000000, 0.000000]]");
}

// Follows how operations move a value between forms. Ones and zeros leave an unset or scale-only
// value in its form, a real translation makes it full, and a later scale does not take it back;
// only Reset returns it to the identity.
TEST(ColorMTest, FormTransitions) {
  struct Case {
    const char* name;
    std::vector<ColorMOp> ops;
    Form form;
  };
  const Case cases[] = {
      {"scaled by ones", {Scale(1, 1, 1, 1)}, Form::kIdentity},
      {"scaled", {Scale(2, 1, 1, 1)}, Form::kScale},
      {"translated by zeros", {Translate(0, 0, 0, 0)}, Form::kIdentity},
      {"translated", {Translate(0.1, 0, 0, 0)}, Form::kFull},
      {"scaled then translated by zeros", {Scale(0.5, 1, 1, 1), Translate(0, 0, 0, 0)}, Form::kScale},
      {"scaled twice", {Scale(0.5, 1, 1, 1), Scale(1, 1, 1, 0.5)}, Form::kScale},
      {"translated then scaled", {Translate(0.1, 0, 0, 0), Scale(2, 2, 2, 2)}, Form::kFull},
      {"reset", {Translate(0.1, 0, 0, 0), [](ColorM& cm) { cm.Reset(); }}, Form::kIdentity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormOf(Build(c.ops)), c.form);
  }
}

// The matrix is full here, so ColorM passes the ones and zeros on to the affine matrix, which is
// expected to answer with itself. Concat with an unset ColorM returns before reaching it. Pointer
// equality proves that no new matrix was made.
TEST(ColorMTest, NeutralOperationsKeepTheMatrix) {
  ColorM cm = Build({Scale(0.5, 0.25, 1, 1), Translate(0.1, 0, 0, 0)});
  const affine::ColorMPtr before = bridge::AffineColorM(cm);
  cm.Scale(1, 1, 1, 1);
  cm.Translate(0, 0, 0, 0);
  cm.Concat(ColorM());
  EXPECT_EQ(bridge::AffineColorM(cm), before);
}

// Order decides the translation column. Translating by (0.25, -0.5, 0, 1) and then scaling by (2,
// 3, 4, 0.5) gives 0.5, -1.5, 0 and 0.5, while the reverse order leaves the translation as given.
TEST(ColorMTest, ScaleAndTranslateValues) {
  struct Case {
    const char* name;
    std::vector<ColorMOp> ops;
    std::array<std::array<double, 5>, 4> want;
  };
  const Case cases[] = {
      {"scale then translate", {Scale(2, 3, 4, 0.5), Translate(0.25, -0.5, 0, 1)},
       {{{2, 0, 0, 0, 0.25}, {0, 3, 0, 0, -0.5}, {0, 0, 4, 0, 0}, {0, 0, 0, 0.5, 1}}}},
      // Scaling after a translation scales the translation too.
      {"translate then scale", {Translate(0.25, -0.5, 0, 1), Scale(2, 3, 4, 0.5)},
       {{{2, 0, 0, 0, 0.5}, {0, 3, 0, 0, -1.5}, {0, 0, 4, 0, 0}, {0, 0, 0, 0.5, 0.5}}}},
      {"translation of 0.25", {Translate(0.25, 0, 0, 0)},
       {{{1, 0, 0, 0, 0.25}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}}}},
      // Arguments become float32.
      {"float32 values", {Scale(0.1, 1, 1, 1), Translate(0, 0, 1.0 / 3, 0)},
       {{{static_cast<float>(0.1), 0, 0, 0, 0},
         {0, 1, 0, 0, 0},
         {0, 0, 1, 0, static_cast<float>(1.0 / 3)},
         {0, 0, 0, 1, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Elements(Build(c.ops)), c.want);
  }
}

// Red, green and blue are divided by alpha, and alpha by 65535. For (0x4000, 0x2000, 0x8000,
// 0x8000) that gives 0.5, 0.25, 1 and about 0.500008, the last rounded to float32, hence the casts
// in the expected values. Zero alpha takes its own branch, which avoids dividing by zero.
TEST(ColorMTest, ScaleWithColor) {
  struct Case {
    const char* name;
    RGBA64 clr;
    std::array<double, 4> want;  // the diagonal
  };
  const Case cases[] = {
      {"transparent scales everything by 0", {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"opaque white is neutral", {0xffff, 0xffff, 0xffff, 0xffff}, {1, 1, 1, 1}},
      {"opaque colour", {0xffff, 0x8000, 0, 0xffff}, {1, static_cast<float>(0x8000 / 65535.0), 0, 1}},
      {"premultiplied colour is divided by its alpha", {0x4000, 0x2000, 0x8000, 0x8000},
       {0.5, 0.25, 1, static_cast<float>(0x8000 / 65535.0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColorM cm;
    cm.ScaleWithColor(c.clr);
    // Opaque white scales by ones and stays the identity and the other colours become scales, so
    // no row may need a full matrix.
    EXPECT_NE(FormOf(cm), Form::kFull);
    for (int i = 0; i < 4; i++) {
      for (int j = 0; j < 5; j++) EXPECT_EQ(cm.Element(i, j), i == j ? c.want[i] : 0) << i << ", " << j;
    }
  }
}

TEST(ColorMTest, Concat) {
  // Receiver first, then other: (c + 0.25) * 2 for red.
  ColorM cm = Build({Translate(0.25, 0, 0, 0)});
  // Red becomes 2c + 0.5. In the opposite order the translation would remain 0.25, so this column
  // shows which matrix was applied first.
  cm.Concat(Build({Scale(2, 1, 1, 0.5)}));
  EXPECT_EQ(Elements(cm), (std::array<std::array<double, 5>, 4>{
                              {{2, 0, 0, 0, 0.5}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0.5, 0}}}));

  // An unset argument changes nothing; an unset receiver takes the other's matrix.
  ColorM unset;
  const ColorM scaled = Build({Scale(0.5, 0.5, 0.5, 1)});
  // Takes the branch that copies the four scale factors and marks the receiver as scaled, without
  // making a matrix.
  unset.Concat(scaled);
  EXPECT_EQ(Elements(unset), Elements(scaled));
  EXPECT_EQ(FormOf(unset), Form::kScale);
  // A full matrix is taken as it is, not copied.
  ColorM unsetToo;
  const ColorM translated = Build({Translate(0.25, 0, 0, 0)});
  unsetToo.Concat(translated);
  // The unset receiver stands in as the identity matrix, whose Concat is expected to return its
  // argument itself, so both values end up sharing one object.
  EXPECT_EQ(bridge::AffineColorM(unsetToo), bridge::AffineColorM(translated));
}

// The affine layer's own chain of the same operations: the matrix a kept
// scale must equal, element for element and in form.
using AffineOp = std::function<affine::ColorMPtr(const affine::ColorMPtr&)>;

// A kept scale is a shortcut that must not be observable. Each row runs the same history twice,
// once on a ColorM and once on affine matrices starting from the identity, and the two must agree
// in elements, text and form. When adding a shortcut to ColorM, add its history here.
TEST(ColorMTest, KeptScalesEqualTheMatrixChain) {
  const affine::ColorMPtr half = affine::Identity()->Scale(0.5f, 0.25f, 1, 0.75f);
  struct Case {
    const char* name;
    std::vector<ColorMOp> ops;
    std::vector<AffineOp> chain;
  };
  auto scale = [](float r, float g, float b, float a) {
    return [=](const affine::ColorMPtr& m) { return m->Scale(r, g, b, a); };
  };
  const Case cases[] = {
      {"one scale", {Scale(0.5, 0.25, 1, 0.75)}, {scale(0.5f, 0.25f, 1, 0.75f)}},
      {"scales multiplied", {Scale(0.5, 3, 1, 0.75), Scale(0.1, 0.7, 2, 0.3)},
       {scale(0.5f, 3, 1, 0.75f), scale(0.1f, 0.7f, 2, 0.3f)}},
      {"back to ones is still a scale", {Scale(2, 4, 1, 1), Scale(0.5, 0.25, 1, 1)},
       {scale(2, 4, 1, 1), scale(0.5f, 0.25f, 1, 1)}},
      {"ones then a scale", {Scale(1, 1, 1, 1), Scale(0.3, 1, 1, 1)}, {scale(0.3f, 1, 1, 1)}},
      {"scale then translation", {Scale(0.5, 1, 1, 0.5), Translate(0.1, 0, 0, 0), Scale(2, 2, 2, 2)},
       {scale(0.5f, 1, 1, 0.5f), [](const affine::ColorMPtr& m) { return m->Translate(0.1f, 0, 0, 0); },
        scale(2, 2, 2, 2)}},
      {"scale concatenated with a scale",
       {Scale(0.5, 1, 1, 0.5), [](ColorM& cm) { cm.Concat(Build({Scale(0.5, 0.25, 1, 0.75)})); }},
       {scale(0.5f, 1, 1, 0.5f), [&](const affine::ColorMPtr& m) { return m->Concat(half); }}},
      {"unset concatenated with a scale", {[](ColorM& cm) { cm.Concat(Build({Scale(0.5, 0.25, 1, 0.75)})); }},
       {[&](const affine::ColorMPtr& m) { return m->Concat(half); }}},
      {"scale with a colour", {[](ColorM& cm) { cm.ScaleWithColor({0x4000, 0x2000, 0x8000, 0x8000}); }},
       {scale(0x4000 / double{0x8000}, 0x2000 / double{0x8000}, 1, 0x8000 / double{0xffff})}},
      {"scale then hue", {Scale(0.5, 0.5, 0.5, 1), [](ColorM& cm) { cm.ChangeHSV(0.5, 0.5, 1); }},
       {scale(0.5f, 0.5f, 0.5f, 1),
        [](const affine::ColorMPtr& m) { return affine::ChangeHSV(m, 0.5, 0.5f, 1); }}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ColorM got = Build(c.ops);
    affine::ColorMPtr want = affine::Identity();
    // Affine matrices are immutable, so each step returns the next matrix and leaves its input
    // alone.
    for (const AffineOp& op : c.chain) want = op(want);
    // The flat arrays are compared only with each other, so the test does not depend on the order
    // in which Elements stores the body.
    std::array<float, 16> body, wantBody;
    std::array<float, 4> translate, wantTranslate;
    bridge::AffineColorM(got)->Elements(body, translate);
    want->Elements(wantBody, wantTranslate);
    EXPECT_EQ(body, wantBody);
    EXPECT_EQ(translate, wantTranslate);
    EXPECT_EQ(got.String(), affine::ColorMString(*want));
    // The scale type is tested before IsIdentity, so a chain whose factors multiply back to ones,
    // such as 2 * 0.5 and 4 * 0.25, still expects kScale.
    EXPECT_EQ(FormOf(got), dynamic_cast<const affine::colorMImplScale*>(want.get()) ? Form::kScale
                           : want->IsIdentity()                                        ? Form::kIdentity
                                                                                       : Form::kFull);
  }
}

// The copy's translation of 0.5 is doubled to 1 by its second operation, while the original keeps
// its scale of 0.5 and no translation.
TEST(ColorMTest, CopiesAreIndependent) {
  const ColorM original = Build({Scale(0.5, 1, 1, 1)});
  ColorM copy = original;
  copy.Translate(0.5, 0, 0, 0);
  copy.Scale(2, 2, 2, 2);
  EXPECT_EQ(original.Element(0, 0), 0.5);
  EXPECT_EQ(original.Element(0, 4), 0);
  EXPECT_EQ(copy.Element(0, 4), 1);
}

TEST(ColorMTest, ChangeHSV) {
  // Saturation 0 maps every colour to its gray value in all three channels.
  ColorM gray;
  gray.ChangeHSV(0, 0, 1);
  const affine::Color4 colours[] = {{1, 0, 0, 1}, {0.2f, 0.7f, 0.1f, 0.5f}, {0, 0, 1, 1}};
  for (const affine::Color4& c : colours) {
    const affine::Color4 got = bridge::AffineColorM(gray)->Apply(c);
    // The expected gray is a weighted sum: pure red (1, 0, 0) must give 0.299 in all three
    // channels. Alpha takes no part and must come through exactly.
    const double y = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
    for (int i = 0; i < 3; i++) EXPECT_NEAR(got[i], y, 1e-4) << i;
    EXPECT_EQ(got[3], c[3]);
  }

  // Neutral arguments give a full matrix close to the identity.
  ColorM neutral;
  neutral.ChangeHSV(0, 1, 1);
  // ChangeHSV has no shortcut for neutral arguments: it stores the computed matrix, so the form is
  // full and the elements match only within rounding.
  EXPECT_EQ(FormOf(neutral), Form::kFull);
  const auto rows = Elements(neutral);
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 5; j++) EXPECT_NEAR(rows[i][j], kIdentity[i][j], 1e-4) << i << ", " << j;
  }

  // It applies after the current matrix.
  ColorM dimmed = Build({Scale(0.5, 0.5, 0.5, 1)});
  dimmed.ChangeHSV(0, 0, 1);
  const affine::Color4 got = bridge::AffineColorM(dimmed)->Apply({1, 1, 1, 1});
  for (int i = 0; i < 3; i++) EXPECT_NEAR(got[i], 0.5, 1e-4) << i;
}

// Tries the bad indices on all three forms, since a kept scale and a full matrix are read by
// different branches. Row 4 is refused although the matrix stands for a 5 x 5 one, because only
// four rows can be read; column 4, the translation, is valid and 5 is not.
TEST(ColorMTest, ElementOutOfIndexStops) {
  const std::pair<int, int> bad[] = {{4, 0}, {-1, 0}, {0, 5}, {0, -1}};
  const ColorM cms[] = {ColorM(), Build({Scale(2, 1, 1, 1)}), Build({Translate(1, 0, 0, 0)})};
  for (const ColorM& cm : cms) {
    for (const auto& [i, j] : bad) {
      SCOPED_TRACE(testing::Message() << i << ", " << j);
      EXPECT_EQ(PanicMessage([&] { (void)cm.Element(i, j); }), "veskel: i or j is out of index");
    }
  }
}

}  // namespace
}  // namespace veskel
