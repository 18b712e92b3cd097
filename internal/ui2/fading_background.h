// FadingBackground: the black backdrop of the modal screens (popups, the
// settings overlay, the confirmation overlay). It fades in over 5 frames to
// an alpha of 192 and out over 5; it counts as visible, and its screen as
// open, from Show until the fade-out has ended, when its callback runs once.
//
//   background.Show();
//   background.Update();              // once per frame
//   background.Draw(canvas);          // dims the whole canvas
#pragma once

#include <cstdint>
#include <functional>

namespace ui2 {

class Canvas;

inline constexpr int64_t FadeFrames = 5;
inline constexpr int64_t BackdropAlpha = 192;

class FadingBackground {
 public:
  using Callback = std::function<void(FadingBackground&)>;

  // Runs when a fade-out ends; none by default. It may drop the object
  // that holds this background.
  void SetCallback(Callback callback) { callback_ = std::move(callback); }
  bool Visible() const { return visible_; }
  int64_t FadingInCount() const { return fadingInCount_; }
  int64_t FadingOutCount() const { return fadingOutCount_; }

  // Starts the fade-in unless visible (also while fading out).
  void Show();
  // Starts the fade-out when visible: from the fade-in's remaining frames
  // while fading in, else over 5 frames (also restarting a fade-out).
  void Hide();
  // True when the fade-out ended now (the callback has run): an owner whose
  // callback may have dropped it touches nothing of itself afterwards.
  bool Update();
  // 0 when hidden; rises by 0.2 a frame while fading in and falls by 0.2 a
  // frame while fading out.
  double Alpha() const;
  // Fills the canvas with black of alpha 192 x Alpha().
  void Draw(Canvas& target) const;

 private:
  bool visible_ = false;
  int64_t fadingInCount_ = 0;
  int64_t fadingOutCount_ = 0;
  Callback callback_;
};

}  // namespace ui2
