/*
 * Works out one variable operation per call from the operator's text, the old value and the right
 * side, keeping no state; a refused operation is still a successful result, with a reason in it.
 */
#include "internal/gamestate/arithmetic.h"

#include <cmath>
#include <limits>

namespace gamestate {

int64_t SaturatingToInt64(double value) {
  // NaN has to be caught first: it compares false with both limits and would reach the cast, which
  // is undefined for it.
  if (std::isnan(value)) return 0;
  // 2^63 is exact as a double; every double below it truncates into range.
  constexpr double Limit = 9223372036854775808.0;
  if (value >= Limit) return std::numeric_limits<int64_t>::max();
  if (value <= -Limit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

base::Result<OperatorResult> ApplyOperator(std::string_view op, int64_t old, int64_t rhs) {
  constexpr int64_t Min = std::numeric_limits<int64_t>::min();
  if (op == "=") return OperatorResult{rhs};
  if (op == "+") return OperatorResult{WrappingAdd(old, rhs)};
  if (op == "-") return OperatorResult{WrappingSub(old, rhs)};
  if (op == "*") return OperatorResult{WrappingMul(old, rhs)};
  if (op == "/") {
    if (rhs == 0) return OperatorResult{old, "division by zero"};
    if (old == Min && rhs == -1) return OperatorResult{old, "quotient out of range"};
    return OperatorResult{old / rhs};
  }
  if (op == "%") {
    if (rhs == 0) return OperatorResult{old, "division by zero"};
    // The processor's division can trap on INT64_MIN % -1, and C++ leaves it undefined, so no
    // remainder by -1 is ever computed.
    if (rhs == -1) return OperatorResult{0};
    return OperatorResult{old % rhs};
  }
  if (op == "sqrt") {
    if (rhs < 0) return OperatorResult{0};
    // The root is cut, not rounded: 10 gives 3.16 and so 3.
    return OperatorResult{SaturatingToInt64(std::sqrt(static_cast<double>(rhs)))};
  }
  return base::Fail("gamestate: not implemented yet (set_variable): SetVariableOp %s", op);
}

}  // namespace gamestate
