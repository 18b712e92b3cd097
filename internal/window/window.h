// The message windows of a running game: the banner of a message, the
// speech balloon a character says, and the rows of a choice. Windows queues
// a message or a balloon and opens it when the screen is free, runs the
// choice's keys and pointer, types every window's text, plays the speakers'
// talking animations, and answers the interpreters' questions: is a window
// of theirs still opening, closing or typing (IsAnimating), does one keep
// them (IsBusy, CanProceed), and which row was picked. Interpreter id 0 in
// a question means any interpreter.
//
// Positions are in layout units, a third of the screen image's pixels (the
// pixel art is drawn three times enlarged), unless they say pixels.
//
//   window::Windows windows(host);
//   windows.ShowMessage(textID, speaker, 0, "banner", "bottom", "start", interpreterID, style);
//   windows.Update(playerScreenY, values, scenes, &pictures);   // every tick
//   windows.Draw(*screen, offsetX, offsetY, windowOffsetY);     // every frame
//
// Nothing of it is saved: a loaded game starts without windows. Only the
// frame-loop thread uses it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/data/uuid.h"
#include "internal/typingeffect/typingeffect.h"

namespace assets {
class Store;
}  // namespace assets

namespace data {
struct CharacterAnim;
struct Game;
struct MessageStyle;
struct PictureAnim;
}  // namespace data

namespace messagesyntax {
struct GameStateValues;
}  // namespace messagesyntax

namespace veskel {
class Image;
}  // namespace veskel

namespace window {

using InterpreterID = int64_t;

// What a window needs of the character that speaks.
class Character {
 public:
  virtual ~Character() = default;
  // The top-left corner of the character's current frame, in map pixels.
  virtual std::pair<int64_t, int64_t> DrawPosition() = 0;
  // The width and height of its frame.
  virtual std::pair<int64_t, int64_t> Size() = 0;
  // Plays the talking animation of a message style.
  virtual void StartAnimation(const data::CharacterAnim& animation) = 0;
  // Ends it and restores the image, speed and frame it had before.
  virtual void StopAnimation() = 0;
};

// What a window needs of the pictures: the talking animation of a picture.
class Pictures {
 public:
  virtual ~Pictures() = default;
  virtual void StartAnimation(int64_t pictureID, const data::PictureAnim& animation) = 0;
  virtual void StopAnimation(int64_t pictureID) = 0;
};

// What the windows read of this tick's input: the typing effects' keys and
// press, and for choices the pointer's release and the last device.
class Input : public virtual typingeffect::Input {
 public:
  // The pointer was released this tick.
  virtual bool PointerReleased() = 0;
  // The last device used is a keyboard or gamepad, or none was used yet and
  // the screen is in landscape layout.
  virtual bool IsLastDeviceKeys() = 0;
};

// What the windows read of the scene manager.
class SceneManager {
 public:
  virtual ~SceneManager() = default;
  // The project's game record: its texts.
  virtual const data::Game& Game() = 0;
  // The offscreen image's size in pixels.
  virtual std::pair<int64_t, int64_t> OffscreenSize() = 0;
  // 48 pixels in a layout with the extra bottom grid, else 0.
  virtual int64_t BottomOffset() = 0;
};

// What the windows use of the running game; all of it outlives them. The
// asset store gives "system/game/balloon.png", "system/game/shout.png",
// "system/game/balloon_focused.png" and "system/game/banner.png"; the
// sounds are "system/cursor", "system/cancel" and "system/click".
struct Host {
  window::Input* Input = nullptr;
  typingeffect::Sounds* Sounds = nullptr;
  typingeffect::InterfaceLanguage* Language = nullptr;
  assets::Store* Assets = nullptr;
};

// One row offered by ShowChoices: its text, and whether it is marked as
// already taken.
struct Choice {
  data::UUID ID;
  bool Checked = false;
};

namespace detail {
struct Art;
class Balloon;
class Banner;
}  // namespace detail

class Windows {
 public:
  explicit Windows(const Host& host);
  ~Windows();
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  // Queues a message banner ("banner", "transparent" or "dim" background;
  // "top", "middle", "bottom" or "auto" place; "start", "center" or "end"
  // alignment) typed with the style's delay and sound; the speaker may be
  // none. A banner asked for while another waits is held behind it and
  // opens after it.
  void ShowMessage(data::UUID contentID, std::shared_ptr<Character> character, int64_t pictureID,
                   std::string_view background, std::string_view positionType, std::string_view textAlign,
                   InterpreterID interpreterID, const data::MessageStyle& style);
  // Queues a speech balloon ("normal", "think" or "shout") pointing at the
  // speaker ("character"), a map point ("map": x, y) or a screen point
  // ("screen": the anchors as fractions of the screen, plus x, y). Held
  // behind a waiting one like a banner. The windows keep only a weak hold
  // on the speaker: one that is gone leaves the balloon where it last was.
  void ShowBalloon(data::UUID contentID, std::string_view balloonType, std::shared_ptr<Character> character,
                   int64_t pictureID, InterpreterID interpreterID, const data::MessageStyle& style,
                   std::string_view coordinateType, int64_t x, int64_t y, double anchorX, double anchorY);
  // Opens one row per choice at once, centred in a screen of screenWidth
  // pixels. Calling it while a picked row is still shown stops the program
  // (callers wait until IsBusyWithChoosing is false). An empty list picks
  // nothing at once: HasChosenIndex is true with ChosenIndex -1.
  void ShowChoices(int64_t screenWidth, const data::Game& game, const std::vector<Choice>& choices, bool cancelable,
                   InterpreterID interpreterID);

