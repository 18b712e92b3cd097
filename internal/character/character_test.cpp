// Steps, speeds, facing, frames, pages, animations and fades of a
// character. Frame tests use the sheets of testing/sheets.h.
#include "internal/character/character.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "base/testing.h"
#include "internal/character/testing/sheets.h"
#include "internal/data/map.h"
#include "internal/data/project.h"
#include "veskel/glframe/glframe.h"

namespace character {
namespace {

// Set during static initialisation, so the environment is added before the first test body runs.
const auto* const environment = veskel::glframe::AddEnvironment();

// Members are built in order and destroyed in reverse, so the sheets live entirely within the
// frame's lifetime. Characters are locals of the test bodies and die before the fixture, which
// keeps the store alive for as long as they point to it.
class CharacterTest : public ::testing::Test {
 protected:
  veskel::glframe::Frame frame_;
  testing::Sheets sheets_;
};

TEST_F(CharacterTest, AStepAtSpeedFourTakesEightTicksAndHoldsItsDestinationAtOnce) {
  Character c = NewEvent(sheets_.store, 1, 2, 3);
  ASSERT_TRUE(c.SetSpeed(data::Speed4));
  c.Move(data::DirRight);
  EXPECT_EQ(c.Position(), (Point{3, 3}));
  // Tile (2, 3) has its foot at x = 2 * 16 + 8 = 40 and y = (3 + 1) * 16 = 64. With eight ticks
  // for 16 pixels, each tick below adds 2.
  EXPECT_EQ(c.DrawFootPosition(), (Point{40, 64}));
  for (int tick = 1; tick <= 7; ++tick) {
    c.Update();
    EXPECT_EQ(c.DrawFootPosition(), (Point{40 + 2 * tick, 64})) << "tick " << tick;
    EXPECT_TRUE(c.IsMoving());
    // The record keeps the starting tile until the eighth tick, although Position() already gives
    // the destination.
    EXPECT_EQ(c.State().X, 2);
  }
  c.Update();
  EXPECT_FALSE(c.IsMoving());
  EXPECT_EQ(c.State().X, 3);
  EXPECT_EQ(c.Position(), (Point{3, 3}));
  EXPECT_EQ(c.DrawFootPosition(), (Point{56, 64}));
}

TEST_F(CharacterTest, DiagonalStepsMoveBothAxes) {
  Character c = NewEvent(sheets_.store, 1, 5, 5);
  ASSERT_TRUE(c.SetSpeed(data::Speed6));  // 2 ticks
  c.Move(data::DirUpLeft);
  EXPECT_EQ(c.Position(), (Point{4, 4}));
  c.Update();
  // After one of two ticks half the tile is walked, 8 pixels left and 8 up from the foot of tile
  // (5, 5), which is (88, 96).
  EXPECT_EQ(c.DrawFootPosition(), (Point{5 * 16 + 8 - 8, 6 * 16 - 8}));
  c.Update();
  EXPECT_EQ(c.Position(), (Point{4, 4}));
  EXPECT_FALSE(c.IsMoving());
}

TEST_F(CharacterTest, ASpeedSetDuringAStepIsTakenWhenTheStepEnds) {
  Character c = NewEvent(sheets_.store, 1, 0, 0);
  ASSERT_TRUE(c.SetSpeed(data::Speed4));
  c.Move(data::DirDown);
  ASSERT_TRUE(c.SetSpeed(data::Speed6));
  EXPECT_EQ(c.Speed(), data::Speed6) << "the pending speed";
  // The speed in force must stay at 4, since both the remaining ticks and the drawn position are
  // counted in it.
  EXPECT_EQ(c.State().Speed, data::Speed4);
  for (int tick = 0; tick < 7; ++tick) c.Update();
  EXPECT_TRUE(c.IsMoving()) << "the step keeps its eight ticks";
  c.Update();
  EXPECT_EQ(c.State().Speed, data::Speed6);
  EXPECT_EQ(c.State().NewSpeed, data::Speed0);
  c.Move(data::DirDown);
  c.Update();
  c.Update();
  EXPECT_FALSE(c.IsMoving()) << "the next step takes two ticks";
  EXPECT_EQ(c.Position(), (Point{0, 2}));
}

TEST_F(CharacterTest, SpeedZeroIsAnErrorValueAndChangesNothing) {
  Character c = NewEvent(sheets_.store, 1, 0, 0);
  base::Result<> set = c.SetSpeed(data::Speed0);
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error().Message(), "character: speed must not be 0 at SetSpeed");
  EXPECT_EQ(c.Speed(), data::Speed3);
}

TEST_F(CharacterTest, TurningByDiagonalsKeepsAMatchingFacing) {
  struct Case {
    data::Dir facing;
    data::Dir turn;
    data::Dir want;
  };
  // Covers each diagonal with a facing that is part of it and one that is not, then values that
  // are no direction: DirNone and 9 must leave the facing alone. The last case is a plain turn.
  const std::vector<Case> cases = {
      {data::DirDown, data::DirUpRight, data::DirRight},   {data::DirUp, data::DirUpRight, data::DirUp},
      {data::DirRight, data::DirUpRight, data::DirRight},  {data::DirDown, data::DirUpLeft, data::DirLeft},
      {data::DirLeft, data::DirUpLeft, data::DirLeft},     {data::DirUp, data::DirDownRight, data::DirDown},
      {data::DirRight, data::DirDownRight, data::DirRight}, {data::DirRight, data::DirDownLeft, data::DirDown},
      {data::DirLeft, data::DirDownLeft, data::DirLeft},   {data::DirLeft, data::DirNone, data::DirLeft},
      {data::DirLeft, static_cast<data::Dir>(9), data::DirLeft}, {data::DirUp, data::DirLeft, data::DirLeft},
  };
  for (const Case& c : cases) {
    Character character = NewEvent(sheets_.store, 1, 0, 0);
    // SetDir rather than Turn sets up the facing, so that the starting state does not depend on
    // DirFix.
    character.SetDir(c.facing);
    character.Turn(c.turn);
    EXPECT_EQ(character.Dir(), c.want) << "facing " << c.facing << ", turn " << c.turn;
  }
  Character fixed = NewEvent(sheets_.store, 1, 0, 0);
  fixed.SetDirFix(true);
  fixed.Turn(data::DirDown);
  EXPECT_EQ(fixed.Dir(), data::DirUp) << "a fixed facing does not turn";
  fixed.Move(data::DirRight);
  EXPECT_EQ(fixed.Dir(), data::DirUp);
  EXPECT_EQ(fixed.Position(), (Point{1, 0})) << "but walks";
  fixed.SetDir(data::DirDown);
  EXPECT_EQ(fixed.Dir(), data::DirDown) << "SetDir turns it anyway";
}

// The frame after each tick of a character stepping on the spot.
std::vector<int64_t> SteppingFrames(Character& c, int ticks) {
  // The frame is read after each Update, so index n holds what is shown after tick n + 1.
  std::vector<int64_t> frames;
  for (int tick = 0; tick < ticks; ++tick) {
    c.Update();
    frames.push_back(c.Frame());
  }
  return frames;
}

TEST_F(CharacterTest, SteppingAtSpeedOneAdvancesOnTheSixtyFirstTick) {
  Character c = NewEvent(sheets_.store, 1, 0, 0);
  c.SetImage("character", "hero");
  ASSERT_TRUE(c.SetSpeed(data::Speed1));
  c.SetStepping(true);
  // SetImage has put the frame in the middle of the new sheet, so the start has to be set again;
  // this also clears the counter.
  c.SetFrame(0);
  const std::vector<int64_t> frames = SteppingFrames(c, 61);
  // The counter grows by 1 a tick here and has to exceed 60: it is 60 at index 59 and 61 at index
  // 60.
  EXPECT_EQ(frames[59], 0) << "a counter of exactly 60 does not step";
  EXPECT_EQ(frames[60], 1);
}

TEST_F(CharacterTest, SheetsRunTheirFramesBackAndForthOrRound) {
  Character pingPong = NewEvent(sheets_.store, 1, 0, 0);
  pingPong.SetImage("character", "hero");
  ASSERT_TRUE(pingPong.SetSpeed(data::Speed7));  // 24 a tick: a frame every 2.5 ticks
  pingPong.SetStepping(true);
  pingPong.SetFrame(0);
  std::vector<int64_t> shown;
  // Only changes of frame are kept. The counter runs 24, 48, 72 (step, 12 left), 36, 60, 84 (step,
  // 24 left), so steps fall on ticks 3, 6, 8, 11 and so on. The last within 40 ticks is on tick
  // 38: 15 steps, 16 entries.
  for (int64_t f : SteppingFrames(pingPong, 40)) {
    if (shown.empty() || shown.back() != f) shown.push_back(f);
  }
  EXPECT_EQ(shown, (std::vector<int64_t>{0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1}));

  Character loop = NewEvent(sheets_.store, 1, 0, 0);
  loop.SetImage("character", "looping");
  ASSERT_TRUE(loop.SetSpeed(data::Speed7));
  loop.SetStepping(true);
  loop.SetFrame(0);
  shown.clear();
  // With the same rhythm, 30 ticks hold 11 steps, the last on tick 28, which gives 12 entries.
  // Frame 3 is followed by 0 instead of turning back.
  for (int64_t f : SteppingFrames(loop, 30)) {
    if (shown.empty() || shown.back() != f) shown.push_back(f);
  }
  EXPECT_EQ(shown, (std::vector<int64_t>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}));
}

