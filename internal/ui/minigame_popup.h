// MinigamePopup: the popup over the map in which the collecting game runs.
// It shows the progress against the required score, asks its owner to save
// the score at most once a minute of frames while it grows, reports the
// milestones 1, 5, 25, 50 and 75 percent as they are passed, offers a
// reward button that asks for a rewarded advertisement (a boost of tokens
// once watched), and once the required score is reached reports 100 percent
// and asks to be closed, every frame until its owner hides it. While
// visible it takes every pointer input.
//
//   auto popup = ui::NewMinigamePopup(env, random, clock, y);
//   popup->SetOnSave([&] { ... });
//   popup->Show();
//   popup->Update(&gameMinigame);   // every frame
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "internal/ui/button.h"
#include "internal/ui/collecting_game.h"
#include "internal/ui/label.h"

namespace ui {

class Minigame;

inline constexpr int64_t SaveIntervalFrames = 60;
inline constexpr int64_t BoostInterval = 10;  // seconds

class MinigamePopup {
 public:
  // The services must outlive the popup.
  MinigamePopup(Env env, Random& random, Clock& clock, int64_t y);
  MinigamePopup(const MinigamePopup&) = delete;
  MinigamePopup& operator=(const MinigamePopup&) = delete;

  // Also what the close button's press calls.
  void SetOnClose(std::function<void()> f);
  // A milestone, in percent.
  void SetOnProgress(std::function<void(int64_t percent)> f) { onProgress_ = std::move(f); }
  void SetOnSave(std::function<void()> f) { onSave_ = std::move(f); }
  // What the reward button's press calls.
  void SetOnRequestRewardedAds(std::function<void()> f) { onRequestRewardedAds_ = std::move(f); }

  void Show() { visible_ = true; }
  void Hide() { visible_ = false; }
  bool Visible() const { return visible_; }
  void SetAdsLoaded(bool loaded) { adsLoaded_ = loaded; }
  // A boost of BoostTime frames from now.
  void ActivateBoostMode();

  // One frame; nothing while hidden or without a minigame.
  void Update(Minigame* minigame);
  // Hidden: false. Visible: the close button, else the reward button;
  // true whatever they answered.
  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth);
  void Draw(Canvas& screen);

  const CollectingGame& Field() const { return minigame_; }
  const Button& RewardButton() const { return rewardButton_; }
  const Label& ScoreLabel() const { return scoreLabel_; }

 private:
  void CheckProgress(int64_t score, int64_t reqScore);
  void Progress(int64_t percent) {
    if (onProgress_) onProgress_(percent);
  }

  Env env_;
  Clock& clock_;
  int64_t y_;
  bool visible_ = false;
  Button rewardButton_;
  Button closeButton_;
  Label scoreLabel_;
  int64_t prevScore_ = 0;
  int64_t saveTimer_ = SaveIntervalFrames;
  int64_t lastBoostTime_ = 0;
  bool adsLoaded_ = false;
  CollectingGame minigame_;
  std::function<void()> onSave_;
  std::function<void(int64_t)> onProgress_;
  std::function<void()> onClose_;
  std::function<void()> onRequestRewardedAds_;
};

// A hidden popup whose top is at y units; its left edge is the screen's.
std::unique_ptr<MinigamePopup> NewMinigamePopup(Env env, Random& random, Clock& clock, int64_t y);

}  // namespace ui
