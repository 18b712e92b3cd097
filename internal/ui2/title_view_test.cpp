// The landscape title menu: its layout, its default focus with and without
// progress, and what its entries tell the title scene.
#include "internal/ui2/title_view.h"

#include <gtest/gtest.h>

#include "internal/texts/texts.h"
#include "internal/ui2/testing/recording_canvas.h"
#include "internal/ui2/testing/stand_ins.h"
#include "veskel/glframe/glframe.h"

namespace ui2 {
namespace {

const auto* const titleGlEnvironment = veskel::glframe::AddEnvironment();

// Keeps the callbacks' names in call order, so a test can check which entry fired and how often.
class RecordedTitleCalls final : public TitleViewCallbacks {
 public:
  void Quit() override { calls.push_back("Quit"); }
  void ResumeGame() override { calls.push_back("ResumeGame"); }
  void ShowSettings() override { calls.push_back("ShowSettings"); }
  void StartNewGame() override { calls.push_back("StartNewGame"); }
  std::vector<std::string> calls;
};

class TitleViewTest : public WidgetTest {
 protected:
  // The view as the title scene has drawn it once (the entries are laid out
  // in the draw).
  void Make(bool hasProgress) {
    // Only the view is replaced; scene and sounds keep what an earlier view in the same test
    // recorded.
    view = NewTitleView(env, scene, hasProgress);
    view->Update();
    view->Draw(canvas);
  }
  // One frame of the title scene.
  bool Frame() {
    // Input comes before the draw, so a pointer is matched against the positions of the previous
    // Draw. That is why Make draws once before any Frame.
    const bool took = view->HandleInput(0, 0, 960);
    view->Update();
    canvas.Forget();
    view->Draw(canvas);
    return took;
  }
  // Press and release each get a frame of their own, so the view sees the button go down and come
  // up.
  void Tap(int64_t x, int64_t y) {
    PressAt(x, y);
    Frame();
    Release();
    Frame();
  }
  RecordedTitleCalls scene;
  std::unique_ptr<TitleView> view;
  RecordingCanvas canvas{960, 540};
};

TEST_F(TitleViewTest, TheEntriesStandInTheLowerRightCorner) {
  Make(true);
  Frame();
  const Button* entries[] = {&view->NewGameButton(), &view->ResumeGameButton(), &view->SettingsButton(),
                             &view->QuitButton()};
  // 540 - 4 * 48 = 348 is the second entry's top; the first is one pitch of 48 higher and the last
  // two pitches lower.
  const int64_t ys[] = {300, 348, 396, 444};
  const char* captions[] = {"New Game", "Resume Game", "Settings", "Quit"};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ((std::pair{entries[i]->X(), entries[i]->Y()}), (std::pair<int64_t, int64_t>{672, ys[i]}));
    EXPECT_EQ(entries[i]->Text(), captions[i]);
  }
  const std::vector<Draw> texts = canvas.Of(Draw::KindText);
  // Four captions with a shadow each make eight texts. The shadow is drawn first, so texts[1] is
  // New Game itself and texts[0] its shadow, 2 pixels to the right.
  ASSERT_EQ(texts.size(), 8u) << "each caption over its shadow";
  EXPECT_EQ((std::tuple{texts[1].Text, texts[1].X, texts[1].TextOptions.TextAlign, texts[1].TextOptions.Scale}),
            (std::tuple<std::string, int64_t, std::string, double>{"New Game", 672, "start", 2}));
  EXPECT_EQ(texts[0].X, 674);
  EXPECT_EQ(canvas.Of(Draw::KindImage)[0].GeoM.Element(1, 2), 348 - 8) << "the bar on Resume Game";

  RecordingCanvas big(1280, 720);
  view->Draw(big);
  // The same view follows the canvas it is drawn on: 1280 - 240 - 48 = 992 and 720 - 192 + 96 =
  // 624.
  EXPECT_EQ((std::pair{view->QuitButton().X(), view->QuitButton().Y()}), (std::pair<int64_t, int64_t>{992, 624}));

