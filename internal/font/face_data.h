// The glyph data of the runtime's faces, made at build time by fontconv from
// the Debian font packages and embedded in the program as one blob: 16-row
// glyph cells, the narrow and the wide face's tables of runes, and the
// gzip-compressed Han glyph sheet of the Chinese faces.
#pragma once

#include <cstdint>
#include <span>

namespace font {

struct GlyphEntry {
  char32_t Rune = 0;
  int Advance = 0;        // pixels: 6 or 12
  bool Mark = false;      // a nonspacing combining mark
  uint32_t Cell = 0;
};

// The table of one face, sorted by rune; BMP runes only.
class FaceTable {
 public:
  FaceTable(const uint8_t* entries, uint32_t count) : entries_(entries), count_(count) {}
  // False when the face has no glyph for r.
  bool Find(char32_t r, GlyphEntry* out) const;
  uint32_t Size() const { return count_; }
  GlyphEntry At(uint32_t i) const;

 private:
  const uint8_t* entries_;
  uint32_t count_;
};

const FaceTable& NarrowTable();
const FaceTable& WideTable();
// Row y (0 to 15) of a cell: the leftmost pixel in the top bit.
uint16_t CellRow(uint32_t cell, int y);
std::span<const uint8_t> CompressedHanSheet();

}  // namespace font