TEST_F(CharacterTest, WalkingFramesRunOverTheTickBetweenStepsAndRestOnTheSecond) {
  Character c = NewEvent(sheets_.store, 1, 0, 0);
  c.SetImage("character", "hero");
  ASSERT_EQ(c.Frame(), 1) << "a new sheet of another frame count starts at its middle";
  c.Move(data::DirRight);  // speed 3: 16 ticks; the counter grows by 6 a tick
  std::vector<int64_t> frames;
  for (int tick = 0; tick < 16; ++tick) {
    c.Update();
    frames.push_back(c.Frame());
  }
  EXPECT_EQ(frames[9], 1) << "60 after 10 ticks does not step";
  EXPECT_EQ(frames[10], 2) << "66 after 11 ticks";
  // The excess of 6 grows by 6 on each of the last five ticks, so the step ends with 36 in the
  // counter.
  EXPECT_EQ(frames[15], 2);
  ASSERT_FALSE(c.IsMoving());
  c.Update();  // the one tick at rest between two steps
  EXPECT_EQ(c.Frame(), 2);
  // Moving again after a single tick at rest comes before the reset to the standing frame, so the
  // counter of 36 is still there.
  c.Move(data::DirRight);
  for (int tick = 0; tick < 4; ++tick) c.Update();
  EXPECT_EQ(c.Frame(), 2) << "the counter went on from 36 to 60";
  c.Update();
  EXPECT_EQ(c.Frame(), 1) << "66: back towards the first frame";
  // These finish the second step of 16 ticks. The counter climbs from 6 to 60 in nine ticks, steps
  // to frame 0 on the tenth and stands at 12 after the eleventh, above 0 as the reset needs.
  for (int tick = 0; tick < 11; ++tick) c.Update();
  ASSERT_FALSE(c.IsMoving());
  EXPECT_EQ(c.Frame(), 0);
  c.Update();
  EXPECT_EQ(c.Frame(), 0) << "kept over the first tick at rest";
  c.Update();
  EXPECT_EQ(c.Frame(), c.BaseFrame()) << "back on the second";
  EXPECT_EQ(c.State().SteppingCount, 0);
}

