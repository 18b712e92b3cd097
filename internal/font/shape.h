// Arabic shaping and bidirectional reordering (FriBidi): a text in the
// glyphs to draw from left to right, each line shaped and reordered alone.
#pragma once

#include <string>
#include <string_view>

#include "internal/languagetag/languagetag.h"

namespace font {

// Arabic letters in their contextual presentation forms (lam-alef as one
// ligature), reordered for display with the paragraph direction (rtl or
// not), combining marks kept after their base. Text without right-to-left
// or Arabic runes in a left-to-right paragraph comes back unchanged.
std::string Shape(std::string_view text, bool rtl);

// Shape through a 100-text cache; a text in exactly "en" is not shaped.
std::string PresentationForms(std::string_view text, bool rtl, const languagetag::Language& lang);

}  // namespace font
