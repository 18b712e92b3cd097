/*
 * Asks a yes-or-no question over a dimmed screen and reports the answer once the backdrop has
 * faded out. A pressed button goes through Answer, which stores the choice and starts hiding; the
 * end of the fade, reached in Update, runs the callback with the stored choice. The back button
 * and the cancel and home keys all end up pressing No. Update supplies the texts and Draw the
 * positions, so input is tested against the layout of the last Draw.
 */
#include "internal/ui2/overlay.h"

#include "internal/font/font.h"
#include "internal/input/input.h"
#include "internal/lang/lang.h"
#include "internal/ui2/canvas.h"

namespace ui2 {
namespace {

constexpr double OverlayTextScale = 2;
constexpr int64_t AnswerWidth = 480;
constexpr int64_t AnswerHeight = 32;
constexpr int64_t QuestionY = 64;
constexpr int64_t QuestionWrapWidth = 480;
// The answers' tops from the bottom of the screen.
constexpr int64_t YesFromBottom = 208;
constexpr int64_t NoFromBottom = 160;

}  // namespace

Overlay::Overlay(Env env, texts::TextID text, Callback callback)
    : env_(env),
      text_(text),
      yesButton_(NewTextButton(env, 0, 160, AnswerWidth, AnswerHeight, "system/click")),
      noButton_(NewTextButton(env, 0, 192, AnswerWidth, AnswerHeight, "system/cancel")),
      list_(env, {&yesButton_, &noButton_}, 1),
      backRow_(env, "") {
  textLabel_.SetScale(OverlayTextScale);
  textLabel_.SetTextAlign(TextAlignCenter);
  yesButton_.SetScale(OverlayTextScale);
  yesButton_.SetOnPressed([this](Button&) { Answer(true); });
  noButton_.SetScale(OverlayTextScale);
  noButton_.SetOnPressed([this](Button&) { Answer(false); });
  fadingBackground_.SetCallback([this, callback = std::move(callback)](FadingBackground&) {
    if (callback) callback(*this, respond_);
  });
  backRow_.Back.SetOnPressed([this](Button&) { noButton_.ForcePress(); });
}

std::unique_ptr<Overlay> NewOverlay(Env env, texts::TextID text, Overlay::Callback callback) {
  // The handlers set in the constructor capture `this`, so the overlay stays at one heap address
  // and just its pointer is handed on.
  return std::unique_ptr<Overlay>(new Overlay(env, text, std::move(callback)));
}

void Overlay::Answer(bool respond) {
  respond_ = respond;
  Hide();
}

bool Overlay::HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) {
  if (!Visible()) return false;
  if (list_.HandleInput(offsetX, offsetY, screenWidth)) return true;
  if (backRow_.Back.HandleInput(offsetX, offsetY, screenWidth)) return true;
  input::State& in = env_.Input;
  // The index follows the order given to list_: 0 is Yes, 1 is No. While it is negative, the
  // action key does nothing here.
  if (in.KeyTriggered(input::KeyTypeAction) && list_.Index() >= 0) {
    (list_.Index() == 0 ? yesButton_ : noButton_).ForcePress();
    return true;
  }
  if (in.BackButtonTriggered() || in.KeyTriggered(input::KeyTypeCancel) || in.KeyTriggered(input::KeyTypeHome)) {
    backRow_.Back.ForcePress();
    return true;
  }
  return false;
}

void Overlay::Update() {
  // The callback may have dropped the overlay.
  if (fadingBackground_.Update()) return;
  const languagetag::Language& lang = lang::Get();
  // Wrapping is redone when the language changes or no text is stored yet; the short button texts
  // are simply set at each update.
  if (lang != lastLang_ || textLabelText_.empty()) {
    textLabelText_ = font::InsertNewLines(texts::Text(lang, text_), QuestionWrapWidth, lang);
    lastLang_ = lang;
  }
  textLabel_.SetText(textLabelText_);
  yesButton_.SetText(texts::Text(lang, texts::TextIDYes));
  noButton_.SetText(texts::Text(lang, texts::TextIDNo));
  backRow_.Back.SetText(texts::Text(lang, texts::TextIDBack));
  // The texts above are set even while hidden, so they are ready when the overlay is next shown.
  if (!Visible()) return;
  list_.Update();
  backRow_.Guide.Update();
}

void Overlay::Draw(Canvas& target) {
  auto [w, h] = target.Size();
  textLabel_.SetX(w / 2);
  textLabel_.SetY(QuestionY);
  // On a 960 x 540 target both answers start at x 240, with Yes at y 332 and No at y 380, which
  // leaves 16 pixels between them.
  yesButton_.SetX((w - AnswerWidth) / 2);
  yesButton_.SetY(h - YesFromBottom);
  noButton_.SetX((w - AnswerWidth) / 2);
  noButton_.SetY(h - NoFromBottom);
  backRow_.Layout(w, h);

  fadingBackground_.Draw(target);
  if (!Visible()) return;
  textLabel_.DrawAsChild(target, 0, 0);
  list_.Draw(target);
  backRow_.Rule.Draw(target);
  backRow_.Guide.Draw(target);
  backRow_.Back.DrawAsChild(target, 0, 0);
}

}  // namespace ui2
