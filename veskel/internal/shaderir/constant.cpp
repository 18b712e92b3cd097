/*
 * Does exact arithmetic on untyped shader constants, held as rationals so that folding loses no
 * precision. Literals are parsed into a numerator and denominator, and operators then build new
 * constants, leaving their operands unchanged. Results that can grow pass through a size check and
 * come back as errors when too large, as do undefined operators and division by zero. Rounding
 * happens only on conversion to double, which printing a float also uses.
 */
#include "veskel/internal/shaderir/constant.h"

#include <boost/multiprecision/cpp_int.hpp>
#include <algorithm>
#include <cmath>
#include <string>

#include "base/format.h"

namespace veskel::shaderir {

namespace mp = boost::multiprecision;

struct Constant::Rep {
  mp::cpp_rational value;
};

namespace {

// Decimal exponents and digit counts beyond these cannot fit the bit cap.
constexpr int64_t kMaxDecimalExponent = kMaxConstantBits * 3 / 10;
// The factor 3/10 approximates log10(2), about 0.301: a cap of 1000 bits would give 300 digits.
constexpr size_t kMaxLiteralDigits = kMaxConstantBits * 3 / 10;

// Does no size check, so it suits values that cannot have grown, such as a negated or converted
// constant. Use Checked for the rest.
ConstantPtr Make(Constant::Kind kind, mp::cpp_rational value) {
  return std::make_shared<const Constant>(kind, false, std::make_unique<Constant::Rep>(Constant::Rep{std::move(value)}));
}

// msb gives the index of the highest set bit, so with a cap of 8 bits 255 (index 7) passes and 256
// (index 8) does not. It is undefined for zero and negative numbers, hence the test and the abs. A
// denominator is always positive.
bool TooLarge(const mp::cpp_rational& v) {
  const mp::cpp_int& n = mp::numerator(v);
  const mp::cpp_int& d = mp::denominator(v);
  return (n != 0 && mp::msb(mp::abs(n)) >= kMaxConstantBits) || mp::msb(d) >= kMaxConstantBits;
}

base::Result<ConstantPtr> Checked(Constant::Kind kind, mp::cpp_rational value) {
  if (TooLarge(value)) return base::Fail("constant too large");
  return Make(kind, std::move(value));
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Larger than any base, so a character that is no digit ends the mantissa.
  return 99;
}

// Reads the digits of `text` from `*i` in `base` into `*value`, counting
// them and the digits after a radix point (`*frac`, when allowed).
bool ReadMantissa(std::string_view text, size_t* i, int base, mp::cpp_int* value, size_t* digits, int64_t* frac) {
  // For "1.25" this leaves value 125, digits 3 and frac 2. It stops at the first character it
  // cannot use and leaves the caller to judge the rest; false means only that there were too many
  // digits. In base 16 an 'e' is read as a digit, so only 'p' can start an exponent there.
  bool point = false;
  for (; *i < text.size(); (*i)++) {
    char c = text[*i];
    if (c == '.' && frac != nullptr && !point) {
      point = true;
      continue;
    }
    int d = DigitValue(c);
    if (d >= base) break;
    if (++*digits > kMaxLiteralDigits) return false;
    *value = *value * base + d;
    if (point) (*frac)++;
  }
  return true;
}

mp::cpp_int Pow(int base, int64_t exp) { return mp::pow(mp::cpp_int(base), static_cast<unsigned>(exp)); }

const char* KindText(Constant::Kind kind) {
  switch (kind) {
    case Constant::Kind::Bool: return "bool";
    case Constant::Kind::Int: return "int";
    default: return "float";
  }
}

base::Result<ConstantPtr> Undefined(std::string_view op, const Constant& x, const Constant& y) {
  return base::Fail(base::Errorf("invalid operation: operator %s not defined on untyped %s and untyped %s", op,
                                 x.KindName(), y.KindName()));
}

// Two's complement bitwise operations on integers of any sign.
mp::cpp_int Not(const mp::cpp_int& x) { return -x - 1; }
// Works on non-negative numbers only, using ~x = -x - 1. For -4 & -6 the complements are 3 and 5,
// 3 | 5 is 7, and ~7 is -8.
mp::cpp_int BitAnd(const mp::cpp_int& x, const mp::cpp_int& y) {
  if (x >= 0 && y >= 0) return x & y;
  if (x < 0 && y < 0) return Not(Not(x) | Not(y));
  const mp::cpp_int& pos = x >= 0 ? x : y;
  const mp::cpp_int& neg = x >= 0 ? y : x;
  // pos & neg == pos & ~(~neg) == pos &^ ~neg, with ~neg >= 0.
  mp::cpp_int n = Not(neg);
  // The bits of pos & n are all set in pos, so subtracting clears them without a borrow: 12 & -6
  // has n = 5, and 12 - 4 = 8.
  return pos - (pos & n);
}
mp::cpp_int BitOr(const mp::cpp_int& x, const mp::cpp_int& y) { return Not(BitAnd(Not(x), Not(y))); }
// Bits set in either operand but not in both: 6 ^ 3 is 7 & ~2 = 5.
mp::cpp_int BitXor(const mp::cpp_int& x, const mp::cpp_int& y) { return BitAnd(BitOr(x, y), Not(BitAnd(x, y))); }

}  // namespace

Constant::Constant(Kind kind, bool value, std::unique_ptr<Rep> rep) : kind_(kind), bool_(value), rep_(std::move(rep)) {}
// Defined here, where Rep is complete, because destroying a unique_ptr to it needs the full type.
Constant::~Constant() = default;

ConstantPtr Constant::Bool(bool value) {
  // A Bool still gets a Rep, holding zero, so rep_ is not null for it.
  return std::make_shared<const Constant>(Kind::Bool, value, std::make_unique<Rep>());
}

ConstantPtr Constant::Int(int64_t value) { return Make(Kind::Int, mp::cpp_rational(value)); }

// Reads all digits as one integer and then scales it by the exponent less the number of fraction
// digits. For "1.25e1" the mantissa is 125 and e10 is 1 - 2 = -1, giving 125/10 = 12.5.
base::Result<ConstantPtr> Constant::FromLiteral(std::string_view literal, bool is_float) {
  std::string text;
  for (char c : literal) {
    if (c != '_') text += c;
  }
  const auto bad = [&] { return base::Fail(base::Errorf("invalid number literal: %s", literal)); };
  const auto too_large = [&] { return base::Fail(base::Errorf("constant too large: %s", literal)); };
  size_t i = 0;
  int base = 10;
  bool legacy_octal = false;
  if (text.size() >= 2 && text[0] == '0') {
    // Setting bit 0x20 lowercases a letter and leaves digits and '.' as they are.
    char p = static_cast<char>(text[1] | 0x20);
    if (p == 'x') base = 16;
    else if (p == 'o') base = 8;
    else if (p == 'b') base = 2;
    if (base != 10) i = 2;
    else legacy_octal = !is_float;
  }
  // An integer such as 0755 is octal, 493. In 08 the reader stops at the 8, so the end-of-text
  // test below refuses it.
  if (legacy_octal) base = 8;
  mp::cpp_int mantissa = 0;
  size_t digits = 0;
  int64_t frac = 0;
  if (!ReadMantissa(text, &i, base, &mantissa, &digits, is_float ? &frac : nullptr)) return too_large();
  int64_t exp = 0;
  if (i < text.size() && ((text[i] | 0x20) == 'e' || (text[i] | 0x20) == 'p')) {
    i++;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size()) return bad();
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++) {
      // Saturates: any exponent this large is refused below unless the
      // mantissa is zero.
      exp = std::min<int64_t>(exp * 10 + (text[i] - '0'), 8 * kMaxConstantBits);
    }
    if (negative) exp = -exp;
  }
  if (i != text.size()) return bad();
  if (!is_float) return Checked(Kind::Int, mp::cpp_rational(mantissa));
  mp::cpp_rational value(mantissa);
  if (base == 16) {
    // Hexadecimal floats: each fraction digit is 4 bits, the exponent is binary.
    int64_t shift = exp - 4 * frac;
    // The range is tested before shifting so that a huge exponent never builds a huge number. For
    // 0x1.8p1 the mantissa is 24 and the shift is 1 - 4 = -3, giving 24/8 = 3.
    if (mantissa != 0 && (shift > kMaxConstantBits || shift < -kMaxConstantBits)) return too_large();
    if (shift >= 0) value = mp::cpp_rational(mantissa << static_cast<unsigned>(shift));
    else value = mp::cpp_rational(mantissa, mp::cpp_int(1) << static_cast<unsigned>(-shift));
  } else {
    int64_t e10 = exp - frac;
    if (mantissa != 0 && (e10 > kMaxDecimalExponent || e10 < -kMaxDecimalExponent)) return too_large();
    // Zero stays zero under any exponent, so a literal like 0e999999 is accepted without computing
    // the power.
    if (mantissa == 0) e10 = 0;
    if (e10 >= 0) value = mp::cpp_rational(mantissa * Pow(10, e10));
    else value = mp::cpp_rational(mantissa, Pow(10, -e10));
  }
  auto result = Checked(Kind::Float, std::move(value));
  // Replaces the general message with the one that quotes the literal.
  if (!result) return too_large();
  return result;
}

