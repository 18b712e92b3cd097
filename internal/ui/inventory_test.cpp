// The inventory bar: pages and dots, taps against drags, the snap to the
// neighbour page and the glide, presses above the bar, the key steps, the
// page reset when the list changes, and what it draws.
#include "internal/ui/inventory.h"

#include <gtest/gtest.h>

#include "internal/data/table.h"
#include "internal/ui/testing/stand_ins.h"
#include "internal/ui2/testing/recording_canvas.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui {
namespace {

const auto* const inventoryGlEnvironment = veskel::glframe::AddEnvironment();

using ui2::Draw;
using ui2::Elements;
using ui2::RecordingCanvas;

// The bar at units (0, 200): the strip spans pixels 117..476 by 600..671,
// slot i starts at pixel 117 + 57 i, and its row at 618.
constexpr int64_t BarY = 200;
constexpr int64_t RowY = 630;
// Twenty pixels into a slot 57 wide, so a drag of 6 either way stays in the slot and the tests
// measure the threshold, not a change of slot.
int64_t SlotPixel(int64_t i) { return 117 + 57 * i + 20; }

// Plays the bar's owner. The callbacks only record what they hear, so a test sets the active ID,
// the pick and the mode itself, and key steps start from the same item until it does. Test item n
// has ID n and stands at index n - 1.
class InventoryTest : public PortraitTest {
 protected:
  // Images are made inside the test's frame.
  void SetUp() override {
    PortraitTest::SetUp();
    SetLanguage("en");
    bar = NewInventory(env, 0, BarY, true);
    bar->SetOnSlotPressed([this](Inventory&, int64_t index) { slots.push_back(index); });
    bar->SetOnOutsidePressed([this](Inventory&) { outside++; });
    bar->SetOnActiveItemPressed([this](Inventory&) { info++; });
    bar->SetOnBackPressed([this](Inventory&) { back++; });
  }
  void Frame() { bar->Update(texts, 480); }
  // A direction key held long enough to be triggered in this frame: the
  // input layer counts directions one frame after the key goes down.
  void HoldDirection(input::Key key) {
    Hold(key);
    Tick();
  }
  void SetCount(int64_t n) {
    items = TestItems(n);
    bar->SetItems(items);
  }
  // A press at x, moved to x + dx, released there; a frame each.
  void Drag(int64_t x, int64_t dx) {
    PressAt(x, RowY);
    Frame();
    HoldAt(x + dx, RowY);
    Frame();
    Release();
    Frame();
  }
  // A tap on the buttons at the bar's corner, a frame down and one up.
  void TapCorner() {
    // Pixel x 10 lies left of the strip, which starts at 117, so the tap can reach a button but no
    // slot.
    PressAt(10, 3 * BarY + 10);
    Frame();
    Release();
    Frame();
  }
  // Frames until the glide ends; their count.
  int Glide() {
    int frames = 0;
    // Scroll and page must agree, so a strip at -345 that still counts as page 0 goes on. A frame
    // that still saw the release would aim back at pageIndex_, hence Tick before Frame. The cap
    // ends the loop if the glide never does.
    for (; frames < 100 && bar->ScrollX() != -PageScrollWidth * bar->PageIndex(); frames++) {
      Tick();
      Frame();
    }
    return frames;
  }
  std::vector<Draw> ImagesOf(const RecordingCanvas& canvas, std::string_view path) {
    std::vector<Draw> out;
    for (const Draw& d : canvas.Of(Draw::KindImage)) {
      // Compares the image objects themselves and keeps the drawing order, by which a test tells
      // an icon in its slot from the one over the info button.
      if (d.Source == images.Of(path)) out.push_back(d);
    }
    return out;
  }

