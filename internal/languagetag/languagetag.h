// languagetag: BCP 47 language tags. Language holds a tag ("en", "pt-BR",
// "zh-Hant") in its canonical form. Tags are read with the default canonicalisation of BCP 47
// (case fixed, deprecated codes and legacy tags replaced), so two tags are
// equal exactly when their canonical texts are. The default value is the
// undetermined tag "und".
//
//   auto tag = languagetag::Language::Parse("iw");   // tag->String() == "he"
//
// The canonicalisation is this package's own, the same on every target; the
// likely subtags and the names come from the system's locale data (ICU on
// Linux, the Windows locale functions on Windows).
#pragma once

#include <compare>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace easymsgpack {
class Reader;
}  // namespace easymsgpack

namespace languagetag {

class Language {
 public:
  Language() = default;

  // The tag that the text denotes, or "data: language tag is not
  // well-formed: %q" when it denotes none (the empty text included).
  static base::Result<Language> Parse(std::string_view text);
  // For tags fixed in the program: a malformed one stops the program.
  static Language MustParse(std::string_view text);

  // The canonical text of the tag.
  const std::string& String() const { return tag_; }

  // The language subtag, or for a tag without one the most likely language
  // ("en" for "und").
  std::string Base() const;
  // The script subtag, or for a tag without one its most likely script
  // ("Hans" for "zh-CN"); "" when there is no guess.
  std::string Script() const;
  // The language's name for itself ("Deutsch", "日本語").
  std::string SelfName() const;

  // Reads a MessagePack string and parses it as a tag.
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  // Byte order of the canonical texts.
  friend auto operator<=>(const Language&, const Language&) = default;

 private:
  explicit Language(std::string tag) : tag_(std::move(tag)) {}

  std::string tag_ = "und";
};

}  // namespace languagetag

template <>
struct std::hash<languagetag::Language> {
  size_t operator()(const languagetag::Language& language) const noexcept {
    return std::hash<std::string>()(language.String());
  }
};
