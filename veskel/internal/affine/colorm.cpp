/*
 * Implements the three matrix forms and the hue, saturation and value change built from them.
 * Scale, Translate and Concat first look for a neutral operand and then hand back an existing
 * pointer; otherwise they build a new matrix, in scale form where a diagonal is recognised. A full
 * product or comparison goes through ReadElements, which expands the other operand into a body and
 * a translation whatever its form. Bodies are indexed j * 4 + i for row i and column j, and the
 * loops here depend on that layout.
 */
#include "veskel/internal/affine/colorm.h"

#include <algorithm>
#include <cmath>

#include "base/fatal.h"
#include "base/format.h"

namespace veskel::affine {
namespace {

using Body = std::array<float, 16>;

constexpr Body colorMIdentityBody = {
    1, 0, 0, 0,  //
    0, 1, 0, 0,  //
    0, 0, 1, 0,  //
    0, 0, 0, 1,  //
};
constexpr Color4 colorMIdentityTranslate = {0, 0, 0, 0};

// Y = 0.299 R + 0.587 G + 0.114 B; Cb and Cr centred on 0. Column by column.
const ColorMPtr& rgbToYCbCr() {
  // Built on the first call and shared from then on. The first four values are what red adds to Y,
  // Cb, Cr and alpha. White gives Y = 0.299 + 0.587 + 0.114 = 1 and Cb = -0.1687 - 0.3313 + 0.5 =
  // 0.
  static const ColorMPtr m = std::make_shared<const colorMImplBodyTranslate>(
      Body{
          0.299f, -0.1687f, 0.5f, 0,     //
          0.587f, -0.3313f, -0.4187f, 0,  //
          0.114f, 0.5f, -0.0813f, 0,     //
          0, 0, 0, 1,                    //
      },
      colorMIdentityTranslate);
  return m;
}

const ColorMPtr& yCbCrToRgb() {
  // The first column is 1, 1, 1 because Y adds equally to red, green and blue. Read by rows: R = Y
  // + 1.402 Cr, G = Y - 0.34414 Cb - 0.71414 Cr, B = Y + 1.772 Cb.
  static const ColorMPtr m = std::make_shared<const colorMImplBodyTranslate>(
      Body{
          1, 1, 1, 0,                //
          0, -0.34414f, 1.772f, 0,   //
          1.402f, -0.71414f, 0, 0,   //
          0, 0, 0, 1,                //
      },
      colorMIdentityTranslate);
  return m;
}

// Plain float comparison: -0 passes as 0, and a NaN component makes the result false, so a matrix
// with NaN never counts as neutral.
bool AllEqual(const Color4& v, float x) { return v[0] == x && v[1] == x && v[2] == x && v[3] == x; }

// Reads the elements of a matrix for a full product or comparison; only the
// three forms of this package are known.
void ReadElements(const ColorM& m, Body& body, Color4& translate) {
  // The check comes before Elements is called, so an unknown class stops the program instead of
  // feeding its values into a product.
  if (dynamic_cast<const ColorMIdentity*>(&m) == nullptr && dynamic_cast<const colorMImplScale*>(&m) == nullptr &&
      dynamic_cast<const colorMImplBodyTranslate*>(&m) == nullptr) {
    base::Fatal("affine: unexpected ColorM implementation");
  }
  m.Elements(body, translate);
}

ColorMPtr NewScale(const Color4& scale) { return std::make_shared<const colorMImplScale>(scale); }

ColorMPtr NewBodyTranslate(const Body& body, const Color4& translate) {
  return std::make_shared<const colorMImplBodyTranslate>(body, translate);
}

Body DiagonalBody(const Color4& s) {
  Body body{};
  // The diagonal lands at indices 0, 5, 10 and 15.
  for (int i = 0; i < 4; i++) body[i * 4 + i] = s[i];
  return body;
}

}  // namespace

const ColorMPtr& Identity() {
  static const ColorMPtr identity = std::make_shared<const ColorMIdentity>();
  return identity;
}

// ---- ColorMIdentity ----

Color4 ColorMIdentity::Apply(const Color4& clr) const { return clr; }

float ColorMIdentity::At(int i, int j) const { return i == j ? 1 : 0; }

// The product with the identity is the other matrix, so its pointer is passed on without reading
// its elements; any implementation works here.
ColorMPtr ColorMIdentity::Concat(const ColorMPtr& other) const { return other; }

void ColorMIdentity::Elements(std::span<float, 16> body, std::span<float, 4> translate) const {
  std::copy(colorMIdentityBody.begin(), colorMIdentityBody.end(), body.begin());
  std::copy(colorMIdentityTranslate.begin(), colorMIdentityTranslate.end(), translate.begin());
}

// Leaves the answer to the other matrix, so a scale of ones and a full form holding identity
// values are equal to this one as well.
bool ColorMIdentity::Equals(const ColorM& other) const { return other.IsIdentity(); }

ColorMPtr ColorMIdentity::Scale(float r, float g, float b, float a) const {
  if (AllEqual({r, g, b, a}, 1)) return shared_from_this();
  return NewScale({r, g, b, a});
}

ColorMPtr ColorMIdentity::Translate(float r, float g, float b, float a) const {
  if (AllEqual({r, g, b, a}, 0)) return shared_from_this();
  return NewBodyTranslate(colorMIdentityBody, {r, g, b, a});
}

// ---- colorMImplScale ----

Color4 colorMImplScale::Apply(const Color4& clr) const {
  return {scale_[0] * clr[0], scale_[1] * clr[1], scale_[2] * clr[2], scale_[3] * clr[3]};
}

// At(i, 4) gives 0, the right translation, because i never reaches 4.
float colorMImplScale::At(int i, int j) const { return i == j ? scale_[i] : 0; }

ColorMPtr colorMImplScale::Concat(const ColorMPtr& other) const {
  if (other->IsIdentity()) return shared_from_this();
  // Asks about the values, not the class: a full form with a bare diagonal also takes this path,
  // and the product shrinks to the scale form.
  if (other->ScaleOnly()) {
    const Color4 t = other->scaleElements();
    if (AllEqual(t, 1)) return shared_from_this();
    return NewScale({scale_[0] * t[0], scale_[1] * t[1], scale_[2] * t[2], scale_[3] * t[3]});
  }
  // other x diag(s): other's column j times s[j]; other's translation stays.
  Body body;
  Color4 translate;
  ReadElements(*other, body, translate);
  for (int j = 0; j < 4; j++) {
    // With s = (2, 3, 4, 5), a row 1 2 3 4 of other becomes 2 6 12 20. The scale acts first, on
    // the inputs of other, so it multiplies columns and leaves the translation alone.
    for (int i = 0; i < 4; i++) body[j * 4 + i] *= scale_[j];
  }
  return NewBodyTranslate(body, translate);
}

void colorMImplScale::Elements(std::span<float, 16> body, std::span<float, 4> translate) const {
  const Body diagonal = DiagonalBody(scale_);
  std::copy(diagonal.begin(), diagonal.end(), body.begin());
  std::copy(colorMIdentityTranslate.begin(), colorMIdentityTranslate.end(), translate.begin());
}

bool colorMImplScale::Equals(const ColorM& other) const {
  // Once the other matrix is known to be zero off the diagonal and in its translation, four
  // comparisons settle it.
  if (!other.ScaleOnly()) return false;
  const Color4 t = other.scaleElements();
  return t[0] == scale_[0] && t[1] == scale_[1] && t[2] == scale_[2] && t[3] == scale_[3];
}

bool colorMImplScale::IsIdentity() const { return AllEqual(scale_, 1); }

ColorMPtr colorMImplScale::Scale(float r, float g, float b, float a) const {
  if (AllEqual({r, g, b, a}, 1)) return shared_from_this();
  return NewScale({scale_[0] * r, scale_[1] * g, scale_[2] * b, scale_[3] * a});
}

ColorMPtr colorMImplScale::Translate(float r, float g, float b, float a) const {
  if (AllEqual({r, g, b, a}, 0)) return shared_from_this();
  // The addition follows the scale, so the offsets go in unscaled.
  return NewBodyTranslate(DiagonalBody(scale_), {r, g, b, a});
}

// ---- colorMImplBodyTranslate ----

Color4 colorMImplBodyTranslate::Apply(const Color4& clr) const {
  Color4 out;
  for (int i = 0; i < 4; i++) {
    float sum = 0;
    // For row 0 = 1 2 3 4 with translation 0.5 and the colour (1, 0.5, 0.25, 0): 1 + 1 + 0.75 + 0
    // + 0.5 = 3.25.
    for (int j = 0; j < 4; j++) sum += body_[j * 4 + i] * clr[j];
    out[i] = sum + translate_[i];
  }
  return out;
}

float colorMImplBodyTranslate::At(int i, int j) const { return j > 3 ? translate_[i] : body_[j * 4 + i]; }

// The product is not examined for a smaller form: a diagonal result stays full until a later
// Scale, or a Concat from a scale, reduces it.
ColorMPtr colorMImplBodyTranslate::Concat(const ColorMPtr& other) const {
  if (other->IsIdentity()) return shared_from_this();
  Body lhs;
  Color4 lhs_translate;
  ReadElements(*other, lhs, lhs_translate);
  // other x this, each sum over k = 0..3 in float32; other's translation last.
  Body body;
  Color4 translate;
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) {
      float sum = 0;
      // Row i of other times column j of this matrix. Float32 sums depend on their order, so
      // reordering k can change the result.
      for (int k = 0; k < 4; k++) sum += lhs[k * 4 + i] * body_[j * 4 + k];
      body[j * 4 + i] = sum;
    }
    float sum = 0;
    // This matrix's translation passes through other's body before other's own is added. For (1,
    // 0, 0, -1) and a row 1 2 3 4 with translation 0.5: 1 - 4 + 0.5 = -2.5.
    for (int k = 0; k < 4; k++) sum += lhs[k * 4 + i] * translate_[k];
    translate[i] = sum + lhs_translate[i];
  }
  return NewBodyTranslate(body, translate);
}

