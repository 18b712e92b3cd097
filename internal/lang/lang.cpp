#include "internal/lang/lang.h"

#include <array>

namespace lang {

namespace {

data::Language currentLang;
bool isCurrentLangRTL = false;

constexpr std::array<std::string_view, 5> kRightToLeft = {"ar", "he", "arb", "fa", "ur"};

bool IsRightToLeftNormalized(const data::Language& normalized) {
  for (std::string_view rtl : kRightToLeft) {
    if (normalized.String() == rtl) return true;
  }
  return false;
}

}  // namespace

const data::Language& Get() { return currentLang; }

bool IsCurrentLangRTL() { return isCurrentLangRTL; }

void Set(const data::Language& tag) {
  isCurrentLangRTL = IsRightToLeftNormalized(Normalize(tag));
  currentLang = tag;
}

data::Language Normalize(const data::Language& tag) {
  if (tag.String() == "en") return tag;
  const std::string language = tag.Base();
  if (language != "zh") return data::Language::MustParse(language);
  std::string script = tag.Script();
  if (script != "Hans" && script != "Hant") script = "Hans";
  return data::Language::MustParse(language + "-" + script);
}

bool IsRTL(const data::Language& tag) {
  if (tag == currentLang) return isCurrentLangRTL;
  return IsRightToLeftNormalized(Normalize(tag));
}

}  // namespace lang
