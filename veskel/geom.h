// GeoM: the 2D affine transform of a draw, mapping source coordinates to
// destination coordinates:
//   x' = a x + b y + tx,  y' = c x + d y + ty   (float64).
// a and d are stored minus 1, so a zero GeoM is the identity and needs no
// initialisation. Translate, Scale and Rotate apply after the current
// transform:
//
//   veskel::GeoM g;
//   g.Scale(2, 3);
//   g.Translate(10, 20);  // g.Apply(1, 1) == (12, 23)
#pragma once

#include <array>
#include <string>
#include <utility>

namespace veskel {

// Columns of a GeoM row.
inline constexpr int GeoMDim = 3;

class GeoM {
 public:
  // Back to the identity.
  void Reset();
  void Translate(double tx, double ty);
  // Row (a, b, tx) times x, row (c, d, ty) times y.
  void Scale(double x, double y);
  // Rotation by theta radians (clockwise on a y-down screen); exactly 0
  // leaves the matrix untouched.
  void Rotate(double theta);
  // Becomes other x this: this transform first, then other's.
  void Concat(const GeoM& other);

  std::pair<double, double> Apply(double x, double y) const;
  // Row i (0, 1), column j (0, 1, 2 = the translation). Other indices stop
  // the program.
  double Element(int i, int j) const;
  void SetElement(int i, int j, double value);
  // All six at once, as SetElement of each: x' = a x + b y + tx,
  // y' = c x + d y + ty.
  void SetElements(double a, double b, double c, double d, double tx, double ty) {
    a_1_ = a - 1;
    b_ = b;
    c_ = c;
    d_1_ = d - 1;
    tx_ = tx;
    ty_ = ty;
  }
  // "[[a, b, tx], [c, d, ty]]", each as %f.
  std::string String() const;

  // (a, b, c, d, tx, ty) in float32 for vertex building; a and d are the
  // stored values converted first and then added to 1 in float32.
  std::array<float, 6> elements32() const;
  // a d - b c in float64 from the stored fields.
  double det2x2() const;

 private:
  double a_1_ = 0;
  double b_ = 0;
  double c_ = 0;
  double d_1_ = 0;
  double tx_ = 0;
  double ty_ = 0;
};

}  // namespace veskel