void colorMImplBodyTranslate::Elements(std::span<float, 16> body, std::span<float, 4> translate) const {
  std::copy(body_.begin(), body_.end(), body.begin());
  std::copy(translate_.begin(), translate_.end(), translate.begin());
}

bool colorMImplBodyTranslate::Equals(const ColorM& other) const {
  Body body;
  Color4 translate;
  ReadElements(other, body, translate);
  for (int k = 0; k < 16; k++) {
    // A NaN differs from itself, so it ends the comparison here even between a matrix and itself.
    if (body[k] != body_[k]) return false;
  }
  for (int k = 0; k < 4; k++) {
    if (translate[k] != translate_[k]) return false;
  }
  return true;
}

bool colorMImplBodyTranslate::IsIdentity() const {
  for (int k = 0; k < 16; k++) {
    if (body_[k] != colorMIdentityBody[k]) return false;
  }
  return AllEqual(translate_, 0);
}

bool colorMImplBodyTranslate::ScaleOnly() const {
  for (int j = 0; j < 4; j++) {
    for (int i = 0; i < 4; i++) {
      // A NaN off the diagonal is not 0 and fails the test; on the diagonal it is skipped and the
      // matrix still counts as scale-only.
      if (i != j && body_[j * 4 + i] != 0) return false;
    }
  }
  return AllEqual(translate_, 0);
}

