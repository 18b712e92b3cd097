#include "veskel/colorm.h"

#include "base/fatal.h"
#include "veskel/internal/affine/colorm.h"

namespace veskel {

const affine::ColorMPtr& ColorM::matrix() const { return impl_ ? impl_ : affine::Identity(); }

void ColorM::Reset() { impl_ = affine::Identity(); }

void ColorM::Scale(double r, double g, double b, double a) {
  impl_ = matrix()->Scale(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                                static_cast<float>(a));
}

void ColorM::ScaleWithColor(RGBA64 clr) {
  if (clr.a == 0) {
    Scale(0, 0, 0, 0);
    return;
  }
  const double a = clr.a;
  Scale(clr.r / a, clr.g / a, clr.b / a, a / 0xffff);
}

void ColorM::Translate(double r, double g, double b, double a) {
  impl_ = matrix()->Translate(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                                    static_cast<float>(a));
}

void ColorM::Concat(const ColorM& other) {
  if (!other.impl_) return;
  impl_ = matrix()->Concat(other.impl_);
}

void ColorM::ChangeHSV(double hueTheta, double saturationScale, double valueScale) {
  impl_ = affine::ChangeHSV(matrix(), hueTheta, static_cast<float>(saturationScale),
                            static_cast<float>(valueScale));
}

double ColorM::Element(int i, int j) const {
  if (i < 0 || i >= ColorMDim - 1 || j < 0 || j >= ColorMDim) base::Fatal("veskel: i or j is out of index");
  return matrix()->At(i, j);
}

std::string ColorM::String() const { return affine::ColorMString(*matrix()); }

}  // namespace veskel
