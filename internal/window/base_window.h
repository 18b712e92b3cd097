// What balloons, choice rows and banners share (internal): the window
// states with their opening and closing counts, the typing effect of the
// text, and the speakers' talking animations, which start once the window
// is open and end when its text is typed (finish trigger "message") or when
// it closes.
#pragma once

#include <cstdint>
#include <memory>

#include "internal/data/project.h"
#include "internal/typingeffect/typingeffect.h"
#include "internal/window/geometry.h"
#include "internal/window/window.h"

namespace window::detail {

class Window {
 public:
  Window(const typingeffect::Host& host, data::UUID contentID, InterpreterID interpreterID,
         const data::MessageStyle& style, std::weak_ptr<Character> character, int64_t pictureID, int64_t maxCount);
  virtual ~Window() = default;

  void Open() { state_ = WindowState::Opening, animationCount_ = maxCount_; }
  void Close() { state_ = WindowState::Closing, animationCount_ = maxCount_; }

  InterpreterID ID() const { return interpreterID_; }
  WindowState State() const { return state_; }
  bool IsOpened() const { return state_ == WindowState::Opened; }
  bool IsClosing() const { return state_ == WindowState::Closing; }
  bool IsClosed() const { return state_ == WindowState::Closed; }
  // Opening, closing, or its text not yet shown whole.
  bool IsAnimating() const;
  // Its text was closed by the player or typed up to its end mark.
  bool CanProceed() const { return typingEffect_.IsTerminated(); }

 protected:
  // One frame of the states: opening counts down and starts the talking
  // animations; open types the text and, when closesByItself, closes once
  // the text is done; closing ends the animations and counts down.
  void Animate(Pictures* pictures, bool closesByItself);
  double Rate() const { return OpeningRate(state_, animationCount_, maxCount_); }
  // The speaking character, none when there is none or it has gone.
  std::shared_ptr<Character> Speaker() const { return character_.lock(); }

  typingeffect::InterfaceLanguage* language_;
  typingeffect::TypingEffect typingEffect_;

 private:
  void StopAnimations(Pictures* pictures, bool onlyThoseEndingWithTheText);

  InterpreterID interpreterID_;
  data::MessageStyle style_;
  std::weak_ptr<Character> character_;
  int64_t pictureID_;
  int64_t maxCount_;
  int64_t animationCount_ = 0;
  WindowState state_ = WindowState::Init;
};

// Whether a style's talking animation ends when the text has been typed
// whole: its finish trigger is "message", and for a character also when the
// style has no animation record.
bool CharacterAnimEndsWithText(const data::MessageStyle& style);
bool PictureAnimEndsWithText(const data::MessageStyle& style);

}  // namespace window::detail
