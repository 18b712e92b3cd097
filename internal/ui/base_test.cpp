// The widget base: units and the hit test with its mirroring, labels,
// image views, popups and the nine-patch painter, against a recording
// canvas.
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "base/testing.h"
#include "internal/assets/assets.h"
#include "internal/assets/testing/png_writer.h"
#include "internal/input/input.h"
#include "internal/ui/image_view.h"
#include "internal/ui/label.h"
#include "internal/ui/nine_patch.h"
#include "internal/ui/popup.h"
#include "internal/ui/program_services.h"
#include "internal/ui/testing/stand_ins.h"
#include "internal/ui/units.h"
#include "internal/ui2/testing/recording_canvas.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui {
namespace {

// Initialised at namespace scope, so the environment is registered before RUN_ALL_TESTS starts,
// when gtest expects it.
const auto* const baseGlEnvironment = veskel::glframe::AddEnvironment();

using ui2::Draw;
using ui2::Elements;
using ui2::RecordingCanvas;
using Elems = std::array<double, 6>;

// A node that records what its parent asks of it.
class ProbeNode final : public Node {
 public:
  // The answer HandleInput will give is fixed here, so a test decides whether this child lets its
  // later siblings be asked.
  explicit ProbeNode(bool takes) : takes_(takes) {}
  void DrawAsChild(Canvas&, int64_t offsetX, int64_t offsetY) override { drawnAt.emplace_back(offsetX, offsetY); }
  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t) override {
    // Logged before the answer is returned, so an empty askedAt proves that the parent did not ask
    // at all.
    askedAt.emplace_back(offsetX, offsetY);
    return takes_;
  }
  void Update(int64_t screenWidth) override { updates.push_back(screenWidth); }

  std::vector<std::pair<int64_t, int64_t>> drawnAt, askedAt;
  std::vector<int64_t> updates;

 private:
  bool takes_;
};

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class BaseTest : public PortraitTest {};

TEST_F(BaseTest, HitTestWorksInUnitsHalfOpenAndMirrored) {
  // Unit (x, y) of a 480-pixel screen is hit where its rectangle holds it.
  struct Case {
    int64_t px, py;
    bool rtl;
    veskel::Rectangle region;
    bool want;
  };
  // A unit is 3 pixels, so 480 pixels are 160 units. Left to right, pixel 29 is unit 29 / 3 = 9
  // and pixel 30 is unit 10, outside a region that ends at 10. Right to left the unit is taken
  // from 160: pixel 479 gives 160 - 159 = 1.
  const Case cases[] = {
      {0, 0, true, Rect(160, 0, 161, 1), true},    // pixel 0 is unit 160 right to left
      {479, 0, true, Rect(1, 0, 2, 1), true},      // and pixel 479 unit 1
      {0, 0, false, Rect(0, 0, 1, 1), true},
      {29, 29, false, Rect(0, 0, 10, 10), true},   // unit 9
      {30, 15, false, Rect(0, 0, 10, 10), false},  // unit 10: on the right edge
      {15, 30, false, Rect(0, 0, 10, 10), false},  // on the bottom edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.px << "," << c.py << (c.rtl ? " rtl" : ""));
    SetLanguage(c.rtl ? "ar" : "en");
    PressAt(c.px, c.py);
    EXPECT_EQ(IncludesInput(input, 0, 0, c.region, 480), c.want);
    Release();
  }
  // The last case left the language at "en", so pixel 45 is unit 15 on both axes. Region 5 to 6
  // moved by 10 covers exactly that unit.
  PressAt(45, 45);
  EXPECT_TRUE(IncludesInput(input, 10, 10, Rect(5, 5, 6, 6), 480)) << "the offset moves the region";
}

