/*
 * Slides two buttons in and out by a reveal ratio from 0 to 1. Open and Close only choose the
 * direction; Update moves the ratio one step a frame, enables the buttons on arrival and counts
 * the shown frames until it calls Close itself. While the ratio is 0, a press in a corner area
 * calls Open. Draw turns the ratio into a vertical offset.
 */
#include "internal/ui/game_header.h"

#include <cmath>

#include "internal/input/input.h"
#include "internal/ui/units.h"

namespace ui {
namespace {

// The corner areas' height, and their width while hidden and while shown,
// in pixels.
constexpr int64_t AreaHeight = 96;
constexpr int64_t HiddenAreaWidth = 96;
constexpr int64_t ShownAreaWidth = 144;
constexpr double RevealStep = 1.0 / RevealFrames;

}  // namespace

GameHeader::GameHeader(Env env, int64_t screenWidth, bool cameraEnabled)
    : env_(env),
      screenWidth_(screenWidth),
      titleButton_(NewImageButton(env, 2, 4, env.Images.BuiltInImage("menu_home"),
                                  env.Images.BuiltInImage("menu_home_on"), std::string(SoundClick))),
      cameraButton_(NewImageButton(env, screenWidth - 20, 4, env.Images.BuiltInImage("menu_camera"),
                                   env.Images.BuiltInImage("menu_camera_on"), "system/camera")),
      cameraEnabled_(cameraEnabled) {
  titleButton_.SetTouchExpand(6);
  // The callback is looked up at the press, so it can be set after construction or left out;
  // calling an empty std::function would throw.
  titleButton_.SetOnPressed([this](Button&) {
    if (onTitleButtonPressed_) onTitleButtonPressed_();
  });
  cameraButton_.SetOnPressed([this](Button&) {
    if (onCameraButtonPressed_) onCameraButtonPressed_();
  });
  if (!cameraEnabled) cameraButton_.Hide();
  DisableButtons();
}

std::unique_ptr<GameHeader> NewGameHeader(Env env, int64_t screenWidth, bool cameraEnabled) {
  return std::make_unique<GameHeader>(env, screenWidth, cameraEnabled);
}

void GameHeader::DisableButtons() {
  titleButton_.Disable();
  cameraButton_.Disable();
}

// On a fully shown header the next Update steps past 1, clamps and enables the buttons again, so
// in effect only the auto-close count restarts.
void GameHeader::Open() {
  DisableButtons();
  isClosing_ = false;
  isOpening_ = true;
  autoCloseTimer_ = 0;
}

void GameHeader::Close() {
  DisableButtons();
  isClosing_ = true;
  isOpening_ = false;
  autoCloseTimer_ = 0;
}

bool GameHeader::IncludesInput(int64_t x, int64_t y) const {
  if (y >= AreaHeight) return false;
  const int64_t l = revealRatio_ > 0 ? ShownAreaWidth : HiddenAreaWidth;
  // With a width of 160 units the right area of a hidden header starts beyond 480 - 96 = 384, so
  // 385 is inside and 384 is not.
  return x < l || (cameraEnabled_ && x > TileScale * screenWidth_ - l);
}

void GameHeader::Update(int64_t screenWidth) {
  titleButton_.HandleInput(x_, y_, screenWidth);
  cameraButton_.HandleInput(x_, y_, screenWidth);
  if (isOpening_) {
    revealRatio_ += RevealStep;
    if (revealRatio_ > 1) {
      // Update compares the ratio with exactly 1 and 0 further down, which summed steps of 0.05
      // need not hit; the clamps make those comparisons hold.
      revealRatio_ = 1;
      isOpening_ = false;
      titleButton_.Enable();
      cameraButton_.Enable();
    }
  }
  if (isClosing_) {
    revealRatio_ -= RevealStep;
    if (revealRatio_ < 0) {
      revealRatio_ = 0;
      isClosing_ = false;
    }
  }
  const input::State& in = env_.Input;
  if (revealRatio_ == 0 && in.Triggered()) {
    auto [px, py] = in.Position();
    if (IncludesInput(px, py)) Open();
  }
  if (revealRatio_ == 1) {
    autoCloseTimer_++;
    if (autoCloseTimer_ > CloseFrames) Close();
  }
}

void GameHeader::Draw(Canvas& screen) {
  // dy is 48 at ratio 0 and 24 at one half; the buttons' own y of 4 then becomes -44 and -20.
  const auto dy = static_cast<int64_t>(std::trunc(16 * (1 - revealRatio_) * TileScale));
  titleButton_.DrawAsChild(screen, x_, y_ - dy);
  cameraButton_.DrawAsChild(screen, x_, y_ - dy);
}

}  // namespace ui
