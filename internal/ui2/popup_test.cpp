// The popup's place, title bar, input and fading, and the scrolling panel's
// drag, rubber band, throw and spring-back.
#include "internal/ui2/popup.h"

#include <gtest/gtest.h>

#include "internal/ui2/button.h"
#include "internal/ui2/image_view.h"
#include "internal/ui2/scrollable_panel.h"
#include "internal/ui2/testing/recording_canvas.h"
#include "internal/ui2/testing/stand_ins.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui2 {
namespace {

const auto* const popupGlEnvironment = veskel::glframe::AddEnvironment();

// A node that records what reaches it.
class ProbeNode final : public Node {
 public:
  explicit ProbeNode(veskel::Rectangle region) : region_(region) {}
  void DrawAsChild(Canvas& target, int64_t offsetX, int64_t offsetY) override {
    // Draws its region as one plain rectangle, so a test can read from the recorded position which
    // offset the parent passed.
    target.DrawRect(offsetX + region_.MinX, offsetY + region_.MinY, region_.Dx(), region_.Dy(), {0, 0, 0, 65535});
  }
  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t) override {
    inputs++;
    lastOffset = {offsetX, offsetY};
    return takes;
  }
  veskel::Rectangle Region() const override { return region_; }
  void Update() override { updates++; }

  int inputs = 0, updates = 0;
  // Set by a test to choose whether this node claims the input or lets it go on to the next one.
  bool takes = false;
  std::pair<int64_t, int64_t> lastOffset;

 private:
  veskel::Rectangle region_;
};

class PopupTest : public WidgetTest {};

TEST_F(PopupTest, ACentredBoxWithATitleBarWhenTitled) {
  auto popup = NewPopup(env, 960, 40, 456, 300);
  // Centred: (960 - 456) / 2 = 252.
  EXPECT_EQ((std::pair{popup->X(), popup->Y()}), (std::pair<int64_t, int64_t>{252, 40}));
  EXPECT_FALSE(popup->Visible());
  popup->Show();
  for (int i = 0; i < 5; i++) popup->Update();
  RecordingCanvas canvas(960, 540);
  popup->Draw(canvas);
  // A nine-patch comes to nine image draws, so the count tells whether anything else was drawn.
  EXPECT_EQ(canvas.Of(Draw::KindImage).size(), 9u) << "the box only: no title bar";
  EXPECT_EQ(images.AssetRequests.back(), "system/common/9patch_frame_off.png");
  EXPECT_EQ(canvas.Of(Draw::KindImage)[0].GeoM.Element(0, 2), 252);

  popup->SetTitle("News");
  canvas.Forget();
  popup->Draw(canvas);
  const std::vector<Draw> pictures = canvas.Of(Draw::KindImage);
  ASSERT_EQ(pictures.size(), 10u);
  // Follows the nine patches, at indices 0 to 8. The bar sits one pixel inside the box: 252 + 1 =
  // 253 and 40 + 1 = 41.
  const Draw& bar = pictures[9];
  EXPECT_EQ(bar.Source->Size(), (std::pair<int64_t, int64_t>{454, 59}));
  EXPECT_EQ(Elements(bar.GeoM), (std::array<double, 6>{1, 0, 253, 0, 1, 41}));
  EXPECT_EQ(bar.Source->At(100, 30), (veskel::RGBA{128, 128, 128, 255}));
  const std::vector<Draw> texts = canvas.Of(Draw::KindText);
  ASSERT_EQ(texts.size(), 1u);
  // The title's place is also counted from the box: 252 + 228 = 480, the middle of the screen, and
  // 40 + 12 = 52.
  EXPECT_EQ((std::tuple{texts[0].Text, texts[0].X, texts[0].Y, texts[0].TextOptions.TextAlign}),
            (std::tuple<std::string, int64_t, int64_t, std::string>{"News", 480, 52, "center"}));
  popup->SetTitle("");
  canvas.Forget();
  popup->Draw(canvas);
  EXPECT_EQ(canvas.Of(Draw::KindImage).size(), 9u);

  auto frame = veskel::NewImage(12, 12);
  popup->SetBackgroundImage(frame);
  canvas.Forget();
  popup->Draw(canvas);
  EXPECT_EQ(canvas.Of(Draw::KindImage)[0].Source, frame.get());
}