  data::Texts texts = EnglishTexts({{ItemName(1), "Match"}, {ItemName(2), "Oil"}});
  std::vector<std::shared_ptr<const data::Item>> items;
  std::unique_ptr<Inventory> bar;
  std::vector<int64_t> slots;
  int outside = 0, info = 0, back = 0;
};

TEST_F(InventoryTest, PagesAndDotsFollowTheItemCount) {
  struct Case {
    int64_t items, pages;
    std::vector<double> dotXs;
  };
  // Dots lie 8 units apart: two pages start at 94 - 8 = 86, three at 94 - 12 = 82, times 3 for
  // pixels. The counts 6 and 7, 12 and 13 lie on either side of a new page; a single page has no
  // dots.
  const Case cases[] = {
      {0, 1, {}}, {6, 1, {}}, {7, 2, {3 * 86, 3 * 94}}, {12, 2, {3 * 86, 3 * 94}}, {13, 3, {3 * 82, 3 * 90, 3 * 98}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    SetCount(c.items);
    EXPECT_EQ(bar->PageCount(), c.pages);
    RecordingCanvas canvas(480, 720);
    bar->Draw(canvas);
    std::vector<double> dotXs;
    for (const Draw& d : canvas.Of(Draw::KindImage)) {
      if (d.Source == images.Of("system/footer/dot_on.png") || d.Source == images.Of("system/footer/dot_off.png")) {
        // Element 2 is the matrix's x translation, in pixels.
        dotXs.push_back(Elements(d.GeoM)[2]);
      }
    }
    EXPECT_EQ(dotXs, c.dotXs);
  }
}

// With no items the step index is -1 and so is the last index, so neither direction presses. One
// page remains, hence six holders.
TEST_F(InventoryTest, WithoutItemsSixEmptyHoldersAndNothingToChoose) {
  UseKeyboard();
  Frame();
  EXPECT_TRUE(bar->InfoButton().Disabled());
  EXPECT_EQ(bar->ItemLabel().Text, "");
  RecordingCanvas canvas(480, 720);
  bar->Draw(canvas);
  EXPECT_EQ(ImagesOf(canvas, "system/footer/item_holder.png").size(), 6u);
  HoldDirection(input::KeyArrowRight);
  Frame();
  Let(input::KeyArrowRight);
  HoldDirection(input::KeyArrowLeft);
  Frame();
  EXPECT_TRUE(slots.empty());
}

// Each drag starts with the strip at rest: an offset of 6 is less than one glide step, so the
// release frame already brings it back to 0.
TEST_F(InventoryTest, FiveDraggedPixelsStillTapSixDoNot) {
  SetCount(6);
  Drag(SlotPixel(1), 5);
  EXPECT_EQ(slots, std::vector<int64_t>{1});
  Drag(SlotPixel(1), 6);
  EXPECT_EQ(slots, std::vector<int64_t>{1}) << "a drag never taps";
  Drag(SlotPixel(1), -6);
  EXPECT_EQ(slots, std::vector<int64_t>{1});
  SetCount(3);
  Drag(SlotPixel(4), 0);
  EXPECT_EQ(slots, std::vector<int64_t>{1}) << "a slot past the list";
}

// The press at x 10 leaves the start index at -1 while the release finds slot 0; the two differ,
// so nothing is pressed.
TEST_F(InventoryTest, TheFirstReleaseOfAPressBegunOffTheStripTapsNothing) {
  SetCount(3);
  PressAt(10, 3 * BarY + 10);  // on the disabled info button
  Frame();
  HoldAt(SlotPixel(0), RowY);
  Frame();
  Release();
  Frame();
  EXPECT_TRUE(slots.empty());
}

// Tries both sides of SnapDragX. The drags stay within the strip's pixels, since dragX_ follows
// the pointer only there.
TEST_F(InventoryTest, ADragPastSixtyPixelsSnapsToTheNeighbourPage) {
  SetCount(12);
  Drag(400, -60);
  EXPECT_EQ(bar->ScrollX(), -40) << "the release frame glides one step";
  Glide();
  EXPECT_EQ(bar->PageIndex(), 0) << "60 pixels glide back";
  EXPECT_EQ(bar->ScrollX(), 0);

  Drag(400, -61);
  // From -61 toward -345: 14 steps of 20 (the release frame's one of them),
  // then the last 4 pixels at once, only then on the new page.
  EXPECT_EQ(bar->ScrollX(), -81);
  // Page 0 holds through each of these steps because the page is set when the glide lands.
  for (int i = 0; i < 13; i++) {
    Tick();
    Frame();
    EXPECT_EQ(bar->PageIndex(), 0);
  }
  EXPECT_EQ(bar->ScrollX(), -341);
  Tick();
  Frame();
  EXPECT_EQ(bar->ScrollX(), -345);
  EXPECT_EQ(bar->PageIndex(), 1);

  // Page 1 is the last of two, so the target stays 1 and the strip returns from -406 to -345.
  Drag(300, -61);
  Glide();
  EXPECT_EQ(bar->PageIndex(), 1) << "no page after the last";
  Drag(300, 61);
  Glide();
  EXPECT_EQ(bar->PageIndex(), 0);
  EXPECT_TRUE(slots.empty());
}

TEST_F(InventoryTest, ATapOnTheSecondPageNamesTheSlotAcrossPages) {
  SetCount(12);
  Drag(400, -100);
  Glide();
  ASSERT_EQ(bar->PageIndex(), 1);
  // The third place on page 1 is index 6 + 2; SlotIndexAt gets there through the scroll, not
  // through pageIndex_.
  Drag(SlotPixel(2), 0);
  EXPECT_EQ(slots, std::vector<int64_t>{8});
}

TEST_F(InventoryTest, APressAboveTheBarReleasedAboveItIsAnOutsidePress) {
  SetCount(2);
  PressAt(100, 100);
  Frame();
  Release();
  Frame();
  EXPECT_EQ(outside, 1);
  PressAt(100, 100);
  Frame();
  // The press above the bar returned from UpdatePointer before a start index could be set, so this
  // release clears the outside mark and taps nothing.
  HoldAt(SlotPixel(0), RowY);
  Frame();
  Release();
  Frame();
  EXPECT_EQ(outside, 1) << "released on the bar";
  EXPECT_TRUE(slots.empty());

  bar->SetOnOutsidePressed(nullptr);
  PressAt(100, 100);
  Frame();
  Release();
  Frame();
  EXPECT_EQ(outside, 1) << "no callback, nothing";
}

TEST_F(InventoryTest, ADisabledBarTakesNoPointerButKeysStillWork) {
  SetCount(8);
  bar->SetDisabled(true);
  Drag(SlotPixel(0), 0);
  Drag(400, -100);
  EXPECT_TRUE(slots.empty());
  EXPECT_EQ(bar->ScrollX(), 0);

  UseKeyboard();
  // Item 6 is the last of page 0, at index 5, so one step right must bring page 1 along. The key
  // path writes the scroll directly.
  bar->SetActiveItemID(6);
  HoldDirection(input::KeyArrowRight);
  Frame();
  EXPECT_EQ(slots, std::vector<int64_t>{6});
  EXPECT_EQ(bar->PageIndex(), 1) << "jumped to the page of the chosen item";
  EXPECT_EQ(bar->ScrollX(), -345) << "without a glide";
}

// Tries both ends of the list: left from index 0 and right from index 7 do nothing. Enter then
// shows that keys bypass the disabled state and that the callback comes with the release.
TEST_F(InventoryTest, KeysChooseNeighboursAndPressTheInfoButton) {
  SetCount(8);
  UseKeyboard();
  HoldDirection(input::KeyArrowRight);
  Frame();
  EXPECT_EQ(slots, std::vector<int64_t>{0}) << "no active item: the first";
  Let(input::KeyArrowRight);
  bar->SetActiveItemID(1);
  HoldDirection(input::KeyArrowLeft);
  Frame();
  EXPECT_EQ(slots, std::vector<int64_t>{0}) << "nothing left of the first";
  Let(input::KeyArrowLeft);
  bar->SetActiveItemID(8);
  HoldDirection(input::KeyArrowRight);
  Frame();
  Let(input::KeyArrowRight);
  HoldDirection(input::KeyArrowLeft);
  Frame();
  EXPECT_EQ(slots, (std::vector<int64_t>{0, 6}));
  EXPECT_EQ(bar->PageIndex(), 1);

  bar->SetActiveItemID(0);
  Hold(input::KeyEnter);
  Frame();
  EXPECT_TRUE(bar->InfoButton().Pressing()) << "pressed even while disabled";
  Let(input::KeyEnter);
  Frame();
  EXPECT_EQ(info, 1);
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/click"});
}

TEST_F(InventoryTest, InThePreviewModeActionIsLeftToThePreview) {
  SetCount(3);
  bar->SetActiveItemID(2);
  bar->SetMode(PreviewMode);
  UseKeyboard();
  Hold(input::KeyEnter);
  Frame();
  EXPECT_FALSE(bar->InfoButton().Pressing());
  Let(input::KeyEnter);
  Frame();
  EXPECT_EQ(info, 0) << "the hidden info button";
  EXPECT_TRUE(sounds.Played.empty());
  // Without a pick the step runs from the active item at index 1, hence slot 2.
  HoldDirection(input::KeyArrowRight);
  Frame();
  EXPECT_EQ(slots, std::vector<int64_t>{2}) << "the directions still pick";
}

// No pick steps from index 1 to 2; pick 3 goes from index 2 to 3; pick 4 goes from index 3 back to
// 2. The unknown pick 9 falls back to the active item and gives 0, as does the default mode, which
// ignores picks.
TEST_F(InventoryTest, InThePreviewModeTheDirectionsStepFromThePick) {
  SetCount(4);
  bar->SetActiveItemID(2);
  bar->SetMode(PreviewMode);
  UseKeyboard();
  auto step = [&](input::Key key) {
    HoldDirection(key);
    Frame();
    Let(key);
  };
  step(input::KeyArrowRight);
  bar->SetCombineItemID(3);  // the owner's answer: the third item picked
  step(input::KeyArrowRight);
  bar->SetCombineItemID(4);
  step(input::KeyArrowLeft);
  EXPECT_EQ(slots, (std::vector<int64_t>{2, 3, 2})) << "from the pick, not from the previewed item";
  bar->SetCombineItemID(9);  // not in the bar
  step(input::KeyArrowLeft);
  bar->SetMode(DefaultMode);
  step(input::KeyArrowLeft);
  EXPECT_EQ(slots, (std::vector<int64_t>{2, 3, 2, 0, 0})) << "from the active item";
}

// Page 1 begins at index 6. Thirteen items keep ID 7 there; without the first item it is ID 8, and
// a list of 5 has no index 6.
TEST_F(InventoryTest, ANewListWhosePageStartsElsewhereReturnsToTheFirstPage) {
  SetCount(12);
  Drag(400, -100);
  Glide();
  ASSERT_EQ(bar->PageIndex(), 1);
  std::vector<std::shared_ptr<const data::Item>> more = TestItems(13);
  bar->SetItems(more);
  EXPECT_EQ(bar->PageIndex(), 1) << "the page's first item is the same";
  more.erase(more.begin());
  bar->SetItems(more);
  EXPECT_EQ(bar->PageIndex(), 0);
  EXPECT_EQ(bar->ScrollX(), 0);
  Drag(400, -100);
  Glide();
  bar->SetItems(TestItems(5));
  EXPECT_EQ(bar->PageIndex(), 0) << "the page's first slot is past the end";
}

TEST_F(InventoryTest, KeepsItsOwnCopyOfTheRecords) {
  auto record = std::make_shared<data::Item>();
  record->ID = 1;
  record->Icon = "match";
  // The list shares the record, so the later changes would show in the bar if it kept pointers.
  const std::vector<std::shared_ptr<const data::Item>> list{record};
  bar->SetItems(list);
  record->ID = 9;
  record->Icon = "changed";
  ASSERT_EQ(bar->Items().size(), 1u);
  EXPECT_EQ(bar->Items()[0].ID, 1);
  EXPECT_EQ(bar->Items()[0].Icon, "match");
}

TEST_F(InventoryTest, DrawsHoldersIconsAndTheActiveItem) {
  SetCount(8);
  bar->SetActiveItemID(2);
  Frame();
  EXPECT_EQ(bar->ItemLabel().Text, "Oil");
  EXPECT_FALSE(bar->InfoButton().Disabled());
  RecordingCanvas canvas(480, 720);
  bar->Draw(canvas);
  const std::vector<Draw> drawn = canvas.Of(Draw::KindImage);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn[0].Source, images.Of("system/footer/panel.png"));
  EXPECT_EQ(Elements(drawn[0].GeoM)[2], -21);
  EXPECT_EQ(drawn[1].Source, images.Of("system/footer/inventory_bg.png"));
  // Slots at units 39 + 19 i up to 154: page 0 and the first of page 1,
  // which the mask covers.
  EXPECT_EQ(ImagesOf(canvas, "system/footer/item_holder.png").size(), 6u);
  // Seven slots are drawn, at units 39 to 153. The active one stands at 39 + 19 = 58 and 200 + 7 =
  // 207, which leaves the six plain holders counted above.
  const std::vector<Draw> active = ImagesOf(canvas, "system/footer/item_holder_active.png");
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(Elements(active[0].GeoM), (std::array<double, 6>{3, 0, 3 * 58, 0, 3, 3 * 207}));
  const std::vector<Draw> oil = ImagesOf(canvas, "icons/icon2.png");
  ASSERT_EQ(oil.size(), 2u) << "in its slot and over the info button";
  EXPECT_EQ(Elements(oil[0].GeoM)[2], 3 * 59) << "one unit right of the holder";
  EXPECT_EQ(Elements(oil[1].GeoM)[2], 3 * 10);
  EXPECT_EQ(ImagesOf(canvas, "icons/icon7.png").size(), 1u);
  EXPECT_EQ(ImagesOf(canvas, "icons/icon8.png").size(), 0u);
  size_t mask = 0, lastHolder = 0;
  for (size_t i = 0; i < drawn.size(); i++) {
    if (drawn[i].Source == images.Of("system/footer/inventory_mask.png")) mask = i;
    if (drawn[i].Source == images.Of("system/footer/item_holder.png")) lastHolder = i;
  }
  EXPECT_GT(mask, lastHolder) << "the mask lies over the slots";
  const Draw* label = canvas.FindText("Oil");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ((std::pair{label->X, label->Y}), (std::pair<int64_t, int64_t>{240, 3 * 228}));
  EXPECT_EQ(label->TextOptions.Scale, 3);

  // No Update is needed here: Draw reads the mode and the pick directly.
  bar->SetMode(PreviewMode);
  bar->SetCombineItemID(4);
  RecordingCanvas preview(480, 720);
  bar->Draw(preview);
  ASSERT_EQ(ImagesOf(preview, "system/footer/item_holder_selected.png").size(), 1u);
  EXPECT_EQ(Elements(ImagesOf(preview, "system/footer/item_holder_selected.png")[0].GeoM)[2], 3 * (39 + 19 * 3));
  EXPECT_EQ(ImagesOf(preview, "system/footer/back_button.png").size(), 1u);
  EXPECT_EQ(ImagesOf(preview, "system/footer/info_button_off.png").size(), 0u);
  EXPECT_EQ(ImagesOf(preview, "icons/icon2.png").size(), 1u) << "no icon over the back button";
}

TEST_F(InventoryTest, InRightToLeftTheButtonsStayWithTheUnmirroredStrip) {
  SetLanguage("ar");
  SetCount(6);
  bar->SetActiveItemID(1);
  Tick();
  Frame();
  TapCorner();
  EXPECT_EQ(info, 1) << "the info button at the bar's left corner";
  Drag(SlotPixel(5), 0);
  EXPECT_EQ(info, 1) << "the mirrored place of the button is the strip's";
  EXPECT_EQ(slots, std::vector<int64_t>{5});
  RecordingCanvas canvas(480, 720);
  bar->Draw(canvas);
  for (const Draw& d : canvas.Of(Draw::KindImage)) {
    if (d.Source == images.Of("system/footer/info_button_off.png")) {
      // Element 0 is the x scale: a positive 3 means the image is not flipped.
      EXPECT_EQ(Elements(d.GeoM)[0], 3);
    }
  }
}

TEST_F(InventoryTest, TheBackButtonWorksInThePreviewModeOnly) {
  SetCount(2);
  bar->SetActiveItemID(1);
  bar->SetMode(PreviewMode);
  Tick();
  Frame();  // the back button is enabled at the end of this frame
  TapCorner();
  EXPECT_EQ(back, 1);
  // UpdatePointer hands the tap to both buttons whatever the mode, and the info button stays
  // enabled while an item is active, so both callbacks count one.
  EXPECT_EQ(info, 1) << "both buttons lie at the bar's corner";
  bar->SetMode(DefaultMode);
  // The mode needs this frame to disable the back button, which is switched after the buttons have
  // read their input.
  Tick();
  Frame();
  TapCorner();
  EXPECT_EQ(back, 1);
}

}  // namespace
}  // namespace ui
