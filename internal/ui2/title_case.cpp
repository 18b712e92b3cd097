// The language selector's names: every word's first letter upper-cased, by
// a table of the cased scripts that language names are written in.
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "internal/ui2/settings.h"

namespace ui2 {
namespace {

// Whether Latin Extended-A (U+0100 to U+017F) has its capital on the even
// code point of a pair; U+0139 to U+0148 and U+0179 to U+017E pair the other
// way round.
bool PairsOnOdd(char32_t r) { return (r >= 0x139 && r <= 0x148) || (r >= 0x179 && r <= 0x17E); }

char32_t Upper(char32_t r) {
  if (r >= 'a' && r <= 'z') return r - 0x20;
  if (r >= 0xE0 && r <= 0xFE && r != 0xF7) return r - 0x20;
  if (r == 0xFF) return 0x178;
  if (r >= 0x100 && r <= 0x17F && r != 0x131 && r != 0x138 && r != 0x149 && r != 0x17F) {
    if (PairsOnOdd(r)) return (r % 2 == 0) ? r - 1 : r;
    return (r % 2 == 1) ? r - 1 : r;
  }
  if (r >= 0x3B1 && r <= 0x3C9 && r != 0x3C2) return r - 0x20;
  if (r == 0x3C2) return 0x3A3;
  if (r == 0x3AC) return 0x386;
  if (r >= 0x3AD && r <= 0x3AF) return r - 0x25;
  if (r == 0x3CC) return 0x38C;
  if (r == 0x3CD || r == 0x3CE) return r - 0x3F;
  if (r >= 0x430 && r <= 0x44F) return r - 0x20;
  if (r >= 0x450 && r <= 0x45F) return r - 0x50;
  if (((r >= 0x460 && r <= 0x481) || (r >= 0x48A && r <= 0x4BF)) && r % 2 == 1) return r - 1;
  if (r >= 0x4D0 && r <= 0x52F && r % 2 == 1) return r - 1;
  if (r >= 0x561 && r <= 0x586) return r - 0x30;
  if (r >= 0x1E00 && r <= 0x1EFF && r % 2 == 1 && !(r >= 0x1E96 && r <= 0x1E9F)) return r - 1;
  return r;
}

// What a word is made of: the letters of ASCII and everything from U+00C0
// on but the signs × and ÷, general punctuation (U+2000 to U+206F), the
// ideographic space and the full-width brackets. Spaces, digits and ASCII
// punctuation end a word.
bool IsWordRune(char32_t r) {
  if (r < 0x80) return (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z');
  if (r < 0xC0 || r == 0xD7 || r == 0xF7) return false;
  if (r >= 0x2000 && r <= 0x206F) return false;
  return r != 0x3000 && r != 0xFF08 && r != 0xFF09;
}

}  // namespace

std::string TitleCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inWord = false;
  while (!text.empty()) {
    size_t width = 0;
    const char32_t r = base::DecodeRune(text, &width);
    if (r == base::RuneError) {
      out.append(text.substr(0, width));
      inWord = false;
    } else {
      const bool word = IsWordRune(r);
      base::AppendRune(out, word && !inWord ? Upper(r) : r);
      inWord = word;
    }
    text.remove_prefix(width);
  }
  return out;
}

}  // namespace ui2
