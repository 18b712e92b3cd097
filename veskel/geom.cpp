/*
 * Holds the six matrix fields and changes them in place, a new operation multiplying from the left
 * of what is there. Methods that compute with the diagonal add the 1 back first and take it off
 * again before storing, so a_1_ and d_1_ must not be used bare as a and d.
 */
#include "veskel/geom.h"

#include <cmath>

#include "base/fatal.h"
#include "base/format.h"

namespace veskel {
namespace {

[[noreturn]] void OutOfIndex() { base::Fatal("veskel: i or j is out of index"); }

}  // namespace

void GeoM::Reset() { *this = GeoM(); }

void GeoM::Translate(double tx, double ty) {
  tx_ += tx;
  ty_ += ty;
}

void GeoM::Scale(double x, double y) {
  // From the identity, Scale(2, 1) gives a = (0 + 1) * 2 and stores 1.
  const double a = (a_1_ + 1) * x;
  const double d = (d_1_ + 1) * y;
  a_1_ = a - 1;
  b_ *= x;
  tx_ *= x;
  c_ *= y;
  d_1_ = d - 1;
  ty_ *= y;
}

void GeoM::Rotate(double theta) {
  // Recomputing with sin 0 and cos 1 could still change the fields (a sign
  // of zero, an infinity times 0), so 0 returns before any arithmetic.
  if (theta == 0) return;
  const double s = std::sin(theta);
  const double co = std::cos(theta);
  const double a = a_1_ + 1;
  const double d = d_1_ + 1;
  // All six results are computed before a field is stored, because an old value feeds two of them:
  // c_ goes into both na and nc.
  const double na = co * a - s * c_;
  const double nb = co * b_ - s * d;
  const double nc = s * a + co * c_;
  const double nd = s * b_ + co * d;
  const double ntx = co * tx_ - s * ty_;
  const double nty = s * tx_ + co * ty_;
  a_1_ = na - 1;
  b_ = nb;
  c_ = nc;
  d_1_ = nd - 1;
  tx_ = ntx;
  ty_ = nty;
}

void GeoM::Concat(const GeoM& other) {
  // Reading everything before storing also lets a matrix be concatenated with itself.
  const double ag = a_1_ + 1;
  const double dg = d_1_ + 1;
  const double ao = other.a_1_ + 1;
  const double d_o = other.d_1_ + 1;
  const double bo = other.b_;
  const double co = other.c_;
  const double na = ag * ao + c_ * bo;
  const double nb = bo * dg + b_ * ao;
  const double nc = ag * co + c_ * d_o;
  const double nd = dg * d_o + b_ * co;
  const double ntx = other.tx_ + (ao * tx_ + bo * ty_);
  const double nty = other.ty_ + (co * tx_ + d_o * ty_);
  a_1_ = na - 1;
  b_ = nb;
  c_ = nc;
  d_1_ = nd - 1;
  tx_ = ntx;
  ty_ = nty;
}

std::pair<double, double> GeoM::Apply(double x, double y) const {
  return {(a_1_ + 1) * x + b_ * y + tx_, c_ * x + (d_1_ + 1) * y + ty_};
}

double GeoM::Element(int i, int j) const {
  if (i < 0 || i > 1 || j < 0 || j >= GeoMDim) OutOfIndex();
  const double elements[2][GeoMDim] = {{a_1_ + 1, b_, tx_}, {c_, d_1_ + 1, ty_}};
  return elements[i][j];
}

void GeoM::SetElement(int i, int j, double value) {
  if (i < 0 || i > 1 || j < 0 || j >= GeoMDim) OutOfIndex();
  double* const fields[2][GeoMDim] = {{&a_1_, &b_, &tx_}, {&c_, &d_1_, &ty_}};
  *fields[i][j] = (i == j) ? value - 1 : value;
}

std::string GeoM::String() const {
  return base::Sprintf("[[%f, %f, %f], [%f, %f, %f]]", a_1_ + 1, b_, tx_, c_, d_1_ + 1, ty_);
}

// The order is not that of the rows: c follows b, and the translation comes last.
std::array<float, 6> GeoM::elements32() const {
  return {
      static_cast<float>(a_1_) + 1.0f, static_cast<float>(b_),  static_cast<float>(c_),
      static_cast<float>(d_1_) + 1.0f, static_cast<float>(tx_), static_cast<float>(ty_),
  };
}

// The translation plays no part, and a mirror makes the result negative: Scale(-1, 1) gives -1.
double GeoM::det2x2() const { return (a_1_ + 1) * (d_1_ + 1) - b_ * c_; }

}  // namespace veskel
