// The window of an ordinary message (internal): a strip 75 units high at
// the top, middle or bottom of a band centred on the screen, the message
// typed into a 160-unit column, on the banner image ("banner"), without an
// image in a larger outlined text ("transparent"), or plain ("dim").
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "internal/window/base_window.h"

namespace window::detail {

struct Art;

class Banner final : public Window {
 public:
  // A banner, queued.
  Banner(const typingeffect::Host& host, data::UUID contentID, std::weak_ptr<Character> character, int64_t pictureID,
         std::string_view background, std::string_view positionType, std::string_view textAlign, InterpreterID interpreterID,
         const data::MessageStyle& style);

  // The text, unless closing; every frame.
  void SetContent(const data::Game& game, const messagesyntax::GameStateValues& values);
  // playerScreenY (layout units) places an "auto" banner.
  void Update(int64_t playerScreenY, Pictures* pictures);
  void Draw(veskel::Image& screen, const Art& art) const;

 private:
  std::string background_;
  std::string positionType_;
  std::string textAlign_;
  int64_t playerScreenY_ = 0;
};

}  // namespace window::detail
