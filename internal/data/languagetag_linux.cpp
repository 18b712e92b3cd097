// Language tags through ICU's locale services (libicuuc).

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "internal/data/languagetag.h"

namespace data::languagetag {
namespace {

// ICU reads a BCP 47 tag strictly: anything but the whole text being a
// well-formed tag is an error.
std::optional<icu::Locale> ParseTag(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status);
  if (U_FAILURE(status) || locale.isBogus()) return std::nullopt;
  return locale;
}

icu::Locale Maximized(icu::Locale locale) {
  UErrorCode status = U_ZERO_ERROR;
  locale.addLikelySubtags(status);
  return locale;
}

}  // namespace

std::optional<std::string> Canonicalize(std::string_view text) {
  // A text with a NUL inside is no tag, whatever ICU makes of the prefix.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  std::optional<icu::Locale> locale = ParseTag(text);
  if (!locale) return std::nullopt;
  // toLanguageTag writes the BCP 47 canonical form: it fixes the case,
  // replaces deprecated language and region codes and legacy tags, and
  // leaves macrolanguage members ("cmn", "arb") as they are.
  UErrorCode status = U_ZERO_ERROR;
  std::string tag = locale->toLanguageTag<std::string>(status);
  if (U_FAILURE(status) || tag.empty()) return std::nullopt;
  return tag;
}

std::string LikelyLanguage(std::string_view tag) {
  std::optional<icu::Locale> locale = ParseTag(tag);
  if (!locale) return "und";
  if (*locale->getLanguage() != '\0') return locale->getLanguage();
  const icu::Locale likely = Maximized(*locale);
  return *likely.getLanguage() != '\0' ? likely.getLanguage() : "und";
}

std::string LikelyScript(std::string_view tag) {
  std::optional<icu::Locale> locale = ParseTag(tag);
  if (!locale) return "";
  if (*locale->getScript() != '\0') return locale->getScript();
  return Maximized(*locale).getScript();
}

std::string SelfName(std::string_view tag) {
  std::optional<icu::Locale> locale = ParseTag(tag);
  if (!locale) return std::string(tag);
  icu::UnicodeString name;
  locale->getDisplayName(*locale, name);
  std::string out;
  name.toUTF8String(out);
  return out.empty() ? std::string(tag) : out;
}

}  // namespace data::languagetag
