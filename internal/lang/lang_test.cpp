/*
 * Checks how tags reduce to the form used for texts and images, and how the current language and
 * its direction are recorded. Tests that depend on the current language set it themselves first,
 * because it is shared by the process and outlasts a test.
 */
#include "internal/lang/lang.h"

#include <gtest/gtest.h>

#include "base/testing.h"

namespace lang {
namespace {

languagetag::Language L(std::string_view tag) { return languagetag::Language::MustParse(tag); }

TEST(Normalize, ReducesToTheFormOfTextsAndImages) {
  struct Case {
    std::string_view tag;
    std::string_view want;
  };
  // Parsing has already turned iw into he before Normalize sees it, and und becomes en because
  // Base fills in the likely language.
  const Case cases[] = {
      {"en", "en"},           {"en-US", "en"},        {"en-GB", "en"},           {"pt-BR", "pt"},
      {"pt", "pt"},           {"ja-JP", "ja"},        {"de-CH-1996", "de"},      {"sr-Latn", "sr"},
      {"ar-EG", "ar"},        {"iw-IL", "he"},        {"arb", "arb"},            {"und", "en"},
      {"zh", "zh-Hans"},      {"zh-CN", "zh-Hans"},   {"zh-SG", "zh-Hans"},      {"zh-Hans-HK", "zh-Hans"},
      {"zh-TW", "zh-Hant"},   {"zh-HK", "zh-Hant"},   {"zh-Hant", "zh-Hant"},    {"zh-Latn", "zh-Hans"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Normalize(L(c.tag)).String(), c.want) << c.tag;
  }
}

TEST(Set, RecordsTheWritingDirection) {
  struct Case {
    std::string_view tag;
    bool rtl;
  };
  // Having en straight after ar shows that setting a left-to-right language clears the recorded
  // direction.
  const Case cases[] = {
      {"ar", true},  {"en", false},   {"ar-EG", true}, {"he", true},  {"iw", true},  {"ja", false},
      {"fa-IR", true}, {"ur", true}, {"arb", true},   {"zh-TW", false}, {"en", false},
  };
  for (const Case& c : cases) {
    Set(L(c.tag));
    EXPECT_EQ(Get(), L(c.tag)) << c.tag;
    EXPECT_EQ(IsCurrentLangRTL(), c.rtl) << c.tag;
    EXPECT_EQ(IsRTL(L(c.tag)), c.rtl) << c.tag;
  }
}

TEST(Set, KeepsTheTagAsGiven) {
  Set(L("pt-BR"));
  EXPECT_EQ(Get().String(), "pt-BR");
}

TEST(IsRTL, OfAnotherLanguageLeavesTheCurrentOneAlone) {
  // ja is left to right, so a true answer below cannot come from the recorded direction.
  Set(L("ja"));
  EXPECT_TRUE(IsRTL(L("fa")));
  EXPECT_TRUE(IsRTL(L("ur-PK")));
  EXPECT_FALSE(IsRTL(L("ko")));
  EXPECT_EQ(Get(), L("ja"));
  EXPECT_FALSE(IsCurrentLangRTL());
}

TEST(State, AFreshOneLeavesTheProcesssLanguageAlone) {
  Set(L("ar"));
  {
    // The fresh state is current only within this block; at its end ar must be back.
    base::FreshState<CreateState, SetCurrentState, DestroyState> fresh;
    EXPECT_EQ(Get(), languagetag::Language());
    EXPECT_FALSE(IsCurrentLangRTL());
    Set(L("ja"));
    EXPECT_EQ(Get(), L("ja"));
  }
  EXPECT_EQ(Get(), L("ar"));
  EXPECT_TRUE(IsCurrentLangRTL());
}

}  // namespace
}  // namespace lang
