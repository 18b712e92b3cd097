/*
 * Pins the results of the operators and of the float conversion at the edges of the int64 range.
 * Both tests run a table of inputs and expected values, and the operator test ends with an
 * operator that does not exist.
 */
#include "internal/gamestate/arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gamestate {
namespace {

constexpr int64_t Min = std::numeric_limits<int64_t>::min();
constexpr int64_t Max = std::numeric_limits<int64_t>::max();

TEST(ArithmeticTest, Operators) {
  struct Case {
    const char* op;
    int64_t old, rhs, want;
    bool refused;
  };
  const Case cases[] = {
      {"=", 5, -9, -9, false},
      {"+", 2, 3, 5, false},
      {"+", Max, 1, Min, false},  // wraps
      {"-", Min, 1, Max, false},
      {"-", 0, Min, Min, false},
      {"*", 6, -7, -42, false},
      {"*", Max, 2, -2, false},
      {"*", Min, -1, Min, false},
      {"/", -7, 2, -3, false},  // truncates toward zero
      {"/", 7, -2, -3, false},
      {"%", -7, 2, -1, false},  // the sign of the old value
      {"%", 7, -2, 1, false},
      {"%", Min, -1, 0, false},
      {"/", 9, 0, 9, true},
      {"%", 9, 0, 9, true},
      {"/", Min, -1, Min, true},
      {"sqrt", 123, 10, 3, false},  // the old value is not used
      {"sqrt", 0, 16, 4, false},
      {"sqrt", 5, -4, 0, false},
      {"sqrt", 0, Max, 3037000499, false},
  };
  for (const Case& c : cases) {
    base::Result<OperatorResult> result = ApplyOperator(c.op, c.old, c.rhs);
    // Holds for the refused rows too, since a refusal is not an error. The assertion also guards
    // the dereferences below.
    ASSERT_TRUE(result) << c.op;
    EXPECT_EQ(result->Value, c.want) << c.old << " " << c.op << " " << c.rhs;
    // Only the presence of a reason is compared, so its wording may change without touching the
    // table.
    EXPECT_EQ(!result->Refused.empty(), c.refused) << c.old << " " << c.op << " " << c.rhs;
  }
  base::Result<OperatorResult> unknown = ApplyOperator("^", 1, 2);
  ASSERT_FALSE(unknown);
  // The whole message is compared, so a new wording in ApplyOperator has to be repeated here.
  EXPECT_EQ(unknown.error().Message(), "gamestate: not implemented yet (set_variable): SetVariableOp ^");
}

TEST(ArithmeticTest, FloatConversionSaturates) {
  struct Case {
    double in;
    int64_t want;
  };
  // The rows around 2^63 test the limit itself: 2^63 saturates, while the double 1024 below it
  // must come through the cast unchanged.
  const Case cases[] = {
      {2.9, 2},
      {-2.9, -2},
      {9223372036854775808.0, Max},
      {1e300, Max},
      {-9223372036854775808.0, Min},
      {-1e300, Min},
      {std::numeric_limits<double>::infinity(), Max},
      {-std::numeric_limits<double>::infinity(), Min},
      {std::nan(""), 0},
      {9223372036854774784.0, 9223372036854774784},  // the largest double below 2^63
  };
  for (const Case& c : cases) EXPECT_EQ(SaturatingToInt64(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace gamestate
