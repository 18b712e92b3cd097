// The parts behind Language: the canonicalisation (canonical.cpp, the same on
// every target) and the platform seam for the locale data: ICU on Linux
// (locale_linux.cpp), the Windows locale functions on Windows
// (locale_windows.cpp). Other code uses Language, not these functions.
//
// Every function but Canonicalize takes a tag already in canonical form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace languagetag::detail {

// canonical.cpp: the canonical text of a well-formed tag (subtag case fixed, deprecated
// codes and legacy forms replaced by their preferred ones), or nothing when
// the text is not a well-formed tag.
std::optional<std::string> Canonicalize(std::string_view text);

// locale_*.cpp: the language subtag of the tag; for a tag without one ("und", "und-JP")
// the most likely language. Never empty.
std::string LikelyLanguage(std::string_view tag);

// The script subtag of the tag; for a tag without one the most likely
// script of it ("Hant" for "zh-TW"), or "" when there is no guess.
std::string LikelyScript(std::string_view tag);

// The language's name for itself ("Deutsch", "日本語"), in UTF-8; the tag
// itself when the platform has no name for it.
std::string SelfName(std::string_view tag);

}  // namespace languagetag::detail
