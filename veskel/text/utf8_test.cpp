/*
 * Checks decoding through Runes, including malformed input, and that AppendRune's output decodes
 * to the same runes.
 */
#include "veskel/text/utf8.h"

#include <gtest/gtest.h>

namespace veskel::text {
namespace {

TEST(UTF8Test, DecodesAndReplacesInvalidBytesOneByOne) {
  struct Case {
    std::string in;
    std::vector<char32_t> want;
  };
  for (const Case& c : {
           // One rune of each encoded length, one to four bytes. In the case after it the literal
           // is split so that the a is not read as a further hex digit of the escape.
           Case{"A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", {U'A', 0xE9, 0x4E2D, 0x1F600}},
           Case{"\xFF" "a", {RuneError, U'a'}},
           Case{"\xE4\xB8", {RuneError, RuneError}},          // cut at the end
           Case{"\xC0\xAF", {RuneError, RuneError}},          // overlong
           Case{"\xED\xA0\x80", {RuneError, RuneError, RuneError}},  // a surrogate
           Case{"", {}},
       }) {
    EXPECT_EQ(Runes(c.in), c.want) << c.in;
  }
}

TEST(UTF8Test, AppendRuneRoundTrips) {
  std::string s;
  // Again one rune for each length from one to four bytes.
  for (char32_t r : {U'A', char32_t{0xE9}, char32_t{0xFEFB}, char32_t{0x1F600}}) AppendRune(s, r);
  EXPECT_EQ(Runes(s), (std::vector<char32_t>{U'A', 0xE9, 0xFEFB, 0x1F600}));
}

}  // namespace
}  // namespace veskel::text
