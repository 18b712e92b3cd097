/*
 * Keeps the interface language together with its writing direction, which is worked out once, when
 * the language is set.
 */
#include "internal/lang/lang.h"

#include <array>

#include "base/current.h"

namespace lang {

namespace {

base::Current<State> current;

constexpr std::array<std::string_view, 5> RightToLeft = {"ar", "he", "arb", "fa", "ur"};

bool IsRightToLeftNormalized(const languagetag::Language& normalized) {
  for (std::string_view rtl : RightToLeft) {
    if (normalized.String() == rtl) return true;
  }
  return false;
}

}  // namespace

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

const languagetag::Language& Get() { return CurrentState().Current; }

bool IsCurrentLangRTL() { return CurrentState().CurrentIsRTL; }

void Set(const languagetag::Language& tag) {
  State& state = CurrentState();
  // Reducing the tag first lets regional forms match the table: ar-EG is looked up as ar.
  state.CurrentIsRTL = IsRightToLeftNormalized(Normalize(tag));
  state.Current = tag;
}

languagetag::Language Normalize(const languagetag::Language& tag) {
  if (tag.String() == "en") return tag;
  const std::string language = tag.Base();
  if (language != "zh") return languagetag::Language::MustParse(language);
  std::string script = tag.Script();
  // Any other script, or no guess at all, falls back to Hans, so zh-Latn gives zh-Hans.
  if (script != "Hans" && script != "Hant") script = "Hans";
  return languagetag::Language::MustParse(language + "-" + script);
}

bool IsRTL(const languagetag::Language& tag) {
  const State& state = CurrentState();
  // Whole tags are compared: with ar-EG current, ar is worked out afresh.
  if (tag == state.Current) return state.CurrentIsRTL;
  return IsRightToLeftNormalized(Normalize(tag));
}

}  // namespace lang
