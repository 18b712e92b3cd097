// The tap marker's strip through the real image layers: a 64-pixel strip
// of four cells in four colours, each shown for 4 ticks, then nothing.
#include "internal/gamestate/marker.h"

#include <gtest/gtest.h>

#include "internal/gamestate/map_draw_test_util.h"
#include "veskel/glframe/glframe.h"

namespace gamestate {
namespace {

constexpr veskel::RGBA CellColours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
constexpr veskel::RGBA Transparent{0, 0, 0, 0};

class MarkerTest : public ::testing::Test {
 protected:
  // The cell colour the marker drew on the destination tile (2, 1) of a
  // room at (10, 20): its 48 x 48 square from (106, 68); Transparent when none.
  veskel::RGBA Drawn() {
    auto screen = veskel::NewImage(200, 150);
    marker_.Draw(*screen, *strip_, 10, 20);
    const veskel::RGBA inside = screen->At(106 + 24, 68 + 24);
    EXPECT_EQ(screen->At(106, 68), inside) << "top-left corner";
    EXPECT_EQ(screen->At(106 + 47, 68 + 47), inside) << "bottom-right corner";
    EXPECT_EQ(screen->At(105, 68), Transparent);
    EXPECT_EQ(screen->At(106 + 48, 68 + 47), Transparent);
    EXPECT_EQ(screen->At(106, 68 + 48), Transparent);
    return inside;
  }

  veskel::glframe::Frame frame_;
  std::shared_ptr<veskel::Image> strip_ =
      testutil::ImageOf(64, 16, [](int64_t x, int64_t) { return CellColours[x / 16]; });
  Marker marker_;
};

TEST_F(MarkerTest, ASixtyFourPixelStripShowsFourCellsOverSixteenFramesThenNothing) {
  marker_.SetPosition(2, 1);
  for (int64_t frame = 0; frame < 16; ++frame) {
    EXPECT_FALSE(marker_.IsAnimationTerminated(*strip_)) << frame;
    EXPECT_EQ(Drawn(), CellColours[frame / 4]) << "frame " << frame;
    marker_.Update(*strip_);
  }
  EXPECT_TRUE(marker_.IsAnimationTerminated(*strip_));
  EXPECT_EQ(Drawn(), Transparent) << "past the strip";
  marker_.Update(*strip_);
  EXPECT_EQ(marker_.AnimationFrame(), 16) << "the frame count stays at the end";

  marker_.ResetAnimation();
  EXPECT_FALSE(marker_.IsAnimationTerminated(*strip_));
  EXPECT_EQ(Drawn(), CellColours[0]);
}

TEST_F(MarkerTest, AHiddenMarkerDrawsNothing) {
  marker_.SetPosition(2, 1);
  marker_.Hide();
  EXPECT_EQ(Drawn(), Transparent);
  marker_.Show();
  EXPECT_EQ(Drawn(), CellColours[0]);
}

}  // namespace
}  // namespace gamestate
