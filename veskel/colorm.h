// ColorM: the colour matrix of a draw, applied to the source's straight
// (not premultiplied) colours: a 4 x 4 body and a translation column in
// float32, which stand for the 5 x 5 matrix whose last row is (0, 0, 0, 0, 1).
// A zero ColorM is the identity. Scale, Translate and ChangeHSV apply after
// the current matrix. Values are cheap to copy: a matrix that only scales
// is kept in the value itself, any other is one shared immutable matrix.
//
//   veskel::ColorM cm;
//   cm.Scale(1, 1, 1, 0.5);      // half transparent
//   cm.ChangeHSV(0, 0, 1);       // then gray
//   double t = cm.Element(0, 4); // red translation
#pragma once

#include <array>
#include <memory>
#include <string>

#include "veskel/color.h"

namespace veskel::affine {
class ColorM;
}

namespace veskel::bridge {
struct ColorMAccess;
}

namespace veskel {

// Size of the square matrix a ColorM stands for.
inline constexpr int ColorMDim = 5;

class ColorM {
 public:
  // Back to the identity.
  void Reset();
  void Scale(double r, double g, double b, double a);
  // Scales by a premultiplied colour: red, green and blue by the straight
  // components, alpha by alpha / 65535; a transparent colour scales all by 0.
  void ScaleWithColor(RGBA64 clr);
  void Translate(double r, double g, double b, double a);
  // This matrix first, then other's. An unset other changes nothing.
  void Concat(const ColorM& other);
  // Hue rotation by hueTheta radians, saturation and value scales (see
  // affine::ChangeHSV); saturationScale 0 gives gray.
  void ChangeHSV(double hueTheta, double saturationScale, double valueScale);
  // Row i (0..3: red, green, blue, alpha output), column j (0..3: input,
  // 4: translation). Other indices stop the program.
  double Element(int i, int j) const;
  std::string String() const;

 private:
  // The engine's layers reach the matrix through veskel/internal/bridge.
  friend struct bridge::ColorMAccess;

  // The matrix: the identity when unset, made from scale_ when it only
  // scales. Never null.
  std::shared_ptr<const affine::ColorM> matrix() const;

  // A matrix other than a scale; none means the diagonal scale_.
  std::shared_ptr<const affine::ColorM> impl_;
  std::array<float, 4> scale_ = {1, 1, 1, 1};
  // Scaled by other than ones: the matrix is a scale even where scale_ has
  // come back to ones.
  bool scaled_ = false;
};

}  // namespace veskel
