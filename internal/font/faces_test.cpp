// The runtime's faces over the embedded glyph data.
#include "internal/font/faces.h"

#include <gtest/gtest.h>

#include <string>

#include "base/testing.h"

namespace font {
namespace {

using veskel::text::FixedInt;
using veskel::text::FixedPoint;
using veskel::text::FixedRect;
using languagetag::Language;

// The three queries of a face are checked against each other for one rune, so a face that finds a
// glyph in one query and misses it in another fails here.
TEST(FacesTest, MetricsAdvancesAndBoundsFollowTheCellContract) {
  struct Case {
    std::string name;
    const veskel::text::Face* face;
    char32_t rune;
    int advance;  // pixels; 0: no glyph
  };
  for (const Case& c : {
           Case{"narrow Latin", &NarrowFace(), U'A', 6},
           Case{"wide Latin", &WideFace(), U'A', 6},
           Case{"narrow Greek (ambiguous width)", &NarrowFace(), 0x03B1, 6},
           Case{"wide Greek", &WideFace(), 0x03B1, 12},
           Case{"narrow kana", &NarrowFace(), 0x3042, 12},
           Case{"wide Han", &WideFace(), 0x4E2D, 12},
           Case{"wide Hangul", &WideFace(), 0xD7A3, 12},
           Case{"narrow Vietnamese", &NarrowFace(), 0x1EC7, 6},
           Case{"narrow Arabic presentation form", &NarrowFace(), 0xFEFB, 6},
           Case{"above the BMP", &NarrowFace(), 0x1F600, 0},
           Case{"wide above the BMP", &WideFace(), 0x20000, 0},
       }) {
    SCOPED_TRACE(c.name);
    const veskel::text::BoundsResult b = c.face->GlyphBounds(c.rune);
    const veskel::text::AdvanceResult a = c.face->GlyphAdvance(c.rune);
    // With the dot at (10, 20) the cell starts at x = 10 - 4 = 6 and y = 20 - 12 = 8 and ends at y
    // = 20 + 4 = 24, which gives the expected Dst below.
    const veskel::text::MaskedGlyph g = c.face->Glyph(FixedPoint{FixedInt(10), FixedInt(20)}, c.rune);
    if (c.advance == 0) {
      EXPECT_FALSE(b.Found);
      EXPECT_FALSE(a.Found);
      EXPECT_FALSE(g.Found);
      continue;
    }
    ASSERT_TRUE(b.Found);
    // Bounds are relative to the dot with y growing downward, so the ascent is negative. A wide
    // glyph spans -4 to 8 across, a narrow one -4 to 2.
    EXPECT_EQ(b.Bounds, (FixedRect{FixedInt(-4), FixedInt(-12), FixedInt(c.advance - 4), FixedInt(4)}));
    EXPECT_EQ(b.Advance, FixedInt(c.advance));
    EXPECT_EQ(a.Advance, FixedInt(c.advance));
    ASSERT_TRUE(g.Found);
    EXPECT_EQ(g.Dst, (veskel::Rectangle{6, 8, 6 + c.advance, 24}));
    EXPECT_EQ(g.Advance, FixedInt(c.advance));
  }
  for (const auto* face : {&NarrowFace(), &WideFace()}) {
    const veskel::text::FaceMetrics m = face->Metrics();
    EXPECT_EQ(m.Height, FixedInt(16));
    EXPECT_EQ(m.Ascent, FixedInt(12));
    EXPECT_EQ(m.Descent, FixedInt(4));
  }
}

// Every advance is 6 or 12 pixels (text pictures and message sizes rely on
// it), the tables are sorted BMP runes, and the palette's runes are all
// 6-pixel glyphs of the narrow face, so that its rows stay in their cells.
TEST(FacesTest, TheEmbeddedTablesKeepTheCellContract) {
  // The ASSERT macros leave the test at the first bad entry, so one broken table does not print
  // tens of thousands of failures.
  for (const FaceTable* table : {&NarrowTable(), &WideTable()}) {
    ASSERT_GT(table->Size(), 30000u);
    char32_t prev = 0;
    for (uint32_t i = 0; i < table->Size(); ++i) {
      const GlyphEntry e = table->At(i);
      ASSERT_TRUE(e.Advance == 6 || e.Advance == 12) << static_cast<int>(e.Rune);
      // Strictly greater also rules out duplicate runes. The first entry is exempt because prev
      // starts at 0, which would reject a table beginning with rune 0.
      ASSERT_TRUE(i == 0 || e.Rune > prev) << static_cast<int>(e.Rune);
      prev = e.Rune;
    }
  }
  // The upper limit is the one CanRenderFast uses. 127 to 159 are skipped because they are control
  // characters, which need no glyph here.
  for (char32_t r = 32; r < 576; ++r) {
    if (r >= 127 && r < 160) continue;
    GlyphEntry e;
    ASSERT_TRUE(NarrowTable().Find(r, &e)) << static_cast<int>(r);
    EXPECT_EQ(e.Advance, 6) << static_cast<int>(r);
  }
}

// The negative kern cancels the mark's own advance. With a 6-pixel letter and a 6-pixel mark the
// pen goes 6, 0, 6, so the mark lands on its letter and the pair takes one cell.
TEST(FacesTest, ANonspacingMarkIsKernedBackByItsOwnAdvance) {
  EXPECT_EQ(NarrowFace().Kern(U'e', 0x0301), -NarrowFace().GlyphAdvance(0x0301).Advance);
  EXPECT_LT(NarrowFace().Kern(U'e', 0x0301), 0);
  EXPECT_EQ(NarrowFace().Kern(0x0628, 0x064E), -FixedInt(6));  // an Arabic fatha
  EXPECT_EQ(NarrowFace().Kern(U'e', U'f'), 0);
  EXPECT_EQ(WideFace().Kern(U'A', 0x3099), -WideFace().GlyphAdvance(0x3099).Advance);
}

TEST(FacesTest, AScaledFaceMagnifiesMasksBoundsAndMetrics) {
  ScaledFace face(NarrowFace(), 2);
  const veskel::text::MaskedGlyph inner = NarrowFace().Glyph(FixedPoint{FixedInt(8), FixedInt(24)}, U'A');
  const veskel::text::MaskedGlyph g = face.Glyph(FixedPoint{FixedInt(8), FixedInt(24)}, U'A');
  ASSERT_TRUE(g.Found);
  // The inner cell (4, 12)-(10, 28) magnified about the dot (8, 24).
  EXPECT_EQ(inner.Dst, (veskel::Rectangle{4, 12, 10, 28}));
  // Offsets from the dot double while the dot stays put: left is 8 - 4 * 2 = 0, top is 24 - 12 * 2
  // = 0, and the 6 by 16 cell becomes 12 by 32.
  EXPECT_EQ(g.Dst, (veskel::Rectangle{0, 0, 12, 32}));
  EXPECT_EQ(g.Advance, FixedInt(12));
  EXPECT_EQ(g.MaskImage->Bounds(), (veskel::Rectangle{0, 0, 12, 32}));
  // Two blank masks would also compare equal, so the count of inked pixels proves that a real
  // glyph was compared.
  int ink = 0;
  for (int64_t y = 0; y < 32; ++y) {
    for (int64_t x = 0; x < 12; ++x) {
      ASSERT_EQ(g.MaskImage->AlphaAt(x, y), inner.MaskImage->AlphaAt(x / 2, y / 2)) << x << ", " << y;
      ink += g.MaskImage->AlphaAt(x, y) != 0;
    }
  }
  EXPECT_GT(ink, 0);
  EXPECT_EQ(face.GlyphBounds(U'A').Bounds, (FixedRect{FixedInt(-8), FixedInt(-24), FixedInt(4), FixedInt(8)}));
  EXPECT_EQ(face.Metrics().Height, FixedInt(32));
  EXPECT_EQ(face.Kern(U'e', 0x0301), 2 * NarrowFace().Kern(U'e', 0x0301));
  // A mask pixel at negative coordinates rounds down, not toward zero.
  ScaledImage mask(inner.MaskImage, 3);
  // Truncating division would turn -1 / 3 into 0 and read the glyph's first column. Rounding down
  // gives -1, which lies outside the inner mask and is transparent.
  EXPECT_EQ(mask.AlphaAt(-1, 0), 0);
  EXPECT_EQ(mask.Bounds(), (veskel::Rectangle{0, 0, 18, 48}));
}

// Faces are compared by address because identity matters: BoundString keys its cache by the face's
// address, so a new object for the same scale and kind would start with an empty cache.
TEST(FacesTest, FaceChoiceFollowsTheExactTag) {
  auto lang = [](const char* t) { return Language::MustParse(t); };
  EXPECT_EQ(&Face(3, lang("ja")), &Face(3, lang("ko")));
  EXPECT_EQ(&Face(2, lang("en")), &Face(2, lang("fr")));
  EXPECT_NE(&Face(2, lang("en")), &Face(3, lang("en")));
  // At scale 1 the base face itself comes back, not a ScaledFace with k = 1. The dynamic_cast
  // below relies on the same rule for the Chinese faces.
  EXPECT_EQ(&Face(1, lang("ar")), &NarrowFace());
  EXPECT_EQ(&Face(1, lang("ja")), &WideFace());
  EXPECT_EQ(&Face(1, lang("zh-TW")), &NarrowFace());  // a region is not a Chinese tag
  EXPECT_NE(&Face(1, lang("zh-Hans")), &Face(1, lang("zh-Hant")));
  EXPECT_NE(dynamic_cast<const ZhBitmap*>(&Face(1, lang("zh-Hans"))), nullptr);
  EXPECT_EQ(Face(2, lang("zh-Hant")).GlyphAdvance(0x4E2D).Advance, FixedInt(24));
  EXPECT_EQ(base::PanicMessage([&] { Face(0, lang("en")); }), "font: a face scale must be 1 or more, not 0");
}

TEST(FacesTest, HanComesFromTheSheetCellAndKanaFromTheWideFace) {
  const auto& hans = Face(1, Language::MustParse("zh-Hans"));
  const auto& hant = Face(1, Language::MustParse("zh-Hant"));
  const FixedPoint dot{FixedInt(100), FixedInt(50)};
  const veskel::text::MaskedGlyph g = hans.Glyph(dot, 0x4E2D);
  ASSERT_TRUE(g.Found);
  EXPECT_EQ(g.Dst, (veskel::Rectangle{96, 38, 108, 54}));
  // The sheet is a grid of 256 by 256 cells: the low byte of the rune picks the column, the high
  // byte the row. U+4E2D therefore starts at x = 45 * 12 = 540 and y = 78 * 16 = 1248.
  EXPECT_EQ(g.MaskX, 0x2D * 12);
  EXPECT_EQ(g.MaskY, 0x4E * 16);
  int ink = 0;
  for (int64_t y = 0; y < 16; ++y) {
    for (int64_t x = 0; x < 12; ++x) {
      const uint8_t a = g.MaskImage->AlphaAt(g.MaskX + x, g.MaskY + y);
      // The sub-image keeps the sheet's coordinates, so the same point can be read from both
      // without an offset.
      ASSERT_EQ(a, HanSheet().AlphaAt(g.MaskX + x, g.MaskY + y));
      ink += a != 0;
    }
  }
  EXPECT_GT(ink, 10);
  // Outside its cell the sub-image is transparent.
  EXPECT_EQ(g.MaskImage->AlphaAt(g.MaskX + 12, g.MaskY), 0);

  const veskel::text::MaskedGlyph kana = hans.Glyph(dot, 0x3042);
  EXPECT_EQ(kana.Dst, WideFace().Glyph(dot, 0x3042).Dst);
  // The Traditional face centres four punctuation marks.
  for (char32_t r : {char32_t{0x3001}, char32_t{0x3002}, char32_t{0xFF0C}, char32_t{0xFF0E}}) {
    const veskel::Rectangle s = hans.Glyph(dot, r).Dst, t = hant.Glyph(dot, r).Dst;
    // The Traditional face moves the whole cell 3 pixels right and 3 up. The size stays the same,
    // so only the position differs from the Simplified face.
    EXPECT_EQ(t, (veskel::Rectangle{s.MinX + 3, s.MinY - 3, s.MaxX + 3, s.MaxY - 3}));
  }
  EXPECT_EQ(hant.Glyph(dot, 0x3042).Dst, hans.Glyph(dot, 0x3042).Dst);
  EXPECT_EQ(hans.GlyphBounds(0x4E2D).Bounds, WideFace().GlyphBounds(0x4E2D).Bounds);
}

TEST(FacesTest, ADamagedSheetIsADecompressionError) {
  const std::span<const uint8_t> gz = CompressedHanSheet();
  // One bit per pixel for 3072 by 4096 pixels makes 1572864 bytes, the exact size Gunzip is asked
  // for.
  auto whole = Gunzip(gz, 3072 * 4096 / 8);
  ASSERT_TRUE(whole) << whole.error().Message();
  std::vector<uint8_t> damaged(gz.begin(), gz.end());
  // Bytes in the middle are changed so that the gzip header stays intact and the failure comes
  // from the data behind it. Only the message prefix is checked, since the detail depends on what
  // the changed bytes decode to.
  damaged[damaged.size() / 2] ^= 0xFF;
  damaged[damaged.size() / 2 + 1] ^= 0x55;
  auto bad = Gunzip(damaged, 3072 * 4096 / 8);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().Message().starts_with("font: gzip: ")) << bad.error().Message();
  auto cut = Gunzip(gz.first(gz.size() / 2), 3072 * 4096 / 8);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().Message(), "font: gzip: unexpected EOF");
}

