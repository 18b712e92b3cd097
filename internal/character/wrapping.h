// Tile and pixel arithmetic of characters and the camera that wraps at the
// ends of the 64-bit range instead of overflowing: positions come from
// commands, variables and saved games and may lie anywhere. Fractions of
// pixels become whole ones by truncation, saturating at the ends.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace character {

inline int64_t WrappingAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t WrappingMul(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Truncated toward zero; NaN gives 0, values beyond the range its ends.
inline int64_t TruncateToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

}  // namespace character
