// The runtime's text service: drawing a UTF-8 text onto an engine image at
// a point, with a scale of the 12-pixel faces, an alignment (mirrored for
// right-to-left languages), a line height, one colour or colour runs, and
// optionally only its first bytes (the typing effect); measuring a text; and
// wrapping one to a width. Plain Latin in one colour is drawn from
// prerendered glyph palettes; everything else glyph by glyph through the
// engine's glyph cache, at a fractional scale through a cached reduced image.
//
//   font::DrawTextOptions op;
//   op.Color = veskel::RGBA64{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
//   font::DrawText(*screen, "Hello", 10, 20, op);
//
// Everything here runs on the frame-loop thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/languagetag/languagetag.h"
#include "veskel/color.h"
#include "veskel/image.h"

namespace font {

// 18 pixels per scale unit.
inline constexpr int64_t RenderingLineHeight = 18;

struct ColorPosition {
  int64_t Position = 0;  // a rune index into the drawn text
  veskel::RGBA64 Color;
};

// The colour of the last run whose Position is at most index.
std::optional<veskel::RGBA64> ColorAt(const std::vector<ColorPosition>& runs, int64_t index);

struct DrawTextOptions {
  double Scale = 0;         // 0 means 2
  int64_t LineHeight = 0;   // pixels; 0 means 18 x scale
  std::string TextAlign;    // "start" (also ""), "center" or "end"
  std::optional<veskel::RGBA64> Color;
  std::optional<std::vector<ColorPosition>> ColorPositions;
  bool UseByteCount = false;
  int64_t ByteCount = 0;
  languagetag::Language Language;  // the undetermined tag: the current language
};

// Draws text with its first line's top at y and its alignment point at x.
// Exactly one of Color and ColorPositions must be given.
void DrawText(veskel::Image& dst, std::string_view text, int64_t x, int64_t y, const DrawTextOptions& options);

// Width and height in whole pixels; the height is 18 x scale per line.
std::pair<int64_t, int64_t> MeasureSizeWithScale(int64_t scale, std::string_view text, const languagetag::Language& lang);
std::pair<int64_t, int64_t> MeasureSize(std::string_view text, const languagetag::Language& lang);

// The text with line feeds inserted so that each line fits width (pixels at
// scale 1): broken between words, or between any two runes for ja, zh-Hans
// and zh-Hant.
std::string InsertNewLines(std::string_view text, int64_t width, const languagetag::Language& lang);

// Every CR LF pair as one LF.
std::string ToValidContent(std::string_view text);

// Whether the glyph palettes can draw r (r below 576).
bool CanRenderFast(char32_t r);

// Builds the palette of scale 1.5 (and with it those of 2 and 1), as the
// program does when it starts.
void WarmUpPalettes();

}  // namespace font
