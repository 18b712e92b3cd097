/*
 * Draws integers and reals from the same engine, so the order of mixed calls affects their
 * results.
 */
#include "internal/effectrand/effectrand.h"

namespace effectrand {

int64_t Generator::IntBelow(int64_t n) {
  // Returning here keeps n - 1 from wrapping round to a huge bound when n is 0.
  if (n <= 0) return 0;
  return static_cast<int64_t>(std::uniform_int_distribution<uint64_t>(0, static_cast<uint64_t>(n) - 1)(engine_));
}

double Generator::Uniform() { return std::uniform_real_distribution<double>(0, 1)(engine_); }

}  // namespace effectrand
