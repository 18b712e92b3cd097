/*
 * Draws a block of 512 Latin runes once per text scale into one image and cuts it into a sub-image
 * per rune, ready to be copied as glyphs. Scale 1 is rendered as text, other whole scales enlarge
 * that image, and fractional scales shrink the next whole scale cell by cell. Finished palettes
 * stay in one map keyed by scale, which both getters read and fill.
 */
#include <cmath>
#include <map>

#include "internal/font/draw_internal.h"
#include "veskel/text/utf8.h"

namespace font {

namespace {

constexpr int64_t FastLatinRuneWidth = 6;
constexpr int64_t FastLatinPaletteXNum = 32;
constexpr int64_t PaletteRows = 16;
constexpr char32_t PaletteRunes = 576;

// The map is allocated once and not freed, and std::map keeps its elements in place, so references
// returned by the getters stay valid while other scales are added.
std::map<double, FastLatinPalette>& Palettes() {
  static auto* palettes = new std::map<double, FastLatinPalette>;
  return *palettes;
}

void CutParts(FastLatinPalette& palette, int64_t cellWidth, int64_t cellHeight) {
  palette.Parts.assign(PaletteRunes, nullptr);
  for (char32_t r = 0; r < PaletteRunes; ++r) {
    int64_t c, w;
    if (!PaletteCell(r, &c, &w)) continue;
    palette.Parts[r] = palette.Base->SubImage(
        veskel::Rectangle{cellWidth * c, cellHeight * w, cellWidth * (c + 1), cellHeight * (w + 1)});
  }
}

}  // namespace

// Returns false and leaves the outputs alone for a rune without a cell. The two skipped blocks of
// 32 take no row: 65 lands in column 1, row 1, and 233 in column 9, row 5.
bool PaletteCell(char32_t r, int64_t* column, int64_t* row) {
  if (r < 32 || (r >= 128 && r < 160) || r >= PaletteRunes) return false;
  *column = static_cast<int64_t>(r % 32);
  *row = static_cast<int64_t>(r / 32) - (r < 128 ? 1 : 2);
  return true;
}

const FastLatinPalette& GetFastLatinIntPalette(int64_t scale) {
  auto& palettes = Palettes();
  if (auto it = palettes.find(static_cast<double>(scale)); it != palettes.end()) return it->second;
  FastLatinPalette palette;
  const int64_t width = FastLatinRuneWidth * FastLatinPaletteXNum, height = RenderingLineHeight * PaletteRows;
  if (scale == 1) {
    std::string text;
    // Blocks 0 and 4 are the ones PaletteCell rejects; the order here has to match its row
    // numbers.
    for (int64_t j : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}) {
      for (int64_t i = 0; i < 32; ++i) veskel::text::AppendRune(text, static_cast<char32_t>(j * 32 + i));
      text += '\n';
    }
    palette.Base = veskel::NewImage(width, height);
    DrawTextLangIntScale(*palette.Base, text, 0, 0, 1, "start", text.size(), RenderingLineHeight,
                         {ColorPosition{0, veskel::RGBA64{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}}},
                         languagetag::Language::MustParse("en"));
  } else {
    const FastLatinPalette& one = GetFastLatinIntPalette(1);
    palette.Base = veskel::NewImage(width * scale, height * scale);
    veskel::DrawImageOptions op;
    op.GeoM.Scale(static_cast<double>(scale), static_cast<double>(scale));
    palette.Base->DrawImage(*one.Base, &op);
  }
  CutParts(palette, FastLatinRuneWidth * scale, RenderingLineHeight * scale);
  return palettes.emplace(static_cast<double>(scale), std::move(palette)).first->second;
}

const FastLatinPalette& GetFastLatinPalette(double scale) {
  if (scale == std::floor(scale)) return GetFastLatinIntPalette(static_cast<int64_t>(scale));
  auto& palettes = Palettes();
  if (auto it = palettes.find(scale); it != palettes.end()) return it->second;
  const auto k = static_cast<int64_t>(std::ceil(scale));
  const FastLatinPalette& whole = GetFastLatinIntPalette(k);
  // Cells are rounded up to whole pixels: at 1.25 a glyph is 7.5 pixels wide in a cell of 8, drawn
  // from the scale 2 palette by 0.625.
  const auto cellWidth = static_cast<int64_t>(std::ceil(FastLatinRuneWidth * scale));
  const auto cellHeight = static_cast<int64_t>(std::ceil(RenderingLineHeight * scale));
  FastLatinPalette palette;
  palette.Base = veskel::NewImage(cellWidth * FastLatinPaletteXNum, cellHeight * PaletteRows);
  for (char32_t r = 0; r < PaletteRunes; ++r) {
    int64_t c, w;
    if (!PaletteCell(r, &c, &w)) continue;
    veskel::DrawImageOptions op;
    op.GeoM.Scale(scale / static_cast<double>(k), scale / static_cast<double>(k));
    op.GeoM.Translate(static_cast<double>(cellWidth * c), static_cast<double>(cellHeight * w));
    op.Filter = veskel::FilterLinear;
    palette.Base->DrawImage(*whole.Parts[r], &op);
  }
  CutParts(palette, cellWidth, cellHeight);
  return palettes.emplace(scale, std::move(palette)).first->second;
}

// Leaves scales 1, 2 and 1.5 in the map, since each is made from the one before.
void WarmUpPalettes() { GetFastLatinPalette(1.5); }

}  // namespace font