TEST_F(PopupTest, AVisiblePopupTakesAllInputAndTheBackButtonClosesIt) {
  auto popup = NewPopup(env, 960, 40, 456, 300);
  ProbeNode first({0, 0, 10, 10}), second({0, 0, 10, 10});
  popup->AddChild(&first);
  popup->AddChild(&second);
  // Well left of the box, which begins at x 252.
  PressAt(5, 5);
  EXPECT_FALSE(popup->HandleInput(0, 0, 960)) << "hidden";
  popup->Update();
  EXPECT_EQ(first.updates, 0);
  popup->Show();
  EXPECT_TRUE(popup->HandleInput(0, 0, 960)) << "the pointer is outside, but the input is taken";
  // The children are handed the box's corner as their offset, and since the first one does not
  // take the input, the second is asked as well.
  EXPECT_EQ(first.lastOffset, (std::pair<int64_t, int64_t>{252, 40}));
  EXPECT_EQ(second.inputs, 1);
  first.takes = true;
  popup->HandleInput(0, 0, 960);
  EXPECT_EQ(second.inputs, 1) << "the first child that takes it ends the offer";
  popup->Update();
  EXPECT_EQ(first.updates, 1);

  input.PressBackButton();
  Tick();
  const int before = first.inputs;
  EXPECT_TRUE(popup->HandleInput(0, 0, 960));
  EXPECT_EQ(first.inputs, before) << "the children get nothing in that frame";
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/cancel"});
  EXPECT_EQ(popup->Background().FadingOutCount(), 4) << "the fade-in had one frame left to run";
  Tick();
  EXPECT_TRUE(popup->HandleInput(0, 0, 960)) << "still taken while it fades out";
  // Closing is not immediate: the popup stays visible, and so keeps taking input, until these four
  // updates have used up the fade-out.
  for (int i = 0; i < 4; i++) popup->Update();
  EXPECT_FALSE(popup->Visible());

  popup->RemoveChild(&first);
  popup->Show();
  first.inputs = 0;
  popup->HandleInput(0, 0, 960);
  EXPECT_EQ(first.inputs, 0);
  // Removing a node that is no longer in the list does nothing.
  popup->RemoveChild(&first);
}

// Three of five updates give an alpha of 0.6, so the backdrop is 192 * 0.6 = 115 in whole numbers.
// The target receives just two draws, the backdrop and the finished offscreen, and the alpha is
// applied to the latter as a whole.
TEST_F(PopupTest, WhileFadingTheBoxIsDrawnThroughAnOffscreen) {
  auto popup = NewPopup(env, 960, 40, 456, 300);
  ProbeNode child({10, 10, 20, 20});
  popup->AddChild(&child);
  popup->Show();
  popup->Update();
  popup->Update();
  popup->Update();
  RecordingCanvas canvas(960, 540);
  popup->Draw(canvas);
  ASSERT_EQ(canvas.Draws().size(), 2u);
  EXPECT_EQ(canvas.Draws()[0].Colour.a, 115 * 257) << "a backdrop of alpha 115 at 0.6";
  const Draw& box = canvas.Draws()[1];
  ASSERT_EQ(box.What, Draw::KindCanvas);
  EXPECT_NEAR(box.ColorM.Element(3, 3), 0.6, 1e-6);
  ASSERT_EQ(canvas.Made().size(), 1u);
  const CanvasLog& offscreen = *canvas.Made()[0];
  EXPECT_EQ(box.SourceCanvas, &offscreen);
  EXPECT_EQ((std::pair{offscreen.Width, offscreen.Height}), (std::pair<int64_t, int64_t>{960, 540}));
  // Nine patches and then the child, whose x is the box's 252 plus its own 10.
  ASSERT_EQ(offscreen.Draws.size(), 10u) << "the frame and the child";
  EXPECT_EQ(offscreen.Draws[9].X, 262);

  popup->Update();
  popup->Draw(canvas);
  EXPECT_EQ(canvas.Made().size(), 1u) << "reused";
  // The offscreen's log still holds the ten draws of the first pass, so index 10 is the first
  // entry of the second pass.
  EXPECT_EQ(offscreen.Draws[10].What, Draw::KindClear) << "and cleared first";
  RecordingCanvas other(640, 480);
  popup->Draw(other);
  EXPECT_TRUE(offscreen.Disposed) << "another size: a new offscreen";
  EXPECT_EQ(other.Made().size(), 1u);

  popup->Update();
  canvas.Forget();
  popup->Draw(canvas);
  // One backdrop, nine patches and the child make eleven draws, with no canvas among them.
  EXPECT_EQ(canvas.Draws().size(), 11u) << "alpha 1: straight onto the target";
  EXPECT_EQ(canvas.Draws()[0].Colour.a, 192 * 257);

  // A width of zero ends Draw before the backdrop, although the popup has been shown.
  auto empty = NewPopup(env, 960, 40, 0, 300);
  empty->Show();
  canvas.Forget();
  empty->Draw(canvas);
  EXPECT_TRUE(canvas.Draws().empty()) << "no backdrop either";
}

