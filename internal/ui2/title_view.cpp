/*
 * Puts four buttons under one focus list and turns presses on them into calls on the title scene's
 * callbacks. HandleInput picks the button by the list's index, so Entries() and the pointers given
 * to list_ must keep the same order. Captions are set in Update and positions in Draw, so until
 * the first Draw each entry still sits at 0, 0.
 */
#include "internal/ui2/title_view.h"

#include "internal/input/input.h"
#include "internal/lang/lang.h"
#include "internal/texts/texts.h"
#include "internal/ui2/canvas.h"

namespace ui2 {
namespace {

constexpr int64_t EntryWidth = 240;
constexpr int64_t EntryHeight = 32;
constexpr int64_t EntryPitch = 48;
constexpr int64_t RightMargin = 48;

Button Entry(Env env, const char* sound) {
  Button b = NewTextButton(env, 0, 0, EntryWidth, EntryHeight, sound);
  b.SetScale(2);
  b.SetTextAlign(TextAlignStart);
  b.SetDropShadow(true);
  return b;
}

}  // namespace

TitleView::TitleView(Env env, TitleViewCallbacks& callbacks, bool hasProgress)
    : newGameButton_(Entry(env, hasProgress ? "system/click" : "system/start")),
      resumeGameButton_(Entry(env, "system/start")),
      settingsButton_(Entry(env, "system/click")),
      quitButton_(Entry(env, "system/click")),
      list_(env, {&newGameButton_, &resumeGameButton_, &settingsButton_, &quitButton_}, hasProgress ? 1 : 0),
      env_(env) {
  // The handlers keep this pointer, so the callbacks must outlive the buttons' last press.
  TitleViewCallbacks* c = &callbacks;
  newGameButton_.SetOnPressed([c](Button&) { c->StartNewGame(); });
  resumeGameButton_.SetOnPressed([c](Button&) { c->ResumeGame(); });
  settingsButton_.SetOnPressed([c](Button&) { c->ShowSettings(); });
  quitButton_.SetOnPressed([c](Button&) { c->Quit(); });
  if (!hasProgress) resumeGameButton_.Disable();
}

std::unique_ptr<TitleView> NewTitleView(Env env, TitleViewCallbacks& callbacks, bool hasProgress) {
  // The constructor is private, so std::make_unique could not call it; this friend can.
  return std::unique_ptr<TitleView>(new TitleView(env, callbacks, hasProgress));
}

bool TitleView::HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) {
  if (list_.HandleInput(offsetX, offsetY, screenWidth)) return true;
  if (!env_.Input.KeyTriggered(input::KeyTypeAction)) return false;
  const int64_t index = list_.Index();
  // With nothing focused the key is left for the caller.
  if (index < 0) return false;
  Entries()[static_cast<size_t>(index)]->ForcePress();
  return true;
}

void TitleView::Update() {
  const languagetag::Language& lang = lang::Get();
  newGameButton_.SetText(texts::Text(lang, texts::TextIDNewGame));
  resumeGameButton_.SetText(texts::Text(lang, texts::TextIDResumeGame));
  settingsButton_.SetText(texts::Text(lang, texts::TextIDSettings));
  quitButton_.SetText(texts::Text(lang, texts::TextIDQuit));
  list_.Update();
}

void TitleView::Draw(Canvas& screen) {
  auto [w, h] = screen.Size();
  // On a 540 pixel high screen base is 540 - 4 * 48 = 348; the -1 below lifts the first entry to
  // 300 and puts the last at 444.
  const int64_t base = h - EntryPitch * list_.ItemsNum();
  const std::array<Button*, 4> entries = Entries();
  for (size_t i = 0; i < entries.size(); i++) {
    entries[i]->SetX(w - entries[i]->Width() - RightMargin);
    entries[i]->SetY(base + EntryPitch * (static_cast<int64_t>(i) - 1));
  }
  list_.Draw(screen);
}

}  // namespace ui2
