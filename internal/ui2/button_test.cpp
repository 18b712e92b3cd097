// The button's tap rules, its force press, its sound and action, and how it
// draws its face and caption, against a recording canvas.
#include "internal/ui2/button.h"

#include <gtest/gtest.h>

#include "internal/ui2/testing/recording_canvas.h"
#include "internal/ui2/testing/stand_ins.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui2 {
namespace {

// Registered during static initialisation, before the first test runs.
const auto* const buttonGlEnvironment = veskel::glframe::AddEnvironment();

using ButtonElems = std::array<double, 6>;

// One frame of the pointer: a press beginning, a held frame, a release.
struct Step {
  // Up takes no position: the pointer is released where it was last.
  enum { Press, Hold, Up } kind;
  int64_t x = 0;
  int64_t y = 0;
};

class ButtonTest : public WidgetTest {
 protected:
  // The frames (indices into steps) in which the button fired.
  std::vector<size_t> Run(Button& button, const std::vector<Step>& steps) {
    std::vector<size_t> fired;
    for (size_t i = 0; i < steps.size(); i++) {
      const Step& s = steps[i];
      // The pointer moves first and the button then handles the frame, since the kept positions
      // count one HandleInput call per frame.
      if (s.kind == Step::Press) PressAt(s.x, s.y);
      if (s.kind == Step::Hold) HoldAt(s.x, s.y);
      if (s.kind == Step::Up) Release();
      if (button.HandleInput(0, 0, 960)) fired.push_back(i);
    }
    return fired;
  }
};

TEST_F(ButtonTest, ATapFiresOnlyWhenItBeganOnTheButtonAndRested) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<size_t> fired;
  };
  // The button spans 50 to 250 and takes input from 40 to 260, so 300 is outside. The first wobble
  // leaves 105, 100, 100 as the kept positions against a release at 100 and fails by 5; one more
  // held frame pushes 105 out, and the tap fires. Three to the left or up passes while three to
  // the right or down does not, because the range around the start is half open.
  const Case cases[] = {
      {"held still", {{Step::Press, 100, 100}, {Step::Hold, 100, 100}, {Step::Up}}, {2}},
      {"ends 3 to the right", {{Step::Press, 100, 100}, {Step::Hold, 103, 100}, {Step::Up}}, {}},
      {"ends 3 to the left", {{Step::Press, 100, 100}, {Step::Hold, 97, 100}, {Step::Up}}, {2}},
      {"ends 3 up", {{Step::Press, 100, 100}, {Step::Hold, 100, 97}, {Step::Up}}, {2}},
      {"ends 3 down", {{Step::Press, 100, 100}, {Step::Hold, 100, 103}, {Step::Up}}, {}},
      {"a wobble among the last three",
       {{Step::Press, 100, 100}, {Step::Hold, 105, 100}, {Step::Hold, 100, 100}, {Step::Hold, 100, 100}, {Step::Up}},
       {}},
      {"a wobble rested out",
       {{Step::Press, 100, 100},
        {Step::Hold, 105, 100},
        {Step::Hold, 100, 100},
        {Step::Hold, 100, 100},
        {Step::Hold, 100, 100},
        {Step::Up}},
       {5}},
      {"out of the region and back",
       {{Step::Press, 100, 100}, {Step::Hold, 300, 100}, {Step::Hold, 100, 100}, {Step::Up}},
       {}},
      {"began outside", {{Step::Press, 300, 100}, {Step::Hold, 100, 100}, {Step::Hold, 100, 100}, {Step::Up}}, {}},
      {"two taps", {{Step::Press, 100, 100}, {Step::Up}, {Step::Press, 180, 150}, {Step::Up}}, {1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each case, so no press carries over.
    Button b = NewTextButton(env, 50, 50, 200, 200, "system/click");
    int actions = 0;
    b.SetOnPressed([&](Button& pressed) {
      EXPECT_EQ(&pressed, &b);
      actions++;
    });
    sounds.Played.clear();
    EXPECT_EQ(Run(b, c.steps), c.fired);
    EXPECT_EQ(actions, static_cast<int>(c.fired.size()));
    EXPECT_EQ(sounds.Played, std::vector<std::string>(c.fired.size(), "system/click"));
    // Ends the release frame, so that the next case begins a press of its own.
    Tick();
  }
  EXPECT_EQ(sounds.Volumes.back(), 1);
}

TEST_F(ButtonTest, TheInputRegionIsTheImageGrownByTheTouchExpand) {
  auto face = veskel::NewImage(40, 40);
  struct Case {
    int64_t x, y;
    bool fires;
  };
  // 10 to 50 grown by 10 is 0 to 60: 59 and 0 are in, 60 and -1 just out.
  for (const Case& c : {Case{59, 59, true}, Case{60, 59, false}, Case{0, 0, true}, Case{-1, 30, false}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    Button b = NewImageButton(env, 10, 10, face, nullptr, "");
    EXPECT_EQ(b.Region(), (veskel::Rectangle{10, 10, 50, 50}));
    EXPECT_EQ(Run(b, {{Step::Press, c.x, c.y}, {Step::Up}}).size(), c.fires ? 1u : 0u);
    Tick();
  }
  Button wide = NewImageButton(env, 10, 10, face, nullptr, "");
  // The region now reaches from -10 to 70, which takes in 69.
  wide.SetTouchExpand(20);
  EXPECT_EQ(Run(wide, {{Step::Press, 69, 69}, {Step::Up}}).size(), 1u);
  Tick();
  // 40 times 1.5 is 60, hence 10 to 70.
  wide.SetScale(1.5);
  EXPECT_EQ(wide.Region(), (veskel::Rectangle{10, 10, 70, 70}));
  SetLanguage("ar");
  // Unmirrored, 945 would lie far beyond the grown region's end at 90.
  EXPECT_EQ(Run(wide, {{Step::Press, 960 - 15, 15}, {Step::Up}}).size(), 1u) << "the pointer is mirrored";
}

TEST_F(ButtonTest, AHiddenOrDisabledButtonIgnoresInputAndKeepsItsPress) {
  Button b = NewTextButton(env, 0, 0, 100, 100, "system/click");
  PressAt(50, 50);
  EXPECT_FALSE(b.HandleInput(0, 0, 960));
  EXPECT_TRUE(b.Pressing());
  // Disabled between press and release, so HandleInput returns before it looks at the release.
  b.Disable();
  Release();
  EXPECT_FALSE(b.HandleInput(0, 0, 960));
  EXPECT_TRUE(b.Pressing()) << "the press state is left alone";
  b.Enable();
  b.Hide();
  // Refused while hidden, so the call below has no force press to fire.
  b.ForcePress();
  EXPECT_FALSE(b.HandleInput(0, 0, 960));
  EXPECT_TRUE(sounds.Played.empty());
}

TEST_F(ButtonTest, AForcePressFiresAtTheNextInputAndLooksPressedForFiveFrames) {
  Button b = NewTextButton(env, 0, 0, 100, 32, "system/start");
  int actions = 0;
  b.SetOnPressed([&](Button&) { actions++; });
  b.Disable();
  b.ForcePress();
  EXPECT_FALSE(b.Pressing()) << "a disabled button ignores it";
  b.Enable();
  // Far from the button, which shows that a force press fires without the tap test.
  devices.MoveCursor(800, 500);
  Tick();
  b.ForcePress();
  EXPECT_TRUE(b.Pressing());
  std::vector<bool> results;
  std::vector<int> captionAlphas;
  // The calls lower the count from 5 to 4, 3, 2, 1, 0 and leave it there. The caption is faded
  // while the count is above 0, hence four faded draws after the calls; the fifth pressed frame is
  // the one before the first call.
  for (int i = 0; i < 6; i++) {
    results.push_back(b.HandleInput(0, 0, 960));
    RecordingCanvas canvas(960, 540);
    b.SetText("Go");
    b.Draw(canvas);
    // Dividing the 16-bit alpha by 257 gives back the 8-bit one: 127 * 257 = 32639.
    captionAlphas.push_back(canvas.Draws().back().TextOptions.Color->a / 257);
  }
  EXPECT_EQ(results, (std::vector<bool>{true, false, false, false, false, false}));
  EXPECT_EQ(captionAlphas, (std::vector<int>{127, 127, 127, 127, 255, 255}));
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/start"});
}

TEST_F(ButtonTest, AnActionMayDropTheButton) {
  auto b = std::make_unique<Button>(NewTextButton(env, 0, 0, 100, 32, "system/cancel"));
  b->SetOnPressed([&](Button&) { b.reset(); });
  b->ForcePress();
  // b is null once the action has run, so the call goes through a plain pointer taken beforehand.
  Button* raw = b.get();
  EXPECT_TRUE(raw->HandleInput(0, 0, 960));
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/cancel"}) << "the sound still plays";
}

TEST_F(ButtonTest, ACaptionIsPlacedByItsAlignmentAndFadedWhilePressedOrDisabled) {
  Button b = NewTextButton(env, 100, 50, 240, 32, "");
  b.SetText("Quit");
  b.SetScale(2);
  RecordingCanvas canvas(960, 540);
  struct Case {
    const char* align;
    bool frame;
    int64_t x;
  };
  // The centre is 100 + 240 / 2 and the end 100 + 240; a frame moves start and end inwards by 8.
  for (const Case& c : {Case{"center", false, 220}, Case{"start", false, 100}, Case{"end", false, 340},
                        Case{"start", true, 108}, Case{"end", true, 332}}) {
    SCOPED_TRACE(std::string(c.align) + (c.frame ? " framed" : ""));
    Button t = c.frame ? NewButton(env, 100, 50, 240, 32, "") : NewTextButton(env, 100, 50, 240, 32, "");
    t.SetText("Quit");
    t.SetScale(2);
    t.SetTextAlign(c.align);
    canvas.Forget();
    t.Draw(canvas);
    // The caption comes last, after the nine frame parts of a framed button.
    const Draw& text = canvas.Draws().back();
    EXPECT_EQ(text.X, c.x);
    EXPECT_EQ(text.Y, 50 - 2) << "(32 - 36) / 2";
    EXPECT_EQ(text.TextOptions.TextAlign, c.align);
  }

  // Held and not yet released, so the caption takes the pressed opacity of 127.
  PressAt(150, 60);
  b.HandleInput(0, 0, 960);
  canvas.Forget();
  b.Draw(canvas);
  ASSERT_EQ(canvas.Draws().size(), 1u) << "no face without a frame";
  EXPECT_EQ(Channels(*canvas.Draws()[0].TextOptions.Color), Channels(Premultiplied({255, 255, 255, 127})));
  Release();
  b.HandleInput(0, 0, 960);
  // Released before this, so the press fade is gone and 255 is halved just once, to 127.
  b.Disable();
  canvas.Forget();
  b.Draw(canvas);
  EXPECT_EQ(Channels(*canvas.Draws()[0].TextOptions.Color), Channels(Premultiplied({127, 127, 127, 127})));
  // This colour is used as it is, neither halved nor faded.
  b.SetDisabledColor({10, 20, 30, 255});
  canvas.Forget();
  b.Draw(canvas);
  EXPECT_EQ(Channels(*canvas.Draws()[0].TextOptions.Color), Channels(Premultiplied({10, 20, 30, 255})));
}

TEST_F(ButtonTest, ADropShadowFallsBelowAndBehindTheReadingDirection) {
  Button b = NewTextButton(env, 100, 50, 240, 32, "");
  b.SetText("Quit");
  b.SetScale(2);
  b.SetTextAlign("start");
  b.SetDropShadow(true);
  RecordingCanvas canvas(960, 540);
  b.Draw(canvas);
  ASSERT_EQ(canvas.Draws().size(), 2u);
  // Scale 2 shifts the shadow by 2 both ways: 100 + 2 across and 48 + 2 down.
  EXPECT_EQ((std::pair{canvas.Draws()[0].X, canvas.Draws()[0].Y}), (std::pair<int64_t, int64_t>{102, 50}));
  EXPECT_EQ(Channels(*canvas.Draws()[0].TextOptions.Color), (std::array<int, 4>{0, 0, 0, 65535}));
  EXPECT_EQ(canvas.Draws()[1].X, 100);
  SetLanguage("ar");
  canvas.Forget();
  b.Draw(canvas);
  // 960 - 100 = 860, and the shadow now shifts to the left.
  EXPECT_EQ(canvas.Draws()[1].X, 860) << "the anchor mirrors";
  EXPECT_EQ(canvas.Draws()[0].X, 858);
}

TEST_F(ButtonTest, AFrameLightsOnlyWhileThePointerHoldsIt) {
  Button b = NewButton(env, 10, 20, 100, 40, "");
  RecordingCanvas canvas(960, 540);
  auto frameImage = [&] {
    canvas.Forget();
    b.Draw(canvas);
    EXPECT_EQ(canvas.Draws().size(), 9u);
    return images.AssetRequests.back();
  };
  EXPECT_EQ(frameImage(), "system/common/9patch_frame_off.png");
  b.ForcePress();
  EXPECT_EQ(frameImage(), "system/common/9patch_frame_off.png") << "a force press alone";
  // Runs the count down to 0; before that HandleInput does not record a pointer press.
  for (int i = 0; i < 5; i++) b.HandleInput(0, 0, 960);
  PressAt(50, 30);
  b.HandleInput(0, 0, 960);
  EXPECT_EQ(frameImage(), "system/common/9patch_frame_on.png");
  // With corners of 10 pixels the centre starts at 10 + 10 and 20 + 10, and the 80 by 20 left
  // between them is 8 and 2 times a part of 10 by 10.
  EXPECT_EQ(Elements(canvas.Draws()[4].GeoM), (ButtonElems{8, 0, 20, 0, 2, 30})) << "the centre part";
  b.Disable();
  frameImage();
  // Green adds to the red output, which an unchanged matrix would not let it do.
  EXPECT_NE(canvas.Draws()[0].ColorM.Element(0, 1), 0) << "greyed";
}

TEST_F(ButtonTest, AnImageFaceIsGreyedWithoutAPressedImageAndMadeHalfWhenDisabled) {
  auto face = veskel::NewImage(40, 20);
  face->Fill(veskel::RGBA64{65535, 0, 0, 65535});
  auto pressedFace = veskel::NewImage(40, 20);
  Button plain = NewImageButton(env, 10, 10, face, nullptr, "");
  Button withPressed = NewImageButton(env, 10, 10, face, pressedFace, "");
  RecordingCanvas canvas(960, 540);
  plain.Draw(canvas);
  EXPECT_EQ(canvas.Draws()[0].Source, face.get());
  EXPECT_EQ(canvas.Draws()[0].ColorM.Element(0, 0), 1);
  // No HandleInput follows, so the count stays at 5 and both buttons look pressed.
  plain.ForcePress();
  withPressed.ForcePress();
  canvas.Forget();
  plain.Draw(canvas);
  withPressed.Draw(canvas);
  EXPECT_EQ(canvas.Draws()[0].Source, face.get());
  EXPECT_NEAR(canvas.Draws()[0].ColorM.Element(3, 3), 1, 1e-6);
  // The red row sums to 0.5, so white would come out at half brightness, while alpha stays at 1.
  EXPECT_NEAR(canvas.Draws()[0].ColorM.Element(0, 0) + canvas.Draws()[0].ColorM.Element(0, 1) +
                  canvas.Draws()[0].ColorM.Element(0, 2),
              0.5, 1e-6)
      << "grey at half the value";
  EXPECT_EQ(canvas.Draws()[1].Source, pressedFace.get());

  // The button is still force pressed, yet the disabled picture wins.
  plain.Disable();
  canvas.Forget();
  plain.Draw(canvas);
  plain.Draw(canvas);
  const veskel::Image* disabled = canvas.Draws()[0].Source;
  EXPECT_NE(disabled, face.get());
  EXPECT_EQ(canvas.Draws()[1].Source, disabled) << "made once";
  EXPECT_EQ(disabled->Size(), face->Size());
  const veskel::RGBA px = disabled->At(5, 5);
  EXPECT_NEAR(px.A, 128, 1) << "half transparent";
  EXPECT_EQ(px.R, px.G) << "without colour";
}

TEST_F(ButtonTest, AFaceIsMirroredWholeOrOnlyInPlace) {
  auto face = veskel::NewImage(40, 20);
  Button b = NewImageButton(env, 10, 10, face, nullptr, "");
  b.SetScale(2);
  SetLanguage("ar");
  RecordingCanvas canvas(960, 540);
  b.DrawAsChild(canvas, 5, 0);
  // The box starts at 15 and is 80 wide. Mirrored whole, its origin goes to 960 - 15 = 945 and it
  // is drawn leftwards with scale -2; mirrored only in place, it starts at 945 - 80 = 865 and
  // keeps its direction.
  EXPECT_EQ(Elements(canvas.Draws()[0].GeoM), (ButtonElems{-2, 0, 945, 0, 2, 10}));
  b.SetUnmirroredOnRTLLang(true);
  canvas.Forget();
  b.DrawAsChild(canvas, 5, 0);
  EXPECT_EQ(Elements(canvas.Draws()[0].GeoM), (ButtonElems{2, 0, 865, 0, 2, 10})) << "the box 865 to 945";

  Button framed = NewButton(env, 10, 10, 100, 40, "");
  framed.SetUnmirroredOnRTLLang(true);
  canvas.Forget();
  framed.Draw(canvas);
  // The left edge is 960 - 10 - 100, read from the x translation of the first part.
  EXPECT_EQ(canvas.Draws()[0].GeoM.Element(0, 2), 850) << "the frame fills the mirrored box 850 to 950";

  int calls = 0;
  b.SetImageFunc([&](Canvas& target, const veskel::GeoM& g, const veskel::ColorM& cm) {
    calls++;
    EXPECT_EQ(&target, &canvas);
    // Drawn without the offset of 5 this time: 960 - 10 - 80.
    EXPECT_EQ(g.Element(0, 2), 870);
    // The button is not pressed, so the matrix handed over leaves colours unchanged.
    EXPECT_EQ(cm.Element(0, 0), 1);
  });
  canvas.Forget();
  b.Draw(canvas);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(canvas.Draws().empty()) << "the custom face replaces the image";
}

}  // namespace
}  // namespace ui2
