// The integer arithmetic of variable operations: 64-bit two's complement
// that wraps on overflow (done on unsigned values, so it is defined), and
// the float-to-integer conversion that the runtime uses everywhere.
//
// Operations that have no valid result keep the old value and say why, for
// the log: "/" and "%" by zero, and INT64_MIN / -1 (whose quotient does not
// fit). INT64_MIN % -1 is 0, the true remainder. "sqrt" of a negative value
// gives 0.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.h"

namespace gamestate {

inline int64_t WrappingAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t WrappingSub(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
inline int64_t WrappingMul(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
inline int64_t WrappingNeg(int64_t a) { return static_cast<int64_t>(0 - static_cast<uint64_t>(a)); }

// Truncated toward zero; NaN gives 0, values beyond the int64 range the
// nearest end.
int64_t SaturatingToInt64(double value);

struct OperatorResult {
  int64_t Value = 0;
  // Empty, or why the operator kept the old value.
  std::string_view Refused;
};

// (old) op (rhs) for the operators "=", "+", "-", "*", "/", "%" and "sqrt";
// another operator is an error.
base::Result<OperatorResult> ApplyOperator(std::string_view op, int64_t old, int64_t rhs);

}  // namespace gamestate
