// UTF-8 as Go reads and writes it, for the formatter's quoting and the
// engine's text drawing: an invalid or cut sequence decodes as one
// RuneError for its first byte, and an invalid character encodes as
// RuneError.
//
//   std::size_t width;
//   char32_t r = base::DecodeRune("é", &width);  // U+00E9, width 2
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

inline constexpr char32_t RuneError = 0xFFFD;
inline constexpr char32_t MaxRune = 0x10FFFF;

// A Unicode scalar value: at most MaxRune and no surrogate.
bool ValidRune(char32_t r);
// The first character of `s` and its width in bytes; (RuneError, 0) for an
// empty `s`.
char32_t DecodeRune(std::string_view s, std::size_t* width);
// Appends r as UTF-8; an invalid r as RuneError.
void AppendRune(std::string& out, char32_t r);
// Letters, marks, numbers, punctuation, symbols and the ASCII space (Go's
// unicode.IsPrint): what Quote keeps and what a typed message sounds on.
bool IsPrint(char32_t r);

}  // namespace base
