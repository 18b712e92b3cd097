// Map input through the runtime's virtual keys over scripted devices: taps,
// press-and-hold, the action key, the direction keys and what keeps input
// off the map.
#include "internal/gamestate/map_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "internal/data/character_screen_args.h"
#include "internal/gamestate/map_test_util.h"
#include "internal/input/input.h"
#include "internal/input/scripted_devices.h"

namespace gamestate {
namespace {

// Drives map input with scripted devices in a room of 5 x 4 tiles whose one wall is at (2, 2). The
// input state points to the devices and the game to the input state, so each member is declared
// after the one it points to.
class MapInputTest : public ::testing::Test {
 protected:
  // One tick of the devices and the input state, then the map input.
  base::Result<> Tick(bool itemPreview = false, int64_t inventoryHeight = 144) {
    // The devices step first, as the input state reads them, and the map input then reads that
    // state.
    devices_.Tick();
    input_.Update(1, 1);
    game_.mapInput.PressedX = game_.mapInput.PressedY = -1;  // as the game's update leaves them
    return RunEventIfNeeded(game_, itemPreview, inventoryHeight);
  }
  // Pointer on the middle of tile (x, y) with the room at the offset.
  void PointAt(int64_t x, int64_t y) {
    // With the offset at 0, tile (3, 1) gives x = 3 * 48 + 20 = 164 and y = 68, which divide by 48
    // back to 3 and 1.
    devices_.MoveCursor(game_.offset.X + x * 48 + 20, game_.offset.Y + y * 48 + 20);
  }
  // The button stays down over later ticks until Release, so one Press triggers once and is then a
  // hold.
  void Press() { devices_.HoldMouse(input::MouseButtonLeft); }
  void Release() { devices_.ReleaseMouse(input::MouseButtonLeft); }
  // The number of programs started.
  size_t Programs() const { return game_.programs.size(); }

