#include "veskel/colorm.h"

#include "base/fatal.h"
#include "veskel/internal/affine/colorm.h"

namespace veskel {

affine::ColorMPtr ColorM::matrix() const {
  if (impl_) return impl_;
  if (!scaled_) return affine::Identity();
  return std::make_shared<const affine::colorMImplScale>(scale_);
}

void ColorM::Reset() { *this = ColorM(); }

void ColorM::Scale(double r, double g, double b, double a) {
  const std::array<float, 4> by = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                                   static_cast<float>(a)};
  if (impl_) {
    impl_ = impl_->Scale(by[0], by[1], by[2], by[3]);
    return;
  }
  // Kept here, as the scale matrix's own Scale would: ones change nothing.
  if (by[0] == 1 && by[1] == 1 && by[2] == 1 && by[3] == 1) return;
  for (size_t i = 0; i < by.size(); i++) scale_[i] *= by[i];
  scaled_ = true;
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
  const float fr = static_cast<float>(r), fg = static_cast<float>(g), fb = static_cast<float>(b),
              fa = static_cast<float>(a);
  // A scale or the identity stays as it is under a translation by zeros.
  if (!impl_ && fr == 0 && fg == 0 && fb == 0 && fa == 0) return;
  impl_ = matrix()->Translate(fr, fg, fb, fa);
}

void ColorM::Concat(const ColorM& other) {
  if (!other.impl_ && !other.scaled_) return;
  if (!impl_ && !other.impl_) {
    // Two scales stay a kept scale, as the matrices' own Concat gives.
    if (!scaled_) {
      scale_ = other.scale_;
      scaled_ = true;
      return;
    }
    const std::array<float, 4>& t = other.scale_;
    if (t[0] == 1 && t[1] == 1 && t[2] == 1 && t[3] == 1) return;
    for (size_t i = 0; i < t.size(); i++) scale_[i] *= t[i];
    return;
  }
  impl_ = matrix()->Concat(other.matrix());
}

void ColorM::ChangeHSV(double hueTheta, double saturationScale, double valueScale) {
  impl_ = affine::ChangeHSV(matrix(), hueTheta, static_cast<float>(saturationScale),
                            static_cast<float>(valueScale));
}

double ColorM::Element(int i, int j) const {
  if (i < 0 || i >= ColorMDim - 1 || j < 0 || j >= ColorMDim) base::Fatal("veskel: i or j is out of index");
  if (impl_) return impl_->At(i, j);
  // The diagonal scale kept here (ones when unset), read as its matrix
  // would answer, without making one.
  return i == j ? scale_[static_cast<size_t>(i)] : 0;
}

std::string ColorM::String() const { return affine::ColorMString(*matrix()); }

}  // namespace veskel
