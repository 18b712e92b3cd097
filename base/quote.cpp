// UTF-8 decoding and Go's quoting of texts and characters (strconv.Quote,
// QuoteToASCII, QuoteRune, CanBackquote).
#include <cstdint>

#include "base/format_internal.h"

namespace base::format_detail {
namespace {

bool ValidRune(char32_t r) { return r <= kMaxRune && !(r >= 0xD800 && r <= 0xDFFF); }

}  // namespace

char32_t DecodeRune(std::string_view s, std::size_t* width) {
  const auto c0 = static_cast<unsigned char>(s[0]);
  *width = 1;
  if (c0 < 0x80) return c0;
  std::size_t n = 0;
  char32_t rune = 0;
  char32_t min = 0;
  if ((c0 & 0xE0) == 0xC0) {
    n = 2, rune = c0 & 0x1F, min = 0x80;
  } else if ((c0 & 0xF0) == 0xE0) {
    n = 3, rune = c0 & 0x0F, min = 0x800;
  } else if ((c0 & 0xF8) == 0xF0) {
    n = 4, rune = c0 & 0x07, min = 0x10000;
  } else {
    return kRuneError;
  }
  if (s.size() < n) return kRuneError;
  for (std::size_t i = 1; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return kRuneError;
    rune = (rune << 6) | (c & 0x3F);
  }
  if (rune < min || rune > kMaxRune || (rune >= 0xD800 && rune <= 0xDFFF)) return kRuneError;
  *width = n;
  return rune;
}

void AppendRune(std::string& out, char32_t r) {
  if (!ValidRune(r)) r = kRuneError;
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    out += static_cast<char>(0xC0 | (r >> 6));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    out += static_cast<char>(0xE0 | (r >> 12));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (r >> 18));
    out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  }
}

int RuneCount(std::string_view s) {
  int count = 0;
  for (std::size_t i = 0, width = 0; i < s.size(); i += width, ++count) DecodeRune(s.substr(i), &width);
  return count;
}

namespace {

void AppendHex(std::string& out, uint32_t value, int digits) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

void AppendEscapedRune(std::string& out, char32_t r, char quote, bool ascii_only) {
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
  if (r < ' ' || r == 0x7F) {
    out += "\\x";
    AppendHex(out, r, 2);
    return;
  }
  if (!ValidRune(r)) r = kRuneError;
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
    if (width == 1 && r == kRuneError) {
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
  if (!ValidRune(r)) r = kRuneError;
  std::string out = "'";
  AppendEscapedRune(out, r, '\'', ascii_only);
  return out + "'";
}

// Go's strconv.CanBackquote: one line of valid UTF-8 without control
// characters other than tab, without a backquote and without U+FEFF.
bool CanBackquote(std::string_view s) {
  for (std::size_t i = 0, width = 0; i < s.size(); i += width) {
    const char32_t r = DecodeRune(s.substr(i), &width);
    if (width == 1 && r == kRuneError) return false;
    if (r == 0xFEFF || r == '`' || r == 0x7F || (r < ' ' && r != '\t')) return false;
  }
  return true;
}

}  // namespace base::format_detail
