// Buttons, sliders and switches: the pointer rules, key presses, drawing
// and right-to-left mirroring, against a recording canvas.
#include <gtest/gtest.h>

#include "internal/font/font.h"
#include "internal/ui/button.h"
#include "internal/ui/slider.h"
#include "internal/ui/switch_button.h"
#include "internal/ui/testing/stand_ins.h"
#include "internal/ui2/testing/recording_canvas.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui {
namespace {

// Initialised at namespace scope, so the call runs during static initialisation, ahead of the test
// bodies.
const auto* const buttonGlEnvironment = veskel::glframe::AddEnvironment();

using ui2::Draw;
using ui2::Elements;
using ui2::RecordingCanvas;
using ButtonElems = std::array<double, 6>;

// The button, slider and switch suites share this fixture. At 3 pixels to a unit, the 480-pixel
// width passed to the widgets is 160 units.
class ButtonTest : public PortraitTest {
 protected:
  // A text button at units (10, 10) to (50, 30): pixels 30..149 by 30..89.
  Button Counted(int& fired) {
    Button b = NewTextButton(env, 10, 10, 40, 20, "system/click");
    // The callback holds a reference to the caller's counter, so the counter must outlive the
    // button.
    b.SetOnPressed([&fired](Button&) { fired++; });
    return b;
  }
};

// Each case replays pointer steps on a fresh button and checks after every step whether the button
// took the pointer. The press must begin inside; after that, where the pointer was last held
// decides whether the release fires, not the path it took.
TEST_F(ButtonTest, FiresOnlyWhenThePressStartsAndEndsInside) {
  struct Step {
    enum { Press, Hold, Release } what;
    // Not read for Release, which ends the press wherever the pointer last was; those steps carry
    // 0, 0.
    int64_t x, y;
    bool wantTaken;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int wantFired;
  };
  const Case cases[] = {
      {"tap", {{Step::Press, 40, 40, true}, {Step::Release, 0, 0, true}}, 1},
      {"out and back in", {{Step::Press, 40, 40, true}, {Step::Hold, 300, 300, true}, {Step::Hold, 41, 41, true},
                           {Step::Release, 0, 0, true}}, 1},
      {"released outside", {{Step::Press, 40, 40, true}, {Step::Hold, 300, 40, true}, {Step::Release, 0, 0, false}},
       0},
      {"pressed outside", {{Step::Press, 300, 40, false}, {Step::Hold, 40, 40, false}, {Step::Release, 0, 0, false}},
       0},
      {"right edge", {{Step::Press, 150, 40, false}, {Step::Release, 0, 0, false}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fired = 0;
    Button b = Counted(fired);
    // The cases share the fixture's sound record, so without this the count below would include
    // earlier clicks.
    sounds.Played.clear();
    for (const Step& s : c.steps) {
      if (s.what == Step::Press) PressAt(s.x, s.y);
      if (s.what == Step::Hold) HoldAt(s.x, s.y);
      if (s.what == Step::Release) Release();
      EXPECT_EQ(b.HandleInput(0, 0, 480), s.wantTaken);
    }
    EXPECT_EQ(fired, c.wantFired);
    EXPECT_EQ(sounds.Played.size(), static_cast<size_t>(c.wantFired));
  }
}

TEST_F(ButtonTest, DisabledAndHiddenButtonsIgnoreThePointerAndKeepTheirPress) {
  int fired = 0;
  Button b = Counted(fired);
  PressAt(40, 40);
  EXPECT_TRUE(b.HandleInput(0, 0, 480));
  b.Disable();
  // The pointer goes up while the button is disabled, so HandleInput must report false and leave
  // the press pending.
  Release();
  EXPECT_FALSE(b.HandleInput(0, 0, 480));
  EXPECT_TRUE(b.Pressing()) << "the press is neither ended nor fired";
  b.Enable();
  b.Hide();
  EXPECT_FALSE(b.HandleInput(0, 0, 480));
  EXPECT_TRUE(b.Pressing());
  EXPECT_EQ(fired, 0);
}

TEST_F(ButtonTest, TouchExpandGrowsTheRegionOnEverySide) {
  Button b = NewButton(env, 6, 0, 17, 5, "");
  // The margin of 10 is added on both sides: 6 - 10 = -4 and 6 + 17 + 10 = 33 across, 0 - 10 = -10
  // and 0 + 5 + 10 = 15 down.
  b.SetTouchExpand(10);
  EXPECT_EQ(b.InputRegion(), Rect(-4, -10, 33, 15)) << "units -4 up to, not including, 33";
  // Offset by 10 units the region spans units 6..42: pixels 18..128.
  for (auto [px, want] : {std::pair{17, false}, {18, true}, {128, true}, {129, false}}) {
    SCOPED_TRACE(px);
    PressAt(px, 30);
    EXPECT_EQ(b.HandleInput(10, 0, 480), want);
    // Ends the press before the next pixel is tried, so that no press carries over between cases.
    Release();
    b.HandleInput(10, 0, 480);
  }
}

TEST_F(ButtonTest, KeysPressAndReleaseItCallbackFirstThenSound) {
  std::vector<std::string> order;
  Button b = NewTextButton(env, 0, 0, 10, 10, "system/start");
  // Notes how many sounds have played when the callback runs; 0 shows that it comes before the
  // sound of the same press.
  b.SetOnPressed([&](Button&) { order.push_back("pressed, sounds so far " + std::to_string(sounds.Played.size())); });
  b.Release();
  EXPECT_TRUE(order.empty()) << "a release without a press does nothing";
  b.Press();
  EXPECT_TRUE(b.Pressing());
  b.Release();
  EXPECT_EQ(order, std::vector<std::string>{"pressed, sounds so far 0"});
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/start"});
  EXPECT_EQ(sounds.Volumes, std::vector<double>{1});
  Button silent = NewTextButton(env, 0, 0, 10, 10, "");
  silent.Press();
  silent.Release();
  EXPECT_EQ(sounds.Played.size(), 1u) << "no sound name, no sound";
}

TEST_F(ButtonTest, CaptionsAreCentredWithTheirOpacityAndShadow) {
  struct Case {
    const char* name;
    bool frame, pressed, disabled;
    int wantAlpha;
  };
  // Pressing dims the caption only where there is no frame, while disabling dims it for both
  // kinds, to 127 of 255.
  const Case cases[] = {
      {"text only", false, false, false, 255},
      {"text only, pressed", false, true, false, 127},
      {"text only, disabled", false, false, true, 127},
      {"framed, pressed", true, true, false, 255},
      {"framed, disabled", true, false, true, 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Button b = c.frame ? NewButton(env, 10, 10, 40, 20, "") : NewTextButton(env, 10, 10, 40, 20, "");
    b.SetText("Go");
    b.SetScale(1.5);
    if (c.pressed) b.Press();
    if (c.disabled) b.Disable();
    RecordingCanvas canvas(480, 720);
    // The parent offset of 2 units moves the left edge from unit 10 to 12, or pixel 36; half the
    // 120-pixel width then puts the centre at 96.
    b.DrawAsChild(canvas, 2, 0);
    const Draw* text = canvas.FindText("Go");
    ASSERT_NE(text, nullptr);
    // x: 3 x 12 + 120 / 2; y: 30 + (60 - 2 x 18 x 1.5) / 2.
    EXPECT_EQ((std::array<int64_t, 2>{text->X, text->Y}), (std::array<int64_t, 2>{96, 33}));
    EXPECT_EQ(text->TextOptions.Scale, 3);
    EXPECT_EQ(text->TextOptions.TextAlign, "center");
    // Multiplying by 257 widens an 8-bit channel to 16 bits: 255 becomes 65535 and 127 becomes
    // 32639.
    EXPECT_EQ(text->TextOptions.Color->a, c.wantAlpha * 257);
  }

  SetLanguage("ar");
  Button shadowed = NewImageButton(env, 10, 10, images.AssetImage("face.png"), nullptr, "");
  shadowed.SetText("Go");
  RecordingCanvas canvas(480, 720);
  shadowed.Draw(canvas);
  // The shadow is drawn first so that the caption covers it, which makes texts[0] the shadow and
  // texts[1] the caption.
  const std::vector<Draw> texts = canvas.Of(Draw::KindText);
  ASSERT_EQ(texts.size(), 2u);
  // 30 + 90 / 2 = 75 mirrors to 405; the shadow falls 2 pixels to the left.
  EXPECT_EQ((std::array<int64_t, 3>{texts[0].X, texts[1].X, texts[0].Y - texts[1].Y}),
            (std::array<int64_t, 3>{403, 405, 2}));
  EXPECT_EQ(ui2::Channels(*texts[0].TextOptions.Color), (std::array<int, 4>{0, 0, 0, 0xFFFF}));
}

TEST_F(ButtonTest, ImageButtonsChooseTheirFaceAndMirror) {
  images.SetSize("face.png", 20, 10);
  auto face = images.AssetImage("face.png"), pressed = images.AssetImage("pressed.png"),
       disabled = images.AssetImage("disabled.png");
  Button b = NewImageButton(env, 10, 4, face, pressed, "");
  EXPECT_EQ((std::pair{b.Width(), b.Height()}), (std::pair<int64_t, int64_t>{20, 10})) << "pixels taken as units";
  b.DisabledImage = disabled;
  Button plain = NewImageButton(env, 10, 4, face, nullptr, "");

  // Each call draws on a new canvas, so the first image is the face for the button's state at that
  // moment.
  auto drawn = [&](Button& button) {
    RecordingCanvas canvas(480, 720);
    button.Draw(canvas);
    return canvas.Of(Draw::KindImage).at(0);
  };
  EXPECT_EQ(drawn(b).Source, face.get());
  // The elements are the matrix's two rows: scale 3 with offset 3 x 10 = 30 across, and scale 3
  // with offset 3 x 4 = 12 down.
  EXPECT_EQ(Elements(drawn(b).GeoM), (ButtonElems{3, 0, 30, 0, 3, 12}));
  b.Press();
  EXPECT_EQ(drawn(b).Source, pressed.get());
  b.Disable();
  EXPECT_EQ(drawn(b).Source, disabled.get()) << "disabled wins over pressed";
  // With no pressed image of its own, this button keeps its face and shows the press through the
  // colour matrix instead.
  plain.Press();
  const Draw greyed = drawn(plain);
  EXPECT_EQ(greyed.Source, face.get());
  // Luma weights add up to 1, so at half brightness the red row must add up to 0.5.
  EXPECT_NEAR(greyed.ColorM.Element(0, 0) + greyed.ColorM.Element(0, 1) + greyed.ColorM.Element(0, 2), 0.5, 1e-6)
      << "grey of the same luma, half as bright";
  // Green weighs the same in the red and the green output, as a grey needs.
  EXPECT_NEAR(greyed.ColorM.Element(0, 1), greyed.ColorM.Element(1, 1), 1e-6);

  SetLanguage("ar");
  // Column x of the face lands at 450 - 3x, so the 20-pixel face runs from 480 - 30 = 450
  // leftwards to 390.
  EXPECT_EQ(Elements(drawn(b).GeoM), (ButtonElems{-3, 0, 450, 0, 3, 12})) << "flipped about the centre line";
}

TEST_F(ButtonTest, FramedButtonsDrawTheNinePatchOfTheirState) {
  images.SetSize("system/common/9patch_frame_off.png", 9, 9);
  images.SetSize("system/common/9patch_frame_on.png", 9, 9);
  Button b = NewButton(env, 0, 0, 30, 10, "");
  // A nine-patch is drawn as nine images from one source, so the first part is enough to tell
  // which frame was chosen.
  auto frameOf = [&] {
    RecordingCanvas canvas(480, 720);
    b.Draw(canvas);
    const std::vector<Draw> parts = canvas.Of(Draw::KindImage);
    EXPECT_EQ(parts.size(), 9u);
    return parts.at(0);
  };
  EXPECT_EQ(frameOf().Source, images.Of("system/common/9patch_frame_off.png"));
  b.Press();
  EXPECT_EQ(frameOf().Source, images.Of("system/common/9patch_frame_on.png"));
  b.Release();
  b.Disable();
  // Element (3, 3) scales alpha: the disabled frame stays opaque and only its colours darken.
  EXPECT_NEAR(frameOf().ColorM.Element(3, 3), 1, 1e-9);
  EXPECT_LT(frameOf().ColorM.Element(0, 0), 0.5) << "greyed and darkened";
}

class SliderTest : public ButtonTest {};

TEST_F(SliderTest, DragsPinAtTheEndsAndRunRightToLeftMirrored) {
  // Units 20..120 (pixels 60..360), value 50: the handle's centre at unit 70.
  struct Case {
    const char* lang;
    int64_t dragTo;
    int64_t want;
  };
  const Case cases[] = {
      {"en", 240, 60},   // unit 80, 60 of 100 along
      {"en", 420, 100},  // past the right end
      {"en", 0, 0},      // past the left end
      {"ar", 180, 80},   // unit 60 mirrors to 100: leftward raises
      {"ar", 420, 0},    // unit 140 mirrors to 20, the left end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lang << " " << c.dragTo);
    SetLanguage(c.lang);
    Slider s = NewSlider(env, 20, 10, 100, 0, 100, 50);
    // The press must land on the handle to start a drag: pixel 210 left to right, or 3 x 90 = 270
    // once unit 70 mirrors to 90.
    const int64_t handleX = c.lang == std::string_view("ar") ? 3 * (160 - 70) : 3 * 70;
    PressAt(handleX, 40);
    s.Update(480);
    ASSERT_TRUE(s.Dragging());
    // Pixel row 300 is far below the slider; once the drag has begun, only the horizontal position
    // counts.
    HoldAt(c.dragTo, 300);
    s.Update(480);
    EXPECT_EQ(s.Value(), c.want);
    Release();
  }
}

TEST_F(SliderTest, ReportsEveryHeldFrameAndTheReleaseOnce) {
  Slider s = NewSlider(env, 20, 10, 100, 0, 100, 50);
  std::vector<int64_t> changed, released;
  s.SetOnValueChanged([&](Slider&, int64_t v) { changed.push_back(v); });
  s.SetOnReleased([&](Slider&, int64_t v) { released.push_back(v); });
  PressAt(210, 40);
  s.Update(480);
  EXPECT_TRUE(changed.empty()) << "the first frame only takes hold";
  HoldAt(210, 40);
  s.Update(480);
  HoldAt(210, 40);
  s.Update(480);
  HoldAt(300, 40);
  s.Update(480);
  // The two frames without movement report the unchanged 50 again, so a listener must expect
  // repeats. Pixel 300 is unit 100, 80 along the track.
  EXPECT_EQ(changed, (std::vector<int64_t>{50, 50, 80}));
  Release();
  s.Update(480);
  EXPECT_EQ(released, std::vector<int64_t>{80});
  EXPECT_TRUE(s.Dragging()) << "still set on the release frame";
  // Moves the input on past the release frame, after which Update drops the drag without a second
  // report.
  Tick();
  s.Update(480);
  EXPECT_FALSE(s.Dragging());
  EXPECT_EQ(released.size(), 1u);

  PressAt(100, 300);
  s.Update(480);
  EXPECT_FALSE(s.Dragging()) << "a press off the handle";
}

TEST_F(SliderTest, AnEmptyRangeNeverDividesAndStaysAtItsMinimum) {
  // Minimum and maximum are both 5, so the span to divide by is zero. The handle then sits at
  // offset 0, which is why the press goes to pixel 3 x 20 = 60.
  Slider s = NewSlider(env, 20, 10, 100, 5, 5, 5);
  EXPECT_EQ(s.HandleOffset(), 0);
  PressAt(60, 40);
  s.Update(480);
  ASSERT_TRUE(s.Dragging());
  HoldAt(200, 40);
  s.Update(480);
  EXPECT_EQ(s.Value(), 5);
  RecordingCanvas canvas(480, 720);
  s.Draw(canvas);
  EXPECT_NE(canvas.FindText("5%"), nullptr);
}

TEST_F(SliderTest, ARangeNotFromZeroCountsFromItsMinimum) {
  Slider s = NewSlider(env, 20, 10, 100, 10, 20, 15);
  // The value lies 5 into a span of 10, which is half of the 100-unit track.
  EXPECT_EQ(s.HandleOffset(), 50);
  PressAt(3 * 70, 40);
  s.Update(480);
  ASSERT_TRUE(s.Dragging());
  HoldAt(3 * 95, 40);
  s.Update(480);
  // Pixel 285 is unit 95, 75 along the track; the exact result of 17.5 loses its fraction.
  EXPECT_EQ(s.Value(), 17) << "10 + 10 x 75 / 100";
}

TEST_F(SliderTest, DrawsTrackHandleAndCaption) {
  images.SetSize("system/common/9patch_frame_off.png", 9, 9);
  Slider s = NewSlider(env, 20, 10, 100, 0, 100, 30);
  RecordingCanvas canvas(480, 720);
  s.DrawAsChild(canvas, 0, 1);
  const std::vector<Draw> parts = canvas.Of(Draw::KindImage);
  // Track and handle are nine parts each, the track first, so the handle's parts start at index 9.
  ASSERT_EQ(parts.size(), 18u);
  EXPECT_EQ(Elements(parts[0].GeoM), (ButtonElems{3, 0, 60, 0, 3, 33}));
  // The handle's corner at unit 20 + 30 - 6, 11 - 2.
  EXPECT_EQ(Elements(parts[9].GeoM), (ButtonElems{3, 0, 132, 0, 3, 27}));
  const Draw* caption = canvas.FindText("30%");
  ASSERT_NE(caption, nullptr);
  // The caption starts 24 pixels past the track's right end: 3 x 120 + 24 = 384.
  EXPECT_EQ((std::array<int64_t, 2>{caption->X, caption->Y}), (std::array<int64_t, 2>{384, 27}));
  SetLanguage("ar");
  RecordingCanvas mirrored(480, 720);
  s.DrawAsChild(mirrored, 0, 1);
  EXPECT_EQ(mirrored.FindText("30%")->X, 480 - 360 - 24);
}

class SwitchTest : public ButtonTest {};

TEST_F(SwitchTest, TogglesOnThePressNotOnTheHold) {
  SwitchButton sw = NewSwitchButton(env, 20, 20, false);
  std::vector<bool> toggled;
  sw.SetOnToggled([&](SwitchButton& s, bool on) {
    // The state has already changed when the callback runs, so On() and the argument agree.
    EXPECT_EQ(s.On(), on);
    toggled.push_back(on);
  });
  PressAt(3 * 12, 3 * 12);  // the corner of the touch margin
  sw.Update(480);
  EXPECT_TRUE(sw.On());
  // Holding on the switch and then dragging far away both leave the state alone, because the press
  // has already settled it.
  HoldAt(3 * 30, 3 * 25);
  sw.Update(480);
  HoldAt(1000, 1000);
  sw.Update(480);
  Release();
  sw.Update(480);
  EXPECT_EQ(toggled, std::vector<bool>{true}) << "released outside, toggled once";
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/click"});
  // The switch is 48 units wide and its margin 8, so the region ends at 20 + 48 + 8 = 76, which is
  // itself outside.
  PressAt(3 * 76, 3 * 30);  // unit 76: past the margin
  sw.Update(480);
  EXPECT_TRUE(sw.On());
  Release();
  sw.Hide();
  PressAt(3 * 30, 3 * 25);
  sw.Update(480);
  EXPECT_TRUE(sw.On()) << "hidden";
}

TEST_F(SwitchTest, DrawsTheFillHandleAndCaptionOfItsState) {
  SwitchButton sw = NewSwitchButton(env, 20, 10, true);
  RecordingCanvas canvas(480, 720);
  sw.Draw(canvas);
  const std::vector<Draw> rects = canvas.Of(Draw::KindRect);
  ASSERT_EQ(rects.size(), 1u);
  // The fill lies 1 unit inside the switch's 48 x 16 units: 3 x 21 = 63, 3 x 11 = 33, 3 x 46 = 138
  // and 3 x 14 = 42.
  EXPECT_EQ((std::array<int64_t, 4>{rects[0].X, rects[0].Y, rects[0].Width, rects[0].Height}),
            (std::array<int64_t, 4>{63, 33, 138, 42}));
  EXPECT_EQ(ui2::Channels(rects[0].Colour), (std::array<int, 4>{15 * 257, 204 * 257, 15 * 257, 0xFFFF}));
  const std::vector<Draw> parts = canvas.Of(Draw::KindImage);
  ASSERT_EQ(parts.size(), 18u);
  EXPECT_EQ(Elements(parts[9].GeoM)[2], 3 * 44) << "the handle covers the right half";
  ASSERT_NE(canvas.FindText("ON"), nullptr);
  // Pixel 78 is unit 26, in the left half that the handle leaves free.
  EXPECT_EQ(canvas.FindText("ON")->X, 78);

  SetLanguage("ar");
  SwitchButton off = NewSwitchButton(env, 20, 10, false);
  RecordingCanvas mirrored(480, 720);
  off.Draw(mirrored);
  const Draw fill = mirrored.Of(Draw::KindRect).at(0);
  EXPECT_EQ(fill.X + fill.Width, 480 - 60 - 3) << "the right edge, mirrored";
  EXPECT_EQ(ui2::Channels(fill.Colour), (std::array<int, 4>{15 * 257, 15 * 257, 15 * 257, 0xFFFF}));
  // Left to right, the caption would start at 60 + 90 = 150, in the right half; mirrored, that is
  // 330.
  EXPECT_EQ(mirrored.FindText("OFF")->X, 480 - 60 - 90);
}

}  // namespace
}  // namespace ui
