/*
 * Checks key names in both directions, older aliases and fixed key numbers.
 */
#include "veskel/input.h"

#include <gtest/gtest.h>


namespace veskel {
namespace {

TEST(KeyTest, NamesAndOlderNames) {
  EXPECT_EQ(String(KeyNumpadEnter), "NumpadEnter");
  EXPECT_EQ(String(static_cast<Key>(108)), "Meta");
  // One past KeyMax, so no key: the name is empty rather than an error.
  EXPECT_EQ(String(static_cast<Key>(109)), "");
  EXPECT_EQ(KeyNameToKeyCode("ARROWUP"), KeyArrowUp);
  EXPECT_EQ(KeyNameToKeyCode("up"), KeyUp);
  EXPECT_EQ(KeyNameToKeyCode("kpenter"), KeyKPEnter);
  EXPECT_EQ(KeyNameToKeyCode("F13"), std::nullopt);
  EXPECT_EQ(KeyKP9, KeyNumpad9);
  EXPECT_EQ(KeyGraveAccent, KeyBackquote);
  EXPECT_EQ(Key9, 52);
  EXPECT_EQ(KeyMax, 108);
}

}  // namespace
}  // namespace veskel