base::Result<ConstantPtr> Constant::Unary(std::string_view op, const Constant& x) {
  if (op == "!" && x.kind_ == Kind::Bool) return Bool(!x.bool_);
  if (x.kind_ != Kind::Bool) {
    if (op == "+") return Make(x.kind_, x.rep_->value);
    if (op == "-") return Make(x.kind_, -x.rep_->value);
    // Unlike a sign change, the complement can need one more bit: ^255 is -256. Hence Checked.
    if (op == "^" && x.kind_ == Kind::Int) return Checked(Kind::Int, mp::cpp_rational(Not(mp::numerator(x.rep_->value))));
  }
  return base::Fail(base::Errorf("invalid operation: operator %s not defined on untyped %s", op, x.KindName()));
}

// The result is Int only when both operands are, so 7 / 2 is 3 but 7 / 2.0 is 3.5. A Bool combines
// only with another Bool, and only under && and ||.
base::Result<ConstantPtr> Constant::Binary(std::string_view op, const Constant& x, const Constant& y) {
  if (x.kind_ == Kind::Bool || y.kind_ == Kind::Bool) {
    if (x.kind_ != y.kind_) return Undefined(op, x, y);
    if (op == "&&") return Bool(x.bool_ && y.bool_);
    if (op == "||") return Bool(x.bool_ || y.bool_);
    return Undefined(op, x, y);
  }
  const mp::cpp_rational& a = x.rep_->value;
  const mp::cpp_rational& b = y.rep_->value;
  bool ints = x.kind_ == Kind::Int && y.kind_ == Kind::Int;
  Kind kind = ints ? Kind::Int : Kind::Float;
  if (op == "+") return Checked(kind, a + b);
  if (op == "-") return Checked(kind, a - b);
  if (op == "*") return Checked(kind, a * b);
  if (op == "/" || op == "%") {
    // Comes before the test for integers, so 1.5 % 0 reports the division by zero, not the
    // undefined operator.
    if (b == 0) return base::Fail("invalid operation: division by zero");
    if (op == "/" && !ints) return Checked(kind, a / b);
    if (!ints) return Undefined(op, x, y);
    const mp::cpp_int& n = mp::numerator(a);
    const mp::cpp_int& d = mp::numerator(b);
    // Integer division truncates toward zero as in Go: -7 / 2 is -3 and -7 % 2 is -1. An Int has
    // denominator 1, so the numerators are the whole values.
    return Checked(kind, mp::cpp_rational(op == "/" ? mp::cpp_int(n / d) : mp::cpp_int(n % d)));
  }
  if (!ints) return Undefined(op, x, y);
  const mp::cpp_int& n = mp::numerator(a);
  const mp::cpp_int& d = mp::numerator(b);
  if (op == "&") return Checked(kind, mp::cpp_rational(BitAnd(n, d)));
  if (op == "|") return Checked(kind, mp::cpp_rational(BitOr(n, d)));
  if (op == "^") return Checked(kind, mp::cpp_rational(BitXor(n, d)));
  if (op == "&^") return Checked(kind, mp::cpp_rational(BitAnd(n, Not(d))));
  return Undefined(op, x, y);
}

