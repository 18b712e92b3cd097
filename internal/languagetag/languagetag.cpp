/*
 * Builds Language values from text or MessagePack, passing both through Parse so that a tag held
 * is in canonical form. Likely subtags and names are asked of the platform functions on demand,
 * not stored.
 */
#include "internal/languagetag/languagetag.h"

#include "base/fatal.h"
#include "internal/easymsgpack/reader.h"
#include "internal/languagetag/locale.h"

namespace languagetag {

base::Result<Language> Language::Parse(std::string_view text) {
  std::optional<std::string> tag;
  // Empty text leaves tag unset and so fails with the same message as malformed text.
  if (!text.empty()) tag = detail::Canonicalize(text);
  if (!tag) return base::Fail("data: language tag is not well-formed: %q", text);
  return Language(std::move(*tag));
}

Language Language::MustParse(std::string_view text) {
  base::Result<Language> language = Parse(text);
  if (!language) base::Fatal(language.error().Message());
  return *std::move(language);
}

std::string Language::Base() const { return detail::LikelyLanguage(tag_); }

std::string Language::Script() const { return detail::LikelyScript(tag_); }

std::string Language::SelfName() const { return detail::SelfName(tag_); }

base::Result<> Language::DecodeMsgpack(easymsgpack::Reader& reader) {
  base::Result<std::string_view> text = reader.ReadString();
  if (!text) return base::Fail(text.error());
  base::Result<Language> language = Parse(*text);
  // Returning before the assignment leaves the old tag in place when the new text is malformed.
  if (!language) return base::Fail(language.error());
  *this = *std::move(language);
  return {};
}

}  // namespace languagetag
