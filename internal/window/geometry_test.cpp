// Where balloons, arrows, banners and choice rows lie.
#include "internal/window/geometry.h"

#include <gtest/gtest.h>

namespace window::detail {
namespace {

TEST(GeometryTest, BalloonBoxesFitTheTextInWholeParts) {
  struct Case {
    std::string type;
    int64_t tw, th;
    BoxSize want;
  };
  // Traced for the second case: 5 + 8 = 13 rounds up to 16, is widened to 24, and the text moves
  // right by (24 - 16) / 2 = 4. The shout has margin 8, so 30 + 16 = 46 becomes 48.
  for (const Case& c : {
           Case{"normal", 30, 12, {40, 20, 0, 0}},
           Case{"normal", 5, 12, {24, 20, 4, 0}},
           Case{"think", 20, 24, {28, 32, 0, 0}},
           Case{"shout", 30, 12, {48, 32, 0, 2}},
           Case{"unknown", 30, 12, {40, 20, 0, 0}},
       }) {
    // Names the failing case, since all of them share the one expectation below.
    SCOPED_TRACE(c.type + " " + std::to_string(c.tw) + "x" + std::to_string(c.th));
    const BoxSize got = BalloonSizeFromContentSize(BalloonTypeOf(c.type), c.tw, c.th);
    // BoxSize declares no equality operator, so its fields are compared as vectors, which also
    // print whole on a failure.
    EXPECT_EQ((std::vector<int64_t>{got.Width, got.Height, got.ContentOffsetX, got.ContentOffsetY}),
              (std::vector<int64_t>{c.want.Width, c.want.Height, c.want.ContentOffsetX, c.want.ContentOffsetY}));
  }
  EXPECT_TRUE(BalloonTypeOf("normal").HasArrowArt);
  EXPECT_EQ(BalloonTypeOf("think").Arrow, (veskel::Rectangle{18, 0, 24, 5}));
  EXPECT_FALSE(BalloonTypeOf("shout").HasArrowArt);
  EXPECT_FALSE(BalloonTypeOf("unknown").HasArrowArt);
}

TEST(GeometryTest, ABalloonStaysWithinTheScreensWidthAndItsArrowTurnsNearTheRightEdge) {
  // A 320-unit screen drawn at offset 0.
  EXPECT_EQ(BoxPosition(100, 50, 40, 20, 320, 0), (std::pair<int64_t, int64_t>{80, 26}));
  // Centred, the left edge would be 290 and the right 330, so the box moves back to 320 - 40 =
  // 280.
  EXPECT_EQ(BoxPosition(310, 50, 40, 20, 320, 0), (std::pair<int64_t, int64_t>{280, 26})) << "pushed left";
  EXPECT_EQ(BoxPosition(5, 50, 40, 20, 320, 0), (std::pair<int64_t, int64_t>{0, 26})) << "pushed right";
  EXPECT_EQ(BoxPosition(100, 50, 400, 20, 320, 0).first, 0) << "wider than the screen: the left edge wins";
  EXPECT_EQ(BoxPosition(100, 50, 40, 20, 320, 30), (std::pair<int64_t, int64_t>{80, 26}));
  // At offset 30 the right edge lies at 290 in the box's own coordinates, and 290 - 40 = 250.
  EXPECT_EQ(BoxPosition(300, 50, 40, 20, 320, 30).first, 250) << "the offset moves the screen's edge";
  EXPECT_EQ(BoxPosition(100, 10, 40, 20, 320, 0).second, -14) << "not kept within the height";

  const ArrowPlace plain = ArrowPlacement(100, 50, 4, 320, 0);
  EXPECT_EQ((std::vector<int64_t>{plain.Left, plain.Top, plain.Mirrored}), (std::vector<int64_t>{104, 45, 0}));
  EXPECT_FALSE(ArrowPlacement(302, 50, 4, 320, 0).Mirrored) << "306 is not beyond 320 - 14";
  // One unit further than the tip above: 303 + 4 = 307 passes 306, and the arrow goes to 303 - 4 =
  // 299, left of the tip.
  const ArrowPlace turned = ArrowPlacement(303, 50, 4, 320, 0);
  EXPECT_EQ((std::vector<int64_t>{turned.Left, turned.Mirrored}), (std::vector<int64_t>{299, 1}));
  // The offset counts towards the edge: 20 + 290 + 4 = 314, beyond 306, although 290 alone would
  // not turn it.
  EXPECT_TRUE(ArrowPlacement(290, 50, 4, 320, 20).Mirrored);
}

TEST(GeometryTest, OpeningGrowsAboutAPointFiveUnitsBelowTheTip) {
  EXPECT_EQ(OpeningRate(WindowState::Opening, 3, 4), 0.25);
  EXPECT_EQ(OpeningRate(WindowState::Opening, 0, 4), 1);
  // A leftover count has no effect once the window is open.
  EXPECT_EQ(OpeningRate(WindowState::Opened, 2, 4), 1);
  // One eighth is exact in binary, so plain equality is enough here.
  EXPECT_EQ(OpeningRate(WindowState::Closing, 1, 8), 0.125);
  EXPECT_EQ(OpeningRate(WindowState::Init, 0, 4), 0);
  EXPECT_EQ(OpeningRate(WindowState::Closed, 0, 4), 0);
  const veskel::GeoM g = GeoMForRate(0.5, 100, 55, 10, 20);
  EXPECT_EQ(g.Apply(100, 55), (std::pair<double, double>{110, 75})) << "the centre stays, moved by the offset";
  // From the centre this point is (20, -20); halved that is (10, -10), and added to (110, 75) it
  // gives (120, 65).
  EXPECT_EQ(g.Apply(120, 35), (std::pair<double, double>{120, 65}));
}

TEST(GeometryTest, BannerPlaces) {
  struct Case {
    std::string position;
    int64_t playerY;
    int64_t height;  // pixels
    int64_t want;
  };
  // A height of 540 pixels is 180 units, less than the 224-unit band, so "top" lands at 0. At 720
  // the band fits inside 240 units, and the four "auto" cases sit on either side of the limits 96
  // and 144.
  for (const Case& c : {
           Case{"top", 0, 540, 0}, Case{"middle", 0, 540, 52}, Case{"bottom", 0, 540, 104},
           Case{"top", 0, 720, 8}, Case{"middle", 0, 720, 82}, Case{"bottom", 0, 720, 156},
           Case{"auto", 96, 720, 82}, Case{"auto", 97, 720, 8}, Case{"auto", 143, 720, 8},
           Case{"auto", 144, 720, 82}, Case{"sideways", 0, 720, 0},
       }) {
    SCOPED_TRACE(c.position + " " + std::to_string(c.playerY) + " " + std::to_string(c.height));
    EXPECT_EQ(BannerY(c.position, c.playerY, c.height), c.want);
  }
  EXPECT_EQ(BannerImageX(960), 0);
  EXPECT_EQ(BannerTextX(960), 80);
  // The column starts at pixel 3 * 80 = 240, and the inner padding adds 12.
  EXPECT_EQ(BannerTextPixelX("start", false, 80), 252);
  EXPECT_EQ(BannerTextPixelX("start", true, 80), 708) << "right to left: against the column's right end";
  EXPECT_EQ(BannerTextPixelX("center", true, 80), 480);
  EXPECT_EQ(BannerTextPixelX("end", false, 80), 708);
  EXPECT_EQ(BannerTextPixelX("end", true, 80), 252);
  // An unknown alignment takes the left inner edge and ignores the reading direction.
  EXPECT_EQ(BannerTextPixelX("justify", true, 80), 252);
}

// The banner text is kept on the screen image as it is drawn: th x 3 pixels
// high at scale 2, th x 4.5 at scale 3.
TEST(GeometryTest, TheBannerTextStaysOnTheScreenAtItsOwnScale) {
  EXPECT_EQ(BannerTextPixelY(0, 90, 2, 540), 0) << "3 x (0 + (75 - 90) / 2) is raised to 0";
  EXPECT_EQ(BannerTextPixelY(52, 12, 2, 540), 3 * (52 + 31));
  // Centring would give 3 * (104 - 10) = 282, below the last allowed top of 252.
  EXPECT_EQ(BannerTextPixelY(104, 96, 2, 540), 540 - 288) << "eight lines at scale 2 end at the bottom";
  // Centring gives 351, but the last allowed top is 324; at scale 2 the limit is 396, so the same
  // text stays at 351 in the next check.
  EXPECT_EQ(BannerTextPixelY(104, 48, 3, 540), 540 - 216) << "four lines at scale 3 are 216 pixels high";
  EXPECT_EQ(BannerTextPixelY(104, 48, 2, 540), 3 * (104 + 13)) << "and at scale 2 they fit";
  EXPECT_EQ(BannerTextPixelY(104, 12, 3, 540), 3 * (104 + 31)) << "one line fits";
}

TEST(GeometryTest, TheRowUnderThePointer) {
  // 960 x 540 pixels, three rows: the block spans units 120 to 180 of the
  // height, pixels 243 to 717 across.
  EXPECT_EQ(RowUnderPointer(480, 360, 960, 540, 0, 3), 0);
  // 425 / 3 is 141, which is 21 units into the block and so in the second 20-unit row.
  EXPECT_EQ(RowUnderPointer(480, 425, 960, 540, 0, 3), 1);
  // The first pixel across and the last one down both still belong to the block.
  EXPECT_EQ(RowUnderPointer(243, 539, 960, 540, 0, 3), 2);
  EXPECT_EQ(RowUnderPointer(242, 400, 960, 540, 0, 3), -1);
  // The right edge is exclusive: 243 + 474 = 717 is already outside.
  EXPECT_EQ(RowUnderPointer(717, 400, 960, 540, 0, 3), -1);
  // 359 / 3 drops to 119, one unit above the block's top at 120.
  EXPECT_EQ(RowUnderPointer(480, 359, 960, 540, 0, 3), -1);
  EXPECT_EQ(RowUnderPointer(480, 360 - 48, 960, 540, 48, 3), 0) << "the bottom offset lowers the pointer";
}

}  // namespace
}  // namespace window::detail