TEST_F(BaseTest, LabelsAnchorInPixelsMirroredWithTheirShadow) {
  struct Case {
    const char* lang;
    int64_t wantX, wantShadowX;
  };
  // x 10 is pixel 30 from the left, or 480 - 30 = 450 when mirrored. The shadow lies one pixel
  // further along the reading direction, so its sign flips as well: 31 against 449.
  for (const Case& c : {Case{"en", 30, 31}, Case{"ar", 450, 449}}) {
    SCOPED_TRACE(c.lang);
    SetLanguage(c.lang);
    Label label = NewLabel(10, 20);
    label.Text = "Hello";
    label.Scale = 1.5;
    label.TextAlign = TextAlignCenter;
    label.DropShadow = true;
    label.Color = {10, 20, 30, 255};
    RecordingCanvas canvas(480, 720);
    label.DrawAsChild(canvas, 0, 2);
    const std::vector<Draw> texts = canvas.Of(Draw::KindText);
    // The shadow is drawn first so that the text covers it. With the offset of 2, y is (20 + 2) x
    // 3 = 66, and the shadow sits one pixel lower.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ((std::array<int64_t, 2>{texts[0].X, texts[0].Y}), (std::array<int64_t, 2>{c.wantShadowX, 67}));
    // Colours are compared in 16 bits a channel. Multiplying by 257 widens an 8-bit value so that
    // 255 becomes exactly 0xFFFF.
    EXPECT_EQ(ui2::Channels(*texts[0].TextOptions.Color), (std::array<int, 4>{0, 0, 0, 128 * 257}));
    EXPECT_EQ((std::array<int64_t, 2>{texts[1].X, texts[1].Y}), (std::array<int64_t, 2>{c.wantX, 66}));
    EXPECT_EQ(texts[1].TextOptions.Scale, 3);
    EXPECT_EQ(texts[1].TextOptions.TextAlign, "center") << "the text service mirrors alignments itself";
    EXPECT_EQ(ui2::Channels(*texts[1].TextOptions.Color), (std::array<int, 4>{10 * 257, 20 * 257, 30 * 257, 0xFFFF}));
  }
  Label hidden = NewLabel(0, 0);
  hidden.Text = "x";
  hidden.Hide();
  RecordingCanvas canvas(480, 720);
  hidden.Draw(canvas);
  EXPECT_TRUE(canvas.Draws().empty());
}

TEST_F(BaseTest, ImageViewsScaleThenMoveInUnitsAndNeverMirror) {
  SetLanguage("ar");
  ImageView view = NewImageView(4, 5, 2, veskel::NewImage(8, 8));
  view.SetFilter(veskel::FilterLinear);
  RecordingCanvas canvas(480, 720);
  view.DrawAsChild(canvas, 1, 1);
  ASSERT_EQ(canvas.Draws().size(), 1u);
  // The scale is 2 x 3 = 6 and the shift (4 + 1) x 3 = 15 by (5 + 1) x 3 = 18. Moving before
  // scaling would double the shift to 30 by 36. The language is right to left, yet x still counts
  // from the left.
  EXPECT_EQ(Elements(canvas.Draws()[0].GeoM), (Elems{6, 0, 15, 0, 6, 18}));
  EXPECT_EQ(canvas.Draws()[0].Filter, veskel::FilterLinear);
}

TEST_F(BaseTest, APopupIsCentredAndTakesAllInputWhileVisible) {
  Popup popup = NewPopup(env, 480, 56, 124);
  // The popup is 152 units wide on a screen of 160, which leaves (160 - 152) / 2 = 4 on each side.
  EXPECT_EQ((std::pair{popup.X(), popup.Y()}), (std::pair<int64_t, int64_t>{4, 56}));
  ProbeNode first(false), second(false);
  popup.AddChild(&first);
  popup.AddChild(&second);

  PressAt(0, 0);
  // A hidden popup passes neither updates nor input on to its children.
  popup.Update(480);
  EXPECT_FALSE(popup.HandleInput(0, 0, 480)) << "hidden";
  EXPECT_TRUE(first.updates.empty());
  EXPECT_TRUE(first.askedAt.empty());

  popup.Show();
  popup.Update(480);
  EXPECT_TRUE(popup.HandleInput(1, 2, 480)) << "no child took it, yet the popup does";
  EXPECT_EQ(first.updates, std::vector<int64_t>{480});
  // Children get the popup's own place added to the offset: 4 + 1 and 56 + 2. The second child is
  // asked because the first one declined.
  EXPECT_EQ(second.askedAt, (std::vector<std::pair<int64_t, int64_t>>{{5, 58}}));

  ProbeNode taker(true), after(false);
  Popup other = NewPopup(env, 480, 0, 10);
  other.AddChild(&taker);
  other.AddChild(&after);
  other.Show();
  EXPECT_TRUE(other.HandleInput(0, 0, 480));
  EXPECT_TRUE(after.askedAt.empty()) << "the first child that takes the input keeps it";
}

