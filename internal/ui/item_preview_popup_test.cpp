// The item preview popup: the combine pick as items change, one box or
// two, what it draws without an item, its buttons, how it takes the
// pointer and how "action" works its action button.
#include "internal/ui/item_preview_popup.h"

#include <gtest/gtest.h>

#include "internal/data/table.h"
#include "internal/ui/testing/stand_ins.h"
#include "internal/ui2/testing/recording_canvas.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui {
namespace {

// Initialized with the program's statics, so the environment is added before the tests of this
// binary start; the pointer itself is not used again.
const auto* const previewGlEnvironment = veskel::glframe::AddEnvironment();

using ui2::Draw;
using ui2::Elements;
using ui2::RecordingCanvas;

// Puts the popup at (0, 100) units on a 480 x 720 pixel screen, three pixels to the unit, and logs
// each callback by name in pressed, so the tests can check both which button fired and in what
// order.
class ItemPreviewTest : public PortraitTest {
 protected:
  void SetUp() override {
    PortraitTest::SetUp();
    // With these sizes the close button covers 135 to 151 by 105 to 121 units on the screen and
    // the action button 54 to 104 by 193 to 209, which is where the taps below aim.
    images.SetSize("system/itempreview/cancel_off.png", 16, 16);
    images.SetSize("system/itempreview/action_button_off.png", 50, 16);
    popup = NewItemPreviewPopup(env, 0, 100);
    popup->SetOnClosePressed([this](ItemPreviewPopup&) { pressed.push_back("close"); });
    popup->SetOnActionPressed([this](ItemPreviewPopup&) { pressed.push_back("action"); });
  }
  // The preview boxes' corners in units, in drawing order.
  std::vector<std::pair<double, double>> Boxes() {
    RecordingCanvas canvas(480, 720);
    popup->Draw(canvas);
    std::vector<std::pair<double, double>> out;
    for (const Draw& d : canvas.Of(Draw::KindImage)) {
      if (d.Source == images.Of("system/itempreview/preview_box.png")) {
        // Elements 2 and 5 of the matrix are the x and y translation in pixels; dividing by 3
        // gives units again.
        out.emplace_back(Elements(d.GeoM)[2] / 3, Elements(d.GeoM)[5] / 3);
      }
    }
    return out;
  }
  // Takes pixels, not units. The press and the release each need their own HandleInput, since a
  // button fires on the release of a press it has seen.
  void Tap(int64_t x, int64_t y) {
    PressAt(x, y);
    popup->HandleInput(0, 0, 480);
    Release();
    popup->HandleInput(0, 0, 480);
  }

