// The portrait title view: its layout on the scene's size, captions and
// colours, the other-games button with news, the quit question and the
// back button, the "action" key, the shake and the health warning.
#include "internal/ui/title_view.h"

#include <gtest/gtest.h>

#include <set>

#include "internal/ui/testing/stand_ins.h"
#include "internal/ui2/testing/recording_canvas.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui {
namespace {

// Initialised with the file's globals, so the environment is registered before the tests run.
const auto* const titleGlEnvironment = veskel::glframe::AddEnvironment();

using ui2::Draw;
using ui2::Elements;
using ui2::RecordingCanvas;

// Tests change the public fields between two Updates to play a change in the scene. The defaults
// are no tags, no news, no progress and light text.
class StandInQueries final : public TitleSceneQueries {
 public:
  // The set compares plain std::string keys, so the view has to be converted for the lookup.
  bool HasTag(std::string_view tag) const override { return Tags.contains(std::string(tag)); }
  bool IsNewsEnabled() const override { return News; }
  bool HasExtraBottomGrid() const override { return ExtraGrid; }
  int64_t OffscreenWidth() const override { return 480; }
  std::string TitleTextColor() const override { return Color; }
  bool HasProgress() const override { return Progress; }

  std::set<std::string> Tags;
  bool News = false;
  bool ExtraGrid = false;
  std::string Color = "white";
  bool Progress = false;
};

// Hands out the same picture for every key and notes the keys asked for. Picture is null until a
// test sets it, so by default Draw leaves the title out.
class OnePicture final : public LocalizedImages {
 public:
  std::shared_ptr<veskel::Image> LocalizedImage(std::string_view key) override {
    Keys.emplace_back(key);
    return Picture;
  }
  std::shared_ptr<veskel::Image> Picture;
  std::vector<std::string> Keys;
};

// Gathers the handlers' calls in one list, so that tests can check their order as well as their
// number.
class TitleViewTest : public PortraitTest {
 protected:
  // The handlers capture the fixture and the view refers to its pictures, so a view must not
  // outlive the test that made it.
  std::unique_ptr<TitleView> Made() {
    auto view = NewTitleView(env, random, pictures, 480, 720);
    view->SetOnStartGame([this] { calls.push_back("start"); });
    view->SetOnSettings([this] { calls.push_back("settings"); });
    view->SetOnMoreGames([this] { calls.push_back("more games"); });
    view->SetOnQuit([this] { calls.push_back("quit"); });
    return view;
  }
  // Taps pixel (x, y) over two frames.
  void Tap(TitleView& view, int64_t x, int64_t y) {
    // The press and the release each get an Update of their own, so the view sees the button go
    // down in one frame and up in the next.
    PressAt(x, y);
    view.Update(queries);
    Release();
    view.Update(queries);
  }
  // The platform back button goes down for a frame, then up.
  void Back(TitleView& view) {
    input.PressBackButton();
    // The Update stands between the two ticks so that it alone sees the press; a second Update
    // seeing it would toggle the question back.
    Tick();
    view.Update(queries);
    Tick();
  }

