#include "veskel/colorm.h"

#include "base/fatal.h"

namespace veskel {

void ColorM::Reset() { impl_ = affine::Identity(); }

void ColorM::Scale(double r, double g, double b, double a) {
  impl_ = affineColorM()->Scale(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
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
  impl_ = affineColorM()->Translate(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                                    static_cast<float>(a));
}

void ColorM::Concat(const ColorM& other) {
  if (!other.impl_) return;
  impl_ = affineColorM()->Concat(other.impl_);
}

void ColorM::ChangeHSV(double hueTheta, double saturationScale, double valueScale) {
  impl_ = affine::ChangeHSV(affineColorM(), hueTheta, static_cast<float>(saturationScale),
                            static_cast<float>(valueScale));
}

double ColorM::Element(int i, int j) const {
  if (i < 0 || i >= ColorMDim - 1 || j < 0 || j >= ColorMDim) base::Fatal("veskel: i or j is out of index");
  return affineColorM()->At(i, j);
}

std::string ColorM::String() const { return affine::ColorMString(*affineColorM()); }

}  // namespace veskel
