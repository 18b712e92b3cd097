// DrawText on the real image layers: the choice of drawing way, positions,
// alignment while typing, colour runs, and a line of every interface
// language against a reference picture kept in testdata/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "base/testing.h"
#include "internal/font/draw_internal.h"
#include "internal/font/faces.h"
#include "internal/texts/table.h"
#include "veskel/glframe/glframe.h"
#include "veskel/text/testing/gl.h"

namespace font {
namespace {

using languagetag::Language;

::testing::Environment* const environment =
    veskel::glframe::AddEnvironment();

constexpr veskel::RGBA64 White{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
constexpr veskel::RGBA64 Red{0xFFFF, 0, 0, 0xFFFF};
const Language English = Language::MustParse("en");
const Language Arabic = Language::MustParse("ar");

class DrawTest : public ::testing::Test {
 protected:
  veskel::glframe::Frame frame_;
};

DrawTextOptions WithColor(veskel::RGBA64 c, double scale = 0) {
  DrawTextOptions op;
  op.Color = c;
  op.Scale = scale;
  op.Language = English;
  return op;
}

std::vector<uint8_t> Drawn(int64_t w, int64_t h, std::string_view text, int64_t x, int64_t y,
                           const DrawTextOptions& op) {
  auto dst = veskel::NewImage(w, h);
  DrawText(*dst, text, x, y, op);
  return veskel::text::testing::Pixels(*dst);
}

// The columns of pixels (x) with any ink in an image of width w.
std::pair<int64_t, int64_t> InkColumns(const std::vector<uint8_t>& pix, int64_t w) {
  int64_t lo = w, hi = -1;
  for (size_t i = 3; i < pix.size(); i += 4) {
    if (pix[i] == 0) continue;
    const auto x = static_cast<int64_t>((i / 4) % static_cast<size_t>(w));
    lo = std::min(lo, x), hi = std::max(hi, x);
  }
  return {lo, hi};
}

TEST_F(DrawTest, TheWayFollowsRunesColoursByteCountAndScale) {
  struct Case {
    std::string name;
    std::string text;
    double scale;
    bool runs;
    int64_t byteCount;  // -1: all
    DrawWay want;
  };
  for (const Case& c : {
           Case{"plain English at 1.5", "Hello", 1.5, false, -1, DrawWay::Palette},
           Case{"plain English at 2", "Hello", 2, false, -1, DrawWay::Palette},
           Case{"two runs at 1.5", "Hello", 1.5, true, -1, DrawWay::FloatScale},
           Case{"two runs at 2", "Hello", 2, true, -1, DrawWay::IntScale},
           Case{"a rune of 576", "Hello \xC9\x80", 2, false, -1, DrawWay::IntScale},
           Case{"a shorter byte count", "Hello", 2, false, 3, DrawWay::IntScale},
       }) {
    SCOPED_TRACE(c.name);
    auto dst = veskel::NewImage(64, 64);
    DrawTextOptions op;
    op.Scale = c.scale;
    op.Language = English;
    if (c.runs) {
      op.ColorPositions = std::vector<ColorPosition>{{0, White}, {2, Red}};
    } else {
      op.Color = White;
    }
    op.UseByteCount = c.byteCount >= 0;
    op.ByteCount = c.byteCount;
    DrawText(*dst, c.text, 0, 0, op);
    EXPECT_EQ(LastDrawWay(), c.want);
  }
}

TEST_F(DrawTest, ColourOptionsMustBeExactlyOne) {
  auto dst = veskel::NewImage(8, 8);
  DrawTextOptions both = WithColor(White);
  both.ColorPositions = std::vector<ColorPosition>{{0, Red}};
  EXPECT_EQ(base::PanicMessage([&] { DrawText(*dst, "a", 0, 0, both); }),
            "font: Color and ColorPositions are exclusive and must not be specified at the same time");
  DrawTextOptions neither;
  EXPECT_EQ(base::PanicMessage([&] { DrawText(*dst, "a", 0, 0, neither); }),
            "font: either Color or ColorPositions must be specified");
}

TEST_F(DrawTest, ScaleZeroIsTwoAndCRLFIsLF) {
  EXPECT_EQ(Drawn(64, 80, "ab\ncd", 3, 4, WithColor(White, 0)), Drawn(64, 80, "ab\ncd", 3, 4, WithColor(White, 2)));
  EXPECT_EQ(Drawn(64, 80, "ab\r\ncd", 3, 4, WithColor(White)), Drawn(64, 80, "ab\ncd", 3, 4, WithColor(White)));
  DrawTextOptions typed = WithColor(White);
  typed.UseByteCount = true;
  typed.ByteCount = 6;
  EXPECT_EQ(Drawn(64, 80, "ab\r\ncd", 3, 4, typed), Drawn(64, 80, "ab\ncd", 3, 4, WithColor(White)));
  EXPECT_EQ(Drawn(16, 16, "", 0, 0, WithColor(White)), std::vector<uint8_t>(16 * 16 * 4));
}

// A byte count that ends inside a UTF-8 sequence shows the runes before it,
// never a broken one; a count beyond the text shows all of it.
TEST_F(DrawTest, AByteCountNeverCutsARune) {
  DrawTextOptions op = WithColor(White);
  op.UseByteCount = true;
  op.ByteCount = 2;  // "a" and the first byte of the e with acute
  DrawTextOptions whole = op;
  whole.ByteCount = 1;
  const std::string text = "a\u00E9b";
  EXPECT_EQ(Drawn(32, 40, text, 0, 0, op), Drawn(32, 40, text, 0, 0, whole));
  op.ByteCount = 99;
  EXPECT_EQ(Drawn(32, 40, text, 0, 0, op), Drawn(32, 40, text, 0, 0, WithColor(White)));
}

// At scale 2 glyph by glyph, each glyph is its cell magnified twice with the
// cell's top 2 pixels below the line top (baseline 26 below y) and every
// further line 36 lower; the palette gives the same picture.
TEST_F(DrawTest, GlyphByGlyphPlacesCellsAtTheBaselineAndMatchesThePalette) {
  DrawTextOptions runs;
  runs.Language = English;
  runs.ColorPositions = std::vector<ColorPosition>{{0, White}};
  const std::vector<uint8_t> glyphs = Drawn(40, 90, "Ag\nq", 5, 7, runs);
  EXPECT_EQ(glyphs, Drawn(40, 90, "Ag\nq", 5, 7, WithColor(White)));
  const veskel::text::Face& face = NarrowFace();
  auto expectCell = [&](char32_t r, int64_t left, int64_t baseline) {
    const veskel::text::MaskedGlyph g = face.Glyph(veskel::text::FixedPoint{4 * 64, 12 * 64}, r);
    for (int64_t y = 0; y < 32; ++y) {
      for (int64_t x = 0; x < 12; ++x) {
        const size_t i = static_cast<size_t>(((baseline - 24 + y) * 40 + left + x) * 4 + 3);
        ASSERT_EQ(glyphs[i], g.MaskImage->AlphaAt(x / 2, y / 2)) << static_cast<int>(r) << " " << x << ", " << y;
      }
    }
  };
  expectCell(U'A', 5, 7 + 26);
  expectCell(U'g', 17, 7 + 26);
  expectCell(U'q', 5, 7 + 26 + 36);
}

TEST_F(DrawTest, ColourRunsCountTheLineBreak) {
  DrawTextOptions op;
  op.Language = English;
  op.ColorPositions = std::vector<ColorPosition>{{0, White}, {3, Red}};
  const std::vector<uint8_t> pix = Drawn(24, 72, "ab\ncd", 0, 0, op);
  // Every inked pixel of the first line is white, of the second red.
  int first = 0, second = 0;
  for (int64_t y = 0; y < 72; ++y) {
    for (int64_t x = 0; x < 24; ++x) {
      const uint8_t* p = &pix[static_cast<size_t>((y * 24 + x) * 4)];
      if (p[3] == 0) continue;
      if (y < 36) {
        ASSERT_EQ(p[1], 255) << x << ", " << y;
        ++first;
      } else {
        ASSERT_EQ(p[1], 0) << x << ", " << y;
        ASSERT_EQ(p[0], 255);
        ++second;
      }
    }
  }
  EXPECT_GT(first, 0);
  EXPECT_GT(second, 0);
}

TEST_F(DrawTest, TypedLinesKeepTheirPlace) {
  // Left to right, "end": what is shown stays where the whole line begins.
  DrawTextOptions op;
  op.Language = English;
  op.TextAlign = "end";
  op.ColorPositions = std::vector<ColorPosition>{{0, White}};
  const std::vector<uint8_t> whole = Drawn(80, 40, "abcd", 60, 0, op);
  op.UseByteCount = true;
  op.ByteCount = 2;
  const std::vector<uint8_t> part = Drawn(80, 40, "abcd", 60, 0, op);
  EXPECT_EQ(InkColumns(part, 80).first, InkColumns(whole, 80).first);
  EXPECT_LT(InkColumns(part, 80).second, InkColumns(whole, 80).second);
  // Right to left, "start": the line ends at x however much is shown.
  DrawTextOptions rtl;
  rtl.Language = Arabic;
  rtl.Color = White;
  const std::string text = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85";
  const std::vector<uint8_t> all = Drawn(120, 40, text, 100, 0, rtl);
  rtl.UseByteCount = true;
  rtl.ByteCount = 8;
  const std::vector<uint8_t> some = Drawn(120, 40, text, 100, 0, rtl);
  EXPECT_LE(InkColumns(all, 120).second, 100);
  EXPECT_GE(InkColumns(all, 120).second, 96);
  EXPECT_EQ(InkColumns(some, 120).second, InkColumns(all, 120).second);
  EXPECT_GT(InkColumns(some, 120).first, InkColumns(all, 120).first);
}

TEST_F(DrawTest, FractionalPalettesHaveCeiledCells) {
  const FastLatinPalette& p = GetFastLatinPalette(1.5);
  EXPECT_EQ(p.Parts[U'A']->Bounds(), (veskel::Rectangle{9, 27, 18, 54}));
  EXPECT_EQ(p.Parts[0xA0]->Bounds(), (veskel::Rectangle{0, 81, 9, 108}));
  EXPECT_EQ(p.Base->Size(), (std::pair<int64_t, int64_t>{288, 432}));
  const FastLatinPalette& one = GetFastLatinIntPalette(1);
  EXPECT_EQ(one.Parts[U'A']->Bounds(), (veskel::Rectangle{6, 18, 12, 36}));
  EXPECT_EQ(one.Parts[0xA0]->Bounds(), (veskel::Rectangle{0, 54, 6, 72}));
  EXPECT_EQ(one.Parts[0x85], nullptr);
  EXPECT_EQ(GetFastLatinIntPalette(2).Parts[U'A']->Bounds(), (veskel::Rectangle{12, 36, 24, 72}));
}

// A line of each language (its "New Game" and "Settings" texts) at scale 2
// against testdata/<tag>.png. PLAYER_WRITE_REFERENCES=1 writes the pictures
// instead, to be checked by eye.
TEST_F(DrawTest, ALineOfEveryLanguageMatchesItsReferencePicture) {
  const bool write = std::getenv("PLAYER_WRITE_REFERENCES") != nullptr;
  for (const texts::LanguageTexts& table : texts::Table()) {
    SCOPED_TRACE(std::string(table.tag));
    const Language lang = Language::MustParse(table.tag);
    std::string line;
    for (const texts::Entry& e : table.entries) {
      if (e.id != texts::TextIDNewGame && e.id != texts::TextIDSettings) continue;
      line += (line.empty() ? "" : " / ") + std::string(e.text);
    }
    const auto [w, h] = MeasureSizeWithScale(2, line, lang);
    auto dst = veskel::NewImage(w + 8, h + 4);
    dst->Fill(veskel::RGBA64{0x2000, 0x2000, 0x3000, 0xFFFF});
    DrawTextOptions op;
    op.Language = lang;
    op.ColorPositions = std::vector<ColorPosition>{{0, White}};
    const bool rtl = IsRTL(lang);
    DrawText(*dst, line, rtl ? w + 4 : 4, 2, op);
    const std::string path = "testdata/" + std::string(table.tag) + ".png";
    if (write) {
      EXPECT_EQ(veskel::text::testing::WritePNG(*dst, path), "");
      continue;
    }
    const veskel::text::testing::PNGPixels want = veskel::text::testing::ReadPNG(path);
    ASSERT_EQ(want.Error, "");
    ASSERT_EQ(want.Width, w + 8);
    ASSERT_EQ(want.Height, h + 4);
    EXPECT_TRUE(want.Pix == veskel::text::testing::Pixels(*dst)) << "the drawing differs from " << path;
  }
}

}  // namespace
}  // namespace font
