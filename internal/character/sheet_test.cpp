// Sprite sheet measures and drawing, through the asset store and the real
// image layers: every test sheet pixel names its place in the sheet
// (testing/sheets.h), so a drawn pixel tells which cell was drawn and how.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing.h"
#include "internal/character/character.h"
#include "internal/character/testing/sheets.h"
#include "internal/data/map.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace character {
namespace {

// GoogleTest builds the fixture anew for each test, so no measures or cells carry over. The frame
// is declared first and therefore outlives the sheets, as members are destroyed in reverse order.
class SheetTest : public ::testing::Test {
 protected:
  Character WithImage(std::string_view type, std::string_view name) {
    Character c = NewEvent(sheets_.store, 1, 0, 0);
    c.SetImage(type, name);
    return c;
  }

  veskel::glframe::Frame frame_;
  testing::Sheets sheets_;
};

TEST_F(SheetTest, MeasuresCellsRowsAndFramesOnce) {
  struct Case {
    std::string type;
    std::string name;
    Point image;
    Point cell;
    int64_t rows;
    int64_t frames;
    bool loop;
  };
  // The counts follow from image and cell by whole division: "uneven" has 40 / 16 = 2 both ways,
  // and "wide" has 48 / 48 = 1 frame and 32 / 16 = 2 rows.
  const std::vector<Case> cases = {
      {"character", "hero", {48, 64}, {16, 16}, 4, 3, false},
      {"character", "looping", {64, 16}, {16, 16}, 1, 4, true},
      {"icon", "key", {16, 16}, {16, 16}, 1, 1, false},
      // Sheets that are no whole number of cells show the whole cells they
      // hold, at least one; a cell size of 0 is the whole image.
      {"character", "uneven", {40, 40}, {16, 16}, 2, 2, false},
      {"character", "narrow", {16, 16}, {32, 32}, 1, 1, false},
      {"character", "wide", {48, 32}, {48, 16}, 2, 1, false},
      {"character", "", {0, 0}, {0, 0}, 1, 1, false},
  };
  for (const Case& c : cases) {
    Character character = WithImage(c.type, c.name);
    EXPECT_EQ(character.ImageSize(), c.image) << c.name;
    EXPECT_EQ(character.Size(), c.cell) << c.name;
    EXPECT_EQ(character.DirCount(), c.rows) << c.name;
    EXPECT_EQ(character.FrameCount(), c.frames) << c.name;
    // The base frame is the middle one, rounded down: 1 of three frames, 2 of four, 0 of a single
    // one.
    EXPECT_EQ(character.BaseFrame(), c.frames / 2) << c.name;
    EXPECT_EQ(character.Loop(), c.loop) << c.name;
  }
}

TEST_F(SheetTest, ANewImageStartsAtItsMiddleFrameOnlyWhenItsFrameCountDiffers) {
  Character c = WithImage("character", "hero");
  c.SetFrame(2);
  // From 3 frames to 3 frames, so the chosen frame stays although it is not the middle one, which
  // would be 1.
  c.SetImage("character", "three_16_16");
  EXPECT_EQ(c.ImageName(), "three");
  EXPECT_EQ(c.Frame(), 2) << "three frames each";
  EXPECT_EQ(c.DirCount(), 3) << "measured again";
  // From 3 frames to 4, so the frame is set to the middle, 4 / 2 = 2.
  c.SetImage("character", "looping");
  EXPECT_EQ(c.Frame(), 2);
  // Frame 3 does not exist in the two-frame sheet that follows; the change of count brings it to 2
  // / 2 = 1.
  c.SetFrame(3);
  c.SetImage("character", "two");
  EXPECT_EQ(c.Frame(), 1);
  EXPECT_EQ(c.State().SteppingDir, 1);
}

TEST_F(SheetTest, BrokenSheetsStopTheProgramNamingThem) {
  // Setting the image is enough to fail here, as the change compares frame counts and so needs the
  // type and the cell size.
  EXPECT_EQ(base::PanicMessage([&] { (void)WithImage("character", "bare"); }),
            "character: image bare doesn't have size information");
  EXPECT_EQ(base::PanicMessage([&] { (void)WithImage("monster", "hero"); }), "character: invalid image type:monster");
  // This sheet has a cell size and can be set. Its 80 / 16 = 5 rows matter first in Draw, which
  // has no row order for five.
  Character five = WithImage("character", "five");
  auto screen = veskel::NewImage(32, 32);
  EXPECT_EQ(base::PanicMessage([&] { five.Draw(*screen, 0, 0); }), "character: not supported DirCount five 5");
}

// Where in its sheet the screen pixel came from.
Point SourceOf(const veskel::Image& screen, int64_t x, int64_t y) {
  const veskel::RGBA c = screen.At(x, y);
  // Undoes SheetColour: red 49 gives (49 - 1) / 3 = 16. It holds for pixels drawn opaque and
  // without a tint, since either would change the colours.
  return {(c.R - 1) / 3, (c.G - 1) / 3};
}

TEST_F(SheetTest, DrawsTheRowOfItsFacingMirroringTheLeftOfAThreeRowSheet) {
  struct Case {
    std::string name;
    data::Dir dir;
    int64_t row;
    bool mirrored;
  };
  const std::vector<Case> cases = {
      {"hero", data::DirUp, 0, false},     {"hero", data::DirRight, 1, false},  {"hero", data::DirDown, 2, false},
      {"hero", data::DirLeft, 3, false},   {"hero", data::DirDownLeft, 0, false},
      {"three", data::DirRight, 1, false}, {"three", data::DirDown, 2, false}, {"three", data::DirLeft, 1, true},
      {"two", data::DirRight, 0, false},   {"two", data::DirDown, 1, false},   {"two", data::DirLeft, 1, false},
      {"looping", data::DirLeft, 0, false},
  };
  for (const Case& c : cases) {
    data::Page page;
    page.Image = c.name;
    page.ImageType = "character";
    page.Dir = c.dir;
    // Frame 1 starts at column 16 of its sheet, so a cell taken from frame 0 by mistake would show
    // in the column as well as in the row.
    page.Frame = 1;
    page.Opacity = 255;
    Character character = NewEvent(sheets_.store, 1, 0, 0);
    character.UpdateWithPage(&page);
    auto screen = veskel::NewImage(48, 48);
    character.Draw(*screen, 10, 20);  // the cell's top-left at (10, 20)
    // The cell covers columns 16 to 31 of the sheet; mirrored, its left edge on the screen shows
    // column 31.
    const int64_t left = c.mirrored ? 31 : 16;
    const int64_t right = c.mirrored ? 16 : 31;
    const std::string what = c.name + " facing " + std::to_string(c.dir);
    EXPECT_EQ(SourceOf(*screen, 10, 20), (Point{left, c.row * 16})) << what;
    // The corner opposite (10, 20) in a 16 x 16 cell, 15 pixels on along both axes. Two corners
    // together fix the row, the frame and the direction of the columns.
    EXPECT_EQ(SourceOf(*screen, 25, 35), (Point{right, c.row * 16 + 15})) << what;
    // The pixels just left and right of the cell stay transparent, so neither the mirroring nor
    // the offset has shifted it.
    EXPECT_EQ(screen->At(9, 20).A, 0) << what;
    EXPECT_EQ(screen->At(26, 20).A, 0) << what;
  }
}

TEST_F(SheetTest, DrawsAtItsStepPositionWithItsOpacityAndNotWhenHidden) {
  Character c = WithImage("icon", "key");
  ASSERT_TRUE(c.SetSpeed(data::Speed4));
  // Tile (1, 0) begins at pixel 16, and the step adds 4 pixels down, so the icon's top-left lands
  // on (16, 4).
  c.TransferImmediately(1, 0);
  c.Move(data::DirDown);
  c.Update();
  c.Update();  // 4 pixels down
  // A duration of 0 takes effect at once; no Update follows before the draw.
  c.ChangeOpacity(128, 0);
  auto screen = veskel::NewImage(48, 48);
  c.Draw(*screen, 0, 0);
  const veskel::RGBA pixel = screen->At(16, 4);
  // One step of tolerance is left for rounding on the way from 128 / 255 back to a byte.
  EXPECT_NEAR(pixel.A, 128, 1);
  EXPECT_EQ(screen->At(16, 3).A, 0);

  // The plus turns the lambdas into plain function pointers, which gives the list one element
  // type; lambdas on their own have a type each.
  for (auto hide : {+[](Character& x) { x.SetVisibility(false); }, +[](Character& x) { x.Erase(); },
                    +[](Character& x) { x.UpdateWithPage(nullptr); }}) {
    Character hidden = WithImage("icon", "key");
    hide(hidden);
    auto blank = veskel::NewImage(16, 16);
    hidden.Draw(*blank, 0, 0);
    // The pixel lies in the middle of where the icon would be drawn, so an empty one means that
    // nothing was.
    EXPECT_EQ(blank->At(8, 8).A, 0);
  }
}

TEST_F(SheetTest, TheTintColoursTheDrawnCell) {
  Character c = WithImage("icon", "key");
  c.ChangeTint(-1, 0, 0, 0, 0, "");  // no red
  auto screen = veskel::NewImage(16, 16);
  c.Draw(*screen, 0, 0);
  const veskel::RGBA pixel = screen->At(5, 5);
  // Untinted, red would be 3 * 5 + 1 = 16 here, the same as green, which the tint leaves alone.
  EXPECT_EQ(pixel.R, 0);
  EXPECT_EQ(pixel.G, 3 * 5 + 1);
}

}  // namespace
}  // namespace character
