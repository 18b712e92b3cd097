// The collection: ids and their bounds, tweens, frame strips, talking
// animations, language changes, the touch query and the queries of the
// game state.
#include <cmath>
#include <numbers>

#include "internal/picture/picture.h"
#include "internal/picture/pictures_test_util.h"

namespace picture {
namespace {

const auto* const environment = veskel::glframe::AddEnvironment();

TEST_F(PicturesTest, OperationsGrowTheListToTheirIdAndRefuseIdsOutsideTheBounds) {
  EXPECT_TRUE(pictures_.Move(4, 1, 1, 0, ""));
  EXPECT_EQ(pictures_.IDLimit(), 5) << "an empty slot does nothing but lengthens the list";
  EXPECT_EQ(pictures_.PicturePosition(9), (std::pair<int64_t, int64_t>{0, 0}));
  EXPECT_EQ(pictures_.PictureSize(-3), (std::pair<int64_t, int64_t>{0, 0}));
  EXPECT_EQ(pictures_.IDLimit(), 5) << "the queries leave the list";
  for (int64_t id : {int64_t{-1}, MaxID + 1, int64_t{1} << 62}) {
    base::Result<> result = pictures_.Fade(id, 0, 0, "");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().Message(), base::Sprintf("picture: Fade: picture id %d is outside 0 to 65535", id));
    EXPECT_FALSE(pictures_.Remove(id));
    EXPECT_FALSE(pictures_.Add(id, At(0, 0), Image("")));
  }
  EXPECT_EQ(pictures_.IDLimit(), 5);
  EXPECT_TRUE(pictures_.Add(MaxID, At(0, 0), Image("")));
  EXPECT_EQ(pictures_.IDLimit(), MaxID + 1);
}

TEST_F(PicturesTest, AMoveStartsFromWherethePictureIsAtThatTick) {
  ASSERT_TRUE(pictures_.Add(1, At(100, 50), Image("")));
  // Two moves of 10 without a count in one tick: 20.
  ASSERT_TRUE(pictures_.Move(1, 10, 0, 0, ""));
  ASSERT_TRUE(pictures_.Move(1, 10, 0, 0, ""));
  EXPECT_EQ(pictures_.PicturePosition(1), (std::pair<int64_t, int64_t>{120, 50}));
  // Two over 30 ticks in one tick: the second starts where the first does.
  ASSERT_TRUE(pictures_.Move(1, 10, 0, 30, ""));
  ASSERT_TRUE(pictures_.Move(1, 10, 0, 30, ""));
  for (int i = 0; i < 30; ++i) Tick();
  EXPECT_EQ(pictures_.PicturePosition(1), (std::pair<int64_t, int64_t>{130, 50}));
  // Halfway through a move a new one starts from the point between.
  ASSERT_TRUE(pictures_.MoveTo(1, 230, 50, 10, "linear"));
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(pictures_.PicturePosition(1), (std::pair<int64_t, int64_t>{180, 50}));
  ASSERT_TRUE(pictures_.Move(1, 0, -50, 5, "linear"));
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(pictures_.PicturePosition(1), (std::pair<int64_t, int64_t>{180, 0}));
  // Positions are truncated toward zero.
  ASSERT_TRUE(pictures_.MoveTo(1, -10, 0, 4, "linear"));
  Tick();
  EXPECT_EQ(pictures_.PicturePosition(1), (std::pair<int64_t, int64_t>{132, 0}));
  ASSERT_TRUE(pictures_.MoveTo(1, -3, 0, 2, "linear"));
  for (int i = 0; i < 3; ++i) Tick();
  ASSERT_TRUE(pictures_.MoveTo(1, 0, 0, 2, "linear"));
  Tick();
  EXPECT_EQ(pictures_.PicturePosition(1).first, -1) << "-1.5 truncates to -1";
}

TEST_F(PicturesTest, ShiftingMovesTheWholeCourse) {
  ASSERT_TRUE(pictures_.Add(2, At(0, 0), Image("")));
  ASSERT_TRUE(pictures_.MoveTo(2, 10, 20, 10, "linear"));
  for (int i = 0; i < 4; ++i) Tick();
  pictures_.ShiftPositions(32, -16);
  EXPECT_EQ(pictures_.PicturePosition(2), (std::pair<int64_t, int64_t>{36, -8}));
  for (int i = 0; i < 6; ++i) Tick();
  EXPECT_EQ(pictures_.PicturePosition(2), (std::pair<int64_t, int64_t>{42, 4}));
}

// A strip picture at (0, 0), top-left origin, in the "top" layer.
Placement TopLeft() {
  Placement placement;
  placement.OriginX = -1;
  placement.OriginY = -1;
  return placement;
}

class FrameTest : public PicturesTest {
 protected:
  // The frame picture 1 shows, by its colour.
  int64_t ShownFrame() {
    auto dst = veskel::NewImage(8, 8);
    pictures_.DrawPictures(drawer_, *dst, 0, 0, "top");
    const veskel::RGBA c = dst->At(4, 4);
    for (int64_t frame = 0; frame < 4; ++frame) {
      if (c == StripColour(frame * 8, 0)) return frame;
    }
    ADD_FAILURE() << "no frame's colour";
    return -1;
  }
  // The frame shown at the start and after each tick, kept where it
  // changes: {tick, frame}.
  std::vector<std::pair<int, int64_t>> Changes(int ticks) {
    std::vector<std::pair<int, int64_t>> changes = {{0, ShownFrame()}};
    for (int t = 1; t <= ticks; ++t) {
      Tick();
      if (const int64_t frame = ShownFrame(); frame != changes.back().second) changes.push_back({t, frame});
    }
    return changes;
  }
  ImageOptions Strip(std::string name, data::Speed speed) {
    ImageOptions image = Image(std::move(name));
    image.AnimationSpeed = speed;
    return image;
  }

