/*
 * Finds a text by scanning the table for the language whose tag matches and then that language's
 * entries, with the table's first language as the fallback.
 */
#include "internal/texts/texts.h"

#include "internal/texts/table.h"

namespace texts {

namespace {

const std::string_view* Find(std::span<const Entry> entries, TextID id) {
  for (const Entry& entry : entries) {
    if (entry.id == id) return &entry.text;
  }
  return nullptr;
}

}  // namespace

std::string_view Text(const languagetag::Language& lang, TextID id) {
  const std::span<const LanguageTexts> table = Table();
  for (const LanguageTexts& language : table) {
    if (language.tag != lang.String()) continue;
    if (const std::string_view* text = Find(language.entries, id)) return *text;
    break;
  }
  // front() needs a table that is not empty.
  const std::string_view* english = Find(table.front().entries, id);
  return english ? *english : std::string_view();
}

}  // namespace texts
