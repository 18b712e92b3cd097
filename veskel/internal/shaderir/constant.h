// Exact constants of shader programs, as Go's untyped constants behave: a
// boolean, an integer of any size, or a real number kept exactly as a
// fraction. The front end folds constant expressions with them; the
// generators read them back as int64 or as the nearest double.
//
// Sizes are capped: a numerator or denominator wider than kMaxConstantBits
// is refused, so that a literal such as 1e999999999 cannot take the memory.
//
//   auto a = Constant::FromLiteral("7", false);      // the integer 7
//   auto b = Constant::Binary("/", **a, *Constant::Int(2));  // 3
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "veskel/internal/shaderir/program.h"

namespace veskel::shaderir {

inline constexpr int kMaxConstantBits = 16384;

class Constant {
 public:
  enum class Kind { Bool, Int, Float };

  static ConstantPtr Bool(bool value);
  static ConstantPtr Int(int64_t value);
  // The value of an integer or floating literal as Go writes them (digit
  // separators, 0x 0o 0b and legacy octal prefixes, exponents, hexadecimal
  // floats). The error text says why it cannot be held.
  static base::Result<ConstantPtr> FromLiteral(std::string_view text, bool is_float);

  // Unary "+", "-", "^" (complement of an integer) and "!" (of a boolean).
  static base::Result<ConstantPtr> Unary(std::string_view op, const Constant& x);
  // Binary arithmetic "+ - * / % & | ^ &^" and logic "&& ||". Integer
  // division and remainder truncate toward zero; an integer meeting a
  // floating value is promoted.
  static base::Result<ConstantPtr> Binary(std::string_view op, const Constant& x, const Constant& y);
  // "== != < <= > >=".
  static base::Result<ConstantPtr> Compare(std::string_view op, const Constant& x, const Constant& y);

  ~Constant();
  Constant(const Constant&) = delete;
  Constant& operator=(const Constant&) = delete;

  Kind kind() const { return kind_; }
  bool BoolValue() const { return bool_; }
  // True for an integer, or a floating value without a fraction (2.0).
  bool IsWhole() const;
  bool IsZero() const;
  // The value as an int64 when it is whole and fits.
  std::optional<int64_t> Int64Value() const;
  // The nearest double (infinite beyond its range); 0 for a boolean.
  double Float64Value() const;
  // The same number as an integer (it must be whole) or as a floating value.
  ConstantPtr ToInt() const;
  ConstantPtr ToFloat() const;
  // Decimal for integers, the shortest round-trip form of the nearest double
  // for floating values, true or false.
  std::string String() const;
  // "bool", "int" or "float".
  std::string_view KindName() const;

  struct Rep;
  Constant(Kind kind, bool value, std::unique_ptr<Rep> rep);

 private:
  Kind kind_;
  bool bool_ = false;
  std::unique_ptr<Rep> rep_;
};

}  // namespace veskel::shaderir