TEST_F(CharacterTest, APageGivesItsAppearanceAndNoPageTheDefault) {
  Character c = NewEvent(sheets_.store, 4, 1, 1);
  // A count of 0 sets the tint at once, which gives the page with the empty tint list something to
  // keep.
  c.ChangeTint(0.5, 0.5, 0.5, 0.5, 0, "");
  data::Page page;
  // The name carries a size suffix and a variant mark; the character is expected to store the bare
  // "hero".
  page.Image = "hero_16_16@ja";
  page.ImageType = "character";
  page.Frame = 2;
  page.Dir = data::DirLeft;
  page.DirFix = true;
  page.Walking = false;
  page.Stepping = true;
  page.Through = true;
  page.Speed = data::Speed0;
  page.Opacity = 128;
  c.UpdateWithPage(&page);
  EXPECT_EQ(c.ImageName(), "hero");
  // The page's frame is taken directly, without the move to the middle that SetImage makes.
  EXPECT_EQ(c.Frame(), 2);
  EXPECT_EQ(c.Dir(), data::DirLeft);
  EXPECT_TRUE(c.DirFix());
  EXPECT_TRUE(c.Through());
  EXPECT_EQ(c.Speed(), data::Speed0) << "a still page's speed is taken as it is";
  EXPECT_EQ(c.Opacity(), 128);
  EXPECT_EQ(c.State().TargetOpacity, 128);
  EXPECT_EQ(c.Tint().Current(), (std::array<double, 4>{0.5, 0.5, 0.5, 0.5})) << "an empty tint list keeps the tint";

  // Each part is divided by 255, so 255 becomes 1 and -51 becomes -0.2; negative parts keep their
  // sign.
  page.Tint = {255, 0, -51, 51};
  c.UpdateWithPage(&page);
  EXPECT_EQ(c.Tint().Current(), (std::array<double, 4>{1, 0, -0.2, 0.2}));

  c.UpdateWithPage(nullptr);
  EXPECT_EQ(c.ImageName(), "");
  EXPECT_EQ(c.Speed(), data::Speed3);
  EXPECT_EQ(c.Dir(), data::DirUp);
  EXPECT_EQ(c.Frame(), 0);
  EXPECT_FALSE(c.DirFix());
  EXPECT_FALSE(c.IsStepping());
  EXPECT_TRUE(c.Through()) << "through, walking, opacity and tint stay";
  EXPECT_EQ(c.Opacity(), 128);
  EXPECT_EQ(c.Tint().Current(), (std::array<double, 4>{1, 0, -0.2, 0.2}));
  EXPECT_EQ(c.Size(), (Point{0, 0}));
}