  SetLanguage("de");
  Frame();
  EXPECT_EQ(view->NewGameButton().Text(), texts::Text(lang::Get(), texts::TextIDNewGame)) << "at once";
}

TEST_F(TitleViewTest, WithoutProgressResumeIsDisabledAndNewGameFocused) {
  Make(false);
  EXPECT_TRUE(view->ResumeGameButton().Disabled());
  EXPECT_EQ(view->FocusList().Index(), 0);
  Hold(input::KeyEnter);
  EXPECT_TRUE(Frame());
  Tick();
  Frame();
  EXPECT_EQ(scene.calls, std::vector<std::string>{"StartNewGame"});
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/start"});
  Let(input::KeyEnter);
  // Resume Game spans y 348 to 380 and x 672 to 912, so this tap lands on it.
  Tap(700, 358);
  EXPECT_EQ(scene.calls.size(), 1u) << "a disabled Resume Game cannot be pressed";
}

TEST_F(TitleViewTest, WithProgressTheFocusStartsOnResumeWhenKeysWereLast) {
  Make(true);
  EXPECT_EQ(view->FocusList().Index(), 1);
  // y 310 is inside New Game, which spans 300 to 332, although the focus is on Resume Game.
  Tap(700, 310);
  EXPECT_EQ(scene.calls, std::vector<std::string>{"StartNewGame"});
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/click"}) << "it asks first";
  EXPECT_EQ(view->FocusList().Index(), -1);

  // The tap above still counts as the latest input, so the new list starts without focus even
  // though its default index is 1.
  Make(true);
  EXPECT_EQ(view->FocusList().Index(), -1) << "made after a click";
  Hold(input::KeyEnter);
  EXPECT_FALSE(Frame()) << "\"action\" with nothing focused";
  Let(input::KeyEnter);
  Hold(input::KeyArrowDown);
  Tick();
  EXPECT_TRUE(Frame());
  EXPECT_EQ(view->FocusList().Index(), 1) << "the first direction key focuses Resume Game";
}

TEST_F(TitleViewTest, EachEntryTellsItsCallback) {
  Make(true);
  // Each y is 10 pixels below the top of its entry. The calls add up over the taps, so only the
  // newest is compared.
  const std::pair<int64_t, const char*> taps[] = {
      {358, "ResumeGame"}, {406, "ShowSettings"}, {454, "Quit"}, {310, "StartNewGame"}};
  for (auto [y, call] : taps) {
    Tap(700, y);
    ASSERT_FALSE(scene.calls.empty());
    EXPECT_EQ(scene.calls.back(), call);
  }
  EXPECT_EQ(sounds.Played, (std::vector<std::string>{"system/start", "system/click", "system/click", "system/click"}));
}

TEST_F(TitleViewTest, ActionOnADisabledEntryIsTakenAndDoesNothing) {
  Make(false);
  Hold(input::KeyArrowDown);
  Let(input::KeyArrowDown);
  devices.Hold(input::KeyArrowDown);
  Tick();
  Tick();
  Frame();
  devices.Release(input::KeyArrowDown);
  // The focus can rest on the disabled Resume Game; the list does not skip it.
  ASSERT_EQ(view->FocusList().Index(), 1);
  Hold(input::KeyEnter);
  EXPECT_TRUE(Frame());
  Tick();
  Frame();
  EXPECT_TRUE(scene.calls.empty());
  Let(input::KeyEnter);

  view->DisableNewGameButton();
  view->ShakeStartGameButton();
  // Both ways of pressing New Game are tried once it is disabled: a tap here, then Enter with the
  // focus on index 0.
  Tap(700, 310);
  devices.Hold(input::KeyArrowUp);
  Tick();
  Tick();
  Frame();
  devices.Release(input::KeyArrowUp);
  Hold(input::KeyEnter);
  Frame();
  Tick();
  Frame();
  EXPECT_EQ(view->FocusList().Index(), 0);
  EXPECT_TRUE(scene.calls.empty()) << "a disabled New Game calls nothing";
  EXPECT_TRUE(view->NewGameButton().Disabled());
}

}  // namespace
}  // namespace ui2