class ScrollablePanelTest : public WidgetTest {
 protected:
  // A window 500 high whose content spans y 12 to 1200.
  ScrollablePanel panel{env, 20, 30, 400, 500};
  // The rectangle is given by its corners, not by a size: the content ends at y 1200, so the
  // lowest scroll position is 500 - 1200 = -700.
  ProbeNode content{{0, 12, 400, 1200}};
  void SetUp() override {
    WidgetTest::SetUp();
    panel.AddChild(&content);
  }
  void Frame() { panel.HandleInput(0, 0, 960); }
  int64_t OffsetY() const { return panel.ScrollPosition().second; }
};

// The panel starts at the top end, so the pull downwards is damped from the start: 80 / 8 = 10.
// After the release the excess is halved in whole numbers each frame: 10, 5, 2, 1, 0.
TEST_F(ScrollablePanelTest, BeyondAnEndTheContentFollowsAtAnEighthAndSpringsBack) {
  PressAt(100, 100);
  Frame();
  EXPECT_TRUE(panel.Pressing());
  for (int64_t y = 110; y <= 180; y += 10) {
    HoldAt(100, y);
    Frame();
  }
  RecordingCanvas canvas(960, 540);
  panel.DrawAsChild(canvas, 0, 0);
  ASSERT_EQ(canvas.Made().size(), 1u);
  EXPECT_EQ(canvas.Made()[0]->Draws[0].Y, 12 + 10) << "80 down moves the content by 10";
  Release();
  Frame();
  std::vector<int64_t> offsets{OffsetY()};
  for (int i = 0; i < 5; i++) {
    Tick();
    Frame();
    offsets.push_back(OffsetY());
  }
  EXPECT_EQ(offsets, (std::vector<int64_t>{10, 5, 2, 1, 0, 0}));
  EXPECT_EQ(panel.ScrollPosition().first, 0) << "the content is no wider than the window";
}

// Starts at -300 so that the whole run stays between -700 and 0, where neither the damping nor the
// spring-back interferes. Twelve steps of -10 lead to -420. The throw starts at -20 and loses one
// per frame, so the five steps are -19 to -15. The press that follows finds it at -14, and then
// -13.
TEST_F(ScrollablePanelTest, AReleaseThrowsTheContentAndTheThrowSlows) {
  panel.SetScrollPosition(0, -300);
  PressAt(100, 400);
  Frame();
  for (int i = 1; i <= 12; i++) {
    HoldAt(100, 400 - 10 * i);
    Frame();
  }
  Release();
  Frame();
  EXPECT_EQ(OffsetY(), -420);
  EXPECT_EQ(panel.Velocity().second, -20) << "twice the mean step of the last frames";
  std::vector<int64_t> steps;
  for (int i = 0; i < 5; i++) {
    const int64_t before = OffsetY();
    Tick();
    Frame();
    steps.push_back(OffsetY() - before);
  }
  EXPECT_EQ(steps, (std::vector<int64_t>{-19, -18, -17, -16, -15}));

  const int64_t before = OffsetY();
  PressAt(100, 200);
  Frame();
  EXPECT_EQ(OffsetY() - before, -14) << "a new press does not stop the throw";
  HoldAt(100, 200);
  Frame();
  EXPECT_EQ(OffsetY() - before, -14 - 13);
}

TEST_F(ScrollablePanelTest, OnlyAPressThatBeganInsideDrags) {
  // The window spans x 20 to 420, so this press begins outside, and dragging it inside afterwards
  // must not scroll.
  PressAt(600, 100);
  Frame();
  EXPECT_FALSE(panel.Pressing());
  HoldAt(100, 100);
  Frame();
  HoldAt(100, 60);
  Frame();
  Release();
  EXPECT_FALSE(panel.HandleInput(0, 0, 960));
  EXPECT_EQ(panel.ScrollPosition(), (std::pair<int64_t, int64_t>{0, 0}));

  PressAt(100, 100);
  Frame();
  // The content is as wide as the window, which leaves no horizontal range, yet the drag still
  // counts as taken input.
  HoldAt(60, 100);
  Frame();
  Release();
  EXPECT_TRUE(panel.HandleInput(0, 0, 960));
  EXPECT_EQ(panel.ScrollPosition().first, 0) << "the horizontal axis does not scroll";
  EXPECT_EQ(panel.Velocity().first, 0);

  SetLanguage("ar");
  // In a right-to-left language x is mirrored on the screen width: 860 stands for 960 - 860 = 100,
  // which is inside.
  PressAt(960 - 100, 100);
  EXPECT_TRUE(panel.HandleInput(0, 0, 960)) << "the press is mirrored into the window";
}

