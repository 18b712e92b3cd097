// The built-in text table behind Text(): for each interface language, by
// its canonical tag, the texts it holds. A language may lack a text; Text()
// then falls back to English.
#pragma once

#include <span>
#include <string_view>

#include "internal/texts/texts.h"

namespace texts {

struct Entry {
  TextID id;
  std::string_view text;
};

struct LanguageTexts {
  std::string_view tag;
  std::span<const Entry> entries;
};

// English first, then the other 14 languages.
std::span<const LanguageTexts> Table();

}  // namespace texts
