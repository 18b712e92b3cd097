// The minigame popup and its collecting game, on a scripted random source
// and a hand-set clock: token timing, the flight and the score, time away,
// boosts, the save baseline and the milestones, the reward button, and
// what it draws.
#include "internal/ui/minigame_popup.h"

#include <gtest/gtest.h>

#include "internal/ui/testing/stand_ins.h"
#include "internal/ui2/testing/recording_canvas.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui {
namespace {

const auto* const minigameGlEnvironment = veskel::glframe::AddEnvironment();

using ui2::Draw;
using ui2::Elements;
using ui2::RecordingCanvas;

constexpr int64_t PopupY = 100;

// Logs the callbacks as strings in one list, so their order across kinds can be checked as well.
// The popup is shown from the start, and the clock moves only where a test sets it.
class MinigameTest : public PortraitTest {
 protected:
  void SetUp() override {
    PortraitTest::SetUp();
    SetLanguage("en");
    images.SetSize("system/minigame/actorCollect.png", 24, 20);  // the actor's centre: (72, 58)
    images.SetSize("system/minigame/actor.png", 96, 20);
    images.SetSize("system/minigame/actorBoost.png", 96, 20);
    images.SetSize("system/common/cancel_off.png", 16, 16);
    popup = NewMinigamePopup(env, random, clock, PopupY);
    popup->SetOnClose([this] { events.push_back("close"); });
    // Records the score at the moment of the call, which tells what an owner would have saved.
    popup->SetOnSave([this] { events.push_back("save " + std::to_string(game.Score())); });
    popup->SetOnProgress([this](int64_t percent) { events.push_back(std::to_string(percent) + "%"); });
    popup->SetOnRequestRewardedAds([this] { events.push_back("ads"); });
    popup->Show();
  }
  // One tick and one Update per frame. Tests that need the pointer or an exact frame call
  // popup->Update themselves.
  void Frames(int n) {
    for (int i = 0; i < n; i++) {
      Tick();
      popup->Update(&game);
    }
  }
  size_t Tokens() const { return popup->Field().Tokens().size(); }

