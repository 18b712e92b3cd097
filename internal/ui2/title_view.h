// TitleView: the menu of the landscape title screen, New Game, Resume Game,
// Settings and Quit stacked in the lower right corner, driven by the
// pointer and by keyboard and gamepad focus. Each entry only tells the title
// scene's TitleViewCallbacks.
//
//   auto menu = ui2::NewTitleView(env, titleScene, hasProgress);
//   if (!popupTookIt) menu->HandleInput(0, 0, screenWidth);
//   menu->Update();
//   menu->Draw(canvas);
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "internal/ui2/button.h"
#include "internal/ui2/env.h"
#include "internal/ui2/list.h"

namespace ui2 {

// What the title menu's entries tell the title scene.
class TitleViewCallbacks {
 public:
  virtual ~TitleViewCallbacks() = default;
  virtual void Quit() = 0;
  virtual void ResumeGame() = 0;
  virtual void ShowSettings() = 0;
  virtual void StartNewGame() = 0;
};

class TitleView {
 public:
  TitleView(const TitleView&) = delete;
  TitleView& operator=(const TitleView&) = delete;

  // For the rest of the view's life.
  void DisableNewGameButton() { newGameButton_.Disable(); }
  // The landscape title has no start button to shake; the title scene calls
  // it on either title view.
  void ShakeStartGameButton() {}

  // The focus and the pointer first; then "action" presses the focused
  // entry (taken even when that entry is disabled).
  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth);
  // The captions in the interface language, then the list.
  void Update();
  // Lays the entries out from the screen's size: 288 pixels from the right
  // edge, 48 apart, the last 48 above the bottom's 144.
  void Draw(Canvas& screen);

  const Button& NewGameButton() const { return newGameButton_; }
  const Button& ResumeGameButton() const { return resumeGameButton_; }
  const Button& SettingsButton() const { return settingsButton_; }
  const Button& QuitButton() const { return quitButton_; }
  const List& FocusList() const { return list_; }

 private:
  friend std::unique_ptr<TitleView> NewTitleView(Env env, TitleViewCallbacks& callbacks, bool hasProgress);
  TitleView(Env env, TitleViewCallbacks& callbacks, bool hasProgress);
  // The entries in list order.
  std::array<Button*, 4> Entries() { return {&newGameButton_, &resumeGameButton_, &settingsButton_, &quitButton_}; }

  Button newGameButton_;
  Button resumeGameButton_;
  Button settingsButton_;
  Button quitButton_;
  List list_;
  Env env_;
};

// hasProgress: whether saved progress exists (then Resume Game is enabled
// and focused first, and New Game asks with "system/click").
std::unique_ptr<TitleView> NewTitleView(Env env, TitleViewCallbacks& callbacks, bool hasProgress);

}  // namespace ui2
