// The news and other-games popups: layout, handlers and closing, with
// their banners from a loopback server.
#include "internal/ui2/news_popup.h"

#include <gtest/gtest.h>

#include "internal/ui2/more_games_popup.h"
#include "internal/ui2/scrollable_panel.h"
#include "internal/ui2/testing/banner_server.h"
#include "internal/ui2/testing/recording_canvas.h"
#include "internal/ui2/testing/stand_ins.h"
#include "internal/ui2/thumbnails.h"
#include "veskel/glframe/glframe.h"

namespace ui2 {
namespace {

// Runs during static initialisation, ahead of every test body; the constant just keeps the
// returned pointer.
const auto* const newsPopupGlEnvironment = veskel::glframe::AddEnvironment();

// The id shows up in the title, which the tests look for on the canvas, and in the handlers'
// argument, so one number ties a drawn popup to its callbacks. With the defaults the item has
// neither subtitle text nor colour.
data::News Game(int64_t id, std::string banner, std::string subTitle = "", std::string subTitleColor = "") {
  return data::News{.ID = id, .Title = "Game " + std::to_string(id), .Message = "A new adventure awaits you.",
                    .SubTitleText = std::move(subTitle), .SubTitleColor = std::move(subTitleColor),
                    .BannerURL = std::move(banner), .LinkType = "app", .GameKey = "g" + std::to_string(id)};
}

// The translation of the first picture drawn (the popup's frame).
std::pair<double, double> FirstPictureAt(const RecordingCanvas& canvas) {
  for (const Draw& d : canvas.Draws()) {
    if (d.What == Draw::KindImage) return {Elements(d.GeoM)[2], Elements(d.GeoM)[5]};
  }
  // Means that no picture was drawn; it differs from the positions the tests expect, so an empty
  // canvas fails them.
  return {-1, -1};
}

// The three handlers write to one log, so a test can check the order and the number of callbacks
// in a single comparison.
class NewsPopupTest : public WidgetTest {
 protected:
  void MakePopup() {
    popup = NewNewsPopup(env, thumbnails, 960, 540);
    popup->SetOnChecked([this](const data::News& n) { log.push_back("checked " + std::to_string(n.ID)); });
    popup->SetOnLoaded([this](const data::News& n) { log.push_back("loaded " + std::to_string(n.ID)); });
    popup->SetOnRead([this](const data::News& n) { log.push_back("read " + std::to_string(n.ID)); });
  }
  // One frame of the scene manager: input, update, draw.
  virtual void Frame() {
    popup->HandleInput(0, 0, 960);
    popup->Update();
    // Without this the canvas would still hold earlier frames, and a text that had vanished would
    // still be found.
    canvas.Forget();
    popup->Draw(canvas);
  }
  // Takes two frames, one with the pointer down and one after its release, which tests that count
  // fade frames must include. Frame is virtual, so a derived fixture's popup gets the tap too.
  void Tap(int64_t x, int64_t y) {
    PressAt(x, y);
    Frame();
    Release();
    Frame();
  }

  // The order matters: thumbnails is built from web.Client, and popup keeps a reference to
  // thumbnails, so it has to be destroyed before them.
  BannerWeb web;
  Thumbnails thumbnails{web.Client};
  std::unique_ptr<NewsPopup> popup;
  std::vector<std::string> log;
  RecordingCanvas canvas{960, 540};
};

TEST_F(NewsPopupTest, TheSubtitleBadgeTakesItsColourOrGreen) {
  EXPECT_EQ(SubTitleBackground("#ff0000"), (Color{255, 0, 0, 192}));
  // An empty text, a colour name, three digits, and a text of the right length whose last digit is
  // not hexadecimal.
  for (const char* fallback : {"", "red", "#f00", "#ff000g"}) {
    EXPECT_EQ(SubTitleBackground(fallback), (Color{0, 192, 0, 192})) << fallback;
  }
}

TEST_F(NewsPopupTest, ShowsTheItemReadsItOnceAndChecksItsLinkEachTime) {
  MakePopup();
  popup->SetNews(Game(5, web.URL("sky_640x460.png"), "NEW", "#ff0000"));
  EXPECT_EQ(log, (std::vector<std::string>{"loaded 5"})) << "before the banner arrives";
  popup->Show();
  for (int i = 0; i < 6; i++) Frame();
  // Centred on 960 x 540, an x of 300 means a frame 360 wide, and a height of 544 gives (540 -
  // 544) / 2 = -2.
  EXPECT_EQ(FirstPictureAt(canvas), (std::pair<double, double>{300, -2})) << "4 pixels taller than the screen";
  ASSERT_NE(canvas.FindText("Game 5"), nullptr);
  EXPECT_EQ((std::pair{canvas.FindText("Game 5")->X, canvas.FindText("Game 5")->Y}), (std::pair<int64_t, int64_t>{480, 10}));
  ASSERT_NE(canvas.FindText("NEW"), nullptr);
  ASSERT_NE(canvas.FindText("Check"), nullptr);
  ASSERT_NE(canvas.FindText("Close"), nullptr);
  Tap(480, 466);
  Tap(480, 466);
  // Many frames have run by now, yet "read 5" stands once, while both taps on Check are logged.
  EXPECT_EQ(log, (std::vector<std::string>{"loaded 5", "read 5", "checked 5", "checked 5"}));
  EXPECT_TRUE(popup->Visible()) << "Check leaves the popup open";

  Tap(480, 514);
  // The whole list is compared, so the two taps on Check must not have added a sound.
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/cancel"});
  // The release frame of Tap and these three make four frames without closing; the fifth reports
  // it.
  for (int i = 0; i < 3; i++) Frame();
  EXPECT_FALSE(popup->Closed()) << "still fading out";
  Frame();
  EXPECT_TRUE(popup->Closed());
}

TEST_F(NewsPopupTest, WithoutSubtitleTextThereIsNoBadgeAndTheBackButtonHidesWithoutClosing) {
  MakePopup();
  // The colour alone parses to red, so a badge drawn in spite of the empty text would show up as a
  // red rectangle below.
  popup->SetNews(Game(6, web.URL("missing.png"), "", "#ff0000"));
  popup->Show();
  for (int i = 0; i < 6; i++) Frame();
  for (const Draw& d : canvas.Of(Draw::KindRect)) {
    EXPECT_NE(Channels(d.Colour), (std::array<int, 4>{192 * 257, 0, 0, 192 * 257})) << "no red badge";
  }
  input.PressBackButton();
  // Frame does not call Tick, so the test pairs the two by hand from here on.
  Tick();
  Frame();
  for (int i = 0; i < 6; i++) {
    Tick();
    Frame();
  }
  EXPECT_FALSE(popup->Visible());
  EXPECT_FALSE(popup->Closed()) << "only Close closes for good";
  // A popup hidden by the back button can be used again: SetNews makes the new item unread, and a
  // single frame then logs "read 7".
  popup->SetNews(Game(7, web.URL("missing.png")));
  popup->Show();
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"loaded 6", "read 6", "loaded 7", "read 7"}));
}