  StandInMinigame game{clock};
  std::unique_ptr<MinigamePopup> popup;
  std::vector<std::string> events;
};

TEST_F(MinigameTest, TokensComeAfterSixtyFramesThenEveryHundredAndEighty) {
  Frames(59);
  EXPECT_EQ(Tokens(), 0u);
  Frames(1);
  ASSERT_EQ(Tokens(), 1u);
  EXPECT_EQ(popup->Field().Tokens()[0].Y, 0) << "falling from the top";
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/minigamespawn"});
  Frames(179);
  EXPECT_EQ(Tokens(), 1u);
  Frames(1);
  EXPECT_EQ(Tokens(), 2u);
  // Thirteen more intervals bring 2 + 13 = 15 tokens. The 400 frames after that would be time for
  // two more, but none comes.
  Frames(180 * 13);
  EXPECT_EQ(Tokens(), 15u);
  Frames(400);
  EXPECT_EQ(Tokens(), 15u) << "the field is full";
}

TEST_F(MinigameTest, ATouchedTokenFliesTenFramesAndScoresOnTheEleventh) {
  // One minute away gives one token that is already resting on the first frame, so the test need
  // not wait for a falling one.
  game.LastActive = clock.Now - 60;
  random.Values = {50, 20};  // resting at (60, 82)
  Frames(1);
  ASSERT_EQ(Tokens(), 1u);
  const Token rest = popup->Field().Tokens()[0];
  // The target is the actor's centre, 12 units right of the token and 24 above it.
  ASSERT_EQ((std::array<int64_t, 4>{rest.X, rest.Y, rest.TargetX, rest.TargetY}),
            (std::array<int64_t, 4>{60, 82, 72, 58}));

  // Two pixels inside the token's corner, in screen pixels, with the popup's y added.
  PressAt(3 * 60 + 2, 3 * (PopupY + 82) + 2);  // frame f
  popup->Update(&game);
  EXPECT_EQ(popup->Field().Tokens()[0].FlyTimer, 10);
  EXPECT_EQ(sounds.Played.back(), "system/minigametouch");
  Release();
  for (int k = 1; k <= 10; k++) {
    SCOPED_TRACE(k);
    popup->Update(&game);
    Tick();
    const Token t = popup->Field().Tokens().at(0);
    // A tenth of the way per frame in whole units: at k = 3 the token is at 60 + 36 / 10 = 63 and
    // 82 - 72 / 10 = 75, at k = 10 on the target.
    EXPECT_EQ((std::pair{t.X, t.Y}), (std::pair<int64_t, int64_t>{60 + 12 * k / 10, 82 - 24 * k / 10}));
    // On the tenth frame the token is only marked; the next Update removes it and adds the point,
    // which is why the score is still 0 here.
    EXPECT_EQ(t.ShouldDelete, k == 10);
    EXPECT_EQ(game.Score(), 0);
  }
  for (int k = 11; k <= 16; k++) {
    SCOPED_TRACE(k);
    popup->Update(&game);
    EXPECT_EQ(game.Score(), 1);
    EXPECT_EQ(popup->Field().CollectTimer() > 0, k <= 15) << "the collect pose on frames f+11 to f+15";
  }
  EXPECT_EQ(Tokens(), 0u);
}

TEST_F(MinigameTest, TimeAwayGivesOneRestingTokenAMinuteAtMostFifty) {
  struct Case {
    int64_t away;
    bool boosted;
    size_t want;
  };
  // Whole minutes count: 59 seconds give 0 and 119 give 1. An hour would be 60 and is cut to 50. A
  // last active time in the future, as with -100, gives nothing.
  const Case cases[] = {
      {59, false, 0}, {60, false, 1}, {119, false, 1}, {3600, false, 50}, {3600, true, 50}, {-100, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.away << (c.boosted ? " boosted" : ""));
    // A new popup for each case, so that the field starts empty and no timer carries over.
    auto fresh = NewMinigamePopup(env, random, clock, PopupY);
    fresh->Show();
    if (c.boosted) fresh->ActivateBoostMode();
    StandInMinigame away(clock);
    away.LastActive = clock.Now - c.away;
    fresh->Update(&away);
    ASSERT_EQ(fresh->Field().Tokens().size(), c.want);
    size_t resting = 0;
    // A token at rest has reached its SpawnY, while a timed one has only just begun to fall, so
    // this counts the tokens given for time away.
    for (const Token& t : fresh->Field().Tokens()) resting += t.Y == t.SpawnY;
    EXPECT_EQ(resting, c.boosted ? c.want - 1 : c.want) << "a timed token the same frame leaves room for 49";
    // Holds for the cases without tokens too: the 59 seconds are used up and not carried into the
    // next frame.
    EXPECT_EQ(away.LastActiveAt(), clock.Now);
  }
}

TEST_F(MinigameTest, AHiddenOrInactiveMinigameFreezesAndAnotherOneEmptiesTheField) {
  game.LastActive = clock.Now - 600;
  Frames(1);
  ASSERT_EQ(Tokens(), 10u);
  // The popup is still visible here, so it is the record's own inactive state that must stop both
  // the tokens and the activity mark.
  game.IsActive = false;
  clock.Now += 600;
  Frames(50);
  EXPECT_EQ(Tokens(), 10u);
  EXPECT_EQ(game.LastActiveAt(), clock.Now - 600) << "the last active time stops";
  popup->Hide();
  game.IsActive = true;
  // Update returns before reaching the field while hidden, so the 600 seconds are still unclaimed
  // at the next Show and bring the second ten tokens.
  Frames(5);
  EXPECT_EQ(Tokens(), 10u);
  popup->Show();
  Frames(1);
  EXPECT_EQ(Tokens(), 20u) << "the minutes away come back";
  // A changed ID empties the field. The activity time was marked a frame ago, so no tokens for
  // time away fill it again.
  game.Id = 2;
  Frames(1);
  EXPECT_EQ(Tokens(), 0u);
  popup->Update(nullptr);
}

TEST_F(MinigameTest, SavesOnlyGrowthAfterTheBaselineAndReportsMilestones) {
  // The milestones above the starting score of 9 are 10, 20 and 30.
  game.Required = 40;
  game.CurrentScore = 9;
  // The save timer runs from 60 to 0 on the sixtieth frame; prevScore_ is still 0 then, so it only
  // becomes 9.
  Frames(60);
  EXPECT_TRUE(events.empty()) << "the first check only sets the baseline";
  game.CurrentScore = 21;
  // The timer was not set again, so the very next frame checks: 21 passes 10 and 20 at once, and
  // the save comes before the milestones.
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"save 21", "25%", "50%"}));
  game.CurrentScore = 35;
  // The save set the timer to 60, so it stands at 1 after these frames and the growth to 35 waits
  // for one more.
  Frames(59);
  EXPECT_EQ(events.size(), 3u) << "at most one save in 60 frames";
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"save 21", "25%", "50%", "save 35", "75%"}));
  game.CurrentScore = 40;
  // The timer has just been set again, yet 100 percent and the close request come at once, as they
  // do not depend on it.
  Frames(1);
  EXPECT_EQ(events.back(), "close");
  EXPECT_EQ(events[events.size() - 2], "100%");
  Frames(1);
  EXPECT_EQ(events.back(), "close") << "asks again until hidden";
}

