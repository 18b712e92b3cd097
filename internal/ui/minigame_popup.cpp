/*
 * Runs the collecting game once a frame and turns its growing score into callbacks for saving,
 * progress and closing. Update drives it all: the field moves first and may raise the score of the
 * Minigame passed in, then that score is compared with prevScore_, the score at the last check.
 * The reward button only asks for an advertisement; the boost starts when the owner calls
 * ActivateBoostMode.
 */
#include "internal/ui/minigame_popup.h"

#include <array>
#include <utility>

#include "base/format.h"
#include "internal/lang/lang.h"
#include "internal/texts/texts.h"
#include "internal/ui/frame_images.h"
#include "internal/ui/minigame.h"
#include "internal/ui/nine_patch.h"
#include "internal/ui/units.h"
#include "internal/ui2/canvas.h"
#include "veskel/image.h"

namespace ui {

MinigamePopup::MinigamePopup(Env env, Random& random, Clock& clock, int64_t y)
    : env_(env),
      clock_(clock),
      y_(y),
      rewardButton_(NewButton(env, 16, 112, 120, 20, std::string(SoundClick))),
      closeButton_(NewImageButton(env, 128, 5, env.Images.AssetImage(CancelOffImage),
                                  env.Images.AssetImage(CancelOnImage), std::string(SoundCancel))),
      scoreLabel_(NewLabel(16, 8)),
      minigame_(env, random, clock) {
  // Looks up the callback at the press, so it can be set or replaced after construction.
  rewardButton_.SetOnPressed([this](Button&) {
    if (onRequestRewardedAds_) onRequestRewardedAds_();
  });
}

std::unique_ptr<MinigamePopup> NewMinigamePopup(Env env, Random& random, Clock& clock, int64_t y) {
  return std::make_unique<MinigamePopup>(env, random, clock, y);
}

void MinigamePopup::SetOnClose(std::function<void()> f) {
  onClose_ = std::move(f);
  closeButton_.SetOnPressed([this](Button&) {
    if (onClose_) onClose_();
  });
}

void MinigamePopup::ActivateBoostMode() {
  minigame_.StartBoost();
  // Starts the wait before the reward button is offered again. As the field begins at 0, the first
  // offer is not held back.
  lastBoostTime_ = clock_.UnixSeconds();
}

// Reports the thresholds above prevScore_ and up to score, so one jump can pass several. With
// reqScore 40 the last three are 10, 20 and 30; going from 9 to 21 reports 25 and 50 percent. Must
// run before prevScore_ is moved on.
void MinigamePopup::CheckProgress(int64_t score, int64_t reqScore) {
  const std::array<std::pair<int64_t, int64_t>, 5> milestones{{
      {reqScore / 100, 1},
      {reqScore / 20, 5},
      {reqScore / 4, 25},
      {reqScore / 2, 50},
      {3 * reqScore / 4, 75},
  }};
  for (auto [threshold, percent] : milestones) {
    if (prevScore_ < threshold && threshold <= score) Progress(percent);
  }
}

void MinigamePopup::Update(Minigame* minigame) {
  if (!visible_ || !minigame) return;
  const languagetag::Language& lang = lang::Get();
  scoreLabel_.Text = base::Sprintf(std::string(texts::Text(lang, texts::TextIDMinigameProgress)), minigame->Score(),
                                   minigame->ReqScore());
  minigame_.UpdateAsChild(*minigame, 0, y_);
  rewardButton_.SetText(texts::Text(lang, texts::TextIDMinigameWatchAds));

  // Read after the field's update, so tokens scored in this frame count.
  const int64_t score = minigame->Score();
  saveTimer_--;
  if (saveTimer_ <= 0) {
    // The timer is set again only on growth. Without it the timer stays at or below zero, the
    // check repeats each frame, and the next growth is saved at once. A baseline of 0 is only
    // replaced, not saved from.
    if (prevScore_ > 0 && score > prevScore_) {
      saveTimer_ = SaveIntervalFrames;
      if (onSave_) onSave_();
      CheckProgress(score, minigame->ReqScore());
    }
    prevScore_ = score;
  }

  // The boost is counted in frames and the wait in clock seconds, so neither implies the other and
  // both are tested.
  if (minigame_.CanGetReward() && !minigame_.Boosting() && adsLoaded_ &&
      clock_.UnixSeconds() - lastBoostTime_ >= BoostInterval) {
    rewardButton_.Enable();
  } else {
    rewardButton_.Disable();
  }

  // Independent of the save timer, so reaching the goal is reported in the same frame. Kept last
  // because onClose_ may hide the popup.
  if (minigame->Success()) {
    Progress(100);
    if (onClose_) onClose_();
  }
}

bool MinigamePopup::HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) {
  if (!visible_) return false;
  if (!closeButton_.HandleInput(offsetX, offsetY + y_, screenWidth)) {
    rewardButton_.HandleInput(offsetX, offsetY + y_, screenWidth);
  }
  return true;
}

void MinigamePopup::Draw(Canvas& screen) {
  if (!visible_) return;
  DrawBackdrop(screen);
  DrawNinePatches(screen, *env_.Images.AssetImage(FrameOffImage), 140, 140, PlaceImage(6, y_, screen.Size().first),
                  nullptr, NinePatchTypeScale);
  closeButton_.DrawAsChild(screen, 0, y_);
  rewardButton_.DrawAsChild(screen, 0, y_);
  scoreLabel_.DrawAsChild(screen, 0, y_);
  // Drawn last, so the field lies over the frame, the buttons and the label.
  minigame_.DrawAsChild(screen, 0, y_);
}

}  // namespace ui
