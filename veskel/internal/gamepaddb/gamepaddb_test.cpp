/*
 * Checks the parser and the queries through the public functions, with a fake pad whose raw state
 * each test sets by hand. Some tests load the embedded texts, others short lines made to hit one
 * rule each. All of them share the process-wide database, so each test that queries it first
 * resets it or runs LoadEmbedded, which does so itself.
 */
#include "veskel/internal/gamepaddb/gamepaddb.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/fatal.h"

namespace veskel::gamepaddb {
namespace {

// Holds only the controls a test has set; all others read as 0, false or HatCentered, as
// GamepadState demands for out-of-range indices.
struct Pad : GamepadState {
  std::map<int, double> axes;
  std::map<int, bool> buttons;
  std::map<int, int> hats;
  double Axis(int i) const override { return axes.contains(i) ? axes.at(i) : 0; }
  bool Button(int i) const override { return buttons.contains(i) && buttons.at(i); }
  int Hat(int i) const override { return hats.contains(i) ? hats.at(i) : HatCentered; }
};

class GamepaddbTest : public testing::Test {
 protected:
  // Clears what earlier tests stored and fixes the platform, so results do not depend on the build
  // or the test order.
  void SetUp() override { Reset(PlatformWindows); }
  void Load(std::string_view text) {
    auto loaded = Update(text);
    // A failed ASSERT only leaves Load; the calling test runs on and its own checks then fail too.
    ASSERT_TRUE(loaded.has_value()) << loaded.error().Message();
  }
  // Gives "" when the text loads, so comparing with a message also catches a text that was wrongly
  // accepted.
  std::string LoadError(std::string_view text) {
    auto loaded = Update(text);
    return loaded ? "" : loaded.error().Message();
  }
};

constexpr std::string_view kPS4 = "030000004c050000c405000000000000";

TEST_F(GamepaddbTest, ThePS4LineOfTheCollection) {
  Load(DatabaseText());
  EXPECT_EQ(Name(kPS4), "PS4 Controller");
  Pad pad;
  pad.buttons[1] = true;
  EXPECT_TRUE(IsButtonPressed(kPS4, StandardButtonRightBottom, pad));
  EXPECT_FALSE(IsButtonPressed(kPS4, StandardButtonRightLeft, pad));
  // Assigning the whole map also releases raw button 1.
  pad.buttons = {{0, true}};
  EXPECT_TRUE(IsButtonPressed(kPS4, StandardButtonRightLeft, pad));

  // lefttrigger:a3 presses once raw axis 3 rises above 2 * 30/255 - 1.
  pad.axes[3] = -0.7648;
  // (-0.7648 + 1) / 2 = 0.1176 lies just below 30/255 = 0.11765, and -0.7646 gives 0.1177, just
  // above it.
  EXPECT_FALSE(IsButtonPressed(kPS4, StandardButtonFrontBottomLeft, pad));
  pad.axes[3] = -0.7646;
  EXPECT_TRUE(IsButtonPressed(kPS4, StandardButtonFrontBottomLeft, pad));

  for (double v : {-1.0, -0.25, 0.0, 0.75, 1.0}) {
    pad.axes[5] = v;
    // Exact equality holds because a plain axis has scale 1 and offset 0, which leaves the value
    // unchanged.
    EXPECT_EQ(AxisValue(kPS4, StandardAxisRightStickVertical, pad), v);
  }
}

// The collection's PS5 line for Windows: face buttons, triggers on raw
// axes 3 and 4, the right stick's vertical on raw axis 5, the guide button.
TEST_F(GamepaddbTest, ThePS5LineOfTheCollectionMapsOnWindows) {
  Load(DatabaseText());
  constexpr std::string_view ps5 = "030000004c050000e60c000000000000";
  EXPECT_EQ(Name(ps5), "PS5 Controller");
  ASSERT_TRUE(HasStandardLayoutMapping(ps5));
  struct Case {
    int raw;
    StandardButton button;
  } buttons[] = {{1, StandardButtonRightBottom},  {2, StandardButtonRightRight}, {0, StandardButtonRightLeft},
                 {3, StandardButtonRightTop},     {8, StandardButtonCenterLeft}, {9, StandardButtonCenterRight},
                 {12, StandardButtonCenterCenter}};
  // Presses one raw button at a time and checks all the listed standard buttons, so a swapped or
  // doubly mapped button fails as well as a missing one.
  for (const auto& c : buttons) {
    Pad pad;
    pad.buttons[c.raw] = true;
    for (const auto& other : buttons) {
      EXPECT_EQ(IsButtonPressed(ps5, other.button, pad), other.raw == c.raw) << "raw " << c.raw << " standard "
                                                                              << other.button;
    }
  }
  // The triggers rest at -1.
  Pad pad;
  // Both triggers are set on purpose: an axis left out of the fake pad reads 0, which is half way
  // and counts as pressed.
  pad.axes[3] = 1;
  pad.axes[4] = -1;
  EXPECT_TRUE(IsButtonPressed(ps5, StandardButtonFrontBottomLeft, pad));
  EXPECT_FALSE(IsButtonPressed(ps5, StandardButtonFrontBottomRight, pad));
  pad.axes[5] = -0.25;
  EXPECT_EQ(AxisValue(ps5, StandardAxisRightStickVertical, pad), -0.25);
  pad.hats[0] = HatDown;
  EXPECT_TRUE(IsButtonPressed(ps5, StandardButtonLeftBottom, pad));
}

// The embedded collection is the whole edition kept in this folder: its
// five platform sections with all their lines, each line ending in its
// section's platform element.
TEST(GamepaddbEmbedded, TheCollectionHasEverySectionWhole) {
  std::string_view text = DatabaseText();
  EXPECT_TRUE(text.starts_with("# Game Controller DB for SDL in 2.0.16 format\n"));
  EXPECT_EQ(text.find('\r'), std::string_view::npos);
  std::map<std::string, int> lines;
  std::string section;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string_view::npos) << "every line ends in a line feed";
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // Each "# " line starts a new section, the title line included. The title gets no count of its
    // own unless mapping lines follow it directly.
    if (line.starts_with("# ")) {
      section = std::string(line.substr(2));
    } else if (!line.empty()) {
      // Ties each line to the heading above it, so a line that slipped into another section fails
      // here.
      EXPECT_TRUE(line.ends_with(",platform:" + section + ",")) << section << ": " << line;
      ++lines[section];
    }
  }
  // Comparing whole maps also catches a missing section or an unexpected extra one.
  EXPECT_EQ(lines, (std::map<std::string, int>{
                       {"Windows", 866}, {"Mac OS X", 317}, {"Linux", 734}, {"Android", 299}, {"iOS", 42}}));
}