  std::vector<std::shared_ptr<const data::Item>> items = TestItems(3);
  std::unique_ptr<ItemPreviewPopup> popup;
  std::vector<std::string> pressed;
};

TEST_F(ItemPreviewTest, TheCombinePickFollowsThePreviewedItem) {
  auto combine = std::make_shared<data::Combine>();
  popup->SetActiveItem(items[0]);
  popup->SetCombineItem(items[1], combine);
  // Goes through the early return of SetActiveItem, unlike items[2] below, whose ID differs.
  popup->SetActiveItem(items[0]);
  ASSERT_TRUE(popup->CombineItem());
  EXPECT_EQ(popup->CombineItem()->ID, 2) << "the same item keeps the pick";
  EXPECT_EQ(popup->Combine(), combine);
  popup->SetActiveItem(items[2]);
  EXPECT_FALSE(popup->CombineItem()) << "another item drops it";
  EXPECT_EQ(popup->Combine(), nullptr);
  popup->SetCombineItem(items[1], combine);
  // Clears the pick alone; the previewed item stays until SetActiveItem gets null.
  popup->SetCombineItem(nullptr, nullptr);
  EXPECT_FALSE(popup->CombineItem());
  popup->SetActiveItem(nullptr);
  EXPECT_FALSE(popup->Item());
}

TEST_F(ItemPreviewTest, OneBoxUnlessAnotherItemIsPicked) {
  popup->Show();
  popup->SetActiveItem(items[0]);
  // The middle box at (0 + 54, 100 + 28).
  EXPECT_EQ(Boxes(), (std::vector<std::pair<double, double>>{{54, 128}}));
  popup->SetCombineItem(items[0], nullptr);
  EXPECT_EQ(Boxes(), (std::vector<std::pair<double, double>>{{54, 128}})) << "the item itself as its pick";
  popup->SetCombineItem(items[1], nullptr);
  EXPECT_EQ(Boxes(), (std::vector<std::pair<double, double>>{{16, 128}, {88, 128}}));

  RecordingCanvas canvas(480, 720);
  popup->Draw(canvas);
  EXPECT_EQ(canvas.Draws()[0].What, Draw::KindRect) << "the dimmed screen first";
  const std::vector<Draw> drawn = canvas.Of(Draw::KindImage);
  EXPECT_EQ(drawn[0].Source, images.Of("system/itempreview/details.png"));
  // The frame sits 6 units right of the popup's corner: 3 x 6 = 18 and 3 x 100 = 300 pixels.
  EXPECT_EQ(Elements(drawn[0].GeoM), (std::array<double, 6>{3, 0, 18, 0, 3, 300}));
  // The images come in the order frame, first box, first icon, second box, second icon, so index 2
  // is the icon of items[0].
  EXPECT_EQ(drawn[2].Source, images.Of("icons/icon1.png"));
  // The box is at (16, 128); 3 units further in gives 3 x 19 = 57 and 3 x 131 = 393 pixels.
  EXPECT_EQ(Elements(drawn[2].GeoM), (std::array<double, 6>{9, 0, 57, 0, 9, 393})) << "nine times, 3 units in";
}

TEST_F(ItemPreviewTest, WithoutAnItemOnlyTheFrameAndTheButtons) {
  popup->Show();
  RecordingCanvas canvas(480, 720);
  popup->Draw(canvas);
  std::vector<const veskel::Image*> sources;
  for (const Draw& d : canvas.Of(Draw::KindImage)) sources.push_back(d.Source);
  // The list is exact: the backdrop is a rectangle and so not among the images, and a preview box
  // drawn without an item would show up as an extra entry.
  EXPECT_EQ(sources, (std::vector<const veskel::Image*>{images.Of("system/itempreview/details.png"),
                                                         images.Of("system/itempreview/cancel_off.png"),
                                                         images.Of("system/itempreview/action_button_off.png")}));
  auto noIcon = std::make_shared<data::Item>();
  noIcon->ID = 7;
  popup->SetActiveItem(noIcon);
  EXPECT_EQ(Boxes().size(), 1u) << "an item without an icon shows an empty box";
}

TEST_F(ItemPreviewTest, TakesEveryInputWhileVisible) {
  // Pixel (1, 1) lies above the popup and outside both buttons, so only visible_ decides the
  // answer here and further down.
  PressAt(1, 1);
  EXPECT_FALSE(popup->HandleInput(0, 0, 480)) << "hidden";
  Release();
  popup->Show();
  Tap(3 * 140, 3 * 110);  // close at (135, 5) within the popup
  Tap(3 * 60, 3 * 197);   // action at (54, 93)
  EXPECT_EQ(pressed, (std::vector<std::string>{"close", "action"}));
  EXPECT_EQ(sounds.Played, (std::vector<std::string>{"system/cancel", "system/click"}));
  PressAt(1, 1);
  EXPECT_TRUE(popup->HandleInput(0, 0, 480)) << "on neither button";
  Release();

  popup->SetEnabled(false);
  EXPECT_FALSE(popup->CloseButtonEnabled());
  // The same two taps as before; pressed must stay at its two entries although HandleInput still
  // answers true.
  Tap(3 * 140, 3 * 110);
  Tap(3 * 60, 3 * 197);
  EXPECT_EQ(pressed.size(), 2u) << "disabled buttons, yet the input is taken";
  popup->SetEnabled(true);
  EXPECT_TRUE(popup->CloseButtonEnabled());
}

// "action" down and up, a frame each, with the popup's input in every frame.
class ItemPreviewActionTest : public ItemPreviewTest, public ::testing::WithParamInterface<ActionDevice> {
 protected:
  void Down() {
    GetParam().Set(devices, true);
    // The device state changes before the tick and the popup reads it after, so HandleInput sees
    // the key as triggered or released in that very frame.
    Tick();
    popup->HandleInput(0, 0, 480);
  }
  void Up() {
    GetParam().Set(devices, false);
    Tick();
    popup->HandleInput(0, 0, 480);
  }
};

TEST_P(ItemPreviewActionTest, ActionPressesAndReleasesTheActionButton) {
  popup->SetActiveItem(items[0]);
  // HandleInput returns before HandleActionKey while hidden, so the button never learns of this
  // press and the release after Show has nothing to fire.
  Down();
  popup->Show();
  Up();
  EXPECT_TRUE(pressed.empty()) << "a press begun while the popup was hidden";

  Down();
  EXPECT_TRUE(popup->ActionButton().Pressing()) << "shown pressed while held";
  EXPECT_FALSE(popup->CloseButton().Pressing());
  EXPECT_TRUE(pressed.empty()) << "nothing before the release";
  // A second frame with the key down: it is no longer newly triggered, and the button must stay
  // pressed without firing.
  Tick();
  popup->HandleInput(0, 0, 480);
  EXPECT_TRUE(popup->ActionButton().Pressing()) << "still held";
  Up();
  EXPECT_FALSE(popup->ActionButton().Pressing());
  EXPECT_EQ(pressed, std::vector<std::string>{"action"});
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/click"});

  popup->SetEnabled(false);
  // Disabled throughout: HandleActionKey returns before Press, so the release has nothing to lift.
  Down();
  Up();
  EXPECT_FALSE(popup->ActionButton().Pressing());
  popup->SetEnabled(true);
  Down();
  popup->SetEnabled(false);  // an event begins while the key is held
  Up();
  EXPECT_FALSE(popup->ActionButton().Pressing()) << "lifted without firing";
  popup->SetEnabled(true);
  Down();
  // Hide lifts the button itself, because the following Up reaches a hidden popup and is ignored.
  popup->Hide();
  Up();
  popup->Show();
  EXPECT_FALSE(popup->ActionButton().Pressing()) << "closed while held";
  EXPECT_EQ(pressed.size(), 1u) << "disabled, or closed before the release";

  // Shows that the cancelled key presses left no state behind that would block a pointer press.
  Tap(3 * 60, 3 * 197);
  EXPECT_EQ(pressed, (std::vector<std::string>{"action", "action"})) << "the pointer still works it";
}

// The device's name becomes the test's suffix, so a failure tells which device it was; GoogleTest
// accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Devices, ItemPreviewActionTest, ::testing::ValuesIn(ActionDevices),
                         [](const ::testing::TestParamInfo<ActionDevice>& info) { return std::string(info.param.Name); });

TEST_F(ItemPreviewTest, TheActionCaptionComesInTheLanguageGiven) {
  // Update returns at once while hidden, so the caption stays empty until the first Update after
  // Show.
  popup->Update(languagetag::Language::MustParse("de"));
  EXPECT_EQ(popup->ActionButton().Text(), "") << "hidden: no caption yet";
  popup->Show();
  popup->Update(languagetag::Language::MustParse("en"));
  EXPECT_EQ(popup->ActionButton().Text(), "Check");
}

}  // namespace
}  // namespace ui
