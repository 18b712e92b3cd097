// UTF-8 decoding as the text drawing reads it, base's (base/utf8.h): an
// invalid or cut sequence reads as one U+FFFD for its first byte.
//
//   size_t width;
//   char32_t r = veskel::text::DecodeRune("é", &width);  // U+00E9, width 2
#pragma once

#include <string_view>
#include <vector>

#include "base/utf8.h"

namespace veskel::text {

using base::AppendRune;
using base::DecodeRune;
using base::RuneError;

// The runes of s, an invalid byte read as RuneError.
std::vector<char32_t> Runes(std::string_view s);

}  // namespace veskel::text
