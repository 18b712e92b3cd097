/*
 * Checks the key name tables against fixed numbers, in both directions, and then by a round trip
 * over the whole range.
 */
#include "veskel/internal/input/keys.h"

#include <gtest/gtest.h>

namespace veskel::input {
namespace {

TEST(KeysTest, NamesFollowTheNumbering) {
  struct Case {
    Key key;
    std::string_view name;
  };
  // The numbers sit mostly at the edges of runs of names, where a missing or misplaced entry shows
  // as a shift; 109 and -1 lie just outside the valid range.
  const Case cases[] = {
      {0, "A"},           {25, "Z"},     {26, "AltLeft"},    {31, "ArrowUp"}, {43, "Digit0"},  {52, "Digit9"},
      {57, "F1"},         {66, "F10"},   {68, "F12"},        {75, "Numpad0"}, {88, "NumpadEnter"},
      {104, "Tab"},       {105, "Alt"},  {108, "Meta"},      {109, ""},       {-1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyName(c.key), c.name) << c.key;
}

TEST(KeysTest, NameLookupIgnoresCaseAndKnowsTheOlderNames) {
  struct Case {
    std::string_view name;
    std::optional<Key> key;
  };
  const Case cases[] = {
      {"ArrowUp", 31},     {"ARROWUP", 31},   {"up", 31},        {"kpenter", 88},  {"numpadenter", 88},
      {"F12", 68},         {"f12", 68},       {"0", 43},         {"9", 52},        {"apostrophe", 97},
      {"graveaccent", 32}, {"kp0", 75},       {"menu", 39},      {"leftbracket", 35}, {"Shift", 107},
      {"meta", 108},       {"F13", std::nullopt}, {"", std::nullopt}, {"Arrow Up", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyNameToKeyCode(c.name), c.key) << c.name;
}

TEST(KeysTest, EveryNameLeadsBackToItsKey) {
  // The lookup returns the first match, so this also fails when two names differ only in case: the
  // higher key would lead back to the lower one.
  for (Key key = 0; key <= KeyMax; key++) EXPECT_EQ(KeyNameToKeyCode(KeyName(key)), key) << key;
}

}  // namespace
}  // namespace veskel::input
