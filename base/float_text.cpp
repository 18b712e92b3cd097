// Go's strconv.FormatFloat for the formats e E f g G: the digits come
// from std::to_chars (shortest round trip, or correctly rounded to a
// precision) and are laid out as Go lays them out.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/format_internal.h"

namespace base::format_detail {
namespace {

// The decimal digits of a float: value = 0.d × 10^dp, no trailing zeros
// (zero has no digits).
struct Digits {
  std::string d;
  int dp = 0;
  bool negative = false;
};

Digits ParseScientific(std::string_view text) {
  Digits digits;
  std::size_t i = 0;
  if (text[i] == '-') {
    digits.negative = true;
    ++i;
  }
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] != '.') digits.d += text[i];
  }
  int exponent = 0;
  std::from_chars(text.data() + i + 1 + (text[i + 1] == '+'), text.data() + text.size(), exponent);
  while (!digits.d.empty() && digits.d.back() == '0') digits.d.pop_back();
  digits.dp = digits.d.empty() ? 0 : exponent + 1;
  return digits;
}

// Shortest digits that read back as the same float32 or float64.
Digits ShortestDigits(double v, int bits) {
  char buf[64];
  const auto result = bits == 32 ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v), std::chars_format::scientific)
                                 : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return ParseScientific(std::string_view(buf, result.ptr));
}

// `count` significant digits, correctly rounded.
Digits RoundedDigits(double v, int count) {
  std::string buf(static_cast<std::size_t>(count) + 32, '\0');
  const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific, count - 1);
  return ParseScientific(std::string_view(buf.data(), result.ptr));
}

std::string FormatE(const Digits& digits, int prec, char e) {
  std::string out = digits.negative ? "-" : "";
  const int nd = static_cast<int>(digits.d.size());
  out += nd == 0 ? '0' : digits.d[0];
  if (prec > 0) {
    out += '.';
    for (int i = 1; i <= prec; ++i) out += i < nd ? digits.d[i] : '0';
  }
  out += e;
  int exponent = nd == 0 ? 0 : digits.dp - 1;
  out += exponent < 0 ? '-' : '+';
  exponent = std::abs(exponent);
  if (exponent < 10) out += '0';
  out += std::to_string(exponent);
  return out;
}

std::string FormatF(const Digits& digits, int prec) {
  std::string out = digits.negative ? "-" : "";
  const int nd = static_cast<int>(digits.d.size());
  if (digits.dp > 0) {
    for (int i = 0; i < digits.dp; ++i) out += i < nd ? digits.d[i] : '0';
  } else {
    out += '0';
  }
  if (prec > 0) {
    out += '.';
    for (int i = 1; i <= prec; ++i) {
      const int j = digits.dp + i - 1;
      out += (j >= 0 && j < nd) ? digits.d[j] : '0';
    }
  }
  return out;
}

// %g: exponent form when the exponent is below -4 or at least the
// precision; the shortest form decides with a precision of 6.
std::string FormatG(double v, int prec, int bits, char e) {
  const bool shortest = prec < 0;
  if (prec == 0) prec = 1;
  const Digits digits = shortest ? ShortestDigits(v, bits) : RoundedDigits(v, prec);
  const int nd = static_cast<int>(digits.d.size());
  if (shortest) prec = nd;
  int eprec = prec;
  if (eprec > nd && nd >= digits.dp) eprec = nd;
  if (shortest) eprec = 6;
  const int exponent = digits.dp - 1;
  if (exponent < -4 || exponent >= eprec) return FormatE(digits, std::min(prec, nd) - 1, e);
  if (prec > digits.dp) prec = nd;
  return FormatF(digits, std::max(prec - digits.dp, 0));
}

}  // namespace

std::string FormatFloat(double v, char format, int prec, int bits) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  if (format == 'g' || format == 'G') return FormatG(v, prec, bits, format == 'g' ? 'e' : 'E');
  std::string buf(static_cast<std::size_t>(prec) + 340, '\0');
  const auto fmt = format == 'f' ? std::chars_format::fixed : std::chars_format::scientific;
  const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), v, fmt, prec);
  buf.resize(static_cast<std::size_t>(result.ptr - buf.data()));
  if (format == 'E') std::replace(buf.begin(), buf.end(), 'e', 'E');
  return buf;
}

}  // namespace base::format_detail
