// Go's quoting of texts and characters (strconv.Quote,
// QuoteToASCII, QuoteRune, CanBackquote).
#include <cstdint>

#include "base/format_internal.h"
#include "base/utf8.h"

namespace base::format_detail {

// Each undecodable byte counts as one, since DecodeRune gives it width 1: "a", a stray 0xFF and
// "b" make 3. The substring is never empty here, so width is at least 1 and the loop ends.
int RuneCount(std::string_view s) {
  int count = 0;
  for (std::size_t i = 0, width = 0; i < s.size(); i += width, ++count) DecodeRune(s.substr(i), &width);
  return count;
}

namespace {

void AppendHex(std::string& out, uint32_t value, int digits) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  // Highest digit first: 0x1F with 2 digits shifts by 4, then 0, and gives "1f". Bits above the
  // requested digits are dropped.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

void AppendEscapedRune(std::string& out, char32_t r, char quote, bool ascii_only) {
  // Tested before printability, because a printable quote or backslash would otherwise go out bare
  // and break the literal.
  if (r == static_cast<char32_t>(quote) || r == '\\') {
    out += '\\';
    out += static_cast<char>(r);
    return;
  }
  if (ascii_only ? (r < 0x80 && IsPrintable(r)) : IsPrintable(r)) {
    AppendRune(out, r);
    return;
  }
  switch (r) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: break;
  }
  // Only control characters without a short escape get here, such as 0x1B, written \x1b.
  if (r < ' ' || r == 0x7F) {
    out += "\\x";
    AppendHex(out, r, 2);
    return;
  }
  if (!ValidRune(r)) r = RuneError;
  // Four digits hold values up to 0xFFFF; a larger one such as U+1F600 takes eight, \U0001f600.
  if (r < 0x10000) {
    out += "\\u";
    AppendHex(out, r, 4);
  } else {
    out += "\\U";
    AppendHex(out, r, 8);
  }
}

}  // namespace

std::string QuoteWith(std::string_view text, char quote, bool ascii_only) {
  std::string out(1, quote);
  for (std::size_t i = 0, width = 0; i < text.size(); i += width) {
    const char32_t r = DecodeRune(text.substr(i), &width);
    // Width 1 tells a broken byte from a RuneError properly encoded in the text, which is longer.
    // The byte's own value is kept: 0xFF becomes \xff.
    if (width == 1 && r == RuneError) {
      out += "\\x";
      AppendHex(out, static_cast<unsigned char>(text[i]), 2);
      continue;
    }
    AppendEscapedRune(out, r, quote, ascii_only);
  }
  out += quote;
  return out;
}

std::string QuoteRune(char32_t r, bool ascii_only) {
  // Replaced before the printable test, so an invalid value is quoted exactly as RuneError is.
  if (!ValidRune(r)) r = RuneError;
  std::string out = "'";
  AppendEscapedRune(out, r, '\'', ascii_only);
  return out + "'";
}

// Go's strconv.CanBackquote: one line of valid UTF-8 without control
// characters other than tab, without a backquote and without U+FEFF.
bool CanBackquote(std::string_view s) {
  for (std::size_t i = 0, width = 0; i < s.size(); i += width) {
    const char32_t r = DecodeRune(s.substr(i), &width);
    if (width == 1 && r == RuneError) return false;
    // A newline fails the r < ' ' test, which keeps the text to one line.
    if (r == 0xFEFF || r == '`' || r == 0x7F || (r < ' ' && r != '\t')) return false;
  }
  return true;
}

}  // namespace base::format_detail
