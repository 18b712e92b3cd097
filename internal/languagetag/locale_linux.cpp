// The locale data of language tags through ICU's locale services
// (libicuuc): likely subtags and names for languages.

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "internal/languagetag/locale.h"

namespace languagetag::detail {
namespace {

// The ICU locale of a canonical tag.
std::optional<icu::Locale> ParseTag(std::string_view text) {
  // ICU calls do nothing when the status passed in already holds a failure, so it has to start as
  // U_ZERO_ERROR.
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status);
  if (U_FAILURE(status) || locale.isBogus()) return std::nullopt;
  return locale;
}

// The locale is taken by value because addLikelySubtags changes it in place.
icu::Locale Maximized(icu::Locale locale) {
  UErrorCode status = U_ZERO_ERROR;
  locale.addLikelySubtags(status);
  return locale;
}

}  // namespace

std::string LikelyLanguage(std::string_view tag) {
  std::optional<icu::Locale> locale = ParseTag(tag);
  if (!locale) return "und";
  // ICU gives an empty language for und, so und and und-JP go on to the likely subtags, while a
  // tag with a language returns it unchanged.
  if (*locale->getLanguage() != '\0') return locale->getLanguage();
  const icu::Locale likely = Maximized(*locale);
  return *likely.getLanguage() != '\0' ? likely.getLanguage() : "und";
}

std::string LikelyScript(std::string_view tag) {
  std::optional<icu::Locale> locale = ParseTag(tag);
  if (!locale) return "";
  if (*locale->getScript() != '\0') return locale->getScript();
  // The returned string is built from ICU's pointer before the temporary locale that owns the text
  // goes away.
  return Maximized(*locale).getScript();
}

std::string SelfName(std::string_view tag) {
  std::optional<icu::Locale> locale = ParseTag(tag);
  if (!locale) return std::string(tag);
  icu::UnicodeString name;
  // Passing the locale as its own display language is what yields Deutsch for de.
  locale->getDisplayName(*locale, name);
  std::string out;
  name.toUTF8String(out);
  return out.empty() ? std::string(tag) : out;
}

}  // namespace languagetag::detail