TEST(FacesTest, BinarySubImagesIntersectTheirBounds) {
  // A width of 8 makes each row one byte. Row 0 has pixels 0 and 2 set, row 1 has pixel 1.
  auto bits = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{0b10100000, 0b01000000});
  BinaryImage image(bits, 8, 2, veskel::Rectangle{0, 0, 8, 2});
  EXPECT_EQ(image.AlphaAt(0, 0), 255);
  EXPECT_EQ(image.AlphaAt(1, 0), 0);
  EXPECT_EQ(image.AlphaAt(1, 1), 255);
  const BinaryImage sub = image.SubImage(veskel::Rectangle{1, 0, 20, 20});
  EXPECT_EQ(sub.Bounds(), (veskel::Rectangle{1, 0, 8, 2}));
  // Pixel (0, 0) is set in the shared bits but lies left of the sub-image's bounds, so it reads as
  // transparent. Pixel (2, 0) keeps its coordinates from the parent.
  EXPECT_EQ(sub.AlphaAt(0, 0), 0);
  EXPECT_EQ(sub.AlphaAt(2, 0), 255);
  const BinaryImage none = image.SubImage(veskel::Rectangle{10, 10, 12, 12});
  EXPECT_TRUE(none.Bounds().Empty());
  EXPECT_EQ(none.AlphaAt(10, 10), 0);
}

}  // namespace
}  // namespace font