TEST_F(CharacterTest, AnAnimationStartedTwiceRestoresTheAppearanceFromBeforeTheFirst) {
  Character c = NewEvent(sheets_.store, 1, 0, 0);
  c.SetImage("character", "two");
  // Set after SetImage, which may move the frame to the middle. StopAnimation has to bring back
  // this 0 and not the middle frame.
  c.SetFrame(0);
  data::CharacterAnim talk;
  talk.Image = "hero";
  talk.ImageType = "character";
  talk.Speed = data::Speed5;
  ASSERT_TRUE(c.StartAnimation(talk));
  EXPECT_EQ(c.ImageName(), "hero");
  EXPECT_TRUE(c.IsStepping());
  EXPECT_EQ(c.Speed(), data::Speed5);
  talk.Image = "looping";
  talk.Speed = data::Speed6;
  ASSERT_TRUE(c.StartAnimation(talk));
  // One tick of stepping at the animation's speed moves the counter, so the later check for 0
  // shows that StopAnimation clears it.
  c.Update();
  c.StopAnimation();
  EXPECT_EQ(c.ImageName(), "two");
  EXPECT_EQ(c.Speed(), data::Speed3);
  EXPECT_FALSE(c.IsStepping());
  EXPECT_EQ(c.Frame(), 0);
  EXPECT_EQ(c.State().SteppingCount, 0);
  c.StopAnimation();  // nothing stored: nothing happens
  EXPECT_EQ(c.ImageName(), "two");
}

TEST_F(CharacterTest, AnAnimationAtSpeedZeroFailsAndAStillPageKeepsItsSpeed) {
  Character c = NewEvent(sheets_.store, 1, 0, 0);
  data::Page still;
  still.Image = "two";
  still.ImageType = "character";
  still.Speed = data::Speed0;
  still.Opacity = 255;
  c.UpdateWithPage(&still);
  data::CharacterAnim bad;
  bad.Image = "hero";
  // Speed is left at its default, and the failure below shows that SetSpeed sees it as 0.
  bad.ImageType = "character";
  base::Result<> started = c.StartAnimation(bad);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().Message(), "character: speed must not be 0 at SetSpeed");
  data::CharacterAnim talk = bad;
  talk.Speed = data::Speed4;
  // The failed start has already swapped the sheet to "hero". Storing the state again here would
  // bring back "hero" instead of "two" on StopAnimation.
  ASSERT_TRUE(c.StartAnimation(talk)) << "the first appearance stays stored";
  c.StopAnimation();
  EXPECT_EQ(c.State().Speed, data::Speed0) << "the still character is still again";
  EXPECT_EQ(c.ImageName(), "two");
}

