// Measuring, wrapping, shaping and the small helpers of the text service.
#include <gtest/gtest.h>

#include "internal/font/draw_internal.h"
#include "internal/font/faces.h"
#include "internal/font/shape.h"
#include "veskel/text/utf8.h"

namespace font {
namespace {

using languagetag::Language;

const Language En = Language::MustParse("en");
const Language Ja = Language::MustParse("ja");
const Language Ar = Language::MustParse("ar");

TEST(MeasureTest, SizesCountWholeCellsAndEighteenPixelLines) {
  struct Case {
    std::string text;
    int64_t scale;
    Language lang;
    std::pair<int64_t, int64_t> want;
  };
  for (const Case& c : {
           Case{"", 1, En, {0, 18}},
           Case{"\n\n", 2, En, {0, 36}},
           Case{"A", 1, En, {6, 18}},
           Case{"A\n\n", 1, En, {6, 18}},
           Case{"AB", 2, En, {24, 36}},
           Case{"AB\nC", 3, En, {36, 108}},
           Case{"e\xCC\x81", 1, En, {6, 18}},           // a combining acute sits on its letter
           Case{"\xE3\x81\x82\xE3\x81\x84", 1, Ja, {24, 18}},  // two kana
           Case{"\xD9\x84\xD8\xA7", 1, Ar, {6, 18}},     // lam and alef make one ligature
       }) {
    EXPECT_EQ(MeasureSizeWithScale(c.scale, c.text, c.lang), c.want) << c.text;
  }
  EXPECT_EQ(MeasureSize("abc", En), MeasureSizeWithScale(1, "abc", En));
}

TEST(MeasureTest, InsertNewLinesBreaksBetweenWordsOrRunes) {
  EXPECT_EQ(InsertNewLines("aa bb  cc", 30, En), "aa bb\ncc");
  EXPECT_EQ(InsertNewLines("  aa   bb ", 100, En), "aa bb");
  // A word wider than the width stands alone, unbroken.
  EXPECT_EQ(InsertNewLines("a abcdefgh b", 30, En), "a\nabcdefgh\nb");
  // In Japanese any two runes may part.
  EXPECT_EQ(InsertNewLines("\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", 24, Ja), "\xE3\x81\x82\xE3\x81\x84\n\xE3\x81\x86");
  // A line feed stays inside its unit, which is measured by its widest line.
  EXPECT_EQ(InsertNewLines("aaaa\nb cc", 30, En), "aaaa\nb cc");
  EXPECT_EQ(InsertNewLines("", 30, En), "");
}

TEST(MeasureTest, TheBoundsCacheServesRepeatsAndEmptiesAtTwoHundredFiftySeven) {
  const auto& face = Face(7, En);  // a face no other test measures with
  MeasureSizeWithScale(7, "repeat", En);
  const int64_t computed = BoundsComputed(face);
  MeasureSizeWithScale(7, "repeat", En);
  EXPECT_EQ(BoundsComputed(face), computed);
  const size_t before = BoundsCacheSize(face);
  for (size_t i = before; i < 256; ++i) BoundString(face, "t" + std::to_string(i));
  EXPECT_EQ(BoundsCacheSize(face), 256u);
  BoundString(face, "repeat");  // a hit changes nothing
  EXPECT_EQ(BoundsCacheSize(face), 256u);
  BoundString(face, "the 257th");
  EXPECT_EQ(BoundsCacheSize(face), 1u);
}

TEST(ShapeTest, ArabicIsShapedAndReorderedForDisplay) {
  // beh beh: initial and final forms, shown right to left.
  EXPECT_EQ(veskel::text::Runes(Shape("\xD8\xA8\xD8\xA8", true)), (std::vector<char32_t>{0xFE90, 0xFE91}));
  // lam alef: one ligature.
  EXPECT_EQ(veskel::text::Runes(Shape("\xD9\x84\xD8\xA7", true)), (std::vector<char32_t>{0xFEFB}));
  // A mark stays after its base: beh fatha beh.
  EXPECT_EQ(veskel::text::Runes(Shape("\xD8\xA8\xD9\x8E\xD8\xA8", true)),
            (std::vector<char32_t>{0xFE90, 0xFE91, 0x064E}));
  // Latin in a right-to-left paragraph keeps its order; lines stay apart.
  EXPECT_EQ(Shape("ab\ncd", true), "ab\ncd");
  EXPECT_EQ(Shape("plain text", false), "plain text");
  EXPECT_EQ(PresentationForms("\xD8\xA8\xD8\xA8", true, En), "\xD8\xA8\xD8\xA8");  // English is never shaped
  EXPECT_EQ(PresentationForms("\xD8\xA8\xD8\xA8", true, Ar), Shape("\xD8\xA8\xD8\xA8", true));
}

TEST(HelpersTest, ValidContentColourRunsAndSplitting) {
  EXPECT_EQ(ToValidContent("a\r\nb\rc\r\n"), "a\nb\rc\n");
  const std::vector<ColorPosition> runs{{0, {1, 1, 1, 1}}, {3, {2, 2, 2, 2}}};
  EXPECT_EQ(ColorAt(runs, 2)->r, 1);
  EXPECT_EQ(ColorAt(runs, 3)->r, 2);
  EXPECT_FALSE(ColorAt({}, 0));
  EXPECT_TRUE(CanRenderFast(575));
  EXPECT_FALSE(CanRenderFast(576));
  auto [line, rest] = SplitByNewLine("ab\ncd");
  EXPECT_EQ(line, "ab");
  EXPECT_EQ(rest, "cd");
  EXPECT_FALSE(SplitByNewLine("ab").second);
  int64_t c, w;
  ASSERT_TRUE(PaletteCell(U'A', &c, &w));
  EXPECT_EQ(c * 6, 6);
  EXPECT_EQ(w * 18, 18);
  ASSERT_TRUE(PaletteCell(0xA0, &c, &w));
  EXPECT_EQ(c * 6, 0);
  EXPECT_EQ(w * 18, 54);
  EXPECT_FALSE(PaletteCell(0x85, &c, &w));
  EXPECT_FALSE(PaletteCell(31, &c, &w));
}

}  // namespace
}  // namespace font
