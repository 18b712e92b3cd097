/*
 * Splits the embedded glyph blob into its cells, its two rune tables and the compressed Han sheet,
 * and reads single entries and rows from them. The blob is checked once, on first use, and every
 * accessor that needs it goes through TheBlob. Tables and spans point straight into the program's
 * own data, so nothing is copied or freed.
 */
#include "internal/font/face_data.h"

#include <cstring>
#include <string_view>

#include "base/fatal.h"

// The blob, from the generated assembler stub.
extern "C" const uint8_t player_font_blob[];
extern "C" const uint8_t player_font_blob_end[];

namespace font {

namespace {

// Four bytes of signature and four 32-bit numbers make 20; a cell is 16 rows of two bytes.
constexpr size_t HeaderSize = 20;
constexpr size_t CellSize = 32;
constexpr size_t EntrySize = 8;

// Low byte first, put together byte by byte, so neither alignment nor the machine's byte order
// matters.
uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

struct Blob {
  const uint8_t* cells = nullptr;
  uint32_t cellCount = 0;
  FaceTable narrow{nullptr, 0};
  FaceTable wide{nullptr, 0};
  std::span<const uint8_t> sheet;
};

// Reads the layout written by fontconv; a blob that does not match it is a
// broken build.
Blob ReadBlob() {
  const uint8_t* p = player_font_blob;
  const size_t size = static_cast<size_t>(player_font_blob_end - player_font_blob);
  if (size < HeaderSize || std::string_view(reinterpret_cast<const char*>(p), 4) != "VKF1") {
    base::Fatal("font: the embedded glyph data is damaged");
  }
  Blob b;
  b.cellCount = U32(p + 4);
  const uint32_t narrow = U32(p + 8), wide = U32(p + 12), sheet = U32(p + 16);
  // The size must match exactly, not just suffice: 2 cells, 3 narrow and 1 wide entries and a
  // sheet of 10 bytes need 20 + 64 + 32 + 10 = 126.
  const size_t want = HeaderSize + size_t{b.cellCount} * CellSize + (size_t{narrow} + wide) * EntrySize + sheet;
  if (want != size) base::Fatal("font: the embedded glyph data is damaged");
  b.cells = p + HeaderSize;
  const uint8_t* tables = b.cells + size_t{b.cellCount} * CellSize;
  b.narrow = FaceTable(tables, narrow);
  b.wide = FaceTable(tables + size_t{narrow} * EntrySize, wide);
  b.sheet = std::span<const uint8_t>(tables + (size_t{narrow} + wide) * EntrySize, sheet);
  return b;
}

const Blob& TheBlob() {
  static const Blob blob = ReadBlob();
  return blob;
}

}  // namespace

// Does not check i, which must be below Size(). The bytes 41 00 06 00 05 00 00 00 are U+0041,
// advance 6, no mark, cell 5.
GlyphEntry FaceTable::At(uint32_t i) const {
  const uint8_t* e = entries_ + size_t{i} * EntrySize;
  return GlyphEntry{char32_t{e[0]} | char32_t{e[1]} << 8, e[2], (e[3] & 1) != 0, U32(e + 4)};
}

// Binary search over [lo, hi), which needs the entries in ascending order. Leaves out untouched
// when it returns false.
bool FaceTable::Find(char32_t r, GlyphEntry* out) const {
  // Entries hold 16-bit runes, so a larger one cannot match.
  if (r > 0xFFFF) return false;
  uint32_t lo = 0, hi = count_;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const uint8_t* e = entries_ + size_t{mid} * EntrySize;
    const char32_t rune = char32_t{e[0]} | char32_t{e[1]} << 8;
    if (rune == r) {
      *out = At(mid);
      return true;
    }
    if (rune < r) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return false;
}

const FaceTable& NarrowTable() { return TheBlob().narrow; }
const FaceTable& WideTable() { return TheBlob().wide; }

// Checks neither argument; CellMask tests y before it calls.
uint16_t CellRow(uint32_t cell, int y) {
  const uint8_t* row = TheBlob().cells + size_t{cell} * CellSize + static_cast<size_t>(y) * 2;
  return static_cast<uint16_t>(row[0] | row[1] << 8);
}

std::span<const uint8_t> CompressedHanSheet() { return TheBlob().sheet; }

}  // namespace font
