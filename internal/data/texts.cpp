/*
 * Reads the text table from nested maps and answers lookups in it. DecodeMsgpack takes each UUID
 * and passes its record to ReadTextData, which hands the translations to ReadTranslations and Put.
 * The language list is derived once the entries are complete, and both members are then replaced
 * together.
 */
#include "internal/data/texts.h"

#include <algorithm>
#include <set>

#include "internal/easymsgpack/reader.h"

namespace data {


namespace {

using Translations = std::vector<std::pair<Language, std::string>>;

// A linear search is enough for the few languages of one text, and an override keeps the entry's
// first position.
void Put(Translations& translations, Language language, std::string_view text) {
  for (auto& [have, value] : translations) {
    if (have == language) {
      value = text;  // a later key overrides an earlier one
      return;
    }
  }
  translations.emplace_back(std::move(language), std::string(text));
}

// The map from language tag to text.
base::Result<> ReadTranslations(easymsgpack::Reader& reader, Translations& out) {
  base::Result<int64_t> count = reader.ReadMapLen();
  if (!count) return base::Fail(count.error());
  for (int64_t i = 0; i < *count; ++i) {
    Language language;
    if (base::Result<> read = language.DecodeMsgpack(reader); !read) return read;
    base::Result<std::string_view> text = reader.ReadString();
    if (!text) return base::Fail(text.error());
    Put(out, std::move(language), *text);
  }
  return {};
}

// One `TextData` record, read like every plain record: keys other than its
// field's are skipped, nil leaves it empty.
base::Result<> ReadTextData(easymsgpack::Reader& reader, Translations& out) {
  base::Result<int64_t> count = reader.ReadMapLen();
  if (!count) return base::Fail(count.error());
  for (int64_t i = 0; i < *count; ++i) {
    base::Result<std::string_view> key = reader.ReadString();
    if (!key) return base::Fail(key.error());
    // Either branch has to consume exactly one value, or the next key would be read from the wrong
    // place. A repeated "data" key adds to the same translations.
    base::Result<> read = *key == "data" ? ReadTranslations(reader, out) : reader.Skip();
    if (!read) return read;
  }
  return {};
}

}  // namespace

base::Result<> Texts::DecodeMsgpack(easymsgpack::Reader& reader) {
  base::Result<int64_t> count = reader.ReadMapLen();
  if (!count) return base::Fail(count.error());
  // Filled locally, so a failure partway leaves the members untouched.
  std::unordered_map<UUID, Translations> data;
  for (int64_t i = 0; i < *count; ++i) {
    UUID id;
    if (base::Result<> read = id.DecodeMsgpack(reader); !read) return read;
    Translations translations;
    if (base::Result<> read = ReadTextData(reader, translations); !read) return read;
    // A repeated UUID replaces the earlier entry as a whole; the two are not merged.
    data.insert_or_assign(id, std::move(translations));
  }

  // Collected after reading, so a language that occurred just in a replaced entry is not listed.
  std::set<Language> seen;
  for (const auto& [id, translations] : data) {
    for (const auto& [language, text] : translations) seen.insert(language);
  }
  const Language english = Language::MustParse("en");
  std::vector<Language> languages(seen.begin(), seen.end());  // byte order of the tag texts
  // The stable form keeps the byte order of the rest: de, en, ja becomes en, de, ja.
  std::stable_partition(languages.begin(), languages.end(),
                        [&](const Language& language) { return language == english; });

  data_ = std::move(data);
  languages_ = std::move(languages);
  return {};
}

// An empty result can also be a stored empty text, so it does not prove that the entry is missing.
std::string_view Texts::Get(const Language& language, const UUID& id) const {
  const auto entry = data_.find(id);
  if (entry == data_.end()) return {};
  for (const auto& [have, text] : entry->second) {
    if (have == language) return text;
  }
  return {};
}

}  // namespace data
