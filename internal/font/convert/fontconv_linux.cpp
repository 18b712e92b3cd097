// fontconv: the build-time converter of the runtime's 12-pixel faces, run
// on the Linux build host for both builds. It reads the Debian bitmap fonts
// (efont's half- and full-width 12-pixel faces, WenQuanYi's 12-pixel Han
// glyphs) and fills their gaps by rasterising outline fonts with FreeType
// in monochrome: the Arabic letters and presentation forms (Noto Sans Arabic), every Hangul syllable
// (NanumGothic) and the Vietnamese letters (Noto Sans Mono). It writes one
// blob that the program embeds as it is (face_data.cpp reads its layout) and
// an assembler stub that embeds it.
//
//   fontconv --h12 h12.pcf.gz --f12 f12.pcf.gz --wqy wenquanyi_9pt.pcf
//            --arabic NotoSansArabic-Regular.ttf --hangul NanumGothic.ttf
//            --latin NotoSansMono-Regular.ttf --out fonts.bin --stub fonts_embed.cpp
//
// Runs on the build host only; the program never reads font files.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unicode/uchar.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int CellHeight = 16;
constexpr int Baseline = 12;

// One glyph in a 16-row cell whose top-left is 4 pixels left of and 12
// above the dot: 16 rows of 16 bits, the leftmost pixel in the top bit.
using Cell = std::array<uint16_t, CellHeight>;

struct Glyph {
  Cell cell{};
  int advance = 0;  // 6 or 12
};

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "fontconv: %s\n", what.c_str());
  std::exit(1);
}

FT_Library library;

FT_Face Open(const std::string& path) {
  FT_Face face;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) Die("cannot open " + path);
  return face;
}

// Copies the rendered monochrome bitmap of the face's glyph slot into a
// cell, with the glyph's origin at column `originX` and the baseline at row
// 12; what falls outside the cell's `width` columns is cut.
Cell Place(FT_GlyphSlot slot, int originX, int width) {
  Cell cell{};
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO) Die("a glyph did not render in monochrome");
  for (unsigned row = 0; row < bm.rows; ++row) {
    int y = Baseline - slot->bitmap_top + static_cast<int>(row);
    if (y < 0 || y >= CellHeight) continue;
    const uint8_t* line = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
    for (unsigned col = 0; col < bm.width; ++col) {
      if (!(line[col / 8] & (0x80 >> (col % 8)))) continue;
      int x = originX + slot->bitmap_left + static_cast<int>(col);
      if (x < 0 || x >= width) continue;
      cell[y] |= static_cast<uint16_t>(0x8000 >> x);
    }
  }
  return cell;
}

bool Render(FT_Face face, uint32_t rune) {
  FT_UInt index = FT_Get_Char_Index(face, rune);
  if (index == 0) return false;
  return FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0;
}

// Every glyph of a bitmap font, each in a cell of the given width.
std::map<uint32_t, Glyph> ReadBitmapFont(const std::string& path, int width) {
  FT_Face face = Open(path);
  if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) Die(path + " has no bitmap strike");
  std::map<uint32_t, Glyph> glyphs;
  FT_UInt index;
  for (FT_ULong rune = FT_Get_First_Char(face, &index); index != 0; rune = FT_Get_Next_Char(face, rune, &index)) {
    if (rune > 0xFFFF || rune < 0x20) continue;
    if (!Render(face, rune)) continue;
    glyphs[rune] = Glyph{Place(face->glyph, 0, width), width};
  }
  FT_Done_Face(face);
  return glyphs;
}

bool IsMark(uint32_t rune) { return u_charType(static_cast<UChar32>(rune)) == U_NON_SPACING_MARK; }

int EastAsianWidth(uint32_t rune) {
  return u_getIntPropertyValue(static_cast<UChar32>(rune), UCHAR_EAST_ASIAN_WIDTH);
}

// Rasterises the runes [first, last] of an outline font at 12 pixels into
// cells of `width`. A glyph wider than its cell is drawn narrower until it
// fits (Arabic letters keep their joins at the cell's edges); a mark without
// advance is centred.
void Rasterise(const std::string& path, uint32_t first, uint32_t last, int width, int pixels,
               std::map<uint32_t, Glyph>& out, bool replace) {
  FT_Face face = Open(path);
  for (uint32_t rune = first; rune <= last; ++rune) {
    if (!replace && out.count(rune)) continue;
    if (FT_Get_Char_Index(face, rune) == 0) continue;
    int xppem = pixels;
    for (;;) {
      if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(xppem), static_cast<FT_UInt>(pixels)) != 0) Die("size");
      if (!Render(face, rune)) break;
      long advance = face->glyph->advance.x >> 6;
      if (advance <= width || xppem <= 4) break;
      --xppem;
    }
    if (face->glyph->glyph_index == 0) continue;
    FT_GlyphSlot slot = face->glyph;
    int originX = 0;
    long advance = slot->advance.x >> 6;
    if (advance == 0 || advance < width) {
      // Centre a mark or a narrow glyph in its cell.
      originX = (width - static_cast<int>(slot->bitmap.width)) / 2 - slot->bitmap_left;
    }
    out[rune] = Glyph{Place(slot, originX, width), width};
  }
  FT_Done_Face(face);
}