// Numbers are compared exactly and without regard to kind, so 1 == 1.0 is true. Bools can only be
// tested for equality.
base::Result<ConstantPtr> Constant::Compare(std::string_view op, const Constant& x, const Constant& y) {
  if (x.kind_ == Kind::Bool || y.kind_ == Kind::Bool) {
    if (x.kind_ != y.kind_) return Undefined(op, x, y);
    if (op == "==") return Bool(x.bool_ == y.bool_);
    if (op == "!=") return Bool(x.bool_ != y.bool_);
    return Undefined(op, x, y);
  }
  const mp::cpp_rational& a = x.rep_->value;
  const mp::cpp_rational& b = y.rep_->value;
  if (op == "==") return Bool(a == b);
  if (op == "!=") return Bool(a != b);
  if (op == "<") return Bool(a < b);
  if (op == "<=") return Bool(a <= b);
  if (op == ">") return Bool(a > b);
  if (op == ">=") return Bool(a >= b);
  return Undefined(op, x, y);
}

// Depends on the rational being kept in lowest terms: 4/2 is stored as 2/1, so a Float of 2.0 is
// whole too.
bool Constant::IsWhole() const { return kind_ != Kind::Bool && mp::denominator(rep_->value) == 1; }

bool Constant::IsZero() const { return kind_ != Kind::Bool && rep_->value == 0; }

