// The process-wide interface language: the tag in which the runtime's own
// texts, the game's texts and the localised images are chosen, and whether
// it is written right to left. The scene manager sets it on the frame-loop
// thread; everything else reads it there, without a lock. It lives in the
// package's state (State), which a test may replace by a fresh one.
//
// Normalize reduces a tag to the form used for texts and image variants:
// its base language, except that English stays "en" and Chinese keeps its
// script as "zh-Hans" or "zh-Hant".
#pragma once

#include "internal/languagetag/languagetag.h"

namespace lang {

// The package's process-wide state. The package reaches it through
// CurrentState() only; a test makes a fresh one (CreateState,
// SetCurrentState, DestroyState; see base/current.h) instead of setting the
// process's language.
struct State {
  languagetag::Language Current;
  bool CurrentIsRTL = false;
};
State& CurrentState();
State* CreateState();
// Ends a state made by CreateState; the process default becomes current
// again when it was current.
void DestroyState(State* state);
// Makes state current; null makes the process default current again.
void SetCurrentState(State* state);

// The current interface language; the undetermined tag until first set.
const languagetag::Language& Get();
// Whether the current language is written right to left; false until set.
bool IsCurrentLangRTL();

// Makes the tag the current language and records its writing direction.
void Set(const languagetag::Language& tag);

// en -> en, en-US -> en, pt-BR -> pt, sr-Latn -> sr, zh and zh-CN ->
// zh-Hans, zh-TW and zh-Hant -> zh-Hant, zh-Latn -> zh-Hans.
languagetag::Language Normalize(const languagetag::Language& tag);

// Whether the tag's language is Arabic, Hebrew, Modern Standard Arabic,
// Persian or Urdu; for the current language the recorded answer.
bool IsRTL(const languagetag::Language& tag);

}  // namespace lang
