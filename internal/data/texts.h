// Texts: the project's text table. Every text a player reads in a game is
// stored once here, by its UUID, in each language the project carries, and
// referred to everywhere else by that UUID.
//
// Get answers in exactly the language asked for; there is no fallback to
// another language (callers that want one do it themselves). Languages
// lists the project's languages, "en" first and the rest in byte order of
// their tags.
//
// Wire form: a map from UUID to a `TextData` record {"data": {tag: text}}.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "internal/data/uuid.h"
#include "internal/languagetag/languagetag.h"

namespace data {

// Language tags are read into records as languagetag::Language.
using languagetag::Language;

class Texts {
 public:
  // Reads the whole table; a malformed UUID or language tag, or any other
  // failure of the reader, is returned unchanged.
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  // The text of id in exactly that language; "" when the table has no such
  // id or the id no text in that language. Valid as long as the table.
  std::string_view Get(const Language& language, const UUID& id) const;

  // Every language that occurs in any entry, once: "en" first, then the
  // others in byte order of their tag texts.
  std::vector<Language> Languages() const { return languages_; }

 private:
  // The few languages of one text, in the order first read.
  using Translations = std::vector<std::pair<Language, std::string>>;

  std::unordered_map<UUID, Translations> data_;
  std::vector<Language> languages_;
};

}  // namespace data
