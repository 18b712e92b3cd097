/*
 * Runs the state machine shared by the windows, one step per Animate call. Open and Close load the
 * frame count, and Animate counts it down, typing the text only in between. The speaker is held
 * weakly and locked at each use, so a character that has gone is skipped. Talking animations start
 * on reaching Opened and are stopped through StopAnimations, either when the text is complete or
 * during closing.
 */
#include "internal/window/base_window.h"

namespace window::detail {
namespace {

constexpr std::string_view MessageTrigger = "message";

}  // namespace

bool CharacterAnimEndsWithText(const data::MessageStyle& style) {
  return !style.CharacterAnim || style.CharacterAnim->FinishTrigger == MessageTrigger;
}

bool PictureAnimEndsWithText(const data::MessageStyle& style) {
  // Unlike a character, a style without a picture animation gives false here.
  return style.PictureAnim && style.PictureAnim->FinishTrigger == MessageTrigger;
}

Window::Window(const typingeffect::Host& host, data::UUID contentID, InterpreterID interpreterID,
               const data::MessageStyle& style, std::weak_ptr<Character> character, int64_t pictureID,
               int64_t maxCount)
    : language_(host.Language),
      typingEffect_(host, contentID, style.TypingEffectDelay, style.SoundEffect, interpreterID, true),
      interpreterID_(interpreterID),
      style_(style),
      character_(std::move(character)),
      pictureID_(pictureID),
      maxCount_(maxCount) {}

bool Window::IsAnimating() const {
  // A window still in Init also counts as animating while its text is not shown whole.
  return state_ == WindowState::Opening || state_ == WindowState::Closing || !typingEffect_.AllContentsShown();
}

void Window::StopAnimations(Pictures* pictures, bool onlyThoseEndingWithTheText) {
  if (std::shared_ptr<Character> c = character_.lock()) {
    if (!onlyThoseEndingWithTheText || CharacterAnimEndsWithText(style_)) c->StopAnimation();
  }
  if (pictures && style_.PictureAnim && (!onlyThoseEndingWithTheText || PictureAnimEndsWithText(style_))) {
    pictures->StopAnimation(pictureID_);
  }
}

void Window::Animate(Pictures* pictures, bool closesByItself) {
  switch (state_) {
    case WindowState::Opening:
      // With a count of 4, three calls return here and the fourth opens the window; typing begins
      // on the call after that.
      if (--animationCount_ > 0) return;
      state_ = WindowState::Opened;
      if (std::shared_ptr<Character> c = character_.lock(); c && style_.CharacterAnim) {
        c->StartAnimation(*style_.CharacterAnim);
      }
      if (pictures && style_.PictureAnim) pictures->StartAnimation(pictureID_, *style_.PictureAnim);
      return;
    case WindowState::Opened: {
      // Remembered before the update so that the stop below happens once, on the frame that
      // completes the text.
      const bool wasShown = typingEffect_.AllContentsShown();
      typingEffect_.Update();
      if (!wasShown && typingEffect_.AllContentsShown()) StopAnimations(pictures, true);
      if (closesByItself && typingEffect_.IsTerminated()) Close();
      return;
    }
    case WindowState::Closing:
      // No finish trigger is consulted here, so an animation that outlasted the text ends as well.
      StopAnimations(pictures, false);
      if (--animationCount_ <= 0) state_ = WindowState::Closed;
      return;
    default:
      return;
  }
}

}  // namespace window::detail