TEST_F(ScrollablePanelTest, ChildrenInsideTheWindowGetTheInputFirst) {
  ProbeNode button({0, 0, 50, 50});
  ScrollablePanel p(env, 20, 30, 400, 500);
  p.AddChild(&button);
  p.SetScrollPosition(0, -100);
  PressAt(25, 40);
  button.takes = true;
  EXPECT_TRUE(p.HandleInput(5, 6, 960));
  // The child's offset adds the panel's place to the one passed in, 20 + 5 and 30 + 6. The -100
  // set above has no effect, because content 50 high fits a window of 500.
  EXPECT_EQ(button.lastOffset, (std::pair<int64_t, int64_t>{25, 36})) << "content fits: the offset stays 0";
  EXPECT_FALSE(p.Pressing()) << "nothing else happens in that frame";
  // With the offset of 5 the window ends at x 425, so 500 is past it.
  HoldAt(500, 40);
  button.inputs = 0;
  p.HandleInput(5, 6, 960);
  EXPECT_EQ(button.inputs, 0) << "outside the window";
  p.Hide();
  EXPECT_FALSE(p.HandleInput(5, 6, 960));
}

TEST_F(ScrollablePanelTest, PaddingTakesRoomInTheContent) {
  ScrollablePanel p(env, 0, 0, 400, 500);
  Padding below(0, 0, 100, 900);
  // Negative extents reach left and up from the point: 50 - 80 = -30 and 50 - 10 = 40, and the
  // region is given with its corners in order.
  Padding flipped(50, 50, -80, -10);
  EXPECT_EQ(flipped.Region(), (veskel::Rectangle{-30, 40, 50, 50}));
  p.AddChild(&below);
  p.AddChild(&flipped);
  p.SetScrollPosition(-5000, -5000);
  // The two paddings span x -30 to 100 and y 0 to 900. Downwards the limit is 500 - 900 = -400. To
  // the right nothing overhangs, so x stops at 0, while scrolling the other way may go to 30,
  // which brings the left end to the window's edge.
  EXPECT_EQ(p.ScrollPosition(), (std::pair<int64_t, int64_t>{0, -400})) << "the content reaches x -30";
  p.SetScrollPosition(5000, 0);
  EXPECT_EQ(p.ScrollPosition().first, 30);
  RecordingCanvas canvas(960, 540);
  p.DrawAsChild(canvas, 0, 0);
  EXPECT_TRUE(canvas.Made()[0]->Draws.empty()) << "padding draws nothing";
  PressAt(10, 10);
  EXPECT_FALSE(below.HandleInput(0, 0, 960));
}

TEST_F(ScrollablePanelTest, SetScrollPositionClampsIntoTheRange) {
  panel.SetScrollPosition(0, -5000);
  EXPECT_EQ(panel.ScrollPosition(), (std::pair<int64_t, int64_t>{0, -700}));
  panel.SetScrollPosition(30, 40);
  // The setter has no rubber band: positions beyond the upper end go straight to 0.
  EXPECT_EQ(panel.ScrollPosition(), (std::pair<int64_t, int64_t>{0, 0}));
  EXPECT_EQ(panel.Region(), (veskel::Rectangle{20, 30, 420, 530}));
  panel.Update();
  EXPECT_EQ(content.updates, 1);

  RecordingCanvas canvas(960, 540);
  panel.SetScrollPosition(0, -200);
  panel.DrawAsChild(canvas, 5, 6);
  panel.DrawAsChild(canvas, 5, 6);
  // Two draws share one canvas of the window's size, which is cleared before the second.
  ASSERT_EQ(canvas.Made().size(), 1u);
  const CanvasLog& window = *canvas.Made()[0];
  EXPECT_EQ((std::pair{window.Width, window.Height}), (std::pair<int64_t, int64_t>{400, 500}));
  // Inside that canvas the content is placed by the scroll position alone; the panel's own place,
  // 20 + 5 and 30 + 6, comes in when the canvas is drawn onto the target.
  EXPECT_EQ(window.Draws[0].Y, 12 - 200);
  EXPECT_EQ(window.Draws[1].What, Draw::KindClear);
  const Draw& shown = canvas.Draws()[0];
  EXPECT_EQ(shown.SourceCanvas, &window);
  EXPECT_EQ(Elements(shown.GeoM), (std::array<double, 6>{1, 0, 25, 0, 1, 36}));
}

}  // namespace
}  // namespace ui2