TEST_F(GamepaddbTest, HalfAxesReversedAxesAndHats) {
  // One line covers the element forms. The two triggers share raw axis 2, one on each half, and
  // leftx and lefty share raw axis 4 in the same way.
  Load("g1,Pad,righttrigger:-a2,lefttrigger:+a2,righty:a3~,leftx:+a4~,lefty:-a4~,dpup:h0.1,dpleft:h0.8,rightx:h0.2,platform:Windows,");
  Pad pad;
  struct Case {
    double raw;
    // At raw -1, "-a2" gives 1 and is pressed, while "+a2" gives -3, clamped to -1, and is not. At
    // raw 0 both give -1, so neither trigger is pressed at the centre.
    bool right, left;
  } triggers[] = {{-1, true, false}, {0, false, false}, {1, false, true}};
  for (const auto& c : triggers) {
    pad.axes[2] = c.raw;
    EXPECT_EQ(IsButtonPressed("g1", StandardButtonFrontBottomRight, pad), c.right) << c.raw;
    EXPECT_EQ(IsButtonPressed("g1", StandardButtonFrontBottomLeft, pad), c.left) << c.raw;
  }
  pad.axes[3] = 0.5;
  // "a3~" has scale -1 and offset 0, so 0.5 becomes -0.5.
  EXPECT_EQ(AxisValue("g1", StandardAxisRightStickVertical, pad), -0.5);
  // +a4~ maps 0 ... +1 onto +1 ... -1; -a4~ maps 0 ... -1 onto +1 ... -1.
  struct Half {
    double raw, plus_reversed, minus_reversed;
  } halves[] = {{0, 1, 1}, {0.5, 0, 1}, {1, -1, 1}, {-0.5, 1, 0}, {-1, 1, -1}};
  // At raw 0.5, "+a4~" gives -2 * 0.5 + 1 = 0, and "-a4~" gives 2 * 0.5 + 1 = 2, clamped to 1. On
  // its unused side a reversed half stays at +1.
  for (const auto& h : halves) {
    pad.axes[4] = h.raw;
    EXPECT_EQ(AxisValue("g1", StandardAxisLeftStickHorizontal, pad), h.plus_reversed) << h.raw;
    EXPECT_EQ(AxisValue("g1", StandardAxisLeftStickVertical, pad), h.minus_reversed) << h.raw;
  }

  // A diagonal sets two bits, 8 | 1 = 9, and each direction tests its own bit, so both buttons are
  // pressed at once.
  pad.hats[0] = HatLeft | HatUp;
  EXPECT_TRUE(IsButtonPressed("g1", StandardButtonLeftTop, pad));
  EXPECT_TRUE(IsButtonPressed("g1", StandardButtonLeftLeft, pad));
  // The line has no dpright element, so this slot is empty; the hat's right bit feeds rightx
  // instead.
  EXPECT_FALSE(IsButtonPressed("g1", StandardButtonLeftRight, pad));
  // 9 & 2 is 0, and a hat that is not in the mapped direction gives the low end of an axis, not 0.
  EXPECT_EQ(AxisValue("g1", StandardAxisRightStickHorizontal, pad), -1);
  pad.hats[0] = HatRight;
  EXPECT_EQ(AxisValue("g1", StandardAxisRightStickHorizontal, pad), 1);
  EXPECT_FALSE(IsButtonPressed("g1", StandardButtonRightTop, pad)) << "unmapped";
  EXPECT_EQ(AxisValue("g2", StandardAxisLeftStickVertical, pad), 0) << "unknown GUID";
}

