/*
 * Escapes text character by character: DecodeRune gives the width and Quote the escape, while
 * quotes and backslashes are copied past it.
 */
#include "internal/load/printable.h"

#include "base/format.h"
#include "base/utf8.h"

namespace load {

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0, width = 0; i < text.size(); i += width) {
    base::DecodeRune(text.substr(i), &width);
    const std::string_view character = text.substr(i, width);
    if (character == "\"" || character == "\\") {
      out += character;
      continue;
    }
    // %q's escape of the one character, between its quotes.
    const std::string quoted = base::Quote(character);
    // Byte 0x01 is quoted as six characters; the middle four, \x01, are kept.
    out.append(quoted, 1, quoted.size() - 2);
  }
  return out;
}

}  // namespace load
