/*
 * Checks the formatter by comparing Sprintf's output with exact expected texts. Tables of cases
 * are built by C, which formats at once and keeps only strings, and ExpectAll then compares them.
 * Pointer values, Quote and the lone-percent formats are checked directly. The tests share no
 * changing state and can run in any order.
 */
#include "base/format.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/error.h"

namespace base::format_test_types {

struct Celsius {
  static constexpr std::string_view kTypeName = "Celsius";
  double degrees;
  std::string String() const { return Sprintf("%v°C", degrees); }
};

// Without kTypeName, %T falls back to the demangled C++ name. The type must stay in a named
// namespace, since an anonymous one would become part of the expected text.
struct Unnamed {
  std::string String() const { return "unnamed"; }
};

// Has no String(), so FormatArg::Set stores it as a signed integer and %v prints kRed as 2.
enum class Color { kRed = 2 };

}  // namespace base::format_test_types

namespace base {
namespace {

using format_test_types::Celsius;
using format_test_types::Color;
using format_test_types::Unnamed;

struct Case {
  std::string format;
  std::string got;
  std::string want;
};

// The expected text comes first because the argument pack must be last. Arguments of different
// types can share one table since the result holds only strings.
template <class... Args>
Case C(std::string want, std::string format, const Args&... args) {
  // Must run before the moves below, because Sprintf reads `format` through a view.
  std::string got = Sprintf(format, args...);
  return {std::move(format), std::move(got), std::move(want)};
}

// EXPECT_EQ lets the remaining cases run after a mismatch. A failure is reported at this loop's
// line, so the format is printed to identify the case.
void ExpectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << "format: " << c.format;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A precision or '-' turns off zero padding: %06.3d of 7 gives "   007". Zero with precision 0
// prints no digits, only padding. Negative hex keeps a sign (-ff) instead of two's complement, and
// a value past U+10FFFF prints as U+FFFD.
TEST(SprintfTest, Integers) {
  ExpectAll({
      C("12345", "%d", 12345),
      C("-7", "%v", -7),
      C("+12345", "%+d", 12345),
      C(" 12345|-12345", "% d|% d", 12345, -12345),
      C("    42|42    |", "%6d|%-6d|", 42, 42),
      C("-00042", "%06d", -42),
      C("+0042", "%+05d", 42),
      C("42    |", "%-06d|", 42),
      C("007|   007|   007", "%.3d|%6.3d|%06.3d", 7, 7, 7),
      C("||     |", "|%.0d|%5.0d|", 0, 0),
      C("ff FF 0xff 0XFF -ff", "%x %X %#x %#X %x", 255, 255, 255, 255, -255),
      C("10 010 0o10", "%o %#o %O", 8, 8, 8),
      C("101 0b101 00000101", "%b %#b %08b", 5, 5, 5),
      C("18446744073709551615", "%d", std::numeric_limits<uint64_t>::max()),
      C("-9223372036854775808", "%d", std::numeric_limits<int64_t>::min()),
      C("ffffffffffffffff", "%x", std::numeric_limits<uint64_t>::max()),
      C("200 -56", "%v %v", uint8_t{200}, int8_t{-56}),
      C("2", "%v", Color::kRed),
      C("A 日 \xEF\xBF\xBD", "%c %c %c", 65, 0x65E5, 0x110000),
      C("'x' '日' '\\u65e5' '\\'' '\\n' '\"'", "%q %q %+q %q %q %q", 'x', 0x65E5, 0x65E5, '\'', '\n', '"'),
      C("U+0041 U+1F600 U+0041 'A'", "%U %U %#U", 65, 0x1F600, 65),
  });
}

// 16777216 is 2^24 and needs all eight digits, hence 1.6777216e+07. Widening 0.1F to double
// without remembering its kind would print 0.10000000149011612.
TEST(SprintfTest, FloatsDefaultToShortestRoundTrip) {
  ExpectAll({
      C("1e+06", "%v", 1e6),
      C("123456", "%v", 123456.0),
      C("100000", "%v", 100000.0),
      C("1.234567e+06", "%v", 1234567.0),
      C("1e+20", "%v", 1e20),
      C("0.0001", "%v", 0.0001),
      C("1e-05", "%v", 0.00001),
      C("1.5", "%v", 1.5),
      C("0.30000000000000004", "%v", 0.1 + 0.2),
      C("0 -0", "%v %v", 0.0, -0.0),
      C("+Inf -Inf NaN", "%v %v %v", kInf, -kInf, kNaN),
      // float32 values print with float32 digits.
      C("0.1 3.4e+38 1.6777216e+07", "%v %v %v", 0.1F, 3.4e38F, 16777216.0F),
      C("1e-323", "%v", 1e-323),
      C("  1.5|1.5  |", "%5v|%-5v|", 1.5, 1.5),
  });
}

// %g takes an exponent once it reaches the precision: with %.3g, 1234 (exponent 3) gives 1.23e+03
// while 100 (exponent 2) stays plain. '#' keeps trailing zeros. Zero padding goes after the sign,
// and infinities are padded with spaces even under the 0 flag.
TEST(SprintfTest, FloatVerbs) {
  ExpectAll({
      C("3.141593", "%f", 3.14159265),
      C("2.67", "%.2f", 2.675),  // 2.675 is 2.67499999... in binary
      C("0 2 2", "%.0f %.0f %.0f", 0.5, 1.5, 2.5),  // ties go to even
      C("  -3.142|-003.142|-00001.000", "%8.3f|%08.3f|%010.3f", -3.14159, -3.14159, -1.0),
      C("+2.0| 2.0|1.50    |", "%+.1f|% .1f|%-8.2f|", 2.0, 2.0, 1.5),
      C("-0.000000", "%f", -0.0),
      C("1.234568e+03 1.000000E-07 0.00e+00 1.000000e+100", "%e %E %.2e %e", 1234.5678, 1e-7, 0.0, 1e100),
      C("1e+06 100000 1.23e+03 1 100 1E-07 0.00012 0", "%g %g %.3g %.3g %.3g %G %.2g %g", 1e6, 100000.0, 1234.0, 1.0,
        100.0, 1e-7, 0.000123, 0.0),
      C("1.00000 1.000 1. 1.e+00 123.0 1.000e+05 0.01200 0.000 1.234567e+06", "%#g %#.4g %#.0f %#.0e %#.4g %#.4g %#.4g %#.4g %#g",
        1.0, 1.0, 1.0, 1.0, 123.0, 100000.0, 0.012, 0.0, 1234567.0),
      C("+Inf| +Inf|NaN   |+NaN| NaN|-Inf", "%f|%05f|%-6f|%+f|% f|%.2f", kInf, kInf, kNaN, kNaN, kNaN, -kInf),
      C("3.14", "%.*f", 2, 3.14159),
  });
}

// Precision counts characters for %s but source bytes for %x, so %.1x of "hi" gives 68.
TEST(SprintfTest, TextsAndBools) {
  ExpectAll({
      C("hello hello", "%s %v", "hello", std::string("hello")),
      C("   hello|hello   |hel", "%8s|%-8s|%.3s", "hello", "hello", "hello"),
      C("日本|   日本|000ab", "%.2s|%5s|%05s", "日本語", "日本", "ab"),  // widths count characters
      C("6869 6869 68 69 21 0x6869 0x68 0x69 68", "%x %X % x %#x %# x %.1x", "hi", "hi", "hi!", "hi", "hi", "hi"),
      C("true false   true|", "%t %v %6t|", true, false, true),
  });
}

// The text with a leading NUL needs an explicit length, or it would end at once. The literal
// before "b" is split because \x80b would be read as one hex escape. Precision cuts the text
// before quoting, while width counts the quotes: %6q of ab adds two spaces.
TEST(SprintfTest, QuoteEscapesLikeGo) {
  ExpectAll({
      C(R"("hello")", "%q", "hello"),
      C(R"("a\"b\\c" "'")", "%q %q", "a\"b\\c", "'"),
      C(R"("\a\b\f\n\r\t\v")", "%q", "\a\b\f\n\r\t\v"),
      C(R"("\x00\x01\x7f")", "%q", std::string("\0\x01\x7f", 3)),
      C(R"("日本語" "\u65e5\u672c\u8a9e")", "%q %+q", "日本語", "日本語"),
      C(R"("😀" "\U0001f600")", "%q %+q", "\U0001F600", "\U0001F600"),
      // Bytes that are not UTF-8 (a stray byte, an encoded surrogate).
      C(R"("\xff" "a\xed\xa0\x80b")", "%q %q", "\xff", "a\xed\xa0\x80" "b"),
      // Valid characters that are not printable: spaces other than ' ',
      // format and control characters, private use.
      C(R"("\u00a0\u200b\u0085\ufeff\ue000")", "%q", "\u00a0\u200b\u0085\uFEFF\uE000"),
      C("`plain` \"back`tick\"", "%#q %#q", "plain", "back`tick"),
      C(R"(  "ab"|"abc")", "%6q|%.3q", "ab", "abcdef"),
  });
  EXPECT_EQ(Quote("tab\there é"), R"("tab\there é")");
}

TEST(SprintfTest, TypeNames) {
  ExpectAll({
      C("int int64 uint8 uint float64 float32 bool", "%T %T %T %T %T %T %T", 1, int64_t{1}, uint8_t{1}, 1U, 1.0, 1.0F,
        true),
      C("string string string", "%T %T %T", "a", std::string("a"), std::string_view("a")),
      C("error", "%T", Error::New("x")),
      C("[]int []string [][]int", "%T %T %T", std::vector<int>{}, std::vector<std::string>{},
        std::vector<std::vector<int>>{}),
      C("Celsius", "%T", Celsius{1}),
      C("base::format_test_types::Unnamed", "%T", Unnamed{}),
      C("<nil> <nil>", "%T %v", nullptr, nullptr),
      C("       int|", "%10T|", 1),
  });
}

// The verb reaches nested ranges through repeated Sprintf calls, so a verb that does not fit is
// reported inside the brackets, per element.
TEST(SprintfTest, RangesFormatEachElementWithTheVerb) {
  ExpectAll({
      C("[1 2 3] [001 002 003] [a b]", "%v %03d %s", std::vector<int>{1, 2, 3}, std::vector<int>{1, 2, 3},
        std::vector<std::string>{"a", "b"}),
      C(R"(["a" "b c"])", "%q", std::vector<std::string>{"a", "b c"}),
      C("[] [[1 2] [3]] [0.5 1e+06]", "%v %v %v", std::vector<int>{}, std::vector<std::vector<int>>{{1, 2}, {3}},
        std::array<double, 2>{0.5, 1e6}),
      C("[%!t(int=1)]", "%t", std::vector<int>{1}),
  });
}

// Width counts characters, not bytes: "21.5°C" is six, so %10v adds four spaces. %w accepts only
// an Error.
TEST(SprintfTest, StringerAndErrorValues) {
  const Error error = Error::New("pkg: broken");
  ExpectAll({
      C("21.5°C 21.5°C \"21.5°C\"", "%v %s %q", Celsius{21.5}, Celsius{21.5}, Celsius{21.5}),
      C("    21.5°C|", "%10v|", Celsius{21.5}),
      C("%!d(Celsius=21.5°C)", "%d", Celsius{21.5}),
      C("pkg: broken pkg: broken \"pkg: broken\" pkg: broken", "%v %s %q %w", error, error, error, error),
      C("%!d(error=pkg: broken)", "%d", error),
      C("%!w(int=3) %!w(string=x)", "%w %w", 3, "x"),
  });
}

// The address changes between runs, so the expected text is built from it. A null pointer prints
// differently under %v and %p.
TEST(SprintfTest, Pointers) {
  int value = 0;
  const int* null = nullptr;
  const auto address = reinterpret_cast<uintptr_t>(&value);
  EXPECT_EQ(Sprintf("%p", &value), Sprintf("0x%x", address));
  EXPECT_EQ(Sprintf("%v", &value), Sprintf("0x%x", address));
  EXPECT_EQ(Sprintf("%v %p", null, null), "<nil> 0x0");
  EXPECT_EQ(Sprintf("%p", 5), "%!p(int=5)");
}

// An index moves the cursor: after %[1]s a plain %s takes argument 2. In %[2]*[1]d argument 2 is
// the width 5 and argument 1 the value 12. With an explicit index, unused arguments are not
// reported as EXTRA.
TEST(SprintfTest, ArgumentIndexes) {
  ExpectAll({
      C("5 5", "%[1]d %[1]d", 5),
      C("2 1", "%[2]d %[1]d", 1, 2),
      C("1 2", "%[1]d %d", 1, 2),
      C("b a b", "%[2]s %[1]s %s", "a", "b"),  // %s goes on after the last index
      C("   12", "%[2]*[1]d", 12, 5),
      C("%!d(BADINDEX)", "%[3]d", 1, 2),
      C("%!d(BADINDEX)", "%[0]d", 1),
      C("%!d(BADINDEX)", "%[x]d", 1),
      C("%!d(BADINDEX)", "%.[2]d", 7),
      C("%!(NOVERB)", "%[1]", 1),
  });
}

// A negative '*' width means left-justify, so -5 gives "42   ". An unusable '*' argument is still
// consumed, and the verb then prints the next one.
TEST(SprintfTest, MistakesPrintInPlace) {
  ExpectAll({
      C("%!d(MISSING)", "%d"),
      C("1 %!s(MISSING)", "%d %s", 1),
      C("hi%!(EXTRA int=1)", "hi", 1),
      C("1%!(EXTRA string=a)", "%d", 1, "a"),
      C("%!(EXTRA int=1, string=a)", "", 1, "a"),
      C("%!(EXTRA <nil>)", "", nullptr),
      C("%!(NOVERB)", "%-"),
      C("% 100% %", "%% 100%% %5%"),
      C("%!d(string=abc) %!s(int=5) %!t(float64=1.5) %!d(float32=1.5) %!z(int=1) %!d(<nil>)",
        "%d %s %t %d %z %d", "abc", 5, 1.5, 1.5F, 1, nullptr),
      C("%!d(string=  abc)", "%5d", "abc"),  // the value keeps the width
      C("   42|42   |42   ", "%*d|%-*d|%*d", 5, 42, 5, 42, -5, 42),
      C("%!(BADWIDTH)42 %!(BADPREC)42", "%*d %.*d", "x", 42, -1, 42),
  });
}

TEST(SprintfTest, NoVerbSplitsTheFormat) {
  // A lone '%' at the end ends the format; the text before it stays.
  EXPECT_EQ(Sprintf("abc%"), "abc%!(NOVERB)");
  // %d has already consumed the 3, so no EXTRA report follows.
  EXPECT_EQ(Sprintf("%d%", 3), "3%!(NOVERB)");
}

}  // namespace
}  // namespace base