TEST_F(BaseTest, APopupDrawsBackdropFrameAndChildren) {
  // A 9 by 9 frame image gives corners of 3, which the expected corner position below relies on.
  images.SetSize("system/common/9patch_frame_off.png", 9, 9);
  Popup popup = NewPopup(env, 480, 56, 124);
  ProbeNode child(false);
  popup.AddChild(&child);
  popup.Show();
  RecordingCanvas canvas(480, 720);
  popup.Draw(canvas);
  // One backdrop and nine frame parts. The backdrop has to come first, or it would darken the
  // frame too.
  ASSERT_EQ(canvas.Draws().size(), 10u);
  const Draw& backdrop = canvas.Draws()[0];
  EXPECT_EQ((std::array<int64_t, 4>{backdrop.X, backdrop.Y, backdrop.Width, backdrop.Height}),
            (std::array<int64_t, 4>{0, 0, 480, 720}));
  EXPECT_EQ(ui2::Channels(backdrop.Colour), (std::array<int, 4>{0, 0, 0, 128 * 257}));
  // The bottom-right corner: 152 - 3 units right, 124 - 3 down, then x 3.
  EXPECT_EQ(Elements(canvas.Draws()[9].GeoM), (Elems{3, 0, 3 * (4 + 149), 0, 3, 3 * (56 + 121)}));
  EXPECT_EQ(child.drawnAt, (std::vector<std::pair<int64_t, int64_t>>{{4, 56}}));

  // Built directly with a height of 0 to reach the case where drawing and input part ways.
  Popup flat(env, 0, 0, 152, 0);
  flat.Show();
  RecordingCanvas empty(480, 720);
  flat.Draw(empty);
  EXPECT_TRUE(empty.Draws().empty()) << "a popup without height draws nothing, not even its backdrop";
  PressAt(0, 0);
  EXPECT_TRUE(flat.HandleInput(0, 0, 480)) << "yet it takes the input";
}

TEST_F(BaseTest, NinePatchScalePlacesTheParts) {
  auto src = veskel::NewImage(12, 12);  // parts of 4
  RecordingCanvas canvas(480, 720);
  veskel::GeoM g;
  g.Translate(100, 0);
  DrawNinePatches(canvas, *src, 8, 20, g, nullptr, NinePatchTypeScale);
  ASSERT_EQ(canvas.Draws().size(), 9u);
  // Corners keep their size of 4 and the middle parts stretch. Across, 8 - 2 x 4 = 0 is left, a
  // scale of 0 that is still drawn, so the count stays at nine. Down, 20 - 8 = 12 is left, a scale
  // of 3 starting at 4, and the bottom row lies at 20 - 4 = 16. The shift of 100 comes from g.
  const Elems want[] = {
      {1, 0, 100, 0, 1, 0},  {0, 0, 104, 0, 1, 0},  {1, 0, 104, 0, 1, 0},
      {1, 0, 100, 0, 3, 4},  {0, 0, 104, 0, 3, 4},  {1, 0, 104, 0, 3, 4},
      {1, 0, 100, 0, 1, 16}, {0, 0, 104, 0, 1, 16}, {1, 0, 104, 0, 1, 16},
  };
  for (size_t i = 0; i < 9; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Elements(canvas.Draws()[i].GeoM), want[i]) << "a width of two parts leaves the middle column empty";
    const int64_t col = static_cast<int64_t>(i % 3), row = static_cast<int64_t>(i / 3);
    EXPECT_EQ(canvas.Draws()[i].Cell, (veskel::Rectangle{4 * col, 4 * row, 4 * col + 4, 4 * row + 4}));
  }
}

