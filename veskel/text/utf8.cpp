/*
 * Decodes a whole string by repeated DecodeRune calls.
 */
#include "veskel/text/utf8.h"

namespace veskel::text {

std::vector<char32_t> Runes(std::string_view s) {
  std::vector<char32_t> out;
  // Each rune takes at least one byte, so this is always enough.
  out.reserve(s.size());
  while (!s.empty()) {
    size_t w;
    out.push_back(DecodeRune(s, &w));
    s.remove_prefix(w);
  }
  return out;
}

}  // namespace veskel::text