  // The interpreter's balloons, rows and banner start closing. Queued
  // windows and the choice stay as they are.
  void CloseForInterpreter(InterpreterID interpreterID);
  // The interpreter's windows are gone at once; a choice of it ends
  // unpicked.
  void CloseImmediatelyForInterpreter(InterpreterID interpreterID);
  // The same for every other interpreter's windows.
  void CloseImmediatelyForOtherInterpreters(InterpreterID interpreterID);

  // A window of the interpreter is opening, closing or typing.
  bool IsAnimating(InterpreterID interpreterID) const;
  // Animating, or a window of it is open or queued, or its choice is
  // waiting or its picked row still shown.
  bool IsBusy(InterpreterID interpreterID) const;
  // Not busy, or an open window of it has its text closed by the player
  // (or typed up to its end mark).
  bool CanProceed(InterpreterID interpreterID) const;
  // A choice waits for the player, or its picked row is still shown.
  bool IsBusyWithChoosing() const { return choosing_ || chosenBalloonWaitingCount_ > 0; }
  // The windows take the keys: busy, unless with a choice that cannot be
  // cancelled.
  bool IsKeyActionable() const;
  // A row was picked since the last ShowChoices, and which (of the rows
  // shown, from 0).
  bool HasChosenIndex() const { return hasChosenIndex_; }
  int64_t ChosenIndex() const { return chosenIndex_; }

  // One tick: texts, queued windows, the choice's input, animations.
  // playerScreenY is in layout units; pictures may be none.
  void Update(int64_t playerScreenY, const messagesyntax::GameStateValues& values, SceneManager& scenes,
              Pictures* pictures);
  // Balloons (at the map's offsets), the banner, then the choice rows
  // (raised by windowOffsetY), the focused row last.
  void Draw(veskel::Image& screen, int64_t offsetX, int64_t offsetY, int64_t windowOffsetY);

 private:
  // Whether a window of the interpreter (any for 0) is open: a balloon or
  // row that is Opened, or the banner in any state.
  bool IsOpen(InterpreterID interpreterID) const;
  // Drops the balloons, rows and banner of the interpreter (of every other
  // one with `others`), and ends a choice of theirs.
  void CloseImmediately(InterpreterID interpreterID, bool others);
  void OpenQueued();
  // The choice's input; false ends this tick's update.
  bool TakeChoiceInput(SceneManager& scenes);
  void Pick(int64_t row);
  void EndChoice();
  void Animate(int64_t playerScreenY, Pictures* pictures);

  Host host_;
  typingeffect::Host typingHost_;
  std::deque<std::unique_ptr<detail::Balloon>> nextBalloons_;
  std::deque<std::unique_ptr<detail::Banner>> nextBanners_;
  std::vector<std::unique_ptr<detail::Balloon>> balloons_;
  std::vector<std::unique_ptr<detail::Balloon>> choiceBalloons_;
  std::unique_ptr<detail::Banner> banner_;
  int64_t chosenIndex_ = 0;
  bool choosing_ = false;
  InterpreterID choosingInterpreterID_ = 0;
  int64_t chosenBalloonWaitingCount_ = 0;
  bool hasChosenIndex_ = false;
  bool cancelable_ = false;
  int64_t choosingDelay_ = 0;
  int64_t focusingIndex_ = -1;
  std::unique_ptr<detail::Art> art_;
};

}  // namespace window
