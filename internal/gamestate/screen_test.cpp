// The screen's fades, flood test and shake, its fade drawn through the real
// image layers, and its saved form against python3-msgpack's bytes
// (testdata/screen_forms.py).
#include "internal/gamestate/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace gamestate {
namespace {

// The alpha of the fade's fill, -1 when nothing is drawn.
int FillAlpha(const Screen& screen) {
  const std::optional<FadeColor> fill = screen.FadeFill();
  // An alpha is 0 to 255, so -1 tells "no fill" apart from a fill that is fully transparent.
  return fill ? fill->A : -1;
}

TEST(ScreenTest, AFadeOutCoversLinearlyAndStaysCoveredUntilAFadeIn) {
  Screen screen;
  screen.SetFadeColor({65535, 65535, 65535, 65535});
  screen.FadeOut(30);
  EXPECT_EQ(FillAlpha(screen), -1) << "nothing in the frame it starts";
  EXPECT_TRUE(screen.IsFading());
  // 255 x (1 - left / 30), truncated.
  const std::vector<std::pair<int, int>> alphas = {{1, 8}, {15, 127}, {29, 246}, {30, 255}, {45, 255}};
  // The counter lives outside the loop: each case goes on from the one before, so the ticks in the
  // table must ascend.
  int ticks = 0;
  for (const auto& [tick, alpha] : alphas) {
    for (; ticks < tick; ++ticks) screen.Update();
    EXPECT_EQ(FillAlpha(screen), alpha) << "after " << tick << " updates";
  }
  EXPECT_TRUE(screen.IsFadedOut());
  EXPECT_FALSE(screen.IsFading());
  EXPECT_EQ(screen.FadeFill(), (FadeColor{255, 255, 255, 255}));

  screen.FadeIn(30);
  EXPECT_FALSE(screen.IsFadedOut());
  // The share now falls with the ticks left: 255 x 29 / 30 is 246 after one update and 255 x 1 /
  // 30 is 8 after 29. At 0 left there is no fill at all, hence -1 and not 0.
  const std::vector<std::pair<int, int>> uncovering = {{0, 255}, {1, 246}, {15, 127}, {29, 8}, {30, -1}};
  ticks = 0;
  for (const auto& [tick, alpha] : uncovering) {
    for (; ticks < tick; ++ticks) screen.Update();
    EXPECT_EQ(FillAlpha(screen), alpha) << "fade-in, after " << tick << " updates";
  }
}

TEST(ScreenTest, AFadeScalesTheColoursOwnAlphaAndTheFadeOutCounts) {
  Screen screen;
  // Only the high byte of each component stays, so the low bytes here must vanish: 0x12ff gives
  // 0x12, and the alpha 0x80ff gives 0x80, which is 128.
  screen.SetFadeColor({0x12ff, 0x3400, 0x5678, 0x80ff});
  screen.FadeIn(30);
  for (int i = 0; i < 15; ++i) screen.Update();
  EXPECT_EQ(screen.FadeFill(), (FadeColor{0x12, 0x34, 0x56, 64})) << "half of 128";
  screen.FadeOut(10);
  screen.Update();
  // One of ten ticks has passed, and 128 x 1 / 10 truncates to 12. The unfinished fade-in, with 14
  // of 30 ticks left, would have given 59.
  EXPECT_EQ(FillAlpha(screen), 12) << "the fade-out's 1/10 of 128, not the fade-in's share";
}

TEST(ScreenTest, SavedCountsBeyondTheirMaximumCoverNoMoreThanTheColour) {
  easymsgpack::Writer writer;
  writer.WriteMapHeader(3);
  writer.WriteString("fadeInCount");
  // 50 ticks left of a maximum of 0 can come only from a saved form. The share must neither divide
  // by zero nor exceed 1, so the colour's own alpha of 200 is the result.
  writer.WriteInt(50);
  writer.WriteString("fadeInMaxCount");
  writer.WriteInt(0);
  writer.WriteString("fadeColor");
  writer.WriteArrayHeader(4);
  for (int c : {10, 20, 30, 200}) writer.WriteInt(c);
  easymsgpack::Reader reader(writer.bytes());
  Screen screen;
  ASSERT_TRUE(screen.DecodeMsgpack(reader));
  EXPECT_EQ(screen.FadeFill(), (FadeColor{10, 20, 30, 200}));
}

TEST(ScreenTest, FloodedWhenFadedOutOrWhenEveryColourChannelIsFull) {
  struct Case {
    double red, green, blue, gray;
    bool flooded;
  };
  // Either end of the range counts as full, and the signs may differ between channels, as in the
  // third case. Gray has no say: 1 alone does not flood, and 0.5 does not prevent it.
  for (const Case& c : {Case{-1, -1, -1, 0, true}, Case{1, 1, 1, 0, true}, Case{1, -1, 1, 0.5, true},
                        Case{1, 1, 0, 0, false}, Case{0.99, 1, 1, 0, false}, Case{0, 0, 0, 1, false}}) {
    Screen screen;
    // A time of 0 applies the tint at once, so the check needs no Update first.
    screen.StartTint(0, "", c.red, c.green, c.blue, c.gray);
    EXPECT_EQ(screen.IsFlooded(), c.flooded) << c.red << " " << c.green << " " << c.blue;
  }
  Screen covered;
  // Even a fade of one tick covers nothing until its update has run.
  covered.FadeOut(1);
  EXPECT_FALSE(covered.IsFlooded());
  covered.Update();
  EXPECT_TRUE(covered.IsFlooded());
}

TEST(ScreenTest, TheTintMovesOverItsTicks) {
  Screen screen;
  screen.StartTint(4, "linear", -1, 0, 0, 0);
  EXPECT_TRUE(screen.IsChangingTint());
  for (int i = 0; i < 4; ++i) screen.Update();
  EXPECT_FALSE(screen.IsChangingTint());
  // The comparison is exact: the last tick must land on the target itself, not on a rounded value
  // near it.
  EXPECT_EQ(screen.Tint().Current()[0], -1);
}

TEST(ScreenTest, AShakeOfPowerTwoAndSpeedFiveRunsATriangleBetweenMinusAndPlusFour) {
  Screen screen;
  // With power 2 the wave peaks at 4, twice the power, and repeats after 16, eight times the
  // power. The count of 17 runs one full period and one step of the next.
  screen.StartShaking(2, 5, 17, "horizontal");
  EXPECT_TRUE(screen.IsShaking());
  // t = 1, 2, ...: (2 * 5 * t) / 10 = t, folded into a triangle of period 16.
  const std::vector<int64_t> wave = {1, 2, 3, 4, 3, 2, 1, 0, -1, -2, -3, -4, -3, -2, -1, 0, 1};
  for (size_t t = 0; t < wave.size(); ++t) {
    // The offset is read before the update, so the first sample is already t = 1 and the 17th
    // update ends the shake.
    EXPECT_EQ(screen.ShakeOffset(), (character::Point{wave[t], 0})) << "t = " << t + 1;
    screen.Update();
  }
  EXPECT_FALSE(screen.IsShaking());
  EXPECT_EQ(screen.ShakeOffset(), (character::Point{0, 0})) << "the shake has ended";

  screen.StartShaking(2, 5, 3, "vertical");
  EXPECT_EQ(screen.ShakeOffset(), (character::Point{0, 1}));
  screen.StopShaking();
  EXPECT_EQ(screen.ShakeOffset(), (character::Point{0, 0}));
  // Stopping also puts the direction back to "horizontal", though this shake was vertical.
  EXPECT_EQ(screen.State().ShakeDirection, "horizontal");
}

TEST(ScreenTest, AnEndlessShakeStartsOverWhenItsCountRunsOut) {
  Screen screen;
  // A count of 0 asks for a shake without end, which is stored as EndlessShake in both the count
  // and the maximum.
  screen.StartShaking(2, 5, 0, "horizontal");
  EXPECT_EQ(screen.State().ShakeCount, EndlessShake);
  EXPECT_EQ(screen.State().ShakeMaxCount, EndlessShake);
  screen.Update();
  EXPECT_EQ(screen.ShakeOffset(), (character::Point{2, 0})) << "t = 2";

  // A saved endless shake whose count has run out.
  easymsgpack::Writer writer;
  writer.WriteMapHeader(4);
  // The direction is left out of the form; the offset expected below is along x because a new
  // screen's direction is "horizontal".
  for (const auto& [key, value] : {std::pair<const char*, int64_t>{"shakeCount", 0},
                                   {"shakeMaxCount", EndlessShake}, {"shakePower", 2}, {"shakeSpeed", 5}}) {
    writer.WriteString(key);
    writer.WriteInt(value);
  }
  easymsgpack::Reader reader(writer.bytes());
  Screen restarted;
  ASSERT_TRUE(restarted.DecodeMsgpack(reader));
  // No Update is called after the read, so the refilled count must show by the time the offset is
  // asked.
  EXPECT_EQ(restarted.ShakeOffset(), (character::Point{1, 0})) << "t = 1 again";
  EXPECT_EQ(restarted.State().ShakeCount, EndlessShake);
}

TEST(ScreenTest, ExtremeShakesWrapInsteadOfOverflowing) {
  struct Case {
    int64_t power, speed;
  };
  // Eight times INT64_MIN or 2^61 wraps to 0, a period that must not be divided by, while
  // INT64_MAX and -2 give a negative one. The loop expects no values; it passes when nothing
  // traps.
  for (const Case& c : {Case{INT64_MAX, INT64_MAX}, Case{INT64_MIN, 3}, Case{int64_t{1} << 61, 7}, Case{-2, 5}}) {
    Screen screen;
    screen.StartShaking(c.power, c.speed, 0, "horizontal");
    for (int i = 0; i < 3; ++i) {
      (void)screen.ShakeOffset();
      screen.Update();
    }
  }
  Screen zero;
  zero.StartShaking(int64_t{1} << 61, 7, 0, "horizontal");
  EXPECT_EQ(zero.ShakeOffset(), (character::Point{0, 0})) << "8 x power wraps to 0";
}

TEST(ScreenTest, DrawFillsTheWholeImageWithTheFadesColour) {
  veskel::glframe::Frame frame;
  auto image = veskel::NewImage(6, 4);
  image->Fill({65535, 0, 0, 65535});
  Screen screen;
  screen.SetFadeColor({0, 0, 65535, 65535});
  screen.Draw(*image);
  // Setting a colour does not start a fade, so the red image must come through unchanged.
  EXPECT_EQ(image->At(5, 3), (veskel::RGBA{255, 0, 0, 255})) << "no fade, nothing drawn";
  screen.FadeIn(2);
  screen.Update();
  screen.Draw(*image);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{5, 3}, std::pair{2, 1}}) {
    const veskel::RGBA p = image->At(x, y);
    // One of two ticks is left, so the blue fill has alpha 127 (255 / 2, truncated) and about 128
    // of the red remains. The tolerance of 1 leaves room for the blend's rounding; the opposite
    // corners show that the whole image is covered.
    EXPECT_NEAR(p.R, 128, 1) << x << "," << y;
    EXPECT_EQ(p.G, 0);
    EXPECT_NEAR(p.B, 127, 1);
    EXPECT_EQ(p.A, 255);
  }
}