TEST_F(MinigameTest, GrowthFromABaselineOfZeroIsNotSaved) {
  game.Required = 100;
  for (int i = 0; i < 400; i++) {
    // The first 60 frames leave the baseline at 0. The next one moves it to 1, so 1 percent, whose
    // threshold is 100 / 100 = 1, is already behind when 2 is saved.
    if (i >= 60) game.CurrentScore++;
    Frames(1);
  }
  for (const std::string& e : events) EXPECT_NE(e, "1%");
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0], "save 2") << "0 -> 1 only moves the baseline";
}

TEST_F(MinigameTest, TheRewardButtonWaitsForAdsTheBoostAndTenSeconds) {
  Frames(1);
  EXPECT_TRUE(popup->RewardButton().Disabled()) << "no advertisement loaded";
  popup->SetAdsLoaded(true);
  Frames(1);
  EXPECT_FALSE(popup->RewardButton().Disabled());
  EXPECT_EQ(popup->RewardButton().Text(), "Watch ads to boost");
  EXPECT_EQ(popup->ScoreLabel().Text, "Progress 0 / 100");

  popup->ActivateBoostMode();
  const size_t before = Tokens();
  // 300 frames at one token in 5 make 60. The clock stands still meanwhile, which separates the
  // end of the boost from the ten seconds.
  Frames(300);
  EXPECT_EQ(Tokens() - before, 60u) << "a token every 5 frames";
  EXPECT_TRUE(popup->RewardButton().Disabled());
  Frames(1);
  EXPECT_TRUE(popup->RewardButton().Disabled()) << "the boost is over, 10 seconds are not";
  // Exactly ten seconds are enough, since the comparison includes equality.
  clock.Now += 10;
  Frames(1);
  EXPECT_FALSE(popup->RewardButton().Disabled());

  // Each hour away adds at most 50 tokens, so six rounds are needed to reach 300.
  for (int i = 0; i < 6; i++) {
    clock.Now += 3600;
    Frames(1);
  }
  EXPECT_GE(Tokens(), 300u);
  EXPECT_TRUE(popup->RewardButton().Disabled()) << "a full field";
}

