#include <gtest/gtest.h>

#include "veskel/internal/platform/input.h"
#include "veskel/internal/platform/printable_table.h"

namespace veskel::platform {
namespace {

TEST(PrintableTest, KeepsLettersMarksNumbersPunctuationSymbolsAndTheSpace) {
  struct Case {
    char32_t c;
    bool printable;
  };
  const Case cases[] = {
      {U'a', true},      {U'\u00E9', true},  // é
      {U'\u0301', true},                     // combining acute accent (a mark)
      {U'7', true},      {U'\u0664', true},  // Arabic-Indic four
      {U'!', true},      {U'\u00AB', true},  // «
      {U'$', true},      {U'\u20AC', true},  // €
      {U' ', true},      {U'\U0001F600', true},  // an emoji is a symbol
      {U'\t', false},    {U'\n', false},     {U'\0', false},  {U'\u007F', false},
      {U'\u0085', false}, {U'\u00A0', false},  // no-break space: a space other than U+0020
      {U'\u00AD', false},                     // soft hyphen: a format character
      {U'\u2028', false},                     // line separator
      {U'\u200B', false},                     // zero width space: a format character
      {char32_t{0xD800}, false},               // a surrogate
      {U'\uE000', false},                     // private use
      {U'\U0010FFFF', false},                 // unassigned
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPrintable(c.c), c.printable) << std::hex << static_cast<unsigned>(c.c);
  }
}

TEST(PrintableTest, TheLatin1RangeDropsOnlyControlsTheNoBreakSpaceAndTheSoftHyphen) {
  for (char32_t c = 0; c <= 0xFF; c++) {
    const bool dropped = c <= 0x1F || (c >= 0x7F && c <= 0xA0) || c == 0xAD;
    EXPECT_EQ(IsPrintable(c), !dropped) << std::hex << static_cast<unsigned>(c);
  }
}

// The Windows build classifies with the generated table: it must agree with
// the categories of every code point. On a mismatch, regenerate it with
// veskel_platform_printable_table_gen.
TEST(PrintableTest, TheGeneratedTableAgreesWithEveryCodePoint) {
  int mismatches = 0;
  for (char32_t c = 0; c <= 0x10FFFF; c++) {
    if (InPrintableTable(c) != IsPrintable(c) && ++mismatches <= 5) {
      ADD_FAILURE() << "printable_table.cpp disagrees at U+" << std::hex << static_cast<unsigned>(c);
    }
  }
  EXPECT_EQ(mismatches, 0);
  const std::span<const CodePointRange> ranges = PrintableRanges();
  for (size_t i = 1; i < ranges.size(); i++) {
    EXPECT_GT(ranges[i].First, ranges[i - 1].Last + 1) << "ranges " << i - 1 << " and " << i << " touch";
  }
}

}  // namespace
}  // namespace veskel::platform
