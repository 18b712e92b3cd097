/*
 * Checks the text table by writing its wire form, decoding it and asking for texts and languages.
 * Encode and Decode carry the regular cases, while input that Encode cannot express, such as nil
 * records or repeated keys, is written by hand with a Writer. Malformed input is decoded directly,
 * because Decode expects success.
 */
#include "internal/data/texts.h"

#include <gtest/gtest.h>

#include <map>

#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

namespace data {
namespace {

// Ids differ in their last byte alone. 0x40 and 0x80 set the version 4 and variant bits of a
// standard UUID.
UUID Id(std::uint8_t n) { return UUID(UUID::Bytes{0x10, 0, 0, 0, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, n}); }

// The wire form of a text table: UUID -> {"data": {tag: text}}.
using Table = std::vector<std::pair<UUID, std::map<std::string, std::string>>>;

// The outer vector keeps the given order of ids, but the inner std::map sorts the tags and holds
// each once. Tags are written as plain text without parsing, so a malformed one can be encoded
// too.
std::string Encode(const Table& table) {
  easymsgpack::Writer writer;
  // Every header announces the number of pairs that follow, so it has to match the loop below it.
  writer.WriteMapHeader(table.size());
  for (const auto& [id, translations] : table) {
    EXPECT_TRUE(id.EncodeMsgpack(writer).has_value());
    writer.WriteMapHeader(1);
    writer.WriteString("data");
    writer.WriteMapHeader(translations.size());
    for (const auto& [tag, text] : translations) {
      writer.WriteString(tag);
      writer.WriteString(text);
    }
  }
  return writer.Take();
}

Texts Decode(const std::string& bytes) {
  easymsgpack::Reader reader(bytes);
  Texts texts;
  auto result = texts.DecodeMsgpack(reader);
  EXPECT_TRUE(result.has_value()) << result.error().Message();
  // Nothing may be left over: a decoder that stopped early could otherwise still give plausible
  // texts.
  EXPECT_EQ(reader.remaining(), 0u);
  return texts;
}

// Comparing tag texts also checks the canonical spelling, for instance that "EN" comes back as
// "en".
std::vector<std::string> Tags(const std::vector<Language>& languages) {
  std::vector<std::string> tags;
  for (const Language& language : languages) tags.push_back(language.String());
  return tags;
}

Language L(std::string_view tag) { return Language::MustParse(tag); }

// The cases cover order and duplicates. "zh-hant" and "zh-Hant" count as one language, and "en-US"
// gets no special place, so it follows "de". "es-419" precedes "es-ES" because the digit 4 has a
// lower byte value than E.
TEST(Texts, LanguagesListEnglishFirstThenByteOrder) {
  struct Case {
    std::string name;
    Table table;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"ja en de", {{Id(1), {{"ja", "a"}, {"en", "b"}}}, {Id(2), {{"de", "c"}}}}, {"en", "de", "ja"}},
      {"only the tag en itself comes first", {{Id(1), {{"en-US", "a"}, {"de", "b"}}}}, {"de", "en-US"}},
      {"each language once, canonical",
       {{Id(1), {{"zh-hant", "a"}, {"EN", "b"}}}, {Id(2), {{"zh-Hant", "c"}, {"ko", "d"}, {"zh-Hans", "e"}}}},
       {"en", "ko", "zh-Hans", "zh-Hant"}},
      {"upper case sorts before lower case", {{Id(1), {{"es-419", "a"}, {"es-ES", "b"}, {"es", "c"}}}},
       {"es", "es-419", "es-ES"}},
      {"empty table", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Tags(Decode(Encode(c.table)).Languages()), c.want);
  }
}

TEST(Texts, GetAnswersInExactlyThatLanguage) {
  const Texts texts = Decode(Encode({
      {Id(1), {{"en", "Hello"}, {"ja", "こんにちは"}}},
      {Id(2), {{"en", "Only English"}}},
  }));
  EXPECT_EQ(texts.Get(L("ja"), Id(1)), "こんにちは");
  EXPECT_EQ(texts.Get(L("en"), Id(1)), "Hello");
  EXPECT_EQ(texts.Get(L("ja"), Id(2)), "");  // no fallback to English
  EXPECT_EQ(texts.Get(L("en-US"), Id(2)), "");  // a regional tag is another language
  EXPECT_EQ(texts.Get(L("en"), Id(3)), "");   // unknown id
  EXPECT_EQ(texts.Get(L("en"), UUID()), "");
}

// Writes three records by hand to mix key forms: the first UUID as text, the others as
// EncodeMsgpack writes them. Of the three, just the first holds a translation, so a single
// language is expected.
TEST(Texts, KeysInAnyUUIDFormAndTagsInAnyCase) {
  easymsgpack::Writer writer;
  writer.WriteMapHeader(3);
  writer.WriteString(Id(1).String());  // UUID as text
  writer.WriteMapHeader(2);
  writer.WriteString("unused");  // unknown keys of a record are skipped
  // The unknown key holds an array, so skipping has to pass over the nested value as well.
  writer.WriteArrayHeader(1);
  writer.WriteInt(1);
  writer.WriteString("data");
  writer.WriteMapHeader(1);
  // "IW" is the old code for Hebrew, whose canonical form is "he"; the lookup below uses the new
  // one.
  writer.WriteString("IW");
  writer.WriteString("שלום");
  EXPECT_TRUE(Id(2).EncodeMsgpack(writer).has_value());
  writer.WriteNil();  // a nil record has no texts
  EXPECT_TRUE(Id(3).EncodeMsgpack(writer).has_value());
  writer.WriteMapHeader(1);
  writer.WriteString("data");
  // Here the record exists and its translations are nil, unlike the record above, which is nil
  // itself.
  writer.WriteNil();
  const Texts texts = Decode(writer.Take());

  EXPECT_EQ(texts.Get(L("he"), Id(1)), "שלום");
  EXPECT_EQ(Tags(texts.Languages()), std::vector<std::string>{"he"});
}

// Writes one UUID twice, first with de and fr, then with en and fr. The second record replaces the
// first entirely, so the German text is gone and "de" is missing from the languages too.
TEST(Texts, LaterKeyOverridesEarlier) {
  easymsgpack::Writer writer;
  writer.WriteMapHeader(2);
  for (std::string_view text : {"first", "second"}) {
    EXPECT_TRUE(Id(1).EncodeMsgpack(writer).has_value());
    writer.WriteMapHeader(1);
    writer.WriteString("data");
    writer.WriteMapHeader(2);
    writer.WriteString(text == "first" ? "de" : "en");
    writer.WriteString(text);
    writer.WriteString("fr");
    writer.WriteString(text);
  }
  const Texts texts = Decode(writer.Take());
  EXPECT_EQ(texts.Get(L("fr"), Id(1)), "second");
  EXPECT_EQ(texts.Get(L("de"), Id(1)), "");
  EXPECT_EQ(Tags(texts.Languages()), (std::vector<std::string>{"en", "fr"}));
}

// Messages are compared in full, so wrapping or rewording an error on its way through the decoder
// breaks this test.
TEST(Texts, MalformedKeysFailTheTable) {
  struct Case {
    std::string name;
    std::string encoded;
    std::string error;
  };
  std::vector<Case> cases;
  {
    easymsgpack::Writer writer;
    writer.WriteMapHeader(1);
    // 20 bytes is neither of the two accepted lengths, so the key fails on length alone.
    writer.WriteBinary(std::string(20, 'x'));
    writer.WriteNil();
    cases.push_back({"20-byte UUID", writer.Take(), "data: binary length must be 36 or 16; got 20"});
  }
  {
    easymsgpack::Writer writer;
    writer.WriteMapHeader(1);
    // Exactly 36 characters, so the key passes the length check and fails on its format.
    writer.WriteString("not-a-uuid-but-thirty-six-characters");
    writer.WriteNil();
    cases.push_back({"36 characters that are no UUID", writer.Take(), "data: invalid UUID format"});
  }
  // A language tag separates its parts with hyphens, so the underscore makes this one malformed.
  cases.push_back({"malformed tag", Encode({{Id(1), {{"en_GB", "x"}}}}),
                   "data: language tag is not well-formed: \"en_GB\""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    easymsgpack::Reader reader(c.encoded);
    Texts texts;
    auto result = texts.DecodeMsgpack(reader);
    // The assertion stops the test here on an unexpected success, before error() is asked of a
    // result that has none.
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().Message(), c.error);
  }

  // A truncated table fails with the reader's error.
  std::string truncated = Encode({{Id(1), {{"en", "Hello"}}}});
  // Cuts the last byte of "Hello": the string's header still announces five bytes, but four
  // remain.
  truncated.pop_back();
  easymsgpack::Reader reader(truncated);
  Texts texts;
  EXPECT_FALSE(texts.DecodeMsgpack(reader).has_value());
}

}  // namespace
}  // namespace data
