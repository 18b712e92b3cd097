// Immutable colour matrices in the cheapest of three forms, shared freely
// between the public ColorM values, the draw commands and the drivers.
//
// A matrix is a 4 x 4 body plus a translation column acting on a straight
// (not premultiplied) colour: out[i] = sum_j M(i, j) * in[j] + translate[i],
// rows and columns 0..3 being red, green, blue and alpha. All values are
// float32. The forms are:
//   ColorMIdentity           no storage (one shared value, Identity())
//   colorMImplScale          a diagonal body, zero translation
//   colorMImplBodyTranslate  a full body (column by column) and translation
// Operations never change their receiver: they return a matrix, the receiver
// itself when the arguments are neutral, and keep the smaller form where they
// can. The command queue merges draws whose matrices are Equals; the drivers
// read IsIdentity, Elements and At.
//
//   affine::ColorMPtr m = affine::Identity()->Scale(1, 1, 1, 0.5f);  // scale form
//   m = m->Translate(0.1f, 0, 0, 0);                                  // full form
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>

namespace veskel::affine {

class ColorM;
// Every matrix is held through this pointer; it is never null.
using ColorMPtr = std::shared_ptr<const ColorM>;

// A colour as four float32 components r, g, b, a.
using Color4 = std::array<float, 4>;

class ColorM : public std::enable_shared_from_this<ColorM> {
 public:
  virtual ~ColorM() = default;

  // The colour mapped by the matrix, unclamped.
  virtual Color4 Apply(const Color4& clr) const = 0;
  // Element of row i (0..3) and column j (0..3; 4 is the translation).
  virtual float At(int i, int j) const = 0;
  // other x this: this matrix first, then other.
  virtual ColorMPtr Concat(const ColorMPtr& other) const = 0;
  // The body column by column (row i, column j at j * 4 + i) and the
  // translation.
  virtual void Elements(std::span<float, 16> body, std::span<float, 4> translate) const = 0;
  // Exact float32 comparison of the matrices (a NaN never equals).
  virtual bool Equals(const ColorM& other) const = 0;
  virtual bool IsIdentity() const = 0;
  // True when only the body's diagonal may differ from zero.
  virtual bool ScaleOnly() const = 0;
  // The outputs multiplied by (r, g, b, a) after this matrix.
  virtual ColorMPtr Scale(float r, float g, float b, float a) const = 0;
  // (r, g, b, a) added to the outputs after this matrix.
  virtual ColorMPtr Translate(float r, float g, float b, float a) const = 0;
  // The body's diagonal; only meaningful for a scale-only matrix.
  virtual Color4 scaleElements() const = 0;

 protected:
  // Matrices are only made through std::make_shared (operations may return
  // the receiver, which needs shared ownership), never copied.
  ColorM() = default;
  ColorM(const ColorM&) = delete;
  ColorM& operator=(const ColorM&) = delete;
};

class ColorMIdentity final : public ColorM {
 public:
  Color4 Apply(const Color4& clr) const override;
  float At(int i, int j) const override;
  ColorMPtr Concat(const ColorMPtr& other) const override;
  void Elements(std::span<float, 16> body, std::span<float, 4> translate) const override;
  bool Equals(const ColorM& other) const override;
  bool IsIdentity() const override { return true; }
  bool ScaleOnly() const override { return true; }
  ColorMPtr Scale(float r, float g, float b, float a) const override;
  ColorMPtr Translate(float r, float g, float b, float a) const override;
  Color4 scaleElements() const override { return {1, 1, 1, 1}; }
};

class colorMImplScale final : public ColorM {
 public:
  explicit colorMImplScale(const Color4& scale) : scale_(scale) {}

  Color4 Apply(const Color4& clr) const override;
  float At(int i, int j) const override;
  ColorMPtr Concat(const ColorMPtr& other) const override;
  void Elements(std::span<float, 16> body, std::span<float, 4> translate) const override;
  bool Equals(const ColorM& other) const override;
  bool IsIdentity() const override;
  bool ScaleOnly() const override { return true; }
  ColorMPtr Scale(float r, float g, float b, float a) const override;
  ColorMPtr Translate(float r, float g, float b, float a) const override;
  Color4 scaleElements() const override { return scale_; }

 private:
  Color4 scale_;
};

class colorMImplBodyTranslate final : public ColorM {
 public:
  // `body` column by column: row i, column j at j * 4 + i.
  colorMImplBodyTranslate(const std::array<float, 16>& body, const Color4& translate)
      : body_(body), translate_(translate) {}

  Color4 Apply(const Color4& clr) const override;
  float At(int i, int j) const override;
  ColorMPtr Concat(const ColorMPtr& other) const override;
  void Elements(std::span<float, 16> body, std::span<float, 4> translate) const override;
  bool Equals(const ColorM& other) const override;
  bool IsIdentity() const override;
  bool ScaleOnly() const override;
  ColorMPtr Scale(float r, float g, float b, float a) const override;
  ColorMPtr Translate(float r, float g, float b, float a) const override;
  Color4 scaleElements() const override { return {body_[0], body_[5], body_[10], body_[15]}; }

 private:
  std::array<float, 16> body_;
  Color4 translate_;
};

// The one identity value.
const ColorMPtr& Identity();

// After c: to YCbCr, the Cb-Cr plane rotated by hueTheta radians, Y scaled
// by valueScale and Cb, Cr by saturationScale * valueScale, back to RGB.
ColorMPtr ChangeHSV(const ColorMPtr& c, double hueTheta, float saturationScale, float valueScale);

// "[[r0, r1, r2, r3, t], ...]" for the four rows, each value as %f.
std::string ColorMString(const ColorM& c);

}  // namespace veskel::affine
