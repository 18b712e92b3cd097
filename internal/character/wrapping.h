// Tile and pixel arithmetic of characters that wraps at the ends of the
// 64-bit range instead of overflowing: positions come from commands,
// variables and saved games and may lie anywhere.
#pragma once

#include <cstdint>

namespace character {

inline int64_t WrappingAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t WrappingMul(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

}  // namespace character
