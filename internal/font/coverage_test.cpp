// Every rune of the built-in texts of the fifteen interface languages, as
// they are drawn (shaped for their language), has a glyph in the face chosen
// for that language.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "internal/font/faces.h"
#include "internal/font/shape.h"
#include "internal/lang/lang.h"
#include "internal/texts/table.h"
#include "veskel/text/utf8.h"

namespace font {
namespace {

TEST(CoverageTest, EveryRuneOfTheBuiltInTextsHasAGlyph) {
  int languages = 0;
  for (const texts::LanguageTexts& table : texts::Table()) {
    ++languages;
    const languagetag::Language lang = languagetag::Language::MustParse(table.tag);
    const veskel::text::Face& face = Face(1, lang);
    std::set<char32_t> missing;
    for (const texts::Entry& entry : table.entries) {
      for (char32_t r : veskel::text::Runes(PresentationForms(entry.text, lang::IsRTL(lang), lang))) {
        if (r == U'\n') continue;
        if (!face.Glyph(veskel::text::FixedPoint{}, r).Found) missing.insert(r);
      }
    }
    std::string list;
    for (char32_t r : missing) {
      char buf[16];
      std::snprintf(buf, sizeof buf, " U+%04X", static_cast<unsigned>(r));
      list += buf;
    }
    EXPECT_TRUE(missing.empty()) << table.tag << " lacks" << list;
  }
  EXPECT_EQ(languages, 15);
}

}  // namespace
}  // namespace font
