// Credits: the credit roll, a black screen on which the project's credits
// scroll upward, each section a coloured header over its lines in one to
// six centred columns. A press anywhere but on the close button, or the
// held "action" key, scrolls eight times faster. The roll hides itself
// once everything has passed the top edge, or at its close button, which
// the owner can hide. Unlike the rest of the set the roll is laid out in
// screen pixels; only its close button is placed in units.
//
//   auto credits = ui::NewCredits(env, hasChinaTag);
//   credits->SetData(project.Credits);
//   credits->Show();
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/ui/button.h"
#include "veskel/color.h"

namespace data {
struct Credits;
}

namespace ui {

inline constexpr int64_t CreditsOffsetY = 16;  // pixels below the bottom edge where the roll starts
inline constexpr int64_t CreditsOneColumnWidth = 224;
inline constexpr int64_t CreditsOneColumnSmallWidth = 154;

// The text with every character the fast Latin face cannot draw (and every
// malformed byte) replaced by a space.
std::string FilterForCredits(std::string_view text);

class Credits {
 public:
  Credits(Env env, bool china);
  Credits(const Credits&) = delete;
  Credits& operator=(const Credits&) = delete;

  // Keeps what the roll draws of the record: the headers, their colours
  // and the lines filtered once. Before Show.
  void SetData(const data::Credits& credits);
  // From the start: the first line 16 pixels below the bottom edge.
  void Show();
  void Hide() { visible_ = false; }
  bool Visible() const { return visible_; }
  void SetCloseButtonVisible(bool visible);

  // One frame; screenWidth is the screen's width in pixels.
  void Update(int64_t screenWidth);
  void Draw(Canvas& screen);

  int64_t ScrollY16() const { return scrollY16_; }
  bool Finished() const { return finished_; }
  const Button& CloseButton() const { return closeButton_; }

 private:
  bool Boost(int64_t screenWidth) const;

  struct Section {
    std::string Header;
    veskel::RGBA64 HeaderColor;
    std::vector<std::string> FilteredBody;
  };

  Env env_;
  Button closeButton_;
  bool visible_ = false;
  std::vector<Section> sections_;
  int64_t scrollY16_ = 0;
  bool finished_ = false;
  // The headers' language: Simplified Chinese with the tag "china", else
  // English, which the lines always are.
  languagetag::Language headerLang_;
  languagetag::Language bodyLang_;
};

// A hidden roll; china: headers are drawn for Simplified Chinese.
std::unique_ptr<Credits> NewCredits(Env env, bool china);

}  // namespace ui