// The state that testdata/screen_forms.py packs as its first form.
Screen Busy() {
  Screen screen;
  screen.StartTint(30, "easeIn", -1, 0.5, 0.25, 1);
  screen.SetFadeColor({65535, 0x80ff, 0x0100, 65535});
  screen.FadeOut(30);
  screen.StartShaking(2, 5, 0, "vertical");
  // Ten updates stop everything midway: the fade-out has 20 of 30 ticks left, the tint is a third
  // through, and the shake's count is 10 below EndlessShake.
  for (int i = 0; i < 10; ++i) screen.Update();
  return screen;
}

TEST(ScreenSavedFormTest, WritesWhatPythonPacks) {
  easymsgpack::Writer writer;
  // The test file is one array of two forms, the busy screen and a new one. Comparing bytes also
  // pins the order in which the keys are written.
  writer.WriteArrayHeader(2);
  ASSERT_TRUE(Busy().EncodeMsgpack(writer));
  ASSERT_TRUE(Screen().EncodeMsgpack(writer));
  EXPECT_EQ(writer.bytes(), base::ReadTestFile("testdata/screen_written.msgpack"));
}

TEST(ScreenSavedFormTest, ReadsKeysInAnyOrderPassesOverABadColourAndRefusesUnknownKeys) {
  const std::string bytes = base::ReadTestFile("testdata/screen_read_back.msgpack");
  easymsgpack::Reader reader(bytes);
  // The three forms follow one another in the same reader, so each read must consume exactly its
  // own form for the next to start in the right place.
  ASSERT_EQ(*reader.ReadArrayLen(), 3);

  Screen reversed;
  ASSERT_TRUE(reversed.DecodeMsgpack(reader));
  const Screen::Saved& s = reversed.State();
  EXPECT_EQ(s.ShakeDirection, "vertical");
  EXPECT_EQ(s.ShakeSpeed, 5);
  EXPECT_EQ(s.ShakePower, 2);
  EXPECT_EQ(s.ShakeMaxCount, EndlessShake);
  // EndlessShake, 2147483647, less the ten updates.
  EXPECT_EQ(s.ShakeCount, 2147483637);
  EXPECT_EQ(s.FadeColor, (FadeColor{255, 128, 1, 255}));
  EXPECT_FALSE(s.FadedOut);
  EXPECT_EQ(s.FadeOutMaxCount, 30);
  EXPECT_EQ(s.FadeOutCount, 20);
  EXPECT_EQ(s.FadeInMaxCount, 0);
  EXPECT_EQ(s.FadeInCount, 0);
  EXPECT_EQ(s.Tint, Busy().Tint());
  // 20 of 30 ticks are left, so the alpha is 255 x (1 - 20 / 30) = 85.
  EXPECT_EQ(FillAlpha(reversed), 85) << "a third covered";

  Screen kept;
  // Four different components, so that a partly replaced colour would be noticed.
  kept.SetFadeColor({0x0100, 0x0200, 0x0300, 0x0400});
  ASSERT_TRUE(kept.DecodeMsgpack(reader));
  EXPECT_EQ(kept.State().FadeColor, (FadeColor{1, 2, 3, 4})) << "a colour of three elements is passed over";
  EXPECT_EQ(kept.State().ShakePower, 7) << "the keys after it are read";
  EXPECT_TRUE(kept.State().FadedOut);

  Screen refused;
  base::Result<> result = refused.DecodeMsgpack(reader);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().Message(), "gamestate: Screen.DecodeMsgpack failed: invalid key: zoom");
  EXPECT_EQ(refused.State().FadeInCount, 0) << "a failed read changes nothing";
}

TEST(ScreenSavedFormTest, AValueThatDoesNotReadNamesTheScreen) {
  easymsgpack::Writer writer;
  writer.WriteMapHeader(1);
  writer.WriteString("shakePower");
  writer.WriteString("strong");
  easymsgpack::Reader reader(writer.bytes());
  Screen screen;
  base::Result<> result = screen.DecodeMsgpack(reader);
  ASSERT_FALSE(result);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the wording of the reader's own error open.
  EXPECT_EQ(result.error().Message().rfind("gamestate: Screen.DecodeMsgpack failed: ", 0), 0u)
      << result.error().Message();
}

}  // namespace
}  // namespace gamestate
