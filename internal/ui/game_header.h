// GameHeader: the strip of buttons at the top of the map screen in play: a
// home button at the top left and, when the build shares screenshots, a
// camera button at the top right. It is out of sight until a press in a
// top corner (or Open) slides it down over 20 frames; its buttons work only
// while it is fully shown, and it slides back up by itself on its 101st
// fully shown frame. Its owner also asks it whether a pointer position is
// on the header's area, so that such a tap does not reach the map.
//
//   auto header = ui::NewGameHeader(env, screenWidthPixels / 3, cameraEnabled);
//   header->SetOnTitleButtonPressed([&] { ... });
//   header->Update(screenWidthPixels);   // every frame
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "internal/ui/button.h"

namespace ui {

inline constexpr int64_t RevealFrames = 20;
inline constexpr int64_t CloseFrames = 100;

class GameHeader {
 public:
  GameHeader(Env env, int64_t screenWidth, bool cameraEnabled);
  GameHeader(const GameHeader&) = delete;
  GameHeader& operator=(const GameHeader&) = delete;

  void SetOnTitleButtonPressed(std::function<void()> f) { onTitleButtonPressed_ = std::move(f); }
  void SetOnCameraButtonPressed(std::function<void()> f) { onCameraButtonPressed_ = std::move(f); }

  // Starts sliding down from where it is; the buttons wait until it is
  // fully shown.
  void Open();
  // Starts sliding up from where it is.
  void Close();
  // (x, y) in screen pixels: the top 32 units, 32 units in from the left
  // corner (and the right one with the camera) while hidden, 48 while at
  // all shown. Never mirrored.
  bool IncludesInput(int64_t x, int64_t y) const;
  // One frame; screenWidth is the screen's width in pixels.
  void Update(int64_t screenWidth);
  // The buttons slid up by what is not revealed.
  void Draw(Canvas& screen);

  double RevealRatio() const { return revealRatio_; }
  bool IsOpening() const { return isOpening_; }
  bool IsClosing() const { return isClosing_; }
  int64_t AutoCloseTimer() const { return autoCloseTimer_; }
  const Button& TitleButton() const { return titleButton_; }
  const Button& CameraButton() const { return cameraButton_; }

 private:
  void DisableButtons();

  Env env_;
  int64_t x_ = 0;
  int64_t y_ = 0;
  int64_t screenWidth_;
  Button titleButton_;
  Button cameraButton_;
  bool isClosing_ = false;
  bool isOpening_ = false;
  double revealRatio_ = 0;
  int64_t autoCloseTimer_ = 0;
  bool cameraEnabled_;
  std::function<void()> onTitleButtonPressed_;
  std::function<void()> onCameraButtonPressed_;
};

// A hidden header for a screen screenWidth units wide.
std::unique_ptr<GameHeader> NewGameHeader(Env env, int64_t screenWidth, bool cameraEnabled);

}  // namespace ui
