// The map's frame: the order of its layers, recorded by a scripted game
// with the image each layer was drawn onto; the tint copy, the overlay, the
// scale by 3 and the frozen screen through the real image layers; and the
// driver draw calls of a busy room's frame.
#include "internal/gamestate/map_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/format.h"
#include "internal/gamestate/testing/busy_room.h"
#include "internal/shape/shape.h"
#include "internal/tint/tint.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace gamestate {
namespace {

// Registered while globals are initialised, so that the environment is in place before the first
// test runs.
const auto* const environment = veskel::glframe::AddEnvironment();

// Channels are 16 bits wide here, while At reads 8-bit colours back: 65535 comes back as 255.
constexpr veskel::RGBA64 Red{65535, 0, 0, 65535};
constexpr veskel::RGBA64 Green{0, 65535, 0, 65535};
constexpr veskel::RGBA64 Blue{0, 0, 65535, 65535};

// Records every layer it is asked to draw, naming the image ("map",
// "tint", "screen") and the arguments; paints a pixel for some of them.
class RecordingGame : public MapDrawGame {
 public:
  // The images must be the very objects handed to DrawMap, because Name tells them apart by
  // address.
  RecordingGame(veskel::Image& map, veskel::Image& tintImage, veskel::Image& screen)
      : map_(map), tint_(tintImage), screen_(screen) {}

  // The queries answer from the public fields below, which a test sets before it calls DrawMap.
  ScreenOffset Offset() const override { return RoomOffset; }
  int64_t RoomHeight() const override { return Height; }
  bool FreezeScreen() const override { return Frozen; }
  const tint::Tint& ScreenTint() const override { return Tint; }
  bool ShouldShowMarker() const override { return MarkerShown; }

  void DrawRoomImage(veskel::Image& image, std::string_view position, int64_t x, int64_t y) override {
    Record(image, "RoomImage", position, x, y);
  }
  void DrawTiles(veskel::Image& image, TilePass pass, int64_t x, int64_t y) override {
    Record(image, "Tiles", TilePassName(pass), x, y);
    // The bottom tiles: map pixel (1, 1) red.
    if (pass == TilePass::Bottom) shape::DrawRect(image, 1, 1, 1, 1, Red);
  }
  void DrawCharacters(veskel::Image& image, TilePass pass, int64_t x, int64_t y) override {
    Record(image, "Characters", TilePassName(pass), x, y);
  }
  void DrawPictures(veskel::Image& image, std::string_view layer, int64_t x, int64_t y) override {
    Record(image, "Pictures", layer, x, y);
    // Overlay pictures: map pixel (2, 1) green; text pictures: screen
    // pixel (0, 0) blue.
    if (layer == LayerOverlay) shape::DrawRect(image, 2, 1, 1, 1, Green);
    // This rectangle is one screen pixel, not a 3 x 3 block, because text pictures are drawn after
    // the map has been scaled.
    if (layer == LayerText) shape::DrawRect(image, 0, 0, 1, 1, Blue);
  }
  void DrawAnimations(veskel::Image& image, std::string_view priority, int64_t x, int64_t y) override {
    Record(image, "Animations", priority, x, y);
  }
  void DrawGroundAnimations(veskel::Image& image, std::string_view position, int64_t x, int64_t y) override {
    Record(image, "GroundAnimations", position, x, y);
  }
  // Weather and screen effects are given no position, so their entries hold only the call and the
  // image.
  void DrawWeather(veskel::Image& image) override { Log.push_back("Weather " + Name(image)); }
  void DrawScreenEffects(veskel::Image& image) override { Log.push_back("ScreenEffects " + Name(image)); }
  void DrawMarker(veskel::Image& image, int64_t x, int64_t y) override { Record(image, "Marker", "", x, y); }

  ScreenOffset RoomOffset;
  // In tiles of 16 map pixels; DrawMap derives the room's bottom edge from it.
  int64_t Height = 22;
  bool Frozen = false;
  tint::Tint Tint;
  bool MarkerShown = false;
  // One entry per call in the order of the calls, which lets a test compare the complete sequence
  // at once.
  std::vector<std::string> Log;

 private:
  std::string Name(const veskel::Image& image) const {
    // An image that is none of the three is logged as "other", so a layer drawn onto an unexpected
    // image shows up in the comparison.
    return &image == &map_ ? "map" : &image == &tint_ ? "tint" : &image == &screen_ ? "screen" : "other";
  }
  void Record(const veskel::Image& image, std::string_view what, std::string_view name, int64_t x, int64_t y) {
    // An empty name still leaves its separator, which is why the marker's entry has two spaces
    // after "screen".
    Log.push_back(base::Sprintf("%s %s %s %d %d", what, Name(image), name, x, y));
  }

