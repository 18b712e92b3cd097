// UTF-8 decoding as the text drawing reads it: an invalid or cut sequence
// reads as one U+FFFD for its first byte.
//
//   size_t width;
//   char32_t r = veskel::text::DecodeRune("é", &width);  // U+00E9, width 2
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veskel::text {

inline constexpr char32_t RuneError = 0xFFFD;

// The first rune of s and its width in bytes; (RuneError, 0) for an empty s.
char32_t DecodeRune(std::string_view s, size_t* width);
std::vector<char32_t> Runes(std::string_view s);
void AppendRune(std::string& out, char32_t r);

}  // namespace veskel::text
