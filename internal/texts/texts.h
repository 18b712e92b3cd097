// The runtime's own interface texts (title menus, settings, question
// overlays, popups, the item preview, the minigame) in its 15 interface
// languages. The game's own texts live in the project's text table
// (data::Texts); these never come from the project.
//
//   texts::Text(lang::Get(), texts::TextIDNewGame)   // "Neues Spiel" in German
#pragma once

#include <string_view>

#include "internal/languagetag/languagetag.h"

namespace texts {

// The number of a built-in text. Numbers that are not listed are not used.
enum TextID : int {
  TextIDNewGame = 0,
  TextIDResetGame = 1,
  TextIDResumeGame = 2,
  TextIDNewGameWarning = 3,
  TextIDYes = 4,
  TextIDNo = 5,
  TextIDOK = 6,
  TextIDCheck = 7,
  TextIDSettings = 8,
  TextIDLanguage = 9,
  TextIDCredits = 10,
  TextIDCreditsEntry = 11,
  TextIDReviewThisApp = 14,
  TextIDAD = 16,
  TextIDMoreGames = 17,
  TextIDPrivacyPolicy = 18,
  TextIDMenu = 19,
  TextIDBGMVolume = 20,
  TextIDSEVolume = 21,
  TextIDAdvancedSettings = 22,
  TextIDBackToTitle = 23,
  TextIDBack = 24,
  TextIDClose = 25,
  TextIDItemCheck = 26,
  TextIDQuitGame = 27,
  TextIDMinigameWatchAds = 30,
  // "Progress %d / %d": score and required score.
  TextIDMinigameProgress = 31,
  TextIDVibration = 32,
  TextIDMoreGamesPopupTitle = 36,
  TextIDGameLinkWarning = 37,
  // Only in Simplified Chinese.
  TextIDHealthWarning = 38,
  TextIDActionButton = 39,
  TextIDBottom = 40,
  TextIDRight = 41,
  TextIDFullscreen = 42,
  TextIDOn = 43,
  TextIDOff = 44,
  TextIDQuit = 45,
};

// The text of id in lang when lang (compared as a whole tag: "de-AT" is not
// "de") is one of the 15 languages and has that text; else the English
// text; else "". Texts may hold line breaks.
std::string_view Text(const languagetag::Language& lang, TextID id);

}  // namespace texts