  RecordingDrawer drawer_;
};

using FrameChanges = std::vector<std::pair<int, int64_t>>;

TEST_F(FrameTest, TheCounterStartsAt59SoSpeed1StepsAtTheSecondUpdateThenEvery60) {
  veskel::glframe::Frame frame;
  ASSERT_TRUE(pictures_.Add(1, TopLeft(), Strip("strip", data::Speed1)));
  EXPECT_EQ(Changes(130), (FrameChanges{{0, 0}, {2, 1}, {62, 2}, {122, 1}}));
}

TEST_F(FrameTest, Speed7StepsAtTheFirstUpdateThenAfterTwoAndThreeInTurn) {
  veskel::glframe::Frame frame;
  ASSERT_TRUE(pictures_.Add(1, TopLeft(), Strip("loop", data::Speed7)));
  EXPECT_EQ(Changes(8), (FrameChanges{{0, 0}, {1, 1}, {3, 2}, {6, 0}, {8, 1}}));
}

TEST_F(FrameTest, PingPongStripsTurnAtTheirEndsAndLoopStripsWrap) {
  veskel::glframe::Frame frame;
  ASSERT_TRUE(pictures_.Add(1, TopLeft(), Strip("strip_8_8", data::Speed6)));
  // Speed 6: every 5 ticks after the first at tick 1.
  EXPECT_EQ(Changes(21), (FrameChanges{{0, 0}, {1, 1}, {6, 2}, {11, 1}, {16, 0}, {21, 1}}));
  ASSERT_TRUE(pictures_.Add(1, TopLeft(), Strip("loop_8_8_loop", data::Speed6)));
  EXPECT_EQ(Changes(16), (FrameChanges{{0, 0}, {1, 1}, {6, 2}, {11, 0}, {16, 1}}));
}

TEST_F(FrameTest, ChangingToTheSameImageKeepsTheStripAndAnotherRestartsIt) {
  veskel::glframe::Frame frame;
  ASSERT_TRUE(pictures_.Add(1, TopLeft(), Strip("loop", data::Speed6)));
  for (int i = 0; i < 6; ++i) Tick();
  ASSERT_EQ(ShownFrame(), 2);
  ASSERT_TRUE(pictures_.ChangeImage(1, "loop_8_8_loop"));
  EXPECT_EQ(ShownFrame(), 2) << "the same name with its suffix";
  ASSERT_TRUE(pictures_.ChangeImage(1, "strip"));
  EXPECT_EQ(ShownFrame(), 0);
}

TEST_F(FrameTest, StripsThatDoNotFitTheirImageStillHaveOneFrameAtLeast) {
  veskel::glframe::Frame frame;
  // 20 pixels of 8-pixel frames: 2 frames.
  ASSERT_TRUE(pictures_.Add(1, TopLeft(), Strip("odd", data::Speed6)));
  EXPECT_EQ(Changes(11), (FrameChanges{{0, 0}, {1, 1}, {6, 0}, {11, 1}}));
  // Frames of 32 in 16 pixels: one frame, the whole image.
  ASSERT_TRUE(pictures_.Add(1, TopLeft(), Strip("wide", data::Speed7)));
  EXPECT_EQ(Changes(6), (FrameChanges{{0, 0}}));
  auto dst = veskel::NewImage(40, 10);
  pictures_.DrawPictures(drawer_, *dst, 0, 0, "top");
  EXPECT_EQ(dst->At(15, 0), StripColour(15, 0));
}

TEST_F(FrameTest, ATalkingAnimationIsUndoneToTheStateBeforeItsFirstStart) {
  veskel::glframe::Frame frame;
  ASSERT_TRUE(pictures_.Add(1, TopLeft(), Strip("strip", data::Speed6)));
  for (int i = 0; i < 6; ++i) Tick();
  ASSERT_EQ(ShownFrame(), 2);
  ASSERT_TRUE(pictures_.StartAnimation(1, data::PictureAnim{"loop", data::Speed7, "message"}));
  EXPECT_EQ(ShownFrame(), 0);
  Tick();
  ASSERT_TRUE(pictures_.StartAnimation(1, data::PictureAnim{"flag", data::Speed1, "message"}));
  ASSERT_TRUE(pictures_.StopAnimation(1));
  // Back on frame 2 of the strip with the counter at 0; a ping-pong strip at
  // its last frame turns at the next tick and runs again at its own speed
  // (12 a tick passes 60 at the sixth).
  EXPECT_EQ(ShownFrame(), 2);
  EXPECT_EQ(Changes(6), (FrameChanges{{0, 2}, {6, 1}}));
  ASSERT_TRUE(pictures_.StopAnimation(1)) << "a stop without animation changes nothing";
  EXPECT_EQ(ShownFrame(), 1);
}

TEST_F(FrameTest, AChangeOfLanguageLoadsTheImagesOfTheNewOneAndRestartsTheStrips) {
  veskel::glframe::Frame frame;
  ASSERT_TRUE(pictures_.Add(1, TopLeft(), Strip("loop", data::Speed6)));
  ASSERT_TRUE(pictures_.Add(2, At(20, 20), Image("flag")));
  Tick();
  Tick();
  ASSERT_EQ(ShownFrame(), 1);
  lang::Set(languagetag::Language::MustParse("ja"));
  Tick();
  EXPECT_EQ(ShownFrame(), 0);
  auto dst = veskel::NewImage(30, 30);
  pictures_.DrawPictures(drawer_, *dst, 0, 0, "top");
  EXPECT_EQ(dst->At(20, 20), (veskel::RGBA{0, 0, 255, 255})) << "the Japanese flag";
}

// A touchable 9 x 4 picture at x (origin 0, map offset 0).
class TouchTest : public PicturesTest {
 protected:
  ImageOptions Touchable(std::string priority = "top") { return Image("sign", std::move(priority)); }
  Placement TouchableAt(int64_t x, int64_t y) {
    Placement placement = At(x, y);
    placement.Touchable = true;
    return placement;
  }
  // The pointer at map pixel (x, y) of a 960 x 540 screen without offset.
  int64_t Touching(int64_t x, int64_t y) { return pictures_.TouchingPictureID(3 * x, 3 * y, 0, 0, 960, 540); }
};

TEST_F(TouchTest, TheHighestTouchableIdUnderThePointerWinsWhateverItsLayerZOrOpacity) {
  veskel::glframe::Frame frame;
  Placement below = TouchableAt(100, 50);
  ImageOptions high = Touchable("bottom");
  ASSERT_TRUE(pictures_.Add(7, below, high));
  ImageOptions low = Touchable("text");
  low.Z = 100;
  ASSERT_TRUE(pictures_.Add(3, below, low));
  ASSERT_TRUE(pictures_.Fade(7, 0, 0, ""));
  EXPECT_EQ(Touching(100, 50), 7);
  ASSERT_TRUE(pictures_.Add(9, At(100, 50), Touchable()));         // not touchable
  ASSERT_TRUE(pictures_.Add(8, TouchableAt(100, 50), Image("")));  // no image
  EXPECT_EQ(Touching(100, 50), 7);
  ASSERT_TRUE(pictures_.Remove(7));
  EXPECT_EQ(Touching(100, 50), 3) << "a text-layer picture, scaled by 3";
  EXPECT_EQ(Touching(300, 300), 0);
}

TEST_F(TouchTest, TheAreaRoundsHalfPixelsUpWhereTheDrawingRoundsThemDownAndBothEdgesCount) {
  veskel::glframe::Frame frame;
  ASSERT_TRUE(pictures_.Add(1, TouchableAt(100, 50), Touchable()));
  // Drawn from 95 to 104, touched from 96 to 105; rows 48 to 52.
  for (int64_t x : {95, 106}) EXPECT_EQ(Touching(x, 50), 0) << x;
  for (int64_t x : {96, 100, 105}) EXPECT_EQ(Touching(x, 50), 1) << x;
  EXPECT_EQ(Touching(100, 48), 1);
  EXPECT_EQ(Touching(100, 52), 1);
  EXPECT_EQ(Touching(100, 53), 0);
  auto dst = veskel::NewImage(120, 60);
  RecordingDrawer drawer;
  pictures_.DrawPictures(drawer, *dst, 0, 0, "top");
  EXPECT_EQ(dst->At(94, 50).A, 0);
  EXPECT_EQ(dst->At(95, 50).A, 255);
  EXPECT_EQ(dst->At(103, 50).A, 255);
  EXPECT_EQ(dst->At(104, 50).A, 0);
}

TEST_F(TouchTest, RotationScaleScreenAnchorsAndTheMapOffsetMoveTheArea) {
  veskel::glframe::Frame frame;
  // A screen picture 20 map pixels right of the screen's centre, scaled by 2
  // and turned a quarter: 8 wide and 18 high about its centre.
  Placement screen = TouchableAt(20, 0);
  screen.CoordinateType = "screen";
  screen.AnchorX = 0.5;
  screen.AnchorY = 0.5;
  screen.ScaleX = 2;
  screen.ScaleY = 2;
  screen.Angle = std::numbers::pi / 2;
  ASSERT_TRUE(pictures_.Add(2, screen, Touchable()));
  // The screen's centre is at map pixel (160, 90).
  EXPECT_EQ(Touching(180, 90 + 8), 2);
  EXPECT_EQ(Touching(180 + 3, 90), 2);
  EXPECT_EQ(Touching(180 + 6, 90), 0);
  EXPECT_EQ(Touching(180, 90 + 11), 0);
  // A map picture moves with the map offset (offscreen pixels).
  ASSERT_TRUE(pictures_.Add(3, TouchableAt(10, 10), Touchable()));
  EXPECT_EQ(pictures_.TouchingPictureID(3 * 40, 3 * 40, 90, 90, 960, 540), 3);
  EXPECT_EQ(pictures_.TouchingPictureID(3 * 10, 3 * 10, 90, 90, 960, 540), 0);
  // A scale of 0 touches nothing.
  ASSERT_TRUE(pictures_.Scale(3, 0, 1, 0, ""));
  EXPECT_EQ(pictures_.TouchingPictureID(3 * 40, 3 * 40, 90, 90, 960, 540), 0);
}

TEST_F(PicturesTest, PictureSizeIsTheWholeImagesAndNoneForTextPictures) {
  veskel::glframe::Frame frame;
  ASSERT_TRUE(pictures_.Add(1, At(0, 0), Image("four")));
  EXPECT_EQ(pictures_.PictureSize(1), (std::pair<int64_t, int64_t>{128, 32}));
  ASSERT_TRUE(pictures_.Add(2, At(0, 0), Image("")));
  EXPECT_EQ(pictures_.PictureSize(2), (std::pair<int64_t, int64_t>{0, 0}));
  SetTexts({{1, "Hello", ""}});
  TextOptions text;
  text.TextID = TextIDOf(1);
  ASSERT_TRUE(pictures_.AddText(3, At(0, 0), text, values_, game_));
  EXPECT_EQ(pictures_.PictureSize(3), (std::pair<int64_t, int64_t>{0, 0}));
}

TEST_F(PicturesTest, RemovingATextPictureEndsItsSpeakersAnimationsButRemovingAllDoesNot) {
  veskel::glframe::Frame frame;
  SetTexts({{1, "Hello", ""}});
  auto style = std::make_shared<data::MessageStyle>();
  style->CharacterAnim = std::make_shared<data::CharacterAnim>();
  style->CharacterAnim->Image = "talk";
  style->CharacterAnim->FinishTrigger = "close";
  auto character = std::make_shared<ScriptedCharacter>();
  TextOptions text;
  text.TextID = TextIDOf(1);
  text.SpeakerCharacter = character;
  text.MessageStyle = style;
  ASSERT_TRUE(pictures_.AddText(1, At(0, 0), text, values_, game_));
  ASSERT_TRUE(pictures_.AddText(2, At(0, 0), text, values_, game_));
  Tick();
  EXPECT_EQ(character->log, (std::vector<std::string>{"start talk", "start talk"}));
  ASSERT_TRUE(pictures_.Remove(1));
  EXPECT_EQ(character->log.back(), "stop");
  pictures_.RemoveAll();
  EXPECT_EQ(character->log.size(), 3u);
  EXPECT_EQ(pictures_.IDLimit(), 0);
}

}  // namespace
}  // namespace picture
