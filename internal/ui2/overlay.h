// Overlay: the full-screen yes/no question of the landscape layout (start a
// new game over saved progress, quit the game). The question, a built-in
// text, stands at the top of the dimmed screen, Yes and No below it, and
// Back with its "cancel" key guide in the bottom-left corner. When keys
// were the last input the focus starts on No. The answer reaches the
// callback once, when the fade-out after Yes or No has ended.
//
//   auto quit = ui2::NewOverlay(env, texts::TextIDQuitGame, [&](ui2::Overlay&, bool yes) { ... });
//   quit->Show();
//   quit->HandleInput(0, 0, screenWidth);   // each frame, then
//   quit->Update();                          // and in the draw pass
//   quit->Draw(canvas);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "internal/languagetag/languagetag.h"
#include "internal/texts/texts.h"
#include "internal/ui2/back_row.h"
#include "internal/ui2/button.h"
#include "internal/ui2/env.h"
#include "internal/ui2/fading_background.h"
#include "internal/ui2/label.h"
#include "internal/ui2/list.h"

namespace ui2 {

class Overlay {
 public:
  // The overlay and the answer (true for Yes). It may drop the overlay.
  using Callback = std::function<void(Overlay& overlay, bool respond)>;

  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  void Show() { fadingBackground_.Show(); }
  // Closes it; without an answer it answers No.
  void Hide() { fadingBackground_.Hide(); }
  bool Visible() const { return fadingBackground_.Visible(); }
  FadingBackground& Background() { return fadingBackground_; }
  void SetYesButtonSoundName(std::string_view name) { yesButton_.SetSoundName(name); }

  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth);
  // The fade (which may end in the callback), then the texts of the
  // interface language; the focus while visible.
  void Update();
  // Lays everything out from the target's size, then draws it over the
  // fading backdrop; only the backdrop fades.
  void Draw(Canvas& target);

 private:
  friend std::unique_ptr<Overlay> NewOverlay(Env env, texts::TextID text, Callback callback);
  Overlay(Env env, texts::TextID text, Callback callback);
  void Answer(bool respond);

  Env env_;
  texts::TextID text_;
  std::string textLabelText_;
  languagetag::Language lastLang_;
  FadingBackground fadingBackground_;
  Label textLabel_{0, 0};
  Button yesButton_;
  Button noButton_;
  List list_;
  BackRow backRow_;
  bool respond_ = false;
};

// A hidden overlay asking the built-in text; callback may be empty.
std::unique_ptr<Overlay> NewOverlay(Env env, texts::TextID text, Overlay::Callback callback);

}  // namespace ui2
