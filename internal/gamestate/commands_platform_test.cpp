// The platform request and special commands on a real game with the
// scripted scene manager: the branches the advertising answers pick, the
// links that wait for their answer and those that move on and end the
// tick, shared images (the overlay drawn over the picture, decoded again),
// analytics, the minigame's wait and branches, vibration, and the special
// command's JSON; unknown kinds that move on instead of waiting for ever.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "internal/assets/assets.h"
#include "internal/assets/png.h"
#include "internal/data/game_platform_args.h"
#include "internal/data/sound_share_character_args.h"
#include "internal/gamestate/effect_commands_test_util.h"
#include "internal/gamestate/minigame.h"
#include "veskel/readable.h"

namespace gamestate {
namespace {

using testutil::Command;
using testutil::EffectGame;
using testutil::Object;
using testutil::SetVariableCommand;
using testutil::V;

// Branch 0 sets variable 20, branch 1 variable 21.
data::Command WithBranches(data::Command command) {
  // The position in the list is the branch's number. A variable not set reads 0, so a test can
  // tell three outcomes apart: 20 set, 21 set, or neither when the command passes both branches
  // by.
  command.Branches = data::CommandBranches({{SetVariableCommand(20, "=", 1)}, {SetVariableCommand(21, "=", 1)}});
  return command;
}

data::Command Ads(std::string type) {
  data::CommandArgsShowAds args;
  args.Type = std::move(type), args.ForceAds = true;
  return WithBranches(Command(data::CommandNameShowAds, std::move(args)));
}

data::Command Link(std::string type, std::string data) {
  data::CommandArgsOpenLink args;
  args.Type = std::move(type), args.Data = std::move(data);
  return Command(data::CommandNameOpenLink, std::move(args));
}

// The text id is fixed at 1, so a test that checks the shared text needs a game holding the texts
// of ScoreText and a value in variable 5. An empty overlay means the picture goes out alone.
data::Command ShareOf(std::string image, std::string overlay) {
  data::CommandArgsShare args;
  args.TextID = testutil::TextID(1);
  args.Image = std::move(image), args.ImageOverlay = std::move(overlay);
  return Command(data::CommandNameShare, std::move(args));
}

data::Command Minigame(int64_t id, int64_t reqScore) {
  data::CommandArgsShowMinigame args;
  args.ID = id, args.ReqScore = reqScore;
  return WithBranches(Command(data::CommandNameShowMinigame, args));
}

data::Command SpecialOf(std::string content) {
  data::CommandArgsSpecial args;
  args.Content = std::move(content);
  return Command(data::CommandNameSpecial, std::move(args));
}

// Text 1 shows variable 5.
V ScoreText() { return Object({{testutil::TextKey(1), Object({{"data", Object({{"en", "Score \\v[5]"}})}})}}); }

// The inherited game is built with the texts of ScoreText. Tests that need several games take a
// new one from Fresh for each case, so that log lines, variables and request numbers start over.
class PlatformCommandsTest : public testutil::EffectGameTest {
 protected:
  PlatformCommandsTest() : EffectGameTest({{"texts", ScoreText()}}) {}