  StandInQueries queries;
  OnePicture pictures;
  std::vector<std::string> calls;
};

// Checks positions in units and drawing in pixels, first on 480 x 720 and then on a tall screen.
TEST_F(TitleViewTest, LaysOutForTheSceneSize) {
  auto view = Made();
  EXPECT_EQ(view->StartGameButton(), nullptr) << "built at the first update";
  RecordingCanvas nothing(480, 720);
  view->Draw(nothing);
  EXPECT_TRUE(nothing.Draws().empty());

  Tick();
  view->Update(queries);
  const Button& start = *view->StartGameButton();
  // 480 x 720 pixels are 160 x 240 units, so the base line is 240 - 16 = 224. The start button is
  // at ((160 - 120) / 2, 224 - 32), settings at (160 - 24, 224), and the other-games button and
  // its label 4 and 14 units above the base line.
  EXPECT_EQ((std::array<int64_t, 4>{start.X(), start.Y(), start.Width(), start.Height()}),
            (std::array<int64_t, 4>{20, 192, 120, 20}));
  EXPECT_EQ((std::pair{view->SettingsButton()->X(), view->SettingsButton()->Y()}), (std::pair<int64_t, int64_t>{136, 224}));
  EXPECT_EQ(view->SettingsButton()->TouchExpand(), 10);
  EXPECT_EQ((std::pair{view->MoreGamesButton()->X(), view->MoreGamesButton()->Y()}),
            (std::pair<int64_t, int64_t>{6, 220}));
  EXPECT_EQ((std::pair{view->MoreGamesLabel()->X(), view->MoreGamesLabel()->Y()}),
            (std::pair<int64_t, int64_t>{15, 210}));
  EXPECT_EQ((std::pair{view->QuitPopup()->X(), view->QuitPopup()->Y()}), (std::pair<int64_t, int64_t>{4, 56}));

  RecordingCanvas canvas(480, 720);
  view->Draw(canvas);
  // The footer is the first image Draw puts out.
  const Draw footer = canvas.Of(Draw::KindImage).at(0);
  EXPECT_EQ(footer.Source, images.Of("system/common/title_footer.png"));
  // The third and sixth elements are the x and y offsets. The factor 16 comes from a footer
  // picture 30 pixels wide stretched to 480.
  EXPECT_EQ(Elements(footer.GeoM), (std::array<double, 6>{16, 0, 0, 0, 1, 720 - 192}))
      << "stretched across, 192 pixels above the bottom";
  EXPECT_NEAR(footer.ColorM.Element(3, 3), 0.8, 1e-6);

  queries.ExtraGrid = true;
  // The extra grid is read only when the widgets are built, so setting the field would change
  // nothing without this Resize.
  view->Resize(480, 1080);
  view->Update(queries);
  EXPECT_EQ(view->StartGameButton()->Y(), 360 - 36 - 32) << "a margin of 36 units on a tall screen";
  RecordingCanvas tall(480, 1080);
  view->Draw(tall);
  EXPECT_EQ(Elements(tall.Of(Draw::KindImage).at(0).GeoM)[5], 1080 - 48 - 192) << "the footer rises by 48 pixels";
}

// Changes the queries on a living view, without Resize, to show that captions, colours and the
// other-games button are read anew at each Update.
TEST_F(TitleViewTest, CaptionsFollowProgressColourAndNews) {
  auto view = Made();
  Tick();
  view->Update(queries);
  RecordingCanvas canvas(480, 720);
  view->Draw(canvas);
  ASSERT_NE(canvas.FindText("New Game"), nullptr);
  EXPECT_EQ(ui2::Channels(*canvas.FindText("New Game")->TextOptions.Color)[0], 0xFFFF);
  EXPECT_EQ(canvas.FindText("AD"), nullptr) << "no news, no other-games caption";
  for (const Draw& d : canvas.Of(Draw::KindImage)) EXPECT_NE(d.Source, view->MoreGamesButton()->Image.get());
  // Tap points are written as units times 3. Unit (10, 225) lies on the other-games button, whose
  // corner is at (6, 220).
  PressAt(3 * 10, 3 * 225);
  view->Update(queries);
  Release();
  view->Update(queries);
  EXPECT_TRUE(calls.empty()) << "the hidden other-games button takes no input";

  queries.Progress = true;
  queries.News = true;
  queries.Color = "black";
  view->Update(queries);
  RecordingCanvas again(480, 720);
  view->Draw(again);
  ASSERT_NE(again.FindText("Resume Game"), nullptr);
  EXPECT_EQ(ui2::Channels(*again.FindText("Resume Game")->TextOptions.Color), (std::array<int, 4>{0, 0, 0, 0xFFFF}));
  ASSERT_NE(again.FindText("AD"), nullptr);
  EXPECT_EQ(ui2::Channels(*again.FindText("AD")->TextOptions.Color), (std::array<int, 4>{0, 0, 0, 0xFFFF}));
  // Anything but "black" must fall back to the light colours.
  queries.Color = "";
  view->Update(queries);
  RecordingCanvas light(480, 720);
  view->Draw(light);
  // Channels are 16 bits wide here, so an 8-bit value is multiplied by 257: 255 becomes 0xFFFF and
  // the caption's blue 68 becomes 68 * 257.
  EXPECT_EQ(ui2::Channels(*light.FindText("AD")->TextOptions.Color), (std::array<int, 4>{0xFFFF, 0xFFFF, 68 * 257, 0xFFFF}));

  // In units the taps hit the other-games button at (6, 220), settings at (136, 224) and the start
  // button, which spans x 20 to 140 and y 192 to 212.
  Tap(*view, 3 * 10, 3 * 225);
  Tap(*view, 3 * 140, 3 * 228);
  Tap(*view, 3 * 60, 3 * 200);
  EXPECT_EQ(calls, (std::vector<std::string>{"more games", "settings", "start"}));
  EXPECT_EQ(sounds.Played, (std::vector<std::string>{"system/click", "system/click", "system/start"}));
}

// Follows the question through opening, closing, both answers and a rebuild. Each step relies on
// the state the previous one left.
TEST_F(TitleViewTest, TheBackButtonTogglesTheQuitQuestion) {
  auto view = Made();
  Tick();
  view->Update(queries);
  Back(*view);
  ASSERT_TRUE(view->QuitPopup()->Visible());
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/click"});
  Back(*view);
  EXPECT_FALSE(view->QuitPopup()->Visible());
  EXPECT_EQ(sounds.Played.back(), "system/cancel");

  // Opens the question a third time, for the drawing and input checks that follow.
  Back(*view);
  RecordingCanvas canvas(480, 720);
  view->Draw(canvas);
  EXPECT_EQ(canvas.FindText("New Game"), nullptr) << "the main buttons are not drawn under the question";
  EXPECT_NE(canvas.FindText("Are you sure you want to\nquit the game?"), nullptr);
  EXPECT_NE(canvas.FindText("Yes"), nullptr);

  Tap(*view, 3 * 60, 3 * 200);  // where the start button is
  EXPECT_TRUE(calls.empty()) << "the question takes the pointer";
  // The key reaches the start button through Press and Release rather than the pointer path, so
  // the open question does not hold it back.
  Hold(input::KeyEnter);
  view->Update(queries);
  Let(input::KeyEnter);
  view->Update(queries);
  EXPECT_EQ(calls, std::vector<std::string>{"start"}) << "the action key still starts";

  // Cleared so that the next check sees only the sound of No, which the button itself plays.
  sounds.Played.clear();
  // The popup's top is at unit 56 and No lies 96 below it, 20 high, so it spans 152 to 172 and the
  // tap at 156 hits it. Yes lies 72 below and spans 128 to 148, which takes in 132.
  Tap(*view, 3 * 60, 3 * (56 + 100));  // No
  EXPECT_FALSE(view->QuitPopup()->Visible());
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/cancel"});
  Back(*view);
  Tap(*view, 3 * 60, 3 * (56 + 76));  // Yes
  EXPECT_EQ(calls.back(), "quit");
  EXPECT_TRUE(view->QuitPopup()->Visible()) << "Yes leaves the question up";

  // Even an unchanged size discards the widgets, and the popup's visibility with them.
  view->Resize(480, 720);
  view->Update(queries);
  EXPECT_FALSE(view->QuitPopup()->Visible()) << "rebuilt with the question hidden";
}

TEST_F(TitleViewTest, TheShakeJittersTwiceAroundARest) {
  auto view = Made();
  Tick();
  view->Update(queries);
  view->ShakeStartGameButton();
  // Values 0 and 4 never give offset 0, so a jittering frame cannot be mistaken for a resting one.
  // One value per frame is supplied, though only 30 are drawn.
  for (int i = 0; i < 45; i++) random.Values.push_back(i % 2 == 0 ? 0 : 4);  // offsets -2 and +2
  std::vector<int64_t> xs;
  // Runs five frames past the end of the shake to see the button back at its resting x.
  for (int i = 0; i < 50; i++) {
    view->Update(queries);
    xs.push_back(view->StartGameButton()->X());
  }
  // Bounds holds the argument of each draw, so its length also shows that the resting frames draw
  // nothing.
  EXPECT_EQ(random.Bounds, std::vector<int64_t>(30, 5)) << "30 draws from -2..2";
  for (int i = 0; i < 50; i++) {
    SCOPED_TRACE(i);
    // Frame i runs with count 45 - i: frames 0 to 15 have 45 to 30, frames 16 to 30 rest with 29
    // to 15, and frames 31 to 44 have 14 to 1.
    const bool jitters = i < 16 || (i >= 31 && i < 45);
    if (jitters) {
      EXPECT_TRUE(xs[static_cast<size_t>(i)] == 18 || xs[static_cast<size_t>(i)] == 22);
    } else {
      EXPECT_EQ(xs[static_cast<size_t>(i)], 20);
    }
  }
}

TEST_F(TitleViewTest, TheTitlePictureIsCentredAboveTheFooter) {
  // The odd width shows that the half pixel is kept: (480 - 101) / 2 = 189.5, and (720 - 50 - 192)
  // / 2 = 239.
  pictures.Picture = veskel::NewImage(101, 50);
  auto view = Made();
  Tick();
  view->Update(queries);
  RecordingCanvas canvas(480, 720);
  view->Draw(canvas);
  EXPECT_EQ(pictures.Keys, std::vector<std::string>{"titles/title"});
  // Index 1, since the footer is drawn before the title.
  const Draw title = canvas.Of(Draw::KindImage).at(1);
  EXPECT_EQ(title.Source, pictures.Picture.get());
  EXPECT_EQ(Elements(title.GeoM), (std::array<double, 6>{1, 0, 189.5, 0, 1, 239}));
}

TEST_F(TitleViewTest, TheHealthWarningShowsOnlyWithItsText) {
  queries.Tags = {"china"};
  auto view = Made();
  Tick();
  view->Update(queries);
  // The label is there because of the tag, although its English text is empty; only Draw leaves it
  // out.
  ASSERT_NE(view->HealthWarningLabel(), nullptr);
  RecordingCanvas english(480, 720);
  view->Draw(english);
  for (const Draw& d : english.Of(Draw::KindImage)) {
    EXPECT_NE(d.Source, images.BuiltInImage("warning_header_bg").get()) << "no text, no band";
  }

  // No Resize follows: the next Update alone must bring in the text of the new language.
  SetLanguage("zh-Hans");
  view->Update(queries);
  RecordingCanvas chinese(480, 720);
  view->Draw(chinese);
  const std::vector<Draw> drawn = chinese.Of(Draw::KindImage);
  // The band is the last image because Draw paints it after the popup, with the warning's text on
  // top.
  const Draw band = drawn.back();
  EXPECT_EQ(band.Source, images.BuiltInImage("warning_header_bg").get());
  EXPECT_EQ(Elements(band.GeoM)[0], 480.0 / 540);
  EXPECT_NEAR(band.ColorM.Element(0, 0), 0, 1e-9);
  EXPECT_NEAR(band.ColorM.Element(3, 3), 0.8, 1e-6);
  const Draw text = chinese.Draws().back();
  EXPECT_EQ(text.What, Draw::KindText);
  // The label's scale 0.7 times TextScale 2.
  EXPECT_EQ(text.TextOptions.Scale, 1.4);
  // Unit (80, 4) times 3; 80 is the middle of the 160 units across.
  EXPECT_EQ((std::pair{text.X, text.Y}), (std::pair<int64_t, int64_t>{240, 12}));
}

}  // namespace
}  // namespace ui