// Gives nothing for a Bool, a fraction or a whole number outside the int64 range, which is tested
// before converting.
std::optional<int64_t> Constant::Int64Value() const {
  if (!IsWhole()) return std::nullopt;
  const mp::cpp_int& n = mp::numerator(rep_->value);
  if (n > mp::cpp_int(INT64_MAX) || n < mp::cpp_int(INT64_MIN)) return std::nullopt;
  return n.convert_to<int64_t>();
}

double Constant::Float64Value() const {
  if (kind_ == Kind::Bool) return 0;
  mp::cpp_int p = mp::numerator(rep_->value);
  mp::cpp_int q = mp::denominator(rep_->value);
  if (p == 0) return 0;
  // The sign is set aside because msb needs positive numbers; rounding half to even is the same on
  // both sides of zero.
  bool negative = p < 0;
  if (negative) p = -p;
  // Scale to a 54-bit quotient, then round half to even with the remainder
  // as the sticky bit.
  int64_t e = static_cast<int64_t>(mp::msb(p)) - static_cast<int64_t>(mp::msb(q)) - 54;
  mp::cpp_int m, r;
  for (;;) {
    mp::cpp_int num = e < 0 ? mp::cpp_int(p << static_cast<unsigned>(-e)) : p;
    mp::cpp_int den = e > 0 ? mp::cpp_int(q << static_cast<unsigned>(e)) : q;
    mp::divide_qr(num, den, m, r);
    if (mp::msb(m) > 54) {
      e++;
    } else if (mp::msb(m) < 54) {
      e--;
    } else {
      break;
    }
  }
  // m has 55 bits; keep 53.
  bool sticky = r != 0 || (m & 1) != 0;
  bool half = ((m >> 1) & 1) != 0;
  m >>= 2;
  e += 2;
  // The two dropped bits decide: 11 rounds up and 01 rounds down. With 10 and no remainder it is a
  // tie, which rounds up only if m is odd. A carry to 2^53 still fits a double exactly.
  if (half && (sticky || (m & 1) != 0)) m += 1;
  // The clamp makes the exponent fit an int; its limits lie far outside a double's range, so the
  // result is still infinity or zero there.
  double result = std::ldexp(m.convert_to<double>(), static_cast<int>(std::max<int64_t>(std::min<int64_t>(e, 100000), -100000)));
  return negative ? -result : result;
}

ConstantPtr Constant::ToInt() const {
  if (!IsWhole()) return nullptr;
  return Make(Kind::Int, rep_->value);
}

ConstantPtr Constant::ToFloat() const {
  if (kind_ == Kind::Bool) return nullptr;
  return Make(Kind::Float, rep_->value);
}

std::string Constant::String() const {
  switch (kind_) {
    case Kind::Bool: return bool_ ? "true" : "false";
    case Kind::Int: return mp::numerator(rep_->value).str();
    // Floats print through the nearest double, so the text can be less exact than the value, while
    // an Int prints every digit.
    default: return base::Sprintf("%v", Float64Value());
  }
}

std::string_view Constant::KindName() const { return KindText(kind_); }

}  // namespace veskel::shaderir