  input::ScriptedDevices devices_;
  input::State input_{&devices_};
  testutil::ScriptedMapGame game_{{
                                      ".....",
                                      ".....",
                                      "..#..",
                                      ".....",
                                  },
                                  &input_};
};

TEST_F(MapInputTest, ATapShowsTheMarkerThereAndWalksThePlayer) {
  PointAt(3, 1);
  Press();
  ASSERT_TRUE(Tick());
  EXPECT_FALSE(game_.markerHidden);
  EXPECT_EQ(game_.markerFrame, 0);
  EXPECT_EQ(game_.markerTile, (character::Point{3, 1}));
  EXPECT_EQ(game_.directTaps, (std::vector<character::Point>{{3, 1}}));
  // The direct event is asked first but does not run, so the walk starts the one program.
  EXPECT_EQ(Programs(), 1u);
  EXPECT_FALSE(game_.mapInput.TriggeringFailed);
  EXPECT_EQ(game_.mapInput.PressedX, 3);
  EXPECT_EQ(game_.mapInput.PressedY, 1);
  EXPECT_EQ(game_.saves, 1) << "a tap may save at the move's start";
  ASSERT_TRUE(Tick());  // still held: no second tap
  EXPECT_EQ(game_.directTaps.size(), 1u);
  EXPECT_EQ(game_.mapInput.PressedX, 3) << "the pressed tile is recorded while held";
}

TEST_F(MapInputTest, ATapRunsTheDirectEventOrFailsWhereNoMoveStarts) {
  game_.directEventRuns = true;
  // Set beforehand, so that false below shows the tap cleared it.
  game_.mapInput.TriggeringFailed = true;
  PointAt(1, 1);
  Press();
  ASSERT_TRUE(Tick());
  EXPECT_FALSE(game_.mapInput.TriggeringFailed);
  EXPECT_EQ(Programs(), 0u);
  // Without a tick in which the button is up, the next Press would not trigger.
  Release();
  ASSERT_TRUE(Tick());

  game_.directEventRuns = false;
  PointAt(2, 2);  // the wall: the player only turns
  Press();
  ASSERT_TRUE(Tick());
  EXPECT_TRUE(game_.mapInput.TriggeringFailed);
  EXPECT_EQ(Programs(), 0u);
}

TEST_F(MapInputTest, ATapOutsideTheRoomLeavesMarkerAndFailureAsTheyWere) {
  game_.mapInput.TriggeringFailed = true;
  // Column 6 is past the room's 5 columns but not negative, so the tap gets as far as
  // TryMovePlayerByTap and its bounds check turns it back.
  PointAt(6, 1);
  Press();
  ASSERT_TRUE(Tick());
  EXPECT_TRUE(game_.directTaps.empty());
  EXPECT_EQ(game_.markerTile, (character::Point{-1, -1}));
  EXPECT_TRUE(game_.mapInput.TriggeringFailed);
}

TEST_F(MapInputTest, PressAndHoldTapsEveryTickSoTheDestinationFollowsThePointer) {
  game_.inputMode = "tap_and_hold";
  // Shown beforehand, so that the press is seen to hide it.
  game_.markerHidden = false;
  PointAt(1, 0);
  Press();
  ASSERT_TRUE(Tick());
  EXPECT_TRUE(game_.markerHidden);
  EXPECT_TRUE(game_.mapInput.IsMovePressing);
  // Only the pointer moves here; the button is still down from the first press.
  PointAt(4, 3);
  ASSERT_TRUE(Tick());
  EXPECT_EQ(game_.directTaps, (std::vector<character::Point>{{1, 0}, {4, 3}}));
  EXPECT_EQ(game_.markerTile, (character::Point{4, 3}));
  Release();
  ASSERT_TRUE(Tick());
  EXPECT_FALSE(game_.markerHidden);
  EXPECT_FALSE(game_.mapInput.IsMovePressing);
  EXPECT_EQ(game_.directTaps.size(), 2u);
}

TEST_F(MapInputTest, AnInputModeOfNoKindIsAnErrorValue) {
  game_.inputMode = "swipe";
  // No press is needed: the mode is checked in any tick whose pointer is not left of or above the
  // room.
  PointAt(1, 1);
  base::Result<> tick = Tick();
  ASSERT_FALSE(tick);
  EXPECT_EQ(tick.error().Message(), "gamestate: invalid input mode: swipe");
}

TEST_F(MapInputTest, NothingActsInPreviewOnTheTitleAfterARoomChangeOrWhileAWindowIsBusy) {
  // A direction key and a press are both down, so either would show if a gate let it through.
  devices_.Hold(input::KeyArrowDown);
  PointAt(1, 1);
  Press();
  // Case 0 is the item preview, 1 the title and 2 the room change. Each must clear the flag set at
  // the top of the loop.
  for (int which = 0; which < 3; ++which) {
    game_.mapInput.TriggeringFailed = true;
    game_.title = which == 1;
    game_.justAfterSettingRoom = which == 2;
    ASSERT_TRUE(Tick(which == 0));
    EXPECT_FALSE(game_.mapInput.TriggeringFailed) << which;
  }
  game_.title = game_.justAfterSettingRoom = false;
  game_.windowBusy = true;
  // Unlike the three cases above, a busy window must leave the flag set.
  game_.mapInput.TriggeringFailed = true;
  ASSERT_TRUE(Tick());
  EXPECT_TRUE(game_.mapInput.TriggeringFailed);
  EXPECT_EQ(game_.mapInput.PressedX, -1) << "the pointer's tile is not recorded";
  EXPECT_TRUE(game_.directTaps.empty());
  EXPECT_EQ(Programs(), 0u);
}

TEST_F(MapInputTest, TheInventoryBarKeepsPointerAndKeysOffTheMap) {
  game_.inventoryVisible = true;
  // The bar begins below 1056 - 144 = 912, and y = 956 lies on it.
  devices_.MoveCursor(100, 1056 - 100);  // on the bar, 144 high
  Press();
  devices_.Hold(input::KeyArrowRight);
  // Three ticks, because a direction key counts only from its second and would otherwise prove
  // nothing.
  for (int tick = 0; tick < 3; ++tick) ASSERT_TRUE(Tick());
  EXPECT_TRUE(game_.directTaps.empty());
  EXPECT_EQ(Programs(), 0u);
  Release();
  devices_.MoveCursor(100, 1056 - 150);  // above it, but a released pointer keeps its last place
  ASSERT_TRUE(Tick());
  EXPECT_EQ(Programs(), 0u);
  // The press brings the pointer to y = 906, above the bar. That is row 906 / 48 = 18, far below
  // the room's four rows, so the tap does nothing, yet it keeps the keys from being asked.
  Press();
  ASSERT_TRUE(Tick());  // a tap outside the room ends this tick's input
  EXPECT_EQ(Programs(), 0u);
  // The button is now held and no longer triggers, so control reaches the direction keys.
  ASSERT_TRUE(Tick());
  EXPECT_EQ(Programs(), 1u) << "the held key moves the player";
}

TEST_F(MapInputTest, APointerLeftOfOrAboveTheRoomStillLetsTheKeysAct) {
  game_.offset = {200, 100};
  // The pointer's x on the map is 150 - 200 = -50, so the press is no tap and the keys are asked.
  devices_.MoveCursor(150, 300);
  Press();
  devices_.Hold(input::KeyArrowDown);
  ASSERT_TRUE(Tick());
  ASSERT_TRUE(Tick());
  EXPECT_TRUE(game_.directTaps.empty());
  EXPECT_EQ(Programs(), 1u);
}

TEST_F(MapInputTest, TheActionKeyStartsTheEventOnOrInFrontOfThePlayer) {
  // The event stands in front of the player, who is turned right below.
  character::Character& event = game_.occupants.AddEvent(4, 1, 0);
  game_.pages[4] = testutil::PageWith("action");
  game_.occupants.player->SetDir(data::DirRight);
  devices_.Hold(input::KeyEnter);
  ASSERT_TRUE(Tick());
  EXPECT_EQ(Programs(), 1u);
  EXPECT_EQ(game_.executingEventID, 4);
  EXPECT_EQ(game_.saves, 0) << "no save at an action move's start";
  EXPECT_TRUE(game_.markerHidden);
  // The key must come up for a tick before it can trigger again.
  devices_.Release(input::KeyEnter);
  ASSERT_TRUE(Tick());

  // Clears the first move and its program, so that only the missing event can keep a second one
  // from starting.
  game_.userMove = {};
  game_.programRunning = false;
  event.TransferImmediately(3, 3);  // nothing in front any more
  devices_.Hold(input::KeyEnter);
  ASSERT_TRUE(Tick());
  EXPECT_EQ(Programs(), 1u);
}

TEST_F(MapInputTest, TheActionKeyFacingDiagonallyActsOnlyOnTheOwnTile) {
  // This is the tile the diagonal facing points at. InFront gives none for such a facing, so the
  // event there is not even looked up.
  game_.occupants.AddEvent(4, 1, 1);
  game_.pages[4] = testutil::PageWith("action");
  character::Character::Saved saved = game_.occupants.player->State();
  saved.Dir = data::DirDownRight;
  game_.occupants.player.emplace(game_.store, saved);
  devices_.Hold(input::KeyEnter);
  ASSERT_TRUE(Tick());
  EXPECT_EQ(Programs(), 0u);
}

TEST_F(MapInputTest, DirectionKeysMoveByTheDiagonalRulesAndAreNewOnlyOnTheirFirstTick) {
  game_.diagonal = true;
  devices_.Hold(input::KeyArrowDown);
  devices_.Hold(input::KeyArrowRight);
  devices_.Hold(input::KeyArrowUp);
  // From (3, 3) the way up-right leads to (4, 2), a free tile inside the room.
  game_.occupants.player->TransferImmediately(3, 3);
  ASSERT_TRUE(Tick());
  EXPECT_EQ(Programs(), 0u) << "keys count from their second tick";
  ASSERT_TRUE(Tick());
  ASSERT_EQ(Programs(), 1u);
  // Command 5 of the started program sets the route, whose first step carries the chosen
  // direction.
  const auto* route = game_.programs[0][5].Args->As<data::CommandArgsSetRoute>();
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->Commands[0].Args->As<data::CommandArgsMoveCharacter>()->Dir, data::DirUpRight)
      << "up wins over down";
  EXPECT_EQ(game_.saves, 1);
  // Ends the first move by hand, since MoveByKeys returns early while one runs. The count is
  // cleared too, so that the missing save comes from the key's age alone.
  game_.userMove.IsPlayerMovingByUserInput = false;
  game_.userMove.AutosaveByKeyForbiddenCount = 0;
  ASSERT_TRUE(Tick());
  EXPECT_EQ(Programs(), 2u);
  EXPECT_EQ(game_.saves, 1) << "a key held on is no new move";
}

TEST_F(MapInputTest, WithoutDiagonalsTheFirstHeldDirectionMoves) {
  devices_.Hold(input::KeyArrowLeft);
  devices_.Hold(input::KeyArrowDown);
  // Both (3, 1) below and (2, 0) to the left are free, so the key order alone decides for down.
  game_.occupants.player->TransferImmediately(3, 0);
  ASSERT_TRUE(Tick());
  ASSERT_TRUE(Tick());
  ASSERT_EQ(Programs(), 1u);
  const auto* route = game_.programs[0][5].Args->As<data::CommandArgsSetRoute>();
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->Commands[0].Args->As<data::CommandArgsMoveCharacter>()->Dir, data::DirDown);
  // The held keys still hide the marker in this tick, though they start nothing.
  game_.userMove.IsPlayerMovingByUserInput = true;
  ASSERT_TRUE(Tick());
  EXPECT_EQ(Programs(), 1u) << "not while a move by input runs";
  EXPECT_TRUE(game_.markerHidden);
}

