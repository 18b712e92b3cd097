// The portrait settings scene with a forced portrait layout (480 x 720).
#include "internal/sceneimpl/settings_scene.h"

#include <gtest/gtest.h>

#include "internal/sceneimpl/testing/scene_fixture.h"

namespace sceneimpl {
namespace {

using testing::ScriptedButton;

class SettingsSceneTest : public testing::PortraitSceneTest {
 protected:
  // The address is set after Start, so the extra tick is what lets an update show or hide the
  // privacy button by it.
  void StartSettings(std::vector<std::string> tags, std::string privacyPolicyURL = "https://privacy.example/") {
    Start(NewSettingsScene(MakeServices()), std::move(tags));
    manager->SetPrivacyPolicyURL(std::move(privacyPolicyURL));
    Tick();
  }
  // Captions are set by the scene's Update, so a button can be found by its English text only once
  // an update has run.
  ScriptedButton* B(std::string_view caption) { return widgets.Find(caption); }
};

TEST_F(SettingsSceneTest, AColumnOfButtonsInTheMiddleOfAPortraitScreen) {
  StartSettings({"review"});
  // baseX (160 - 120) / 2 = 20, baseY (720 - 640) / 6 = 13, rows 24 apart.
  struct Want {
    const char* Caption;
    int64_t X, Y, Width;
    const char* Sound;
  };
  // The first row is 13 + 4 = 17 and the next ones follow at 41, 65 and 89. Back stands at 212,
  // the 16 included because 720 is below 960.
  for (const Want& w : {Want{"Game Config", 20, 17, 120, "system/click"}, Want{"Credits", 20, 41, 120, "system/click"},
                        Want{"Review this App", 20, 65, 120, "system/click"},
                        Want{"Privacy Policy", 20, 89, 120, "system/click"},
                        Want{"Back", 20, 240 - 44 + 16, 120, "system/cancel"}}) {
    ScriptedButton* b = B(w.Caption);
    ASSERT_NE(b, nullptr) << w.Caption;
    EXPECT_EQ((std::tuple{b->X, b->Y, b->Width, b->Height, b->Sound, b->Visible}),
              (std::tuple<int64_t, int64_t, int64_t, int64_t, std::string, bool>{w.X, w.Y, w.Width, 20, w.Sound, true}))
        << w.Caption;
  }
  EXPECT_FALSE(B("Entry")->Visible) << "no credit-post button without \"sponsor_credits\"";
}

TEST_F(SettingsSceneTest, RowsFollowTheTagsAndThePrivacyAddress) {
  StartSettings({});
  EXPECT_FALSE(B("Review this App")->Visible);
  // Row 2 is 13 + 4 + 2 * 24 = 65, free because the "review" tag is missing.
  EXPECT_EQ(B("Privacy Policy")->Y, 65) << "the review button's row";

  StartSettings({"sponsor_credits"}, "");
  EXPECT_FALSE(B("Privacy Policy")->Visible);
  EXPECT_EQ(B("Credits")->Width, 76);
  EXPECT_TRUE(B("Entry")->Visible);
  // Its x is baseX 20 + 80 = 100, and its y is that of the credits row.
  EXPECT_EQ((std::tuple{B("Entry")->X, B("Entry")->Y, B("Entry")->Width}), (std::tuple<int64_t, int64_t, int64_t>{100, 41, 40}));
}

TEST_F(SettingsSceneTest, ACloseButtonOnATallScreenSits16UnitsHigher) {
  Start(NewSettingsScene(MakeServices()), {}, {{"en", "Sky"}}, {}, 480, 1152);
  // baseY (1152 - 640) / 6 = 85.
  EXPECT_EQ(B("Game Config")->Y, 85 + 4);
  // 384 - 44 = 340, with nothing added since 1152 is not below 960.
  EXPECT_EQ(B("Back")->Y, 1152 / 3 - 44);
}

TEST_F(SettingsSceneTest, WhileTheCreditsShowNoButtonReactsAndBackClosesThem) {
  StartSettings({"review"});
  Tap(B("Credits"));
  ASSERT_EQ(widgets.MadeCredits.size(), 1u);
  testing::ScriptedCredits& credits = *widgets.MadeCredits[0];
  EXPECT_TRUE(credits.IsVisible);
  EXPECT_EQ(credits.Sections, 5u) << "the manager's default credits";
  Tap(B("Review this App"));
  // Update returns before it offers input to the buttons while the roll is visible.
  EXPECT_EQ(requester.requests, std::vector<std::string>{}) << "no button reacts";
  input.PressBackButton();
  Tick();
  EXPECT_FALSE(credits.IsVisible);
  // The taps on the scripted buttons left no entry here; the one sound is what Update plays for
  // the back button.
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/cancel"});
  EXPECT_EQ(titles.Made, 0) << "the back button closed the credits, not the scene";
}

TEST_F(SettingsSceneTest, ARequestPausesTheButtonsUntilItsAnswer) {
  StartSettings({"review"});
  Tap(B("Review this App"));
  ASSERT_EQ(requester.requests.size(), 1u);
  // A search from position 0 that must match at 0 is a prefix test; the rest of the request's text
  // is left open.
  EXPECT_EQ(requester.requests[0].rfind("open review ", 0), 0u) << requester.requests[0];
  Tap(B("Privacy Policy"));
  EXPECT_EQ(requester.requests.size(), 1u) << "waiting for the review's answer";
  manager->RespondOpenReview(1);
  // This tick passes no input to the buttons, since Update returns once it has taken the answer; a
  // tap counts only after it.
  Tick();  // the answer is filed and taken
  Tap(B("Privacy Policy"));
  ASSERT_EQ(requester.requests.size(), 2u);
  EXPECT_NE(requester.requests[1].find("https://privacy.example/"), std::string::npos) << requester.requests[1];
}

TEST_F(SettingsSceneTest, BackAndCloseLeaveForTheTitleWithoutAFade) {
  StartSettings({});
  Tap(B("Back"));
  Tick();  // the switch
  Tick();  // the title's first update
  EXPECT_EQ(titles.Made, 1);
  EXPECT_EQ(titles.Log, std::vector<std::string>{"title update"});

  StartSettings({});
  input.PressBackButton();
  Tick();
  Tick();
  EXPECT_EQ(titles.Made, 2);
}

}  // namespace
}  // namespace sceneimpl
