/*
 * Checks the lookup from two sides. The Text tests go through Text() and so see its fallback to
 * English, while the Table tests walk the raw table, where a missing or doubled entry shows up as
 * such. Both build on one list of known ids and on helpers that read a single language and count
 * substrings.
 */
#include "internal/texts/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "internal/texts/table.h"

namespace texts {
namespace {

languagetag::Language L(std::string_view tag) { return languagetag::Language::MustParse(tag); }

// The Table tests hold the table to this list in both directions: a listed id must be present in a
// language unless it is a known gap, and an entry with an id not listed here fails. A new TextID
// therefore has to be added here as well.
constexpr TextID kAllIDs[] = {
    TextIDNewGame,        TextIDResetGame,     TextIDResumeGame,       TextIDNewGameWarning,
    TextIDYes,            TextIDNo,            TextIDOK,               TextIDCheck,
    TextIDSettings,       TextIDLanguage,      TextIDCredits,          TextIDCreditsEntry,
    TextIDReviewThisApp,  TextIDAD,            TextIDMoreGames,        TextIDPrivacyPolicy,
    TextIDMenu,           TextIDBGMVolume,     TextIDSEVolume,         TextIDAdvancedSettings,
    TextIDBackToTitle,    TextIDBack,          TextIDClose,            TextIDItemCheck,
    TextIDQuitGame,       TextIDMinigameWatchAds, TextIDMinigameProgress, TextIDVibration,
    TextIDMoreGamesPopupTitle, TextIDGameLinkWarning, TextIDHealthWarning, TextIDActionButton,
    TextIDBottom,         TextIDRight,         TextIDFullscreen,       TextIDOn,
    TextIDOff,            TextIDQuit,
};

// Looks in this one language only. Text() would hide a gap by answering in English.
const std::string_view* Own(const LanguageTexts& language, TextID id) {
  for (const Entry& entry : language.entries) {
    if (entry.id == id) return &entry.text;
  }
  return nullptr;
}

// Counts matches that do not overlap, since each search goes on behind the last match: "%d" in "%d
// / %d" is found at 0 and 5, which gives 2. `what` must not be empty, or the position would never
// move on and the loop would not end.
size_t Count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(Text, TheFifteenLanguagesByTheirTags) {
  struct Case {
    std::string_view tag;
    std::string_view newGame;
    std::string_view moreGamesTitle;
  };
  // Turkish and Indonesian expect the same popup title as English. The gap test below shows that
  // these are entries of their own, not the fallback.
  const Case cases[] = {
      {"en", "New Game", "Quorvane's games"},      {"de", "Neues Spiel", "Mehr Spiele"},
      {"fr", "Nouveau Jeu", "Jeux de Quorvane"},   {"it", "Nuovo Gioco", "Altri Giochi"},
      {"es", "Nuevo Juego", "Más juegos"},         {"pt", "Novo Jogo", "Mais jogos"},
      {"ja", "はじめから", "Quorvaneのゲーム"},    {"zh-Hans", "新游戏", "更多游戏"},
      {"zh-Hant", "新遊戲", "更多遊戲"},           {"ko", "처음부터", "Quorvane의 게임"},
      {"tr", "Yeni Oyun", "Quorvane's games"},     {"id", "Mulai game", "Quorvane's games"},
      {"vi", "Bắt đầu", "Game từ Quorvane"},       {"ru", "Новая Игра", "Игры Quorvane"},
      {"ar", "لعبة جديدة", "Quorvane و ألعابهم"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(Text(L(c.tag), TextIDNewGame), c.newGame);
    EXPECT_EQ(Text(L(c.tag), TextIDMoreGamesPopupTitle), c.moreGamesTitle);
  }
}

TEST(Text, FallsBackToEnglishThenToNothing) {
  struct Case {
    std::string_view tag;
    TextID id;
    std::string_view want;
  };
  // TextID has int as its fixed underlying type, so the cast of 12, which no enumerator has, is
  // well defined.
  const Case cases[] = {
      {"fr", TextIDAD, "AD"},                // French lacks the mark
      {"tr", TextIDCheck, "Check"},          // Turkish lacks the news button
      {"tr", TextIDItemCheck, "İncele"},     // but has the item button
      {"de-AT", TextIDYes, "Yes"},           // a regional form is another tag
      {"zh", TextIDYes, "Yes"},              // so is Chinese without its script
      {"sv", TextIDNo, "No"},                // not one of the fifteen
      {"und", TextIDQuit, "Quit"},
      {"en", TextIDHealthWarning, ""},
      {"ja", TextIDHealthWarning, ""},
      {"en", static_cast<TextID>(12), ""},   // an unused number
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(L(c.tag), c.id), c.want) << c.tag << " " << c.id;
  }
}

TEST(Text, HealthWarningOnlyInSimplifiedChinese) {
  const std::string_view warning = Text(L("zh-Hans"), TextIDHealthWarning);
  EXPECT_TRUE(warning.starts_with("健康游戏忠告\n抵制不良游戏，拒绝盗版游戏。"));
  EXPECT_TRUE(warning.ends_with("\n适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。"));
  EXPECT_EQ(Count(warning, "\n"), 2u);
}

TEST(Table, EveryLanguageHoldsEveryTextSaveTheKnownGaps) {
  const auto table = Table();
  // These two stop the test on failure, because Text() relies on them: it takes the front of the
  // table for English without a check.
  ASSERT_EQ(table.size(), 15u);
  ASSERT_EQ(table.front().tag, "en");
  std::set<std::string_view> tags;
  for (const LanguageTexts& language : table) {
    SCOPED_TRACE(language.tag);
    EXPECT_TRUE(tags.insert(language.tag).second) << "listed twice";
    // Text() compares this tag with the String() of the parsed language, so an entry in another
    // spelling would never be matched.
    EXPECT_EQ(L(language.tag).String(), language.tag) << "not in canonical form";
    for (TextID id : kAllIDs) {
      const bool gap = (id == TextIDHealthWarning && language.tag != "zh-Hans") ||
                       (id == TextIDAD && language.tag == "fr") || (id == TextIDCheck && language.tag == "tr");
      // Compared both ways: a text that is missing without being a known gap fails, and so does a
      // known gap that has been filled. Whoever adds such a translation must also take it out of
      // `gap`.
      EXPECT_EQ(Own(language, id) == nullptr, gap) << "text " << id;
    }
    std::set<TextID> ids;
    for (const Entry& entry : language.entries) {
      // The lookup returns the first entry with the id, so a second one would never be shown.
      EXPECT_TRUE(ids.insert(entry.id).second) << "text " << entry.id << " twice";
      EXPECT_TRUE(std::find(std::begin(kAllIDs), std::end(kAllIDs), entry.id) != std::end(kAllIDs));
      EXPECT_FALSE(entry.text.empty()) << "text " << entry.id;
    }
  }
}

TEST(Table, TranslationsKeepLinesAndPlaceholdersOfTheEnglish) {
  const auto table = Table();
  for (const LanguageTexts& language : table) {
    for (const Entry& entry : language.entries) {
      const std::string_view* english = Own(table.front(), entry.id);
      // A text without an English entry, such as the health warning, has nothing to be compared
      // with.
      if (!english) continue;
      SCOPED_TRACE(::testing::Message() << language.tag << " text " << entry.id);
      EXPECT_EQ(Count(entry.text, "\n"), Count(*english, "\n"));
      // The two counts work together: if a translation of "%d / %d" had "%s" for one placeholder,
      // "%" would still count 2 but "%d" only 1.
      EXPECT_EQ(Count(entry.text, "%"), Count(*english, "%"));
      EXPECT_EQ(Count(entry.text, "%d"), Count(*english, "%d"));
    }
  }
}

}  // namespace
}  // namespace texts