TEST_F(CharacterTest, OpacityFadesOverItsTicksAlsoWhenErased) {
  Character c = NewEvent(sheets_.store, 1, 0, 0);
  c.ChangeOpacity(0, 4);
  std::vector<int64_t> seen;
  for (int tick = 0; tick < 5; ++tick) {
    c.Update();
    seen.push_back(c.Opacity());
  }
  // The rates are 0.25, 0.5, 0.75 and 1, so the values 191.25, 127.5 and 63.75 are cut to whole
  // numbers. The fifth tick has no fade left and takes the target.
  EXPECT_EQ(seen, (std::vector<int64_t>{191, 127, 63, 0, 0}));

  Character erased = NewEvent(sheets_.store, 1, 0, 0);
  erased.Move(data::DirDown);
  erased.Erase();
  EXPECT_TRUE(erased.Through()) << "an erased character blocks nobody";
  erased.ChangeOpacity(55, 2);
  // Forty ticks are far more than the 16 of a step at speed 3, so a character still moving
  // afterwards shows that erasing stopped the step, not that time ran short.
  for (int tick = 0; tick < 40; ++tick) erased.Update();
  EXPECT_EQ(erased.Opacity(), 55);
  EXPECT_TRUE(erased.IsMoving()) << "an erased character does not finish its step";
  EXPECT_EQ(erased.State().Y, 0);

  Character now = NewEvent(sheets_.store, 1, 0, 0);
  now.ChangeOpacity(9, 0);
  EXPECT_EQ(now.Opacity(), 9) << "no ticks: at once";
}

TEST_F(CharacterTest, TransferDropsAStepInProgress) {
  Character c = NewEvent(sheets_.store, 1, 0, 0);
  c.Move(data::DirDown);
  // The tile (7, 8) is neither the start nor the destination of the step, so the position can only
  // come from the transfer.
  c.TransferImmediately(7, 8);
  EXPECT_FALSE(c.IsMoving());
  EXPECT_EQ(c.Position(), (Point{7, 8}));
}

TEST_F(CharacterTest, PositionsWrapAtTheEndsOfTheRange) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  Character c = NewEvent(sheets_.store, 1, kMax, kMin);
  c.Move(data::DirUpRight);
  // Up-right adds 1 to x and takes 1 from y: the largest x wraps to the smallest, and the smallest
  // y to the largest.
  EXPECT_EQ(c.Position(), (Point{kMin, kMax}));
  (void)c.DrawFootPosition();
  // A new event has speed 3, so 16 ticks end the step and write the wrapped tile into the record.
  for (int tick = 0; tick < 16; ++tick) c.Update();
  EXPECT_EQ(c.State().X, kMin);
  EXPECT_EQ(Neighbour(0, 0, data::DirNone), std::nullopt);
}

TEST_F(CharacterTest, ABadStepDirectionFromASavedGameStopsTheProgramNamingIt) {
  Character::Saved saved = NewEvent(sheets_.store, 1, 0, 0).State();
  // The constructor takes the record as it is, so the bad direction shows up only when something
  // resolves it. Position and DrawFootPosition do so at once because a step is in progress.
  saved.MoveCount = 3;
  saved.MoveDir = static_cast<data::Dir>(11);
  Character c(sheets_.store, saved);
  EXPECT_EQ(base::PanicMessage([&] { (void)c.Position(); }), "character: invalid moveDir: 11 at Position");
  EXPECT_EQ(base::PanicMessage([&] { (void)c.DrawFootPosition(); }),
            "character: invalid moveDir: 11 at DrawFootPosition");
  // These two ticks only count down from 3 to 1. The third ends the step and needs the
  // destination, which is where Update stops.
  c.Update();
  c.Update();
  EXPECT_EQ(base::PanicMessage([&] { c.Update(); }), "character: invalid moveDir: 11");
}

}  // namespace
}  // namespace character
