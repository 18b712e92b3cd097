// The confirmation overlay's layout, its answers by pointer and keys, and
// its question in the interface language.
#include "internal/ui2/overlay.h"

#include <gtest/gtest.h>

#include "internal/font/font.h"
#include "internal/ui2/testing/recording_canvas.h"
#include "internal/ui2/testing/stand_ins.h"
#include "veskel/glframe/glframe.h"

namespace ui2 {
namespace {

// Held for its initialiser alone: the call runs while the program's statics are set up, not inside
// a test.
const auto* const overlayGlEnvironment = veskel::glframe::AddEnvironment();

class OverlayTest : public WidgetTest {
 protected:
  // Makes the overlay (after the input so far) and shows it fully.
  void Make() {
    overlay = NewOverlay(env, texts::TextIDQuitGame, [this](Overlay& o, bool respond) {
      EXPECT_EQ(&o, overlay.get());
      answers.push_back(respond);
    });
    overlay->Show();
    // A fade-in lasts five updates and each Frame runs one, so the overlay is at full strength
    // when Make returns.
    for (int i = 0; i < 5; i++) Frame();
  }
  // One frame of the scene manager: input, update, draw.
  bool Frame() {
    // Input comes before Update, so an answer given in this frame has its first fade-out step in
    // the same frame.
    const bool took = overlay->HandleInput(0, 0, 960);
    overlay->Update();
    canvas.Forget();
    overlay->Draw(canvas);
    return took;
  }
  void Frames(int n) {
    for (int i = 0; i < n; i++) {
      Tick();
      Frame();
    }
  }

