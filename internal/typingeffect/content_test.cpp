// The layout of a parsed text: what is drawn, where typing ends, and how
// offsets of the parsed text map onto the drawn one.
#include "internal/typingeffect/content.h"

#include <gtest/gtest.h>

namespace typingeffect::detail {
namespace {

TEST(ContentTest, PausesAreRemovedAndTheEndMarkCutsTheText) {
  struct Case {
    std::string content;
    std::string visible;
    int64_t lastIndex;
    bool forceQuit;
  };
  for (const Case& c : {
           Case{"a\\.b\\|c\\^d\\.", "abc", 7, true},
           Case{"plain", "plain", 5, false},
           Case{"\\\\.", "\\", 3, false},       // a backslash, then a pause
           Case{"ab\\", "ab\\", 3, false},      // a lone backslash at the end
           Case{"a\\\\^", "a\\", 2, true},      // the end mark found first
           Case{"\\^", "", 0, true},
       }) {
    SCOPED_TRACE(c.content);
    const Layout layout = LayOut(c.content);
    EXPECT_EQ(layout.Visible, c.visible);
    EXPECT_EQ(layout.LastIndex, c.lastIndex);
    EXPECT_EQ(layout.ForceQuit, c.forceQuit);
  }
}

TEST(ContentTest, OffsetsOfTheParsedTextBecomeOffsetsOfTheVisibleText) {
  const std::string content = "\xC3\xA9\\.x\\|y";  // é, pause, x, pause, y
  const int64_t last = static_cast<int64_t>(content.size());
  EXPECT_EQ(VisibleOffset(content, 0, last), 0);
  EXPECT_EQ(VisibleOffset(content, 2, last), 2);
  EXPECT_EQ(VisibleOffset(content, 3, last), 2) << "a pause cut by the offset counts as removed";
  EXPECT_EQ(VisibleOffset(content, 5, last), 3);
  EXPECT_EQ(VisibleOffset(content, 8, last), 4);
  EXPECT_EQ(CharacterOffset(content, 1), 2);
  EXPECT_EQ(CharacterOffset(content, 4), 5);
  EXPECT_EQ(CharacterOffset(content, 99), 8);
}

TEST(ContentTest, ACharacterIsAValidSequenceOrOneByteAndNeverReachesPastTheEnd) {
  const std::string text = "a\xE3\x81\xFF\xE6\x97\xA5";
  EXPECT_EQ(CharacterCount(text), 5);  // a, E3 and 81 (a cut sequence), FF, 日
  EXPECT_EQ(CharacterLength(text, 1), 1u);
  EXPECT_EQ(CharacterLength(text, 4), 3u);
  EXPECT_EQ(CharacterLength(std::string_view(text).substr(0, 6), 4), 1u) << "cut by the end";
  EXPECT_EQ(CharacterOffset(text, 4), 4);
}

}  // namespace
}  // namespace typingeffect::detail