// Reuses the web, thumbnails, canvas and Tap of the news fixture, but its frames drive `games`;
// `popup` stays null here because MakePopup is not called.
class MoreGamesPopupTest : public NewsPopupTest {
 protected:
  void Frame() override {
    games->HandleInput(0, 0, 960);
    games->Update();
    canvas.Forget();
    games->Draw(canvas);
  }
  // In the test's frame, where images can be made.
  void SetUp() override {
    NewsPopupTest::SetUp();
    games = NewMoreGamesPopup(env, thumbnails, 960, 540);
  }
  void TearDown() override {
    // Undoes SetUp in reverse, so the popup is gone before the base fixture is torn down.
    games.reset();
    NewsPopupTest::TearDown();
  }
  std::unique_ptr<MoreGamesPopup> games;
};

TEST_F(MoreGamesPopupTest, ListsTheGamesInAColumnThatScrollsFromThreeOn) {
  games->SetGamesData({Game(1, web.URL("exact_320x160.png")), Game(2, web.URL("missing.png"))});
  std::vector<int64_t> selected;
  games->SetOnGameSelected([&](const data::News& n) { selected.push_back(n.ID); });
  games->Show();
  for (int i = 0; i < 6; i++) Frame();
  // An x of 252 on both sides leaves a width of 456; a height of 600 gives (540 - 600) / 2 = -30.
  EXPECT_EQ(FirstPictureAt(canvas), (std::pair<double, double>{252, -30})) << "60 pixels taller than the screen";
  ASSERT_NE(canvas.FindText("Quorvane's games"), nullptr);
  ASSERT_NE(canvas.FindText("Clicking above buttons will open external URLs"), nullptr);
  // The second banner: panel y 184, screen y -30 + 60 + 184.
  Tap(252 + 12 + 56 + 160, -30 + 60 + 184 + 80);
  // The tap lands at 480, 294, the middle of a 320 x 160 banner. Its picture is missing on the
  // server, and the game can still be selected.
  EXPECT_EQ(selected, std::vector<int64_t>{2});
  ASSERT_NE(games->Panel(), nullptr);
  // Drags upwards by 10 pixels a frame, from 300 to 200.
  PressAt(500, 300);
  for (int y = 290; y >= 200; y -= 10) {
    HoldAt(500, y);
    Frame();
  }
  Release();
  Frame();
  EXPECT_EQ(games->Panel()->ScrollPosition().second, 0) << "two games do not scroll";

  games->SetGamesData({Game(1, ""), Game(2, ""), Game(3, "")});
  PressAt(500, 300);
  Frame();
  for (int y = 290; y >= 200; y -= 10) {
    HoldAt(500, y);
    Frame();
  }
  Release();
  Frame();
  // A negative position means the content has moved up. The panel is fetched again after
  // SetGamesData rather than kept from before.
  EXPECT_LT(games->Panel()->ScrollPosition().second, 0) << "three do";

  games->SetGamesData({});
  Frame();
  EXPECT_NE(canvas.FindText("Clicking above buttons will open external URLs"), nullptr) << "an empty list";
}

TEST_F(MoreGamesPopupTest, TheCloseButtonHidesThePopup) {
  games->SetGamesData({});
  games->Show();
  for (int i = 0; i < 6; i++) Frame();
  // This is 678, 0 on the screen: the popup's top 30 pixels lie above the screen, so the button is
  // hit at the topmost visible row.
  Tap(252 + 426, -30 + 30);
  for (int i = 0; i < 6; i++) Frame();
  EXPECT_FALSE(games->Visible());
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/cancel"});
}

}  // namespace
}  // namespace ui2
