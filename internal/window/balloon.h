// A speech balloon or a choice row (internal): a rounded box drawn from a
// nine-patch that grows in and shrinks out. With an arrow it floats above a
// character, a map point or a screen point and closes itself once its text
// is done; without one it is a row of a choice, placed and closed by
// Windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "internal/window/base_window.h"

namespace window::detail {

struct Art;

class Balloon final : public Window {
 public:
  // A speech balloon, queued.
  static std::unique_ptr<Balloon> WithArrow(const typingeffect::Host& host, data::UUID contentID,
                                            std::string_view type, std::weak_ptr<Character> character,
                                            int64_t pictureID, InterpreterID interpreterID,
                                            const data::MessageStyle& style, std::string_view coordinateType, int64_t x,
                                            int64_t y, double anchorX, double anchorY);
  // A choice row of that box at (x, y).
  static std::unique_ptr<Balloon> ForChoice(const typingeffect::Host& host, int64_t x, int64_t y, int64_t width,
                                            int64_t height, data::UUID contentID, std::string_view type,
                                            InterpreterID interpreterID, const data::MessageStyle& style,
                                            bool checked);

  // The text, and for a speech balloon the box's size; every frame.
  void SetContent(const data::Game& game, const messagesyntax::GameStateValues& values);
  void Update(Pictures* pictures) { Animate(pictures, !forChoice_); }
  void Draw(veskel::Image& screen, int64_t ox, int64_t oy, bool focused, const Art& art);

  std::pair<int64_t, int64_t> BoxSize() const { return {width_, height_}; }
  std::pair<int64_t, int64_t> ContentOffset() const { return {contentOffsetX_, contentOffsetY_}; }

 private:
  Balloon(const typingeffect::Host& host, data::UUID contentID, std::string_view type, std::weak_ptr<Character> c,
          int64_t pictureID, InterpreterID interpreterID, const data::MessageStyle& style);
  // The arrow's tip on a screen of w3 x h3 units drawn at (ox, oy).
  std::pair<int64_t, int64_t> ArrowPosition(int64_t w3, int64_t h3, int64_t ox, int64_t oy);

  BalloonType type_;
  int64_t x_ = 0;
  int64_t y_ = 0;
  int64_t width_ = 0;
  int64_t height_ = 0;
  bool hasArrow_ = false;
  int64_t contentOffsetX_ = 0;
  int64_t contentOffsetY_ = 0;
  bool checked_ = false;
  std::string coordinateType_;
  double anchorX_ = 0;
  double anchorY_ = 0;
  bool forChoice_ = false;
  std::pair<int64_t, int64_t> lastContentSize_{0, 0};
  std::shared_ptr<veskel::Image> offscreen_;
  // The tip at the speaker as last seen, for a speaker that has gone.
  std::pair<int64_t, int64_t> lastTip_{0, 0};
};

}  // namespace window::detail