  veskel::Image& map_;
  veskel::Image& tint_;
  veskel::Image& screen_;
};

class MapDrawTest : public ::testing::Test {
 protected:
  // Declared first so that it is built before the images and destroyed after them; the images are
  // made and drawn while it exists.
  veskel::glframe::Frame frame_;
  std::shared_ptr<veskel::Image> map_ = veskel::NewImage(8, 6);
  std::shared_ptr<veskel::Image> tintImage_ = veskel::NewImage(8, 6);
  // Three times the 8 x 6 map in each direction, as the scale by 3 requires.
  std::shared_ptr<veskel::Image> screen_ = veskel::NewImage(24, 18);
  // Takes references to the images, so it has to stay declared after them.
  RecordingGame game_{*map_, *tintImage_, *screen_};
};

// The offsets do not divide evenly by 3, which pins down the rounding towards zero: 31 / 3 gives
// 10 and -62 / 3 gives -20, where rounding down would give -21. Tiles and the marker receive the
// unscaled offsets, the other positioned layers the map pixels.
TEST_F(MapDrawTest, TheLayersComeInTheirOrderOnTheirImages) {
  // Offscreen offsets 31 and -62 are map pixels 10 and -20; a room of 12
  // tiles has its bottom edge at -20 + 192.
  game_.RoomOffset = {0, 31, -62};
  game_.Height = 12;
  // Off by default in the recording game; without it the last entry would be missing.
  game_.MarkerShown = true;
  DrawMap(game_, *map_, *tintImage_, *screen_);
  // The whole log is compared, so a missing, additional or swapped call fails the test. Without a
  // tint the overlay layers go onto the map image, after weather and screen effects.
  EXPECT_EQ(game_.Log, (std::vector<std::string>{
                           "RoomImage map background 10 172",
                           "GroundAnimations map background 10 172",
                           "Animations map bottom 10 -20",
                           "Pictures map bottom 10 -20",
                           "Tiles map bottom 31 -62",
                           "Characters map bottom 10 -20",
                           "Tiles map middle 31 -62",
                           "Characters map middle 10 -20",
                           "Tiles map top 31 -62",
                           "Characters map top 10 -20",
                           "Pictures map top 10 -20",
                           "Animations map top 10 -20",
                           "RoomImage map foreground 10 172",
                           "GroundAnimations map foreground 10 172",
                           "Weather map",
                           "ScreenEffects map",
                           "Pictures map overlay 10 -20",
                           "Animations map overlay 10 -20",
                           "Pictures screen text 10 -20",
                           "Marker screen  31 -62",
                       }));
}

// Freezing drops every layer from the room's background to the screen effects, while overlay and
// text pictures are still drawn. The tint decides only which image receives the overlay.
TEST_F(MapDrawTest, ATintMovesTheOverlayOntoTheTintImageAndAFrozenScreenKeepsTheRoom) {
  game_.Tint.Set(-1, 0, 0, 0, 0, "");
  game_.Frozen = true;
  DrawMap(game_, *map_, *tintImage_, *screen_);
  EXPECT_EQ(game_.Log, (std::vector<std::string>{
                           "Pictures tint overlay 0 0",
                           "Animations tint overlay 0 0",
                           "Pictures screen text 0 0",
                       }))
      << "no marker while it does not show";
}

TEST_F(MapDrawTest, TheMapIsBlackUnderItsLayersAndScaledByThreeOntoTheScreen) {
  // Blue beforehand, so that the black found at (9, 3) and (23, 17) can only come from the scaled
  // map.
  screen_->Fill({0, 0, 65535, 65535});
  DrawMap(game_, *map_, *tintImage_, *screen_);
  const veskel::RGBA black{0, 0, 0, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
  EXPECT_EQ(map_->At(0, 0), black);
  EXPECT_EQ(map_->At(1, 1), red);
  EXPECT_EQ(map_->At(2, 1), green) << "the overlay on the map image without a tint";
  EXPECT_EQ(tintImage_->At(2, 1), (veskel::RGBA{0, 0, 0, 0})) << "the tint image is not used";
  // Map pixel (1, 1) becomes screen pixels 3 to 5 in both directions, and (2, 1) becomes x 6 to 8,
  // y 3 to 5. One diagonal of each block is checked: (3, 3), (4, 4), (5, 5) for red and (6, 5),
  // (7, 4), (8, 3) for green.
  for (int64_t d = 0; d < 3; ++d) {
    EXPECT_EQ(screen_->At(3 + d, 3 + d), red);
    EXPECT_EQ(screen_->At(6 + d, 5 - d), green);
  }
  // Map pixel (3, 1), the first one to the right of the green block.
  EXPECT_EQ(screen_->At(9, 3), black);
  EXPECT_EQ(screen_->At(0, 0), blue) << "the text pictures over the scaled map";
  // The screen's last pixel, which belongs to the map's last pixel (7, 5): the scaled map reaches
  // the far corner.
  EXPECT_EQ(screen_->At(23, 17), black);
}

TEST_F(MapDrawTest, ATintedCopyReplacesTheTintImageAndLeavesTheOverlayUntinted) {
  // White stands for what an earlier frame left behind; any of it still showing after DrawMap
  // would mean the copy was blended and did not replace it.
  tintImage_->Fill({65535, 65535, 65535, 65535});
  game_.Tint.Set(-1, 0, 0, 0, 0, "");  // red off
  DrawMap(game_, *map_, *tintImage_, *screen_);
  const veskel::RGBA black{0, 0, 0, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};
  EXPECT_EQ(map_->At(1, 1), red) << "the map image itself is not tinted";
  EXPECT_EQ(map_->At(2, 1), black) << "the overlay went to the tint image";
  EXPECT_EQ(tintImage_->At(1, 1), black) << "red taken out";
  EXPECT_EQ(tintImage_->At(7, 5), black) << "copied over the white it held";
  EXPECT_EQ(tintImage_->At(2, 1), green);
  // Inside the block of map pixel (1, 1), which is still red on the map image: black here shows
  // that the screen is scaled from the tint image.
  EXPECT_EQ(screen_->At(4, 4), black);
  EXPECT_EQ(screen_->At(7, 4), green) << "overlay pictures are not tinted";
}

TEST_F(MapDrawTest, AFrozenScreenShowsTheLastRoomWithThisFramesOverlay) {
  // Magenta plays the room of an earlier frame. Neither the clearing to black nor the red bottom
  // tile may touch it while the screen is frozen.
  map_->Fill({65535, 0, 65535, 65535});
  game_.Frozen = true;
  DrawMap(game_, *map_, *tintImage_, *screen_);
  EXPECT_EQ(map_->At(1, 1), (veskel::RGBA{255, 0, 255, 255})) << "no room drawn";
  EXPECT_EQ(screen_->At(4, 4), (veskel::RGBA{255, 0, 255, 255}));
  // Screen pixel (7, 4) lies in the block of map pixel (2, 1), where the overlay has painted over
  // the kept room.
  EXPECT_EQ(screen_->At(7, 4), (veskel::RGBA{0, 255, 0, 255}));
}

// Uses no fixture, because it has to begin and end several frames itself and count the driver's
// calls around each.
TEST(MapDrawCallsTest, ABusyRoomsFrameTakesAtMostFourDriverDrawCalls) {
  // The room and its images are made within a frame of their own, which ends before the counted
  // ones begin.
  ASSERT_TRUE(veskel::glframe::BeginFrame());
  testutil::BusyRoom room;
  auto map = veskel::NewImage(640, 480);
  auto tintImage = veskel::NewImage(640, 480);
  auto screen = veskel::NewImage(1920, 1440);
  ASSERT_TRUE(veskel::glframe::EndFrame());
  int64_t calls = 0;
  // The first frames place the images on the atlas and move the drawn-onto
  // ones off it; the last one counts.
  for (int frame = 0; frame < 5; ++frame) {
    ASSERT_TRUE(veskel::glframe::BeginFrame());
    room.Scene().UpdateCharacters();
    // Read before drawing and again after EndFrame, so that calls issued only when the frame is
    // ended are included.
    const int64_t before = veskel::glframe::DriverDrawCalls();
    DrawMap(room.Scene(), *map, *tintImage, *screen);
    ASSERT_TRUE(veskel::glframe::EndFrame());
    // Assigned, not added up: after the loop it holds the figure of the fifth frame alone.
    calls = veskel::glframe::DriverDrawCalls() - before;
  }
  // The upper bound fails when a change breaks up the batching of tiles, characters and pictures;
  // the lower bound keeps a frame that draws nothing from passing.
  EXPECT_LE(calls, 4);
  EXPECT_GE(calls, 2) << "the room and the scaled map at least";
}

}  // namespace
}  // namespace gamestate
