#include <array>
#include <cmath>
#include <numbers>

#include "veskel/audio/internal/convert/convert.h"

namespace veskel::audio::convert {

namespace {

constexpr int64_t kQuarter = 65536;
constexpr int64_t kPeriod = 4 * kQuarter;

// One quarter period of the cosine, entry i = cos(i x pi / 2 / 65536), plus
// the entry at the quarter itself (exactly 0), which the quadrant mirrors
// reach at i = 65536 and i = 196608.
struct CosTable {
  std::array<double, kQuarter + 1> v;
  CosTable() {
    for (int64_t i = 0; i < kQuarter; ++i) {
      v[static_cast<size_t>(i)] = std::cos(static_cast<double>(i) * std::numbers::pi * 0.5 / kQuarter);
    }
    v[kQuarter] = 0;
  }
};

const CosTable theCosTable;

}  // namespace

double FastCos01(double x) {
  const double a = std::fabs(x) * static_cast<double>(kPeriod);
  // Far beyond any sample position: the integer part would not fit.
  if (!(a < 9.0e18)) return 1;
  auto i = static_cast<int64_t>(a);
  if (i > kPeriod) i %= kPeriod;
  const auto& t = theCosTable.v;
  if (i < kQuarter) return t[static_cast<size_t>(i)];
  if (i < 2 * kQuarter) return -t[static_cast<size_t>(2 * kQuarter - i)];
  if (i < 3 * kQuarter) return -t[static_cast<size_t>(i - 2 * kQuarter)];
  return t[static_cast<size_t>(kPeriod - i)];
}

double FastSin01(double x) { return FastCos01(x - 0.25); }

}  // namespace veskel::audio::convert