  testutil::ScriptedManager& Manager() { return game.Fixture.Manager; }
  // Runs one update by hand instead of through Tick, so that a failure comes back as its message
  // for comparison. Success gives "no error", which matches no expected message and so fails the
  // test with a readable difference.
  std::string Error(EffectGame& failing) {
    base::Result<> ticked = failing.Root->Update(failing.Fixture.Manager, false, false, 0);
    return ticked ? "no error" : ticked.error().Message();
  }
};

TEST_F(PlatformCommandsTest, AnAchievementIsRequestedAndTheListGoesOn) {
  data::CommandArgsUnlockAchievement args;
  args.Key = "first_lantern";
  game.Run({Command(data::CommandNameUnlockAchievement, std::move(args)), Command(data::CommandNameRequestReview)});
  game.Tick();
  EXPECT_TRUE(game.Marked());
  EXPECT_EQ(Manager().TakeLog(), (std::vector<std::string>{"unlock achievement first_lantern", "review"}));
}

// A failed rewarded advertisement takes branch 1, while a failed interstitial enters neither
// branch, so both variables stay 0. The number 1 in the log line is the request's id, and the
// answer has to carry the same one.
TEST_F(PlatformCommandsTest, TheAdvertisingAnswerPicksTheBranch) {
  struct Case {
    std::string type;
    scene::RequestType answer;
    bool succeeded;
    int64_t branch0, branch1;
  };
  const Case cases[] = {
      {"rewarded", scene::RequestTypeRewardedAds, true, 1, 0},
      {"rewarded", scene::RequestTypeRewardedAds, false, 0, 1},
      {"interstitial", scene::RequestTypeInterstitialAds, true, 1, 0},
      {"interstitial", scene::RequestTypeInterstitialAds, false, 0, 0},  // to the next command
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + (c.succeeded ? " succeeded" : " failed"));
    EffectGame& fresh = Fresh();
    fresh.Run({Ads(c.type)});
    // Three ticks without an answer must leave a single log line: the request goes out once, and
    // the waiting ticks do not send it again.
    for (int tick = 0; tick < 3; ++tick) fresh.Tick();
    EXPECT_FALSE(fresh.Marked()) << "it waits for the answer";
    EXPECT_EQ(fresh.Fixture.Manager.TakeLog(), (std::vector<std::string>{c.type + " ads 1 force"}));
    // The answer arrives between two ticks. The next tick picks it up, runs the branch and gets to
    // the mark, all without a further pause.
    fresh.Fixture.Manager.Answer(1, c.answer, c.succeeded);
    fresh.Tick();
    EXPECT_TRUE(fresh.Marked());
    EXPECT_EQ(fresh.Variable(20), c.branch0);
    EXPECT_EQ(fresh.Variable(21), c.branch1);
  }
}

TEST_F(PlatformCommandsTest, AnUnknownAdvertisementIsTakenAsFailedAtOnce) {
  game.Run({Ads("banner")});
  game.Tick();
  EXPECT_TRUE(game.Marked());
  EXPECT_EQ(game.Variable(21), 1) << "the failure's branch";
  EXPECT_TRUE(Manager().TakeLog().empty()) << "nothing asked of the platform";
  ASSERT_EQ(game.Fixture.Log.Lines.size(), 1u);
  EXPECT_EQ(game.Fixture.Log.Lines[0],
            "gamestate: show_ads: unknown type \"banner\" taken as a failed advertisement (event 4 of map 1, room 1)");
}

// The first five rows send a request with id 1 and hold the list until its answer. The other four
// have nothing to wait for, yet they too give up the rest of their tick, so the mark comes one
// tick later.
TEST_F(PlatformCommandsTest, LinksWaitForTheirAnswerOrMoveOnAndEndTheTick) {
  struct Case {
    std::string type, data;
    std::vector<std::string> requests;
    scene::RequestType answer;  // RequestTypeAsset: no answer awaited
  };
  const Case cases[] = {
      {"fb", "page", {"open app 1 fb page"}, scene::RequestTypeOpenApp},
      {"twitter", "acct", {"open app 1 twitter acct"}, scene::RequestTypeOpenApp},
      {"url", "https://example.org/", {"open url 1 https://example.org/"}, scene::RequestTypeOpenURL},
      {"review", "", {"open review 1"}, scene::RequestTypeOpenReview},
      {"post_credit", "", {"credit post popup 1"}, scene::RequestTypeCreditPostPopup},
      {"app", "other_game", {"news popup other_game"}, scene::RequestTypeAsset},
      {"more", "", {"more games"}, scene::RequestTypeAsset},
      {"show_credit", "true", {}, scene::RequestTypeAsset},
      {"fax", "", {}, scene::RequestTypeAsset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EffectGame& fresh = Fresh();
    fresh.Run({Link(c.type, c.data)});
    fresh.Tick();
    EXPECT_FALSE(fresh.Marked()) << "every link ends the tick";
    EXPECT_EQ(fresh.Fixture.Manager.TakeLog(), c.requests);
    if (c.answer != scene::RequestTypeAsset) {
      fresh.Tick();
      EXPECT_FALSE(fresh.Marked()) << "it waits for the answer";
      fresh.Fixture.Manager.Answer(1, c.answer);
    }
    fresh.Tick();
    EXPECT_TRUE(fresh.Marked());
  }
}

// Just the exact text "true" brings the close button. "false" and empty data both show the credits
// without it, so neither is an error.
TEST_F(PlatformCommandsTest, ShowCreditTakesTheCloseButtonFromItsData) {
  for (const std::string data : {"true", "false", ""}) {
    SCOPED_TRACE(data);
    EffectGame& fresh = Fresh();
    fresh.Run({Link("show_credit", data)});
    fresh.Tick();
    EXPECT_TRUE(fresh.Root->ShouldShowCredits());
    EXPECT_EQ(fresh.Root->ShouldShowCreditsCloseButton(), data == "true");
  }
}

TEST_F(PlatformCommandsTest, AnUnknownLinkOpensNothingAndIsLogged) {
  game.Run({Link("fax", "123")});
  EXPECT_EQ(game.TicksUntilMarked(), 1);
  ASSERT_EQ(game.Fixture.Log.Lines.size(), 1u);
  EXPECT_EQ(game.Fixture.Log.Lines[0], "gamestate: open_link: unknown type \"fax\" opens nothing (event 4 of map 1, room 1)");
}

// sign.png is 8 x 4 of (200, 100, 50), board.png 6 x 6 of (10, 20, 30).
TEST_F(PlatformCommandsTest, ASharedImageIsThePictureWithTheOverlayDrawnOverItAtTheOrigin) {
  for (const bool overlay : {false, true}) {
    SCOPED_TRACE(overlay);
    EffectGame& fresh = Fresh({{"texts", ScoreText()}});
    // Variable 5 is set in the same list before the share, and \v[5] in text 1 is expanded when
    // the share runs: 42 gives "Score 42".
    fresh.Run({SetVariableCommand(5, "=", 42), ShareOf("sign", overlay ? "board" : "")});
    fresh.Tick();
    EXPECT_FALSE(fresh.Marked());
    EXPECT_EQ(fresh.Fixture.Manager.TakeLog(), (std::vector<std::string>{"share image 1  Score 42"}));
    ASSERT_EQ(fresh.Fixture.Manager.SharedImages.size(), 1u);
    base::Result<veskel::RGBAImage> png = assets::DecodePNG(fresh.Fixture.Manager.SharedImages[0]);
    ASSERT_TRUE(png) << png.error().Message();
    // The result keeps the size of sign, 8 x 4. board is 6 x 6, so its rows 4 and 5 fall off the
    // bottom and its columns 0 to 5 cover the left part.
    ASSERT_EQ((std::pair{png->Rect.Dx(), png->Rect.Dy()}), (std::pair<int64_t, int64_t>{8, 4}))
        << "the picture's size";
    const std::array<uint8_t, 4> sign{200, 100, 50, 255}, board{10, 20, 30, 255};
    for (int64_t y = 0; y < 4; ++y) {
      for (int64_t x = 0; x < 8; ++x) {
        const uint8_t* at = &png->Pix[static_cast<size_t>(y * png->Stride + x * 4)];
        // The condition groups as (overlay && x < 6) ? board : sign. board is opaque, so it
        // replaces the colour below it instead of blending; columns 6 and 7 show sign in both
        // runs.
        EXPECT_EQ((std::array<uint8_t, 4>{at[0], at[1], at[2], at[3]}), overlay && x < 6 ? board : sign)
            << x << "," << y;
      }
    }
    fresh.Fixture.Manager.Answer(1, scene::RequestTypeShareImage);
    fresh.Tick();
    EXPECT_TRUE(fresh.Marked()) << "the answer moves it on";
  }
}

TEST_F(PlatformCommandsTest, AShareWithoutAPictureAsksNothingAndMovesOn) {
  struct Case {
    std::string image, log;
  };
  const Case cases[] = {
      {"", "gamestate: share: nothing to share without a picture (event 4 of map 1, room 1)"},
      {"nothere", "gamestate: share: no picture \"nothere\" (event 4 of map 1, room 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    EffectGame& fresh = Fresh({{"texts", ScoreText()}});
    fresh.Run({ShareOf(c.image, "board")});
    fresh.Tick();
    EXPECT_TRUE(fresh.Marked());
    EXPECT_TRUE(fresh.Fixture.Manager.TakeLog().empty());
    ASSERT_FALSE(fresh.Fixture.Log.Lines.empty());
    EXPECT_EQ(fresh.Fixture.Log.Lines[0], c.log);
  }
}

// The event name is expanded like a message text: with 3 in variable 5, "level_\v[5]" is sent as
// "level_3". The command does not wait, and the trailing space belongs to the expected log line.
TEST_F(PlatformCommandsTest, AnalyticsSendTheExpandedName) {
  data::CommandArgsSendAnalytics args;
  args.EventName = "level_\\v[5]";
  game.Run({SetVariableCommand(5, "=", 3), Command(data::CommandNameSendAnalytics, std::move(args))});
  game.Tick();
  EXPECT_TRUE(game.Marked());
  EXPECT_EQ(Manager().TakeLog(), (std::vector<std::string>{"analytics level_3 "}));
}

TEST_F(PlatformCommandsTest, AMinigameWhoseStoredScoreReachesTheGoalTakesBranchZeroAtOnce) {
  // The stored entry is the score followed by the time of last activity. 12 is already past the
  // goal of 10, so there is nothing left to play for.
  Manager().Minigames[3] = {12, 1700000000};
  game.Run({Minigame(3, 10)});
  game.Tick();
  EXPECT_FALSE(game.Marked()) << "the tick ends";
  EXPECT_EQ(game.S().Game.Minigame(), nullptr) << "no popup";
  // The first tick enters the branch and ends; the branch's command and the mark run in this
  // second one. Opening the popup would have logged "ads initialize", so the empty log below also
  // shows that it stayed closed.
  game.Tick();
  EXPECT_TRUE(game.Marked());
  EXPECT_EQ(game.Variable(20), 1);
  EXPECT_TRUE(Manager().TakeLog().empty());
}

// The points are added to the stored score of 4. With 2 the total is 6, short of 10, and branch 1
// runs; with 6 it is exactly 10, which counts as reached, and branch 0 runs.
TEST_F(PlatformCommandsTest, AMinigameWaitsWhileItsPopupIsOpenThenPicksTheBranchByTheScore) {
  for (const int64_t points : {int64_t{2}, int64_t{6}}) {
    SCOPED_TRACE(points);
    EffectGame& fresh = Fresh();
    fresh.Fixture.Manager.Minigames[3] = {4, 1700000000};
    fresh.Run({Minigame(3, 10)});
    for (int tick = 0; tick < 5; ++tick) fresh.Tick();
    EXPECT_FALSE(fresh.Marked());
    EXPECT_EQ(fresh.Fixture.Manager.TakeLog(), (std::vector<std::string>{"ads initialize"}));
    // The type needs its namespace in front: inside the unnamed namespace plain Minigame finds the
    // function above that builds the command, not the class.
    gamestate::Minigame* minigame = fresh.S().Game.Minigame();
    ASSERT_NE(minigame, nullptr);
    EXPECT_TRUE(minigame->Active());
    EXPECT_EQ(minigame->Score(), 4) << "the stored score";
    EXPECT_EQ(minigame->LastActiveAt(), 1700000000);
    minigame->AddScore(points);
    fresh.S().Game.HideMinigame();
    fresh.Tick();
    EXPECT_FALSE(fresh.Marked()) << "the branch is entered, the tick ends";
    fresh.Tick();
    EXPECT_TRUE(fresh.Marked());
    EXPECT_EQ(fresh.Variable(20), points >= 6 ? 1 : 0);
    EXPECT_EQ(fresh.Variable(21), points >= 6 ? 0 : 1);
  }
}

// weak reaches the manager as 0 and strong as 1, both in one tick. The unknown type "soft" is an
// error that fails the update, unlike an unknown link or advertisement, which is logged and passed
// over.
TEST_F(PlatformCommandsTest, VibrationOfTheTwoKinds) {
  data::CommandArgsVibrate weak, strong, other;
  weak.Type = "weak", strong.Type = "strong", other.Type = "soft";
  game.Run({Command(data::CommandNameVibrate, weak), Command(data::CommandNameVibrate, strong)});
  game.Tick();
  EXPECT_TRUE(game.Marked());
  EXPECT_EQ(Manager().TakeLog(), (std::vector<std::string>{"vibrate 0", "vibrate 1"}));
  EffectGame& fresh = Fresh();
  fresh.Run({Command(data::CommandNameVibrate, other)});
  EXPECT_EQ(Error(fresh), "gamestate: unexpected vibrate type: soft");
}

TEST_F(PlatformCommandsTest, SpecialSetsTheAlternativeImageFolder) {
  game.Run({SpecialOf(R"({"name": "set_alt_image_dir", "dir": "images_night"})")});
  game.Tick();
  EXPECT_TRUE(game.Marked());
  EXPECT_EQ(game.Fixture.Store.AltImageDir(), "images_night");
  EXPECT_EQ(testutil::Text(game.Saved(), {"altImageDir"}), "images_night") << "saved with the game";
}

TEST_F(PlatformCommandsTest, SpecialReachesTheTitleScreensButtons) {
  struct Buttons final : TitleGameCallback {
    void DisableNewGameButton() override { calls.push_back("disable"); }
    void ShakeStartGameButton() override { calls.push_back("shake"); }
    std::vector<std::string> calls;
  } buttons;
  game.Root = Game::NewTitleGame(*game.Project->Game, nullptr, &buttons, game.Fixture.host);
  game.Tick();
  game.Run({SpecialOf(R"({"name": "disable_new_game_button"})"), SpecialOf(R"({"name": "shake_start_game_button"})")});
  game.Tick();
  EXPECT_TRUE(game.Marked());
  EXPECT_EQ(buttons.calls, (std::vector<std::string>{"disable", "shake"}));
}

// Missing and wrongly typed entries get the same message: {"name": 5} and {"dir": "x"} both lack a
// text "name". set_alt_image_dir asks for its dir in the same way, and an unknown name is reported
// in quotes.
TEST_F(PlatformCommandsTest, SpecialTakesOnlyAnObjectWithTextsForItsNameAndFolder) {
  struct Case {
    std::string content, error;
  };
  const Case cases[] = {
      {R"([1, 2])", "gamestate: special: the content is no JSON object"},
      {R"({"name": 5})", "gamestate: special: the content has no text \"name\""},
      {R"({"dir": "x"})", "gamestate: special: the content has no text \"name\""},
      {R"({"name": "set_alt_image_dir", "dir": ["x"]})", "gamestate: special: the content has no text \"dir\""},
      {R"({"name": "set_alt_image_dir"})", "gamestate: special: the content has no text \"dir\""},
      {R"({"name": "fireworks"})", "gamestate: invalid special command name: \"fireworks\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EffectGame& fresh = Fresh();
    fresh.Run({SpecialOf(c.content)});
    EXPECT_EQ(Error(fresh), c.error);
    EXPECT_EQ(fresh.Fixture.Store.AltImageDir(), "");
  }
  EffectGame& malformed = Fresh();
  malformed.Run({SpecialOf(R"({"name": )")});
  const std::string error = Error(malformed);
  // rfind with position 0 tests for a prefix. The rest of the message is the JSON library's own
  // wording, which is left out of the comparison so that it may change.
  EXPECT_EQ(error.rfind("gamestate: special: [json.exception.parse_error", 0), 0u) << error;
}

}  // namespace
}  // namespace gamestate
