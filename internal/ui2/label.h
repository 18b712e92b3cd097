// Label: a passive text, anchored at its left edge, centre or right edge by
// its alignment, optionally over a rectangle of a background colour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/languagetag/languagetag.h"
#include "internal/ui2/color.h"
#include "internal/ui2/node.h"
#include "internal/ui2/text_align.h"

namespace ui2 {

class Label final : public PassiveNode {
 public:
  // Visible, opaque white, scale 1, "start", no background, empty.
  Label(int64_t x, int64_t y) : x_(x), y_(y) {}

  void SetX(int64_t x) { x_ = x; }
  void SetY(int64_t y) { y_ = y; }
  int64_t X() const { return x_; }
  int64_t Y() const { return y_; }
  void SetText(std::string_view text) { text_ = text; }
  const std::string& Text() const { return text_; }
  void SetScale(double scale) { scale_ = scale; }
  void SetColor(Color color) { color_ = color; }
  void SetBackgroundColor(Color color) { backgroundColor_ = color; }
  // "start", "center" or "end"; another stops the program once the region
  // is needed.
  void SetTextAlign(std::string_view align) { textAlign_ = align; }
  // Added on both sides of the measured text.
  void SetPaddingX(int64_t paddingX) { paddingX_ = paddingX; }
  // 0: the text service's 18 x scale.
  void SetLineHeight(int64_t lineHeight) { lineHeight_ = lineHeight; }
  // The undetermined tag: the current interface language.
  void SetLang(const languagetag::Language& lang) { lang_ = lang; }
  void Show() { visible_ = true; }
  void Hide() { visible_ = false; }

  // The text's width at the integer part of the scale, in the label's
  // language.
  int64_t Width() const;

  void DrawAsChild(Canvas& target, int64_t offsetX, int64_t offsetY) override;
  // The text measured in the interface language, scaled and padded, placed
  // by the alignment.
  veskel::Rectangle Region() const override;

 private:
  int64_t x_;
  int64_t y_;
  int64_t paddingX_ = 0;
  std::string text_;
  double scale_ = 1;
  int64_t lineHeight_ = 0;
  Color color_ = White;
  std::optional<Color> backgroundColor_;
  std::string textAlign_{TextAlignStart};
  bool visible_ = true;
  languagetag::Language lang_;
};

}  // namespace ui2