  std::unique_ptr<Overlay> overlay;
  std::vector<bool> answers;
  RecordingCanvas canvas{960, 540};
};

TEST_F(OverlayTest, TheQuestionStandsAboveTheAnswersAndBackBelowARule) {
  // A key pressed and let go before Make leaves the keys as the last input, so the overlay opens
  // with the focus bar on No that is checked below.
  Hold(input::KeyArrowLeft);
  Let(input::KeyArrowLeft);
  Make();
  const std::string question = font::InsertNewLines(texts::Text(lang::Get(), texts::TextIDQuitGame), 480, lang::Get());
  const Draw* q = canvas.FindText(question);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ((std::tuple{q->X, q->Y, q->TextOptions.TextAlign}), (std::tuple<int64_t, int64_t, std::string>{480, 64, "center"}));
  const Draw* yes = canvas.FindText("Yes");
  const Draw* no = canvas.FindText("No");
  const Draw* back = canvas.FindText("Back");
  ASSERT_TRUE(yes && no && back);
  EXPECT_EQ((std::pair{yes->X, yes->Y}), (std::pair<int64_t, int64_t>{480, 332 - 2})) << "centred in 240 to 720";
  EXPECT_EQ((std::pair{no->X, no->Y}), (std::pair<int64_t, int64_t>{480, 380 - 2}));
  EXPECT_EQ((std::tuple{back->X, back->Y, back->TextOptions.TextAlign}),
            (std::tuple<int64_t, int64_t, std::string>{80, 492 - 2, "start"}));
  const std::vector<Draw> rects = canvas.Of(Draw::KindRect);
  ASSERT_EQ(rects.size(), 2u) << "the backdrop and the rule";
  // The rule keeps 16 from both edges: 16 + 928 = 944 on a screen 960 wide.
  EXPECT_EQ((std::array<int64_t, 4>{rects[1].X, rects[1].Y, rects[1].Width, rects[1].Height}),
            (std::array<int64_t, 4>{16, 476, 928, 1}));
  const std::vector<Draw> pictures = canvas.Of(Draw::KindImage);
  ASSERT_EQ(pictures.size(), 4u) << "the focus bar on No and the guide";
  EXPECT_EQ(pictures[0].GeoM.Element(1, 2), 380 - 8);
  EXPECT_EQ((std::pair{pictures[3].GeoM.Element(0, 2), pictures[3].GeoM.Element(1, 2)}),
            (std::pair<double, double>{24, 484}));
}

TEST_F(OverlayTest, OnlyTheBackdropFades) {
  overlay = NewOverlay(env, texts::TextIDNewGameWarning, nullptr);
  overlay->Draw(canvas);
  EXPECT_TRUE(canvas.Draws().empty()) << "hidden";
  overlay->Show();
  overlay->Update();
  Frame();
  // The bare Update and the one inside Frame make two of the five fade steps: 192 * 2 / 5 = 76 in
  // whole numbers, and the factor 257 widens an 8-bit value to 16 bits.
  EXPECT_EQ(canvas.Draws()[0].Colour.a, 76 * 257);
  ASSERT_NE(canvas.FindText("Yes"), nullptr);
  EXPECT_EQ(canvas.FindText("Yes")->TextOptions.Color->a, 65535);
  overlay->Hide();
  for (int i = 0; i < 5; i++) overlay->Update();
  EXPECT_FALSE(overlay->Visible()) << "closed without a callback to tell";
}

TEST_F(OverlayTest, AfterAClickNothingIsFocusedAndATapAnswers) {
  // A pointer press clear of both answers makes the pointer the last input, so the overlay opens
  // without a focus.
  PressAt(900, 20);
  Release();
  Make();
  Hold(input::KeyEnter);
  EXPECT_FALSE(Frame()) << "\"action\" without a focus";
  Let(input::KeyEnter);
  PressAt(480, 390);
  Frame();
  Release();
  EXPECT_TRUE(Frame()) << "No";
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/cancel"});
  Frames(3);
  EXPECT_TRUE(answers.empty()) << "not before the fade-out ends, five updates on";
  // The frame of the release ran the first fade-out update and the three above make four, so this
  // is the fifth.
  Frames(1);
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_FALSE(overlay->Visible());
  EXPECT_FALSE(Frame());
}

TEST_F(OverlayTest, AfterAKeyTheFocusIsOnNo) {
  Hold(input::KeyArrowUp);
  Let(input::KeyArrowUp);
  Make();
  Hold(input::KeyEnter);
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(sounds.Played.empty()) << "the force press acts in the next frame";
  Tick();
  Frame();
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/cancel"});
  Let(input::KeyEnter);
  Frames(5);
  EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(OverlayTest, UpThenActionAnswersYes) {
  Make();
  overlay->SetYesButtonSoundName("system/start");
  devices.Hold(input::KeyArrowUp);
  Tick();
  Tick();
  EXPECT_TRUE(Frame());
  devices.Release(input::KeyArrowUp);
  Hold(input::KeyEnter);
  Frame();
  Frames(6);
  // The cursor sound belongs to the move onto Yes; the name set above then replaces the
  // "system/click" that Yes plays otherwise.
  EXPECT_EQ(sounds.Played, (std::vector<std::string>{"system/cursor", "system/start"}));
  EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(OverlayTest, CancelAnswersNoThroughBackInTwoFrames) {
  struct Case {
    const char* name;
    std::function<void()> press;
  };
  const Case cases[] = {
      {"cancel", [&] { Hold(input::KeyX); }},
      {"home", [&] { Hold(input::KeyEscape); }},
      {"the back button",
       [&] {
         input.PressBackButton();
         Tick();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one input, so this pointer press displaces the key of the case before as the
    // last input, and each overlay opens unfocused.
    PressAt(900, 20);
    Release();
    answers.clear();
    sounds.Played.clear();
    Make();
    c.press();
    // This frame takes the press, Back fires in the second, and No, which has the sound, acts in
    // the third.
    EXPECT_TRUE(Frame());
    Tick();
    Frame();
    EXPECT_TRUE(sounds.Played.empty()) << "Back fires, then No";
    Tick();
    Frame();
    EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/cancel"});
    devices.Release(input::KeyX);
    devices.Release(input::KeyEscape);
    Frames(5);
    EXPECT_EQ(answers, std::vector<bool>{false});
  }
}

// Yes is given first, and its release frame leaves four fade-out updates. Two frames bring that to
// two and the frame of the press on No to one. The release then arrives before the last update,
// because input runs first, and starts the count at five again. The callback has not run by then,
// so it gets the later answer.
TEST_F(OverlayTest, ASecondAnswerWhileFadingOutIsTheOneGiven) {
  Make();
  PressAt(480, 342);
  Frame();
  Release();
  Frame();
  Frames(2);
  PressAt(480, 390);
  Frame();
  Release();
  Frame();
  EXPECT_EQ(overlay->Background().FadingOutCount(), 4) << "the fade-out restarted";
  Frames(4);
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(sounds.Played, (std::vector<std::string>{"system/click", "system/cancel"}));
}

TEST_F(OverlayTest, HidingBeforeAnyAnswerAnswersNoAndTheCallbackMayDropTheOverlay) {
  overlay = NewOverlay(env, texts::TextIDQuitGame, [this](Overlay&, bool respond) {
    answers.push_back(respond);
    overlay.reset();
  });
  overlay->Show();
  overlay->Update();
  overlay->Hide();
  // The callback empties the pointer from inside Update, so the loop checks it before each call.
  // Frame would not do here, since it goes on to draw the overlay after the update.
  for (int i = 0; i < 5 && overlay; i++) overlay->Update();
  EXPECT_EQ(overlay, nullptr);
  EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(OverlayTest, TheQuestionIsRewrappedWhenTheLanguageChanges) {
  SetLanguage("en");
  Make();
  SetLanguage("de");
  // One frame is enough, as Update renews the texts before Draw places them.
  Frame();
  const languagetag::Language de = languagetag::Language::MustParse("de");
  EXPECT_NE(canvas.FindText(font::InsertNewLines(texts::Text(de, texts::TextIDQuitGame), 480, de)), nullptr);
  EXPECT_NE(canvas.FindText(std::string(texts::Text(de, texts::TextIDYes))), nullptr);
  EXPECT_NE(canvas.FindText(std::string(texts::Text(de, texts::TextIDBack))), nullptr);
}

TEST_F(OverlayTest, InArabicTheLayoutIsMirrored) {
  SetLanguage("ar");
  Hold(input::KeyArrowLeft);
  Let(input::KeyArrowLeft);
  Make();
  const Draw* back = canvas.FindText(std::string(texts::Text(lang::Get(), texts::TextIDBack)));
  ASSERT_NE(back, nullptr);
  // Mirrored from the left-to-right layout: 960 - 80 = 880 for the text, and the guide, 48 wide,
  // keeps its 24 from the other edge.
  EXPECT_EQ(back->X, 880);
  const std::vector<Draw> pictures = canvas.Of(Draw::KindImage);
  EXPECT_EQ(pictures.back().GeoM.Element(0, 2), 960 - 24 - 48) << "the guide beside Back";
}

}  // namespace
}  // namespace ui2
