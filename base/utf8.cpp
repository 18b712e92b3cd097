/*
 * Decodes and encodes UTF-8 one character at a time, with ValidRune as the limit in both
 * directions. A failed decode of non-empty input returns RuneError with width 1, so a caller's
 * loop steps over one byte and tries again. Encoding writes RuneError in place of an invalid
 * value.
 */
#include "base/utf8.h"

#include "base/format_internal.h"

namespace base {

bool ValidRune(char32_t r) { return r <= MaxRune && !(r >= 0xD800 && r <= 0xDFFF); }

char32_t DecodeRune(std::string_view s, std::size_t* width) {
  if (s.empty()) {
    *width = 0;
    return RuneError;
  }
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
    return RuneError;
  }
  // A sequence cut off by the end of the text also consumes just its first byte.
  if (s.size() < n) return RuneError;
  for (std::size_t i = 1; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return RuneError;
    rune = (rune << 6) | (c & 0x3F);
  }
  // min is the least value that needs n bytes, so overlong forms fail: C0 80 yields 0, below 0x80.
  if (rune < min || !ValidRune(rune)) return RuneError;
  *width = n;
  return rune;
}

void AppendRune(std::string& out, char32_t r) {
  if (!ValidRune(r)) r = RuneError;
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    // U+00E9 becomes C3 A9: the upper bits 3, then the low six bits 0x29.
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

bool IsPrint(char32_t r) { return format_detail::IsPrintable(r); }

}  // namespace base
