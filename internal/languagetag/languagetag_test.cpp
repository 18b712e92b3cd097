/*
 * Checks parsing to canonical form, refusal of malformed text, ordering, the subtags and names
 * filled in from locale data, and reading from MessagePack. Most tests run a table of cases and
 * attach the input to each expectation, so a failure names its case. The parsing cases rest on the
 * package's own rules, while likely subtags and self names also depend on the system's locale
 * data.
 */
#include "internal/languagetag/languagetag.h"

#include <gtest/gtest.h>

#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

namespace languagetag {
namespace {

std::string Canonical(std::string_view text) {
  // An error comes back as text, so a case that fails to parse shows its reason in the comparison
  // instead of stopping the test.
  auto language = Language::Parse(text);
  return language ? language->String() : "error: " + language.error().Message();
}

TEST(Language, DefaultIsUndetermined) { EXPECT_EQ(Language().String(), "und"); }

TEST(Language, ParsesToCanonicalForm) {
  struct Case {
    std::string_view text;
    std::string_view canonical;
  };
  const Case cases[] = {
      {"en", "en"},
      {"EN-us", "en-US"},
      {"zh-hant-tw", "zh-Hant-TW"},
      {"es-419", "es-419"},
      {"de-CH-1901", "de-CH-1901"},
      // deprecated codes replaced by their preferred ones
      {"iw", "he"},
      {"in", "id"},
      {"ji", "yi"},
      {"mo", "ro"},
      {"de-DD", "de-DE"},
      {"en-BU", "en-MM"},
      // legacy tags and extended language subtags
      {"i-klingon", "tlh"},
      {"zh-min-nan", "nan"},
      {"no-bok", "nb"},
      {"art-lojban", "jbo"},
      {"en-GB-oed", "en-GB-oxendict"},
      {"zh-yue", "yue"},
      // macrolanguage members stay themselves
      {"arb", "arb"},
      {"cmn", "cmn"},
      // extensions ordered by their singleton; private use kept
      {"en-b-xx-a-yy", "en-a-yy-b-xx"},
      {"en-US-x-twain", "en-US-x-twain"},
      {"x-foo", "und-x-foo"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Canonical(c.text), c.canonical) << c.text;
  }
}

TEST(Language, RejectsMalformedTags) {
  // Several cases are well-formed piece by piece and fail as a whole: a second region has no place
  // left to go, a variant may not repeat, and neither may an extension's singleton. The last case
  // gives its length explicitly, since a plain literal would end at the NUL and read as en.
  const std::string_view cases[] = {
      "", "en_US", "en-", "-en", "e", "en--US", "en US", " en", "abcdefghi", "en-x", "en-a",
      "en-US-US", "en-1996-1996", "en-a-aa-a-bb", "en-x-toolongname", "日本語", std::string_view("en\0x", 4),
  };
  for (std::string_view text : cases) {
    auto language = Language::Parse(text);
    // The streamed text is evaluated only when the assertion fails, which is when language holds a
    // value to print.
    ASSERT_FALSE(language.has_value()) << text << " read as " << language->String();
    EXPECT_EQ(language.error().Message(),
              base::Sprintf("data: language tag is not well-formed: %q", text));
  }
}

TEST(Language, EqualWhenCanonicalFormsAre) {
  EXPECT_EQ(Language::MustParse("EN-gb"), Language::MustParse("en-GB"));
  EXPECT_EQ(Language::MustParse("iw"), Language::MustParse("he"));
  EXPECT_NE(Language::MustParse("en"), Language::MustParse("en-US"));
  // Tags order by the bytes of their canonical text, so de comes before en.
  EXPECT_LT(Language::MustParse("de"), Language::MustParse("en"));
}

TEST(Language, BaseAndScriptFillInTheLikelyOnes) {
  struct Case {
    std::string_view tag;
    std::string_view base;
    std::string_view script;
  };
  // A script in the tag wins over the guess, as zh-Latn shows; otherwise the region can decide it,
  // Hant for zh-TW against Hans for zh-CN.
  const Case cases[] = {
      {"en", "en", "Latn"},       {"en-US", "en", "Latn"},   {"pt-BR", "pt", "Latn"},
      {"zh", "zh", "Hans"},       {"zh-CN", "zh", "Hans"},   {"zh-SG", "zh", "Hans"},
      {"zh-TW", "zh", "Hant"},    {"zh-HK", "zh", "Hant"},   {"zh-Hant", "zh", "Hant"},
      {"zh-Latn", "zh", "Latn"},  {"sr-Latn", "sr", "Latn"}, {"ja", "ja", "Jpan"},
      {"ko", "ko", "Kore"},       {"ru", "ru", "Cyrl"},      {"ar", "ar", "Arab"},
      {"he", "he", "Hebr"},
  };
  for (const Case& c : cases) {
    // The trace adds the tag to a failure of either expectation below.
    SCOPED_TRACE(c.tag);
    const Language language = Language::MustParse(c.tag);
    EXPECT_EQ(language.Base(), c.base);
    EXPECT_EQ(language.Script(), c.script);
  }
  EXPECT_EQ(Language().Base(), "en");
}

TEST(Language, SelfNames) {
  struct Case {
    std::string_view tag;
    std::string_view name;
  };
  // A region in the tag shows up in the name, in parentheses, as for pt-BR.
  const Case cases[] = {
      {"en", "English"},  {"de", "Deutsch"},     {"fr", "français"},  {"es", "español"},
      {"pt", "português"}, {"ja", "日本語"},     {"ko", "한국어"},    {"ru", "русский"},
      {"ar", "العربية"},  {"zh", "中文"},        {"tr", "Türkçe"},    {"vi", "Tiếng Việt"},
      {"pt-BR", "português (Brasil)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Language::MustParse(c.tag).SelfName(), c.name) << c.tag;
  }
}

TEST(LanguageMsgpack, ReadsAndCanonicalisesAString) {
  easymsgpack::Writer writer;
  // One reader takes these three values in turn: a good tag, a malformed one and a number. Each
  // call below therefore depends on the call before it having consumed its value.
  writer.WriteString("ZH-hant");
  writer.WriteString("en_US");
  writer.WriteInt(3);
  const std::string bytes = writer.Take();
  easymsgpack::Reader reader(bytes);

  Language language;
  ASSERT_TRUE(language.DecodeMsgpack(reader).has_value());
  EXPECT_EQ(language.String(), "zh-Hant");

  auto malformed = language.DecodeMsgpack(reader);
  ASSERT_FALSE(malformed.has_value());
  EXPECT_EQ(malformed.error().Message(), "data: language tag is not well-formed: \"en_US\"");
  // The failed read must leave the tag from the first read untouched.
  EXPECT_EQ(language.String(), "zh-Hant");

  EXPECT_FALSE(language.DecodeMsgpack(reader).has_value());  // not a string
}

}  // namespace
}  // namespace languagetag
