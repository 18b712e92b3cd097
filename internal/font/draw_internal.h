// The package's drawing ways and measurements, shared by its files and
// tests.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/font/font.h"
#include "internal/languagetag/languagetag.h"
#include "veskel/image.h"
#include "veskel/text/face.h"

namespace font {

struct TextBounds {
  veskel::text::FixedRect Bounds;
  veskel::text::Fixed Advance = 0;
};

// The union of the glyphs' bounds along the advances, with kerning, through
// the face's 256-text cache.
TextBounds BoundString(const veskel::text::Face& face, std::string_view text);
// How many texts the face's bounds cache holds, and how often the face was
// asked (cache misses), for tests.
size_t BoundsCacheSize(const veskel::text::Face& face);
int64_t BoundsComputed(const veskel::text::Face& face);

// The whole text before the first line feed, and the rest after it (none
// when there is no line feed).
std::pair<std::string_view, std::optional<std::string_view>> SplitByNewLine(std::string_view text);

bool IsRTL(const languagetag::Language& lang);

void DrawTextLangIntScale(veskel::Image& dst, std::string_view text, int64_t x, int64_t y, int64_t scale,
                          std::string_view align, size_t shownBytes, double lineHeight,
                          const std::vector<ColorPosition>& runs, const languagetag::Language& lang);
void DrawTextLangFloatScale(veskel::Image& dst, std::string_view text, int64_t x, int64_t y, double scale,
                            std::string_view align, size_t shownBytes, double lineHeight, veskel::RGBA64 clr,
                            const languagetag::Language& lang);
void DrawTextWithFastLatinPalette(veskel::Image& dst, std::string_view text, int64_t x, int64_t y, double scale,
                                  std::string_view align, double lineHeight, veskel::RGBA64 clr,
                                  const languagetag::Language& lang);

// The Latin glyph palette of a scale: one image of 6 x 18 cells (times the
// scale) and a sub-image per rune that has a cell.
struct FastLatinPalette {
  std::shared_ptr<veskel::Image> Base;
  std::vector<std::shared_ptr<veskel::Image>> Parts;  // by rune, 576 of them; none for control runes
};
const FastLatinPalette& GetFastLatinPalette(double scale);
const FastLatinPalette& GetFastLatinIntPalette(int64_t scale);
// The cell of rune r (column, row), or false for runes without one.
bool PaletteCell(char32_t r, int64_t* column, int64_t* row);

// Which way the last DrawText went, for tests.
enum class DrawWay { None, Palette, IntScale, FloatScale };
DrawWay LastDrawWay();

}  // namespace font