TEST_F(GamepaddbTest, XInputTriggerBytes) {
  Load(AdditionalGLFWGamepads());
  Pad pad;
  std::string id = "78696e70757401000000000000000000";
  struct Case {
    int byte;
    bool pressed;
  } cases[] = {{0, false}, {29, false}, {31, true}, {255, true}};
  for (const auto& c : cases) {
    // Turns a trigger byte 0 ... 255 into an axis value -1 ... +1. IsButtonPressed undoes this to
    // byte / 255, so 29 lies below the threshold of 30/255 and 31 above it.
    pad.axes[4] = c.byte / 127.5 - 1;
    EXPECT_EQ(IsButtonPressed(id, StandardButtonFrontBottomLeft, pad), c.pressed) << c.byte;
  }
  // The XInput lines use raw buttons 0 to 9 and have no guide key, so no raw button can press the
  // centre one.
  pad.buttons[12] = true;
  EXPECT_FALSE(IsButtonPressed(id, StandardButtonCenterCenter, pad)) << "no guide button";
}

TEST_F(GamepaddbTest, TheXInputLinesAreExact) {
  std::string_view text = AdditionalGLFWGamepads();
  // One leading line feed, seven lines with 265 bytes each besides the name, and 157 bytes of
  // names: 1 + 1855 + 157 = 2013.
  EXPECT_EQ(text.size(), 2013u);
  // The search starts at 1 to step over the leading line feed, so the piece compared is that line
  // feed plus the first full line.
  EXPECT_EQ(text.substr(0, text.find('\n', 1) + 1),
            "\n78696e70757401000000000000000000,XInput Gamepad (GLFW),platform:Windows,a:b0,b:b1,x:b2,y:b3,"
            "leftshoulder:b4,rightshoulder:b5,back:b6,start:b7,leftstick:b8,rightstick:b9,leftx:a0,lefty:a1,"
            "rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,\n");
}

