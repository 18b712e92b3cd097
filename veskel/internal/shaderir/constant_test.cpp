/*
 * Pins down the folding and read-back rules of exact constants through what callers can observe:
 * text, kind, int64 and double. Lit turns literal text into a constant and Fold reduces a binary
 * operation to "value:kind" or "error", so a table row states a whole case. Refused operations are
 * recognised by a result without a value; the size cap test also looks at the words of the error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "veskel/internal/shaderir/constant.h"

namespace veskel::shaderir {
namespace {

// A literal's value; a leading "-" negates it (literals have no sign).
ConstantPtr Lit(const std::string& text) {
  if (text.starts_with("-")) return *Constant::Unary("-", *Lit(text.substr(1)));
  // In hexadecimal text e and E are digits, so only a point or a p makes it floating: "0x1e" would
  // be the integer 30, while "0x1p-2" is a floating 0.25.
  bool is_float = text.find_first_of(".eEpP") != std::string::npos && !(text.size() > 1 && (text[1] == 'x' || text[1] == 'X') && text.find_first_of(".pP") == std::string::npos);
  auto c = Constant::FromLiteral(text, is_float);
  EXPECT_TRUE(c.has_value()) << text << ": " << (c ? "" : c.error().Message());
  // A refused literal has already been recorded as a failure; the integer 0 stands in so that
  // callers can still dereference the pointer.
  return c ? *c : Constant::Int(0);
}

TEST(ConstantTest, Literals) {
  // "017" is legacy octal, 1*8 + 7 = 15, yet "09.5" is decimal because it is floating. "0x1.8p1"
  // is 1.5 * 2, and prints as "3" although its kind is Float.
  const std::pair<const char*, const char*> cases[] = {
      {"42", "42"}, {"0x_1F", "31"}, {"0o17", "15"}, {"017", "15"}, {"0b1010", "10"}, {"1_000_000", "1000000"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"1.5", "1.5"}, {"1e3", "1000"}, {".25", "0.25"}, {"0x1p-2", "0.25"}, {"0x1.8p1", "3"}, {"1E-2", "0.01"},
      {"09.5", "9.5"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(Lit(text)->String(), want) << text;
  EXPECT_EQ(Lit("1.0")->kind(), Constant::Kind::Float);
  EXPECT_EQ(Lit("0x10")->kind(), Constant::Kind::Int);
}

TEST(ConstantTest, SizeCapRefusesHugeLiterals) {
  // With a cap of 16384 bits, 1e5000 is a near miss: 10^5000 needs about 16610 bits. The negative
  // exponent is refused for its denominator instead.
  for (const char* text : {"1e999999999", "1e-999999999", "0x1p99999999", "1e5000"}) {
    auto c = Constant::FromLiteral(text, true);
    ASSERT_FALSE(c.has_value()) << text;
    EXPECT_NE(c.error().Message().find("constant too large"), std::string::npos) << c.error().Message();
  }
  // Zero with any exponent is zero.
  EXPECT_TRUE((*Constant::FromLiteral("0e999999", true))->IsZero());
  // Within the cap, beyond double: exact, and infinite as a double.
  auto big = Constant::FromLiteral("1e400", true);
  ASSERT_TRUE(big.has_value());
  EXPECT_TRUE(std::isinf((*big)->Float64Value()));
}

// The kind is part of the text because String alone prints a whole floating value like an integer.
std::string Fold(const char* op, const char* a, const char* b) {
  auto r = Constant::Binary(op, *Lit(a), *Lit(b));
  return r ? (*r)->String() + ":" + std::string((*r)->KindName()) : "error";
}

TEST(ConstantTest, Binary) {
  struct Case {
    const char *op, *a, *b, *want;
  };
  // Integers behave as two's complement of unlimited width: -6 is ...11010 and -3 is ...11101, so
  // "&" leaves ...11000, which is -8. "%" refuses 5.0 even though it is whole, because the kind
  // decides.
  const Case cases[] = {
      {"/", "7", "2", "3:int"}, {"/", "-7", "2", "-3:int"}, {"/", "7.0", "2", "3.5:float"},
      {"%", "7", "2", "1:int"}, {"%", "-7", "2", "-1:int"}, {"&^", "1", "3", "0:int"},
      {"&", "-1", "3", "3:int"}, {"|", "-4", "1", "-3:int"}, {"^", "5", "-1", "-6:int"}, {"&", "-6", "-3", "-8:int"},
      {"&^", "-1", "5", "-6:int"}, {"*", "0.1", "3", "0.3:float"},
      {"+", "0.1", "0.2", "0.3:float"}, {"-", "1", "0.5", "0.5:float"},
      {"/", "1", "0", "error"}, {"%", "1", "0", "error"}, {"/", "1.0", "0.0", "error"},
      {"%", "5.0", "2", "error"}, {"&", "1.0", "1", "error"}, {"<<", "1", "2", "error"},
  };
  for (const Case& c : cases) EXPECT_EQ(Fold(c.op, c.a, c.b), c.want) << c.a << " " << c.op << " " << c.b;
  // Exact, unlike doubles: 0.1 * 3 is kept as 3/10, so it equals 0.3.
  auto product = Constant::Binary("*", *Lit("0.1"), *Lit("3"));
  auto equal = Constant::Compare("==", **product, *Lit("0.3"));
  ASSERT_TRUE(equal.has_value());
  EXPECT_TRUE((*equal)->BoolValue());
}

TEST(ConstantTest, BooleansAndUnary) {
  auto t = Constant::Bool(true);
  auto f = Constant::Bool(false);
  EXPECT_FALSE((*Constant::Binary("&&", *t, *f))->BoolValue());
  EXPECT_TRUE((*Constant::Binary("||", *t, *f))->BoolValue());
  EXPECT_FALSE((*Constant::Unary("!", *t))->BoolValue());
  EXPECT_EQ((*Constant::Unary("^", *Lit("5")))->String(), "-6");
  EXPECT_EQ((*Constant::Unary("-", *Lit("2.5")))->String(), "-2.5");
  // Operations the arithmetic does not define for the kinds.
  EXPECT_FALSE(Constant::Unary("-", *t).has_value());
  EXPECT_FALSE(Constant::Unary("!", *Lit("1")).has_value());
  EXPECT_FALSE(Constant::Unary("^", *Lit("1.5")).has_value());
  EXPECT_FALSE(Constant::Unary("&", *Lit("1")).has_value());
  EXPECT_FALSE(Constant::Binary("+", *t, *Lit("1")).has_value());
  EXPECT_FALSE(Constant::Binary("&&", *Lit("1"), *Lit("1")).has_value());
  EXPECT_FALSE(Constant::Compare("<", *t, *f).has_value());
  EXPECT_TRUE((*Constant::Compare("<", *Lit("1"), *Lit("1.5")))->BoolValue());
}

TEST(ConstantTest, ReadBack) {
  // 2^63 - 1 is the last value that fits; the next integer must give no value rather than wrap.
  EXPECT_EQ(Lit("9223372036854775807")->Int64Value(), INT64_MAX);
  EXPECT_FALSE(Lit("9223372036854775808")->Int64Value().has_value());
  EXPECT_EQ(Lit("2.0")->Int64Value(), 2);
  EXPECT_FALSE(Lit("2.5")->Int64Value().has_value());
  EXPECT_TRUE(Lit("2.0")->IsWhole());
  // Nearest double, ties to even: 2^53 + 1 rounds down, 2^53 + 3 rounds up.
  EXPECT_EQ(Lit("9007199254740993")->Float64Value(), 9007199254740992.0);
  // 2^53 + 3 lies halfway between the doubles 2^53 + 2 and 2^53 + 4, and the latter has the even
  // significand.
  EXPECT_EQ(Lit("9007199254740995")->Float64Value(), 9007199254740996.0);
  EXPECT_EQ(Lit("0.1")->Float64Value(), 0.1);
  EXPECT_EQ(Lit("-1e-300")->Float64Value(), -1e-300);
  // The largest finite double must come back as itself and not round up to infinity.
  EXPECT_EQ(Lit("0x1.fffffffffffffp1023")->Float64Value(), 1.7976931348623157e308);
  EXPECT_EQ(Lit("2.5")->ToInt(), nullptr);
  EXPECT_EQ(Lit("3")->ToFloat()->kind(), Constant::Kind::Float);
}

}  // namespace
}  // namespace veskel::shaderir
