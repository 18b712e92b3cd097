// The process-wide interface language: the tag in which the runtime's own
// texts, the game's texts and the localised images are chosen, and whether
// it is written right to left. The scene manager sets it on the frame-loop
// thread; everything else reads it there, without a lock.
//
// Normalize reduces a tag to the form used for texts and image variants:
// its base language, except that English stays "en" and Chinese keeps its
// script as "zh-Hans" or "zh-Hant".
#pragma once

#include "internal/languagetag/languagetag.h"

namespace lang {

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
