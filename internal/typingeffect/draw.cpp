// Drawing and measuring of a typing effect.
#include "internal/font/font.h"
#include "internal/lang/lang.h"
#include "internal/typingeffect/typingeffect.h"

namespace typingeffect {

void TypingEffect::Draw(veskel::Image& screen, int64_t x, int64_t y, double scale, std::string_view align,
                        veskel::RGBA64 defaultColor, std::optional<veskel::RGBA64> edgeColor,
                        std::optional<veskel::RGBA64> shadowColor) const {
  font::DrawTextOptions op;
  op.Scale = scale;
  op.TextAlign = std::string(align);
  op.UseByteCount = true;
  op.ByteCount = ShownBytes();
  op.Language = host_.Language->Current();
  // The palette's way draws the runes in their order; a right-to-left
  // language needs the shaping of the other ways, which puts the text in
  // display order. Colour runs keep every pass of such a message off the
  // palette, whether it has one colour or many.
  const bool rightToLeft = lang::IsRTL(op.Language);
  auto useColor = [&](veskel::RGBA64 c) {
    if (rightToLeft) {
      op.Color.reset();
      op.ColorPositions = std::vector<font::ColorPosition>{font::ColorPosition{0, c}};
    } else {
      op.Color = c;
    }
  };

  const auto s = static_cast<int64_t>(scale);
  if (shadowColor) {
    useColor(*shadowColor);
    const std::pair<int64_t, int64_t> offsets[] = {{2 * s, 0}, {-2 * s, 0}, {0, 2 * s}, {0, -2 * s},
                                                   {s, s},     {-s, s},     {s, -s},     {-s, -s}};
    for (const auto& [dx, dy] : offsets) font::DrawText(screen, visibleContent_, x + dx, y + dy, op);
  }
  if (edgeColor) {
    useColor(*edgeColor);
    const std::pair<int64_t, int64_t> offsets[] = {{s, 0}, {-s, 0}, {0, s}, {0, -s}};
    for (const auto& [dx, dy] : offsets) font::DrawText(screen, visibleContent_, x + dx, y + dy, op);
  }

  // One colour throughout is drawn as one colour, so that a left-to-right
  // text shown whole can go the palette's way.
  std::vector<font::ColorPosition> runs;
  runs.reserve(runs_.size());
  bool oneColor = true;
  for (const Run& run : runs_) {
    const veskel::RGBA64 c = run.Color.value_or(defaultColor);
    if (!runs.empty()) {
      const veskel::RGBA64& last = runs.back().Color;
      oneColor = oneColor && c.r == last.r && c.g == last.g && c.b == last.b && c.a == last.a;
    }
    runs.push_back(font::ColorPosition{run.Rune, c});
  }
  if (oneColor) {
    useColor(runs.empty() ? defaultColor : runs.front().Color);
  } else {
    op.Color.reset();
    op.ColorPositions = std::move(runs);
  }
  font::DrawText(screen, visibleContent_, x, y, op);
}

std::pair<int64_t, int64_t> TypingEffect::Size() const {
  const languagetag::Language& language = host_.Language->Current();
  if (!size_ || sizeLanguage_ != language) {
    const auto [w, h] = font::MeasureSizeWithScale(1, visibleContent_, language);
    size_ = {w * 2 / 3, h * 2 / 3};
    sizeLanguage_ = language;
  }
  return *size_;
}

}  // namespace typingeffect
