// The camera's bounds, glides and targets over a scripted game.
#include "internal/camera/camera.h"

#include <gtest/gtest.h>

#include "base/testing.h"
#include "internal/camera/testing_game.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

namespace camera {
namespace {

using testing::ScriptedGame;

// A tile's character point: the middle of its bottom edge, 32 pixels up.
std::pair<int64_t, int64_t> PointOfTile(int64_t x, int64_t y) { return {x * 16 + 8, (y + 1) * 16 - 32}; }

// Each test starts with a fresh camera that follows the player, in a game without characters until
// the test adds them. Tick gives bounds of 100 to 900 on both axes, so its first call moves an
// untouched camera without a player from (0, 0) to (100, 100).
class CameraTest : public ::testing::Test {
 protected:
  // Room and screen sizes that leave the bounds out of the way.
  void Tick() { camera_.Update(game_, 1000, 1000, 200, 200); }
  std::pair<int64_t, int64_t> At() const {
    const character::Point p = camera_.FocusingPoint();
    return {p.X, p.Y};
  }

  ScriptedGame game_;
  Camera camera_;
};

TEST_F(CameraTest, ARoomAsWideAsTheScreenKeepsTheCameraCentredAndItsHeightBoundsTheFollowing) {
  character::Character& player = game_.Add(character::NewPlayer(game_.store, 0, 0));
  struct Case {
    int64_t tileX, tileY;
    int64_t wantY;
  };
  // The left and right bounds are both 160, which pins x. Down the room the bounds are 100 and
  // 380: row 0 gives 16 - 32 = -16 and is raised to 100, rows 10 and 20 give 144 and 304 and pass
  // unchanged, and row 29 gives 448 and is lowered to 380.
  for (const Case& c : {Case{0, 0, 100}, Case{19, 10, 144}, Case{3, 20, 304}, Case{10, 29, 380}}) {
    player.TransferImmediately(c.tileX, c.tileY);
    camera_.Update(game_, 320, 480, 320, 200);  // a room of 20 x 30 tiles
    EXPECT_EQ(At(), (std::pair<int64_t, int64_t>{160, c.wantY})) << c.tileX << ", " << c.tileY;
  }
  camera_.Update(game_, 100, 480, 320, 200);
  EXPECT_EQ(At().first, -60) << "a narrower room: its right bound, room width minus half the screen";
}

TEST_F(CameraTest, ALinearGlideOfTenTicksTakesTwoTenthsInItsFirstTickAndEndsInTheNinth) {
  // Sets the bounds before the first focus; with the initial zeros the jump below would end at (0,
  // 0).
  Tick();
  ASSERT_TRUE(camera_.FocusMap(game_, 100, 100, "time", 0, "", 0.5, 0.5));
  EXPECT_EQ(At(), (std::pair<int64_t, int64_t>{100, 100})) << "0 ticks: a jump";
  ASSERT_TRUE(camera_.FocusMap(game_, 200, 100, "time", 10, "linear", 0.5, 0.5));
  EXPECT_NEAR(camera_.Fields().X, 110, 1e-9) << "the focus takes its first tick at once";
  Tick();
  EXPECT_NEAR(camera_.Fields().X, 120, 1e-9);
  // The focus and the Tick above were the first two of the ten steps, so this loop runs steps
  // three to ten: x is 130 after tick 2 and 200 after tick 9. IsMoving is checked before each step
  // because the last one ends the glide.
  for (int tick = 2; tick <= 9; ++tick) {
    EXPECT_TRUE(camera_.IsMoving()) << tick;
    Tick();
    EXPECT_NEAR(camera_.Fields().X, 100 + 10 * (tick + 1), 1e-9) << tick;
  }
  EXPECT_FALSE(camera_.IsMoving());
  EXPECT_EQ(At(), (std::pair<int64_t, int64_t>{200, 100}));
}

TEST_F(CameraTest, ASpeedGivesTheGlideItsTicksAndZeroJumps) {
  Tick();
  ASSERT_TRUE(camera_.FocusMap(game_, 100, 100, "time", 0, "", 0.5, 0.5));
  ASSERT_TRUE(camera_.FocusMap(game_, 160, 180, "speed", 120, "linear", 0.5, 0.5));  // 100 pixels
  // Starts at 1 because FocusMap has already taken the glide's first step.
  int ticks = 1;
  while (camera_.IsMoving()) {
    Tick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 50);
  EXPECT_EQ(At(), (std::pair<int64_t, int64_t>{160, 180}));
  // A speed of 0 leaves the tick count at 0, so the focus lands on the target before it returns.
  ASSERT_TRUE(camera_.FocusMap(game_, 300, 300, "speed", 0, "linear", 0.5, 0.5));
  EXPECT_FALSE(camera_.IsMoving());
  EXPECT_EQ(At(), (std::pair<int64_t, int64_t>{300, 300}));
}

TEST_F(CameraTest, TheCentreFractionsPlaceTheMapPointOnTheScreen) {
  Tick();
  // On the 200 x 200 screen the centre is 400 + 0.25 * 200 = 450 across and 400 - 0.5 * 200 = 300
  // down, which shows the point on the bottom edge.
  ASSERT_TRUE(camera_.FocusMap(game_, 400, 400, "time", 0, "", 0.25, 1));
  EXPECT_EQ(At(), (std::pair<int64_t, int64_t>{450, 300}));
}

TEST_F(CameraTest, AnEventThatLeftTheRoomHandsTheCameraToThePlayerForGood) {
  game_.Add(character::NewPlayer(game_.store, 20, 20));
  game_.Add(character::NewEvent(game_.store, 3, 30, 30));
  Tick();
  ASSERT_TRUE(camera_.FocusCharacter(game_, 3, "time", 0, "", true));
  EXPECT_EQ(At(), PointOfTile(30, 30));
  game_.characters.erase(3);
  Tick();
  EXPECT_EQ(At(), PointOfTile(20, 20));
  // The event is back under its old ID, but the Tick before this replaced TargetID with the
  // player's, so the camera has nothing left that leads to the event.
  game_.Add(character::NewEvent(game_.store, 3, 30, 30));
  Tick();
  EXPECT_EQ(At(), PointOfTile(20, 20));
  EXPECT_EQ(camera_.Fields().TargetID, character::PlayerEventID);
}

TEST_F(CameraTest, FollowingTracksTheCharacterAndAFixedFocusStays) {
  character::Character& event = game_.Add(character::NewEvent(game_.store, 3, 30, 30));
  game_.Add(character::NewPlayer(game_.store, 20, 20));
  Tick();
  ASSERT_TRUE(camera_.FocusCharacter(game_, 3, "time", 0, "", true));
  event.TransferImmediately(31, 30);
  Tick();
  EXPECT_EQ(At(), PointOfTile(31, 30));
  // Without follow the event's present point, (504, 464), is stored as a map target, so the
  // event's next move has no effect on the camera.
  ASSERT_TRUE(camera_.FocusCharacter(game_, 3, "time", 0, "", false));
  event.TransferImmediately(40, 30);
  Tick();
  EXPECT_EQ(At(), PointOfTile(31, 30));
  EXPECT_EQ(camera_.Fields().TargetType, TargetTypeMap);
  ASSERT_TRUE(camera_.FocusCharacter(game_, 9, "time", 0, "", false));
  EXPECT_EQ(At(), PointOfTile(20, 20)) << "a missing character: the player";
}

TEST_F(CameraTest, ANodeIsFollowedWhileItExistsAndOtherwiseTheCameraStays) {
  Tick();
  ASSERT_TRUE(camera_.FocusMap(game_, 250, 250, "time", 0, "", 0.5, 0.5));
  game_.nodes[{7, "head"}] = {300, 260};
  ASSERT_TRUE(camera_.FocusAnimationNode(game_, 7, "head", "time", 0, "", true));
  EXPECT_EQ(At(), (std::pair<int64_t, int64_t>{300, 260}));
  game_.nodes[{7, "head"}] = {320, 260};
  Tick();
  EXPECT_EQ(At(), (std::pair<int64_t, int64_t>{320, 260}));
  // The target stays an animation node, but Step finds no position for it and keeps the camera's
  // own point.
  game_.nodes.clear();
  Tick();
  EXPECT_EQ(At(), (std::pair<int64_t, int64_t>{320, 260}));
  // The missing node is replaced by the camera's point at the time of the call, which then becomes
  // a fixed map target.
  ASSERT_TRUE(camera_.FocusAnimationNode(game_, 8, "tail", "time", 0, "", false));
  EXPECT_EQ(camera_.Fields().TargetType, TargetTypeMap);
  EXPECT_EQ(At(), (std::pair<int64_t, int64_t>{320, 260}));
}

TEST_F(CameraTest, AnUnknownValueTypeIsAnErrorValueAndChangesNothing) {
  Tick();
  base::Result<> focus = camera_.FocusMap(game_, 1, 2, "distance", 5, "", 0.5, 0.5);
  ASSERT_FALSE(focus);
  EXPECT_EQ(focus.error().Message(), "camera: invalid valueType: distance");
  EXPECT_EQ(camera_.Fields().TargetType, TargetTypeCharacter);
  // The other two focus functions pass their value type through the same Glide check, before they
  // write any target field.
  EXPECT_FALSE(camera_.FocusCharacter(game_, -1, "", 0, "", true));
  EXPECT_FALSE(camera_.FocusAnimationNode(game_, 1, "", "frames", 0, "", true));
}

TEST_F(CameraTest, ATargetTypeOfNoKindStopsTheProgram) {
  // The focus functions store only the three known target types, so the test brings in another one
  // through a saved map. Decoding accepts the type as it is, and a map with this one key is
  // enough; the next Step is what stops the program.
  easymsgpack::Writer writer;
  writer.WriteMapHeader(1);
  writer.WriteString("targetType");
  writer.WriteString("dolly");
  easymsgpack::Reader reader(writer.bytes());
  ASSERT_TRUE(camera_.DecodeMsgpack(reader));
  EXPECT_EQ(base::PanicMessage([&] { Tick(); }), "gamestate: FocusingPoint() invalid targetType dolly");
}

}  // namespace
}  // namespace camera