TEST_F(BaseTest, NinePatchRepeatTilesAndLeavesTheRemainderEmpty) {
  auto src = veskel::NewImage(9, 9);  // parts of 3
  RecordingCanvas canvas(480, 720);
  DrawNinePatches(canvas, *src, 7, 9, veskel::GeoM(), nullptr, NinePatchTypeRepeat);
  // Two columns (left and right parts) in each of three rows.
  ASSERT_EQ(canvas.Draws().size(), 6u);
  // Parts are numbered row by row from 0 to 8. A width of 7 holds 7 / 3 = 2 tiles, which go to the
  // left and right parts, so 1, 4 and 7 are missing. Part 5, for one, is column 2 of row 1, cut
  // from (6, 3) to (9, 6).
  const int64_t wantPart[] = {0, 2, 3, 5, 6, 8};
  for (size_t k = 0; k < 6; k++) {
    SCOPED_TRACE(k);
    const int64_t part = wantPart[k];
    EXPECT_EQ(canvas.Draws()[k].Cell, (veskel::Rectangle{3 * (part % 3), 3 * (part / 3), 3 * (part % 3) + 3,
                                                         3 * (part / 3) + 3}));
    // The second tile ends at pixel 6, so the last pixel of the 7 stays empty.
    const double tx = static_cast<double>(3 * (k % 2)), ty = static_cast<double>(3 * (k / 2));
    EXPECT_EQ(Elements(canvas.Draws()[k].GeoM), (Elems{1, 0, tx, 0, 1, ty}));
  }
  RecordingCanvas none(480, 720);
  DrawNinePatches(none, *src, 7, 9, veskel::GeoM(), nullptr, "tile");
  // An image 2 pixels wide has parts of 2 / 3 = 0 pixels, a tile size that could not fill any
  // width.
  DrawNinePatches(none, *veskel::NewImage(2, 9), 7, 9, veskel::GeoM(), nullptr, NinePatchTypeRepeat);
  EXPECT_TRUE(none.Draws().empty()) << "an unknown type, and parts of no width, draw nothing";
}

TEST_F(BaseTest, NinePatchCutsWithinASheetFrame) {
  auto sheet = veskel::NewImage(90, 30);
  auto third = sheet->SubImage({60, 0, 90, 30});
  RecordingCanvas canvas(480, 720);
  veskel::ColorM dark;
  dark.Scale(0.5, 0.5, 0.5, 1);
  DrawNinePatches(canvas, *third, 30, 30, veskel::GeoM(), &dark, NinePatchTypeScale);
  ASSERT_EQ(canvas.Draws().size(), 9u);
  // Cells are in the coordinates of the whole sheet, so the cut starts at the frame's own origin
  // of 60. Counting from 0 would draw the sheet's first frame instead.
  EXPECT_EQ(canvas.Draws()[0].Cell, (veskel::Rectangle{60, 0, 70, 10}));
  EXPECT_EQ(canvas.Draws()[8].Cell, (veskel::Rectangle{80, 20, 90, 30}));
  EXPECT_EQ(canvas.Draws()[4].ColorM.Element(0, 0), 0.5);
}

TEST_F(BaseTest, TheProgramsRandomSourceRepeatsItsSequenceAndKeepsItsBounds) {
  // Two separate objects drawn from in step: equal values show that each holds its own generator
  // and starts it alike.
  ProgramServices first, second;
  std::set<int64_t> seen;
  for (int i = 0; i < 2000; i++) {
    const int64_t v = first.Intn(5);
    ASSERT_EQ(v, second.Intn(5)) << "the same fixed seed at every run";
    ASSERT_TRUE(v >= 0 && v < 5);
    seen.insert(v);
  }
  // All five values must turn up in 2000 draws. The sequence is the same at each run, so this
  // result does not vary.
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(first.Intn(1), 0);
  const int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The clock is read twice, and a second may turn over between the readings, hence the tolerance
  // of 1.
  EXPECT_LE(std::abs(first.UnixSeconds() - now), 1);
}

TEST_F(BaseTest, TheProgramsTitlePictureIsTheStoresLocalisedImage) {
  base::FreshState<assets::CreateState, assets::SetCurrentState, assets::DestroyState> store;
  base::FreshState<input::CreateState, input::SetCurrentState, input::DestroyState> layer;
  input::SetDevices(&devices);  // the store picks variants by the last device
  assets::Archive archive;
  // The archive holds the full path, while the lookup below leaves out the leading "images/" and
  // the ".png" ending.
  archive["images/titles/title.png"] = assets::SolidPNG(3, 2, {10, 20, 30, 255});
  ASSERT_TRUE(assets::CurrentState().Assets.Set(std::move(archive), {}));
  ProgramServices services;
  const std::shared_ptr<veskel::Image> title = services.LocalizedImage("titles/title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Size(), (std::pair<int64_t, int64_t>{3, 2}));
  EXPECT_EQ(services.LocalizedImage("titles/none"), nullptr) << "a missing picture is no error";
}

}  // namespace
}  // namespace ui