struct Entry {
  uint16_t rune;
  uint8_t advance;
  uint8_t flags;  // bit 0: nonspacing mark
  uint32_t glyph;
};
static_assert(sizeof(Entry) == 8);

struct Args {
  std::map<std::string, std::string> values;
  std::string Get(const std::string& key) const {
    auto it = values.find(key);
    if (it == values.end()) Die("missing --" + key);
    return it->second;
  }
};

void Append(std::vector<uint8_t>& blob, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  blob.insert(blob.end(), p, p + size);
}

void AppendU32(std::vector<uint8_t>& blob, uint32_t v) {
  for (int i = 0; i < 4; ++i) blob.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The Han sheet: 256 x 256 cells of 12 x 16 pixels, the cell of rune r at
// column r mod 256 and row r div 256, 1 bit a pixel, rows of 384 bytes.
std::vector<uint8_t> HanSheet(const std::map<uint32_t, Glyph>& wqy) {
  constexpr int Stride = 3072 / 8;
  std::vector<uint8_t> sheet(static_cast<size_t>(Stride) * 4096);
  for (const auto& [rune, glyph] : wqy) {
    bool han = (rune >= 0x4E00 && rune <= 0x9FFF) || (rune >= 0x3400 && rune <= 0x4DBF);
    if (!han) continue;
    int x0 = static_cast<int>(rune % 256) * 12;
    int y0 = static_cast<int>(rune / 256) * 16;
    for (int y = 0; y < CellHeight; ++y) {
      for (int x = 0; x < 12; ++x) {
        if (!(glyph.cell[y] & (0x8000 >> x))) continue;
        int px = x0 + x;
        sheet[static_cast<size_t>(y0 + y) * Stride + px / 8] |= static_cast<uint8_t>(0x80 >> (px % 8));
      }
    }
  }
  return sheet;
}

std::vector<uint8_t> Gzip(const std::vector<uint8_t>& data) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) Die("deflateInit2");
  std::vector<uint8_t> out(deflateBound(&z, data.size()) + 64);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) Die("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

void WriteFile(const std::string& path, const void* data, size_t size) {
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) Die("cannot write " + tmp);
  if (std::rename(tmp.c_str(), path.c_str()) != 0) Die("cannot rename " + tmp);
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strncmp(argv[i], "--", 2) != 0) Die(std::string("unexpected ") + argv[i]);
    args.values[argv[i] + 2] = argv[i + 1];
  }
  if (FT_Init_FreeType(&library) != 0) Die("FT_Init_FreeType");

  auto half = ReadBitmapFont(args.Get("h12"), 6);
  auto full = ReadBitmapFont(args.Get("f12"), 12);
  auto wqy = ReadBitmapFont(args.Get("wqy"), 12);
  // The gaps of efont's half-width face.
  Rasterise(args.Get("arabic"), 0x0600, 0x06FF, 6, 12, half, false);
  Rasterise(args.Get("arabic"), 0xFB50, 0xFDFF, 6, 12, half, false);
  Rasterise(args.Get("arabic"), 0xFE70, 0xFEFF, 6, 12, half, false);
  // Every rune of the Latin palette (160 to 575) must be a 6-pixel glyph.
  Rasterise(args.Get("latin"), 0x00A0, 0x024F, 6, 10, half, false);
  Rasterise(args.Get("latin"), 0x1E00, 0x1EFF, 6, 10, half, false);
  Rasterise(args.Get("latin"), 0x0300, 0x036F, 6, 10, half, false);
  // All of Hangul in one style; efont has only the 2,350 common syllables.
  Rasterise(args.Get("hangul"), 0xAC00, 0xD7A3, 12, 12, full, true);
  Rasterise(args.Get("hangul"), 0x1100, 0x11FF, 12, 12, full, false);
  Rasterise(args.Get("hangul"), 0x3130, 0x318F, 12, 12, full, false);
  // Han that efont lacks comes from WenQuanYi (Japanese kanji are drawn by
  // the wide face).
  for (const auto& [rune, glyph] : wqy) {
    bool han = (rune >= 0x4E00 && rune <= 0x9FFF) || (rune >= 0x3400 && rune <= 0x4DBF);
    if (han && !full.count(rune)) full[rune] = glyph;
  }

  // Glyph store and the two faces' tables.
  std::vector<Cell> cells;
  std::map<std::pair<int, uint32_t>, uint32_t> index;  // (source, rune) -> cell
  auto cellOf = [&](int source, uint32_t rune, const Glyph& g) {
    auto key = std::make_pair(source, rune);
    auto it = index.find(key);
    if (it != index.end()) return it->second;
    cells.push_back(g.cell);
    return index[key] = static_cast<uint32_t>(cells.size() - 1);
  };
  std::vector<Entry> narrow, wide;
  for (uint32_t rune = 0x20; rune <= 0xFFFF; ++rune) {
    auto h = half.find(rune);
    auto f = full.find(rune);
    if (h == half.end() && f == full.end()) continue;
    int eaw = EastAsianWidth(rune);
    bool wideRune = eaw == U_EA_WIDE || eaw == U_EA_FULLWIDTH;
    bool ambiguous = eaw == U_EA_AMBIGUOUS;
    uint8_t flags = IsMark(rune) ? 1 : 0;
    auto pick = [&](bool preferFull) {
      bool useFull = f != full.end() && (preferFull || h == half.end());
      if (useFull) return Entry{static_cast<uint16_t>(rune), 12, flags, cellOf(1, rune, f->second)};
      return Entry{static_cast<uint16_t>(rune), 6, flags, cellOf(0, rune, h->second)};
    };
    narrow.push_back(pick(wideRune));
    wide.push_back(pick(wideRune || ambiguous));
  }
  std::vector<uint8_t> sheet = Gzip(HanSheet(wqy));

  // Layout: "VKF1", cell count, narrow count, wide count, sheet size, then
  // the cells (32 bytes each, rows as little-endian 16-bit words), the two
  // tables (8 bytes an entry, sorted by rune) and the gzip-compressed sheet.
  std::vector<uint8_t> blob;
  Append(blob, "VKF1", 4);
  AppendU32(blob, static_cast<uint32_t>(cells.size()));
  AppendU32(blob, static_cast<uint32_t>(narrow.size()));
  AppendU32(blob, static_cast<uint32_t>(wide.size()));
  AppendU32(blob, static_cast<uint32_t>(sheet.size()));
  for (const Cell& c : cells) {
    for (uint16_t row : c) {
      blob.push_back(static_cast<uint8_t>(row));
      blob.push_back(static_cast<uint8_t>(row >> 8));
    }
  }
  for (const auto* table : {&narrow, &wide}) {
    for (const Entry& e : *table) {
      blob.push_back(static_cast<uint8_t>(e.rune));
      blob.push_back(static_cast<uint8_t>(e.rune >> 8));
      blob.push_back(e.advance);
      blob.push_back(e.flags);
      AppendU32(blob, e.glyph);
    }
  }
  Append(blob, sheet.data(), sheet.size());
  WriteFile(args.Get("out"), blob.data(), blob.size());

  // The stub carries a checksum of the blob so that a compiler cache, which
  // does not see the included file, still sees a changed blob.
  uint32_t sum = static_cast<uint32_t>(crc32(0, blob.data(), static_cast<uInt>(blob.size())));
  std::string section = args.Get("target") == "windows" ? ".rdata,\\\"dr\\\"" : ".rodata";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%08x", sum);
  std::string stub = "// Generated by fontconv; do not edit. Blob crc32 " + std::string(buf) + ", " +
                     std::to_string(blob.size()) + " bytes.\n"
                     "#include <cstddef>\n"
                     "__asm__(\".section " + section + "\\n\"\n"
                     "        \".balign 16\\n\"\n"
                     "        \".globl player_font_blob\\n\"\n"
                     "        \"player_font_blob:\\n\"\n"
                     "        \".incbin \\\"" + args.Get("out") + "\\\"\\n\"\n"
                     "        \".globl player_font_blob_end\\n\"\n"
                     "        \"player_font_blob_end:\\n\"\n"
                     "        \".byte 0\\n\"\n"
                     "        \".text\\n\");\n";
  WriteFile(args.Get("stub"), stub.data(), stub.size());
  std::printf("fontconv: %zu cells, %zu narrow, %zu wide, sheet %zu bytes\n", cells.size(), narrow.size(),
              wide.size(), sheet.size());
  FT_Done_FreeType(library);
  return 0;
}