TEST_F(MapInputTest, PictureTouchesBelowTheHeaderWhileNothingRuns) {
  devices_.MoveCursor(320, 60);
  Press();
  // Steps devices and input without the fixture's Tick, so that RunEventIfNeeded stays out of this
  // test.
  devices_.Tick();
  input_.Update(1, 1);
  UpdatePictureTouch(game_, 960, 1056);
  // The first tick of a press is both triggered and pressed, so one query fills both ids.
  EXPECT_EQ(game_.mapInput.TriggeredPictureID, 7);
  EXPECT_EQ(game_.mapInput.PressedPictureID, 7);
  EXPECT_EQ(game_.mapInput.ReleasedPictureID, 0);
  Release();
  devices_.Tick();
  input_.Update(1, 1);
  UpdatePictureTouch(game_, 960, 1056);
  EXPECT_EQ(game_.mapInput.TriggeredPictureID, 0);
  EXPECT_EQ(game_.mapInput.ReleasedPictureID, 7);
  // Neither of the two calls that follow may ask for a picture: the first has y = 40 inside the
  // strip of 48, the second an event running.
  const int queries = game_.pictureQueries;
  devices_.MoveCursor(320, 40);  // in the header strip
  Press();
  devices_.Tick();
  input_.Update(1, 1);
  UpdatePictureTouch(game_, 960, 1056);
  EXPECT_EQ(game_.mapInput.PressedPictureID, 0);
  game_.mainSequence = true;
  devices_.MoveCursor(320, 60);
  devices_.Tick();
  input_.Update(1, 1);
  UpdatePictureTouch(game_, 960, 1056);
  EXPECT_EQ(game_.mapInput.PressedPictureID, 0);
  EXPECT_EQ(game_.pictureQueries, queries);
}

}  // namespace
}  // namespace gamestate