TEST_F(MinigameTest, TheButtonsTakeThePointerAndUnsetCallbacksAreSkipped) {
  popup->SetAdsLoaded(true);
  Frames(1);
  // Inside the reward button, which covers 16 to 136 by 112 to 132 units within the popup; (130,
  // 8) below lies in the close button at (128, 5).
  PressAt(3 * 30, 3 * (PopupY + 120));
  EXPECT_TRUE(popup->HandleInput(0, 0, 480));
  Release();
  EXPECT_TRUE(popup->HandleInput(0, 0, 480));
  PressAt(3 * 130, 3 * (PopupY + 8));
  popup->HandleInput(0, 0, 480);
  Release();
  popup->HandleInput(0, 0, 480);
  EXPECT_EQ(events, (std::vector<std::string>{"ads", "close"}));
  popup->Hide();
  EXPECT_FALSE(popup->HandleInput(0, 0, 480));

  // Without SetOnClose the close button has no handler, and the success path finds empty
  // callbacks; neither may fail.
  auto bare = NewMinigamePopup(env, random, clock, PopupY);
  bare->Show();
  game.CurrentScore = 100;
  bare->Update(&game);  // success, with no callbacks set
  PressAt(3 * 130, 3 * (PopupY + 8));
  bare->HandleInput(0, 0, 480);
  Release();
  bare->HandleInput(0, 0, 480);
}

TEST_F(MinigameTest, DrawsTheActorItsFramesAndTheTokens) {
  game.LastActive = clock.Now - 60;
  random.Values = {50, 20};
  Frames(15);  // the actor's timer at 15: its second frame
  RecordingCanvas canvas(480, 720);
  popup->Draw(canvas);
  EXPECT_EQ(canvas.Draws()[0].What, Draw::KindRect);
  std::vector<Draw> actor, tokens;
  for (const Draw& d : canvas.Of(Draw::KindImage)) {
    if (d.Source == images.Of("system/minigame/actor.png")) actor.push_back(d);
    if (d.Source == images.Of("system/minigame/token.png")) tokens.push_back(d);
  }
  ASSERT_EQ(actor.size(), 1u);
  // The sheet is 96 wide with cells of 24, so the second cell runs from 24 to 48.
  EXPECT_EQ(actor[0].Cell, (veskel::Rectangle{24, 0, 48, 20}));
  // The actor's corner is at (60, 48) units within the popup, which with its 24 x 20 cell puts the
  // centre at (72, 58), the tokens' target.
  EXPECT_EQ(Elements(actor[0].GeoM), (std::array<double, 6>{3, 0, 180, 0, 3, 3 * (PopupY + 48)}));
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(Elements(tokens[0].GeoM), (std::array<double, 6>{3, 0, 180, 0, 3, 3 * (PopupY + 82)}));
  ASSERT_NE(canvas.FindText("Progress 0 / 100"), nullptr);
  // The label's (16, 8) within the popup, in pixels.
  EXPECT_EQ((std::pair{canvas.FindText("Progress 0 / 100")->X, canvas.FindText("Progress 0 / 100")->Y}),
            (std::pair<int64_t, int64_t>{48, 3 * (PopupY + 8)}));

  popup->ActivateBoostMode();
  Frames(1);
  RecordingCanvas boosted(480, 720);
  popup->Draw(boosted);
  bool sawBoost = false;
  for (const Draw& d : boosted.Of(Draw::KindImage)) sawBoost |= d.Source == images.Of("system/minigame/actorBoost.png");
  EXPECT_TRUE(sawBoost);

  // No Update in between: drawing must follow the current language by itself. The first image is
  // the frame, and its negative x scale shows the mirroring.
  SetLanguage("ar");
  RecordingCanvas mirrored(480, 720);
  popup->Draw(mirrored);
  EXPECT_EQ(Elements(mirrored.Of(Draw::KindImage).at(0).GeoM)[0], -3) << "the frame is mirrored";
}

}  // namespace
}  // namespace ui