TEST_F(GamepaddbTest, OneBadElementRejectsTheWholeText) {
  struct Case {
    // The Linux case fails under Windows because its bad hat comes before the platform element.
    // The misc1 case shows that values of keys that are not stored are checked too.
    std::string text, error;
  } cases[] = {
      {"g1,Pad,a:x3,platform:Windows,", "gamepaddb: unepxected mapping: x3"},
      {"g1,Pad,dpup:h0,platform:Linux,", "gamepaddb: unexpected hat: h0"},
      {"g1,Pad,platform:Amiga,", "gamepaddb: unexpected platform: Amiga"},
      {"g1,Pad,misc1:z,platform:Windows,", "gamepaddb: unepxected mapping: z"},
      {"g1,Pad,a:b-1,", "gamepaddb: invalid number \"-1\" in b-1"},
      {"g1,Pad,a:b99999999999,", "gamepaddb: number \"99999999999\" out of range in b99999999999"},
      {"g1,Pad,a:h1.x,", "gamepaddb: invalid number \"x\" in h1.x"},
      {"g1,Pad,a:a,", "gamepaddb: invalid number \"\" in a"},
      {"g1", "gamepaddb: a mapping line needs a GUID and a name: g1"},
      {"g1,Pad,a", "gamepaddb: an element needs a key: a"},
  };
  for (const auto& c : cases) {
    // Needed for each case, so that an empty name for g0 cannot come from, or be hidden by, an
    // earlier one.
    Reset(PlatformWindows);
    // The good line comes first and has already parsed when the bad one fails, which shows that
    // lines are held back until the end.
    EXPECT_EQ(LoadError("g0,Good,a:b0,platform:Windows,\n" + c.text), c.error);
    EXPECT_EQ(Name("g0"), "") << "nothing of a failed text is stored: " << c.text;
  }
}

TEST_F(GamepaddbTest, WhichLinesAreStored) {
  // Each line tests one rule of ParseLine. The two spaces before g1 are trimmed, the g3 line does
  // without a trailing comma, and the last line without a line feed.
  Load("# comment\n\n"
       "  g1,Other platform,a:b0,platform:Linux,\n"
       "g2,Empty platform,a:b0,platform:,\n"
       "g3,No platform,a:b0\n"
       "g4,Only a name,platform:Windows,\n"
       "g5,Ignored keys only,paddle1:b3,+leftx:a1,platform:Windows,\n"
       "g6,First,a:b0,platform:Windows,\n"
       "g6,Second,b:b0,platform:Windows,");
  EXPECT_EQ(Name("g1"), "");
  EXPECT_TRUE(HasStandardLayoutMapping("g2"));
  EXPECT_TRUE(HasStandardLayoutMapping("g3"));
  EXPECT_EQ(Name("g4"), "Only a name");
  // The line is stored with its name, yet no table was created for it.
  EXPECT_FALSE(HasStandardLayoutMapping("g4"));
  // "+leftx" is not the key "leftx": keys are compared whole, so a sign before the key makes the
  // element one that is dropped.
  EXPECT_FALSE(HasStandardLayoutMapping("g5"));
  Pad pad;
  pad.buttons[0] = true;
  EXPECT_EQ(Name("g6"), "Second");
  EXPECT_FALSE(IsButtonPressed("g6", StandardButtonRightBottom, pad)) << "the later line replaces all of the earlier";
  EXPECT_TRUE(IsButtonPressed("g6", StandardButtonRightRight, pad));

  // Loaded without a Reset in between, so this checks replacement across two calls of Update. With
  // no platform element the line is kept on any platform.
  Load("g6,From a later text,x:b0,");
  EXPECT_EQ(Name("g6"), "From a later text");
}

TEST(GamepaddbEmbedded, TheCollectionLoadsOnEveryPlatformAndXInputReplacesItsLine) {
  // Platform elements end the collection's lines, so each round parses the elements of foreign
  // lines as well before dropping them.
  for (Platform p : {PlatformWindows, PlatformMacOS, PlatformUnix, PlatformAndroid, PlatformIOS}) {
    Reset(p);
    auto loaded = Update(DatabaseText());
    EXPECT_TRUE(loaded.has_value()) << p << ": " << loaded.error().Message();
  }
  Reset(PlatformWindows);
  ASSERT_TRUE(Update(DatabaseText()).has_value());
  ASSERT_TRUE(Update(AdditionalGLFWGamepads()).has_value());
  EXPECT_EQ(Name("78696e70757403000000000000000000"), "XInput Arcade Stick (GLFW)");
  // Stored under the literal id "xinput", which none of the added lines uses, so it outlives their
  // load.
  EXPECT_EQ(Name("xinput"), "XInput Controller");

  // The XInput lines are Windows lines: the Linux build keeps its own.
  LoadEmbedded();
  EXPECT_EQ(Name("78696e70757408000000000000000000"),
            BuildPlatform() == PlatformWindows ? "XInput Drum Kit (GLFW)" : "");
  EXPECT_EQ(Name("xinput"), "XInput Controller");
}

}  // namespace
}  // namespace veskel::gamepaddb