ColorMPtr colorMImplBodyTranslate::Scale(float r, float g, float b, float a) const {
  const Color4 factors = {r, g, b, a};
  if (AllEqual(factors, 1)) return shared_from_this();
  // Falls back to the scale form: a diagonal (2, 4, 6, 0.5) scaled by (0.5, 0.5, 0.5, 1) becomes
  // (1, 2, 3, 0.5).
  if (ScaleOnly()) return NewScale({body_[0] * r, body_[5] * g, body_[10] * b, body_[15] * a});
  // Row i of the body and translate[i] times the i-th factor.
  Body body = body_;
  Color4 translate = translate_;
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) body[j * 4 + i] *= factors[i];
    // The factors act on finished outputs, so the translation is scaled too.
    translate[i] *= factors[i];
  }
  return NewBodyTranslate(body, translate);
}

ColorMPtr colorMImplBodyTranslate::Translate(float r, float g, float b, float a) const {
  if (AllEqual({r, g, b, a}, 0)) return shared_from_this();
  return NewBodyTranslate(body_, {translate_[0] + r, translate_[1] + g, translate_[2] + b, translate_[3] + a});
}

// ---- functions ----

ColorMPtr ChangeHSV(const ColorMPtr& c, double hueTheta, float saturationScale, float valueScale) {
  // Sine and cosine are taken in double and rounded once to float32.
  const float s = static_cast<float>(std::sin(hueTheta));
  const float co = static_cast<float>(std::cos(hueTheta));
  const ColorMPtr m1 = c->Concat(rgbToYCbCr());
  // Rotates the Cb-Cr plane: Cb' = co Cb - s Cr, Cr' = s Cb + co Cr.
  const ColorMPtr rotate = NewBodyTranslate(
      Body{
          1, 0, 0, 0,    //
          0, co, s, 0,   //
          0, -s, co, 0,  //
          0, 0, 0, 1,    //
      },
      colorMIdentityTranslate);
  const ColorMPtr m2 = m1->Concat(rotate);
  // Value must reach the chroma as well as Y: with valueScale 0.5 all three halve, and so do red,
  // green and blue. Alpha keeps the factor 1.
  const float chroma = saturationScale * valueScale;
  const ColorMPtr m3 = m2->Scale(valueScale, chroma, chroma, 1);
  return m3->Concat(yCbCrToRgb());
}

std::string ColorMString(const ColorM& c) {
  Body b;
  Color4 t;
  // Calls Elements directly, without the check on known forms, so any ColorM can be printed. The
  // arguments below step by 4 to turn stored columns into printed rows.
  c.Elements(b, t);
  return base::Sprintf(
      "[[%f, %f, %f, %f, %f], [%f, %f, %f, %f, %f], [%f, %f, %f, %f, %f], [%f, %f, %f, %f, %f]]",  //
      b[0], b[4], b[8], b[12], t[0],                                                              //
      b[1], b[5], b[9], b[13], t[1],                                                              //
      b[2], b[6], b[10], b[14], t[2],                                                             //
      b[3], b[7], b[11], b[15], t[3]);
}

}  // namespace veskel::affine
