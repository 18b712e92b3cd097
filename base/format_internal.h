// Internal to the package: what the formatter is built from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base::format_detail {

// Characters in `s`, each invalid byte counting as one.
int RuneCount(std::string_view s);

// Letters, marks, numbers, punctuation, symbols and the ASCII space.
bool IsPrintable(char32_t r);

// `text` between `quote`s with Go's escapes; `ascii_only` also escapes
// every non-ASCII character.
std::string QuoteWith(std::string_view text, char quote, bool ascii_only);
// A character between single quotes, escaped like QuoteWith.
std::string QuoteRune(char32_t r, bool ascii_only);
// Whether `s` can stand between backquotes unchanged.
bool CanBackquote(std::string_view s);

// Go's strconv.FormatFloat(v, format, prec, bits) for the formats e E f g
// G; prec -1 is the shortest text that reads back as the same value.
std::string FormatFloat(double v, char format, int prec, int bits);

}  // namespace base::format_detail
