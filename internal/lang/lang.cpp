#include "internal/lang/lang.h"

#include <array>

namespace lang {

namespace {

languagetag::Language currentLang;
bool isCurrentLangRTL = false;

constexpr std::array<std::string_view, 5> kRightToLeft = {"ar", "he", "arb", "fa", "ur"};

bool IsRightToLeftNormalized(const languagetag::Language& normalized) {
  for (std::string_view rtl : kRightToLeft) {
    if (normalized.String() == rtl) return true;
  }
  return false;
}

}  // namespace

const languagetag::Language& Get() { return currentLang; }

bool IsCurrentLangRTL() { return isCurrentLangRTL; }

void Set(const languagetag::Language& tag) {
  isCurrentLangRTL = IsRightToLeftNormalized(Normalize(tag));
  currentLang = tag;
}

languagetag::Language Normalize(const languagetag::Language& tag) {
  if (tag.String() == "en") return tag;
  const std::string language = tag.Base();
  if (language != "zh") return languagetag::Language::MustParse(language);
  std::string script = tag.Script();
  if (script != "Hans" && script != "Hant") script = "Hans";
  return languagetag::Language::MustParse(language + "-" + script);
}

bool IsRTL(const languagetag::Language& tag) {
  if (tag == currentLang) return isCurrentLangRTL;
  return IsRightToLeftNormalized(Normalize(tag));
}

}  // namespace lang
