// The widget base: the hit test and its mirroring, colours, labels, image
// views, the nine-patch placements, the fading backdrop and the waiting
// indicator, against a recording canvas.
#include "internal/ui2/node.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/testing.h"
#include "internal/font/font.h"
#include "internal/ui2/color.h"
#include "internal/ui2/fading_background.h"
#include "internal/ui2/image_view.h"
#include "internal/ui2/label.h"
#include "internal/ui2/loading.h"
#include "internal/ui2/nine_patch.h"
#include "internal/ui2/testing/recording_canvas.h"
#include "internal/ui2/testing/stand_ins.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui2 {
namespace {

const auto* const glEnvironment = veskel::glframe::AddEnvironment();

using Elems = std::array<double, 6>;

class NodeTest : public WidgetTest {
 protected:
  // The width at scale 1 in English, from which the label tests derive their expected rectangles.
  int64_t TextWidth(std::string_view text) {
    return font::MeasureSizeWithScale(1, text, languagetag::Language::MustParse("en")).first;
  }
};

TEST_F(NodeTest, IncludesInputIsHalfOpenAndMirrorsInRightToLeft) {
  const veskel::Rectangle region{10, 10, 20, 20};
  PressAt(10, 10);
  EXPECT_TRUE(IncludesInput(input, 0, 0, region, 960));
  // The right edge, 20, is already outside, while the corner 10, 10 above is inside.
  HoldAt(20, 15);
  EXPECT_FALSE(IncludesInput(input, 0, 0, region, 960));
  HoldAt(25, 20);
  // The region becomes 20..30 by 15..25; in its own coordinates the pointer is at 15, 15.
  EXPECT_TRUE(IncludesInput(input, 10, 5, region, 960)) << "the offsets move the region";
  HoldAt(945, 15);
  EXPECT_FALSE(IncludesInput(input, 0, 0, region, 960));
  // The pointer stays where it is, so the language alone turns the miss into a hit.
  SetLanguage("ar");
  EXPECT_TRUE(IncludesInput(input, 0, 0, region, 960)) << "945 mirrors to 15";
  // 961 / 2 is cut to 480, and 960 - 945 = 15; the exact centre line would give 16.
  EXPECT_EQ(MirrorX(945, 961), 15) << "an odd width mirrors about its lower half";
}

TEST(ColorTest, ParseColorTakesAHashAndSixDigits) {
  struct Case {
    const char* text;
    uint8_t alpha;
    std::optional<Color> want;
  };
  // The accepted texts cover lower, upper and mixed case and pass the alpha through. The others
  // lack the hash, are a digit short, carry a trailing space or newline, or hold a letter that is
  // not hexadecimal.
  const Case cases[] = {
      {"#ff8000", 255, Color{255, 128, 0, 255}},
      {"#FFFFFF", 128, Color{255, 255, 255, 128}},
      {"#0a0B0c", 7, Color{10, 11, 12, 7}},
      {"ff8000", 255, std::nullopt},
      {"#ff800", 255, std::nullopt},
      {"#ff8000 ", 255, std::nullopt},
      {"#ff8000\n", 255, std::nullopt},
      {"#gg8000", 255, std::nullopt},
      {"", 255, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Color> got = ParseColor(c.text, c.alpha);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.want);
    }
  }
  // Channels have 16 bits: 128 x 257 = 32896, and white takes the value of its alpha in all four.
  // At alpha 0 even full red becomes 0.
  EXPECT_EQ(Channels(Premultiplied({255, 255, 255, 128})), (std::array<int, 4>{32896, 32896, 32896, 32896}));
  EXPECT_EQ(Channels(Premultiplied({255, 0, 0, 0})), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(NodeTest, LabelRegionIsTheMeasuredTextPlacedByItsAlignment) {
  const int64_t w = TextWidth("Hello");
  struct Case {
    const char* text;
    const char* align;
    double scale;
    int64_t paddingX;
    veskel::Rectangle want;
  };
  // A line is 18 pixels high at scale 1, and padding is added on both sides without being scaled:
  // "Hello" at scale 2 with padding 3 is 60 + 6 = 66 wide and, aligned to its end, spans 134 to
  // 200.
  const Case cases[] = {
      // An empty text measures one line high.
      {"", "start", 1, 4, {200, 50, 208, 68}},
      {"Hello", "start", 1, 0, {200, 50, 200 + w, 68}},
      {"Hello", "end", 1, 0, {200 - w, 50, 200, 68}},
      {"Hello", "center", 1, 0, {200 - w / 2, 50, 200 - w / 2 + w, 68}},
      // 1.5 x 30 = 45: half of it is cut to 22.
      {"Hello", "center", 1.5, 0, {178, 50, 223, 77}},
      {"Hello", "end", 2, 3, {200 - 2 * w - 6, 50, 200, 86}},
      {"a\nb", "start", 1, 0, {200, 50, 206, 86}},
  };
  // The row with 178 and 223 holds for a width of 30 alone, so another font measure stops the test
  // here instead of failing inside the table.
  ASSERT_EQ(w, 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.align);
    Label label(200, 50);
    label.SetText(c.text);
    label.SetTextAlign(c.align);
    label.SetScale(c.scale);
    label.SetPaddingX(c.paddingX);
    EXPECT_EQ(label.Region(), c.want);
  }
  Label wide(0, 0);
  wide.SetText("Hello");
  wide.SetScale(2.5);
  // This is 60, not 75, although Region at scale 1.5 above keeps the fraction and is 45 wide.
  EXPECT_EQ(wide.Width(), 2 * w) << "at the integer part of the scale";
  wide.SetLang(languagetag::Language::MustParse("ja"));
  wide.SetText("はじめから");
  EXPECT_EQ(wide.Width(), font::MeasureSizeWithScale(2, "はじめから", languagetag::Language::MustParse("ja")).first);

  Label bad(0, 0);
  // The setter takes an unknown alignment without complaint; it is Region that panics, when it has
  // to place the text.
  bad.SetTextAlign("left");
  EXPECT_EQ(base::PanicMessage([&] { (void)bad.Region(); }), "not reached");
}

TEST_F(NodeTest, LabelDrawsItsTextAndBackgroundMirroredInRightToLeft) {
  Label label(100, 20);
  label.SetText("Hello");
  label.SetPaddingX(4);
  label.SetScale(2);
  label.SetColor({255, 0, 0, 255});
  label.SetBackgroundColor({0, 0, 0, 255});
  label.SetLineHeight(40);
  RecordingCanvas canvas(960, 540);
  label.DrawAsChild(canvas, 10, 5);
  ASSERT_EQ(canvas.Draws().size(), 2u);
  const Draw& bg = canvas.Draws()[0];
  EXPECT_EQ(bg.What, Draw::KindRect);
  // The offset gives 100 + 10 and 20 + 5; the size is 2 x 30 + 2 x 4 = 68 by 2 x 18 = 36. The line
  // height of 40 goes to the text options and does not change the background.
  EXPECT_EQ((std::array<int64_t, 4>{bg.X, bg.Y, bg.Width, bg.Height}), (std::array<int64_t, 4>{110, 25, 68, 36}));
  const Draw& text = canvas.Draws()[1];
  EXPECT_EQ(text.Text, "Hello");
  EXPECT_EQ(text.X, 114) << "start: the padding moves the anchor in";
  EXPECT_EQ(text.Y, 25);
  EXPECT_EQ(text.TextOptions.Scale, 2);
  EXPECT_EQ(text.TextOptions.LineHeight, 40);
  EXPECT_EQ(text.TextOptions.TextAlign, "start");
  EXPECT_EQ(Channels(*text.TextOptions.Color), (std::array<int, 4>{65535, 0, 0, 65535}));

  SetLanguage("ar");
  canvas.Forget();
  label.DrawAsChild(canvas, 10, 5);
  ASSERT_EQ(canvas.Draws().size(), 2u);
  // The left-to-right background spans 110 to 178, so its mirrored left edge is 960 - 178 = 782.
  // The text has one anchor, which is mirrored by itself.
  EXPECT_EQ(canvas.Draws()[0].X, 960 - 178) << "the background spans W - x1 to W - x0";
  EXPECT_EQ(canvas.Draws()[0].Width, 68);
  EXPECT_EQ(canvas.Draws()[1].X, 960 - 114);

  label.Hide();
  canvas.Forget();
  label.DrawAsChild(canvas, 0, 0);
  EXPECT_TRUE(canvas.Draws().empty());
}

TEST_F(NodeTest, ImageViewFlipsWithTheScreenUnlessUnmirrored) {
  auto picture = veskel::NewImage(10, 7);
  ImageView view(20, 30, 1.5, picture);
  EXPECT_EQ(view.Region(), (veskel::Rectangle{20, 30, 35, 41})) << "10.5 rounds up to 11";
  RecordingCanvas canvas(100, 100);
  view.DrawAsChild(canvas, 5, 0);
  ASSERT_EQ(canvas.Draws().size(), 1u);
  EXPECT_EQ(canvas.Draws()[0].Source, picture.get());
  // The elements run row by row, so the third and sixth are the translation: 20 + 5 = 25 and 30.
  EXPECT_EQ(Elements(canvas.Draws()[0].GeoM), (Elems{1.5, 0, 25, 0, 1.5, 30}));
  EXPECT_EQ(canvas.Draws()[0].Filter, veskel::FilterNearest);
  view.SetFilter(veskel::FilterLinear);
  canvas.Forget();
  view.DrawAsChild(canvas, 5, 0);
  EXPECT_EQ(canvas.Draws()[0].Filter, veskel::FilterLinear);

  SetLanguage("he");
  canvas.Forget();
  view.DrawAsChild(canvas, 5, 0);
  // Left to right, a source x lands at 1.5x + 25; mirrored on a target of 100 that is 100 - (1.5x
  // + 25) = -1.5x + 75.
  EXPECT_EQ(Elements(canvas.Draws()[0].GeoM), (Elems{-1.5, 0, 75, 0, 1.5, 30})) << "flipped about x 50";
  view.SetUnmirroredOnRTLLang(true);
  canvas.Forget();
  view.DrawAsChild(canvas, 5, 0);
  EXPECT_EQ(Elements(canvas.Draws()[0].GeoM), (Elems{1.5, 0, 60, 0, 1.5, 30})) << "the box 60 to 75, unflipped";
}

TEST_F(NodeTest, NinePatchesKeepTheCornersAndStretchTheRest) {
  auto source = veskel::NewImage(30, 30);
  RecordingCanvas canvas(200, 200);
  veskel::GeoM at;
  at.Translate(5, 7);
  veskel::ColorM half;
  half.Scale(1, 1, 1, 0.5);
  DrawNinePatches(canvas, *source, 100, 40, &at, &half);
  ASSERT_EQ(canvas.Draws().size(), 9u);
  // Offset and scale of the three parts of a side, each 10 pixels: the middle column stretches by
  // (100 - 20) / 10 = 8, the middle row by (40 - 20) / 10 = 2.
  const double columns[3][2] = {{0, 1}, {10, 8}, {90, 1}};
  const double rows[3][2] = {{0, 1}, {10, 2}, {30, 1}};
  for (int j = 0; j < 3; j++) {
    for (int i = 0; i < 3; i++) {
      SCOPED_TRACE(testing::Message() << "part " << i << ", " << j);
      const Draw& d = canvas.Draws()[static_cast<size_t>(j * 3 + i)];
      EXPECT_EQ(d.Source, source.get());
      EXPECT_EQ(d.Cell, (veskel::Rectangle{i * 10, j * 10, i * 10 + 10, j * 10 + 10}));
      // The translation by 5, 7 comes after the scaling, so it is added unstretched, in the centre
      // part too.
      EXPECT_EQ(Elements(d.GeoM), (Elems{columns[i][1], 0, columns[i][0] + 5, 0, rows[j][1], rows[j][0] + 7}));
      EXPECT_EQ(d.ColorM.Element(3, 3), 0.5);
    }
  }
  canvas.Forget();
  DrawNinePatches(canvas, *veskel::NewImage(2, 30), 100, 40, nullptr, nullptr);
  EXPECT_TRUE(canvas.Draws().empty()) << "a source without parts";
}

TEST(FadingBackgroundTest, FadesInAndOutInFiveFramesAndCallsBackOnce) {
  FadingBackground bg;
  int closed = 0;
  bg.SetCallback([&](FadingBackground& b) {
    EXPECT_EQ(&b, &bg);
    closed++;
  });
  EXPECT_EQ(bg.Alpha(), 0);
  // Were this to start a fade-out, the callback count checked at the end would be off.
  bg.Hide();
  EXPECT_FALSE(bg.Visible()) << "Hide on a hidden background does nothing";
  // Tenths of the alpha.
  auto tenths = [&] { return std::lround(bg.Alpha() * 10); };
  bg.Show();
  std::vector<long> alphas{tenths()};
  for (int i = 0; i < 5; i++) {
    bg.Update();
    alphas.push_back(tenths());
  }
  EXPECT_EQ(alphas, (std::vector<long>{0, 2, 4, 6, 8, 10}));
  bg.Hide();
  alphas = {tenths()};
  for (int i = 0; i < 5; i++) {
    EXPECT_TRUE(bg.Visible());
    // Update returns true in the one frame that ends the fade-out, the fifth, and callers can rely
    // on that to learn that the callback has run.
    EXPECT_EQ(bg.Update(), i == 4);
    alphas.push_back(tenths());
  }
  EXPECT_EQ(alphas, (std::vector<long>{10, 8, 6, 4, 2, 0}));
  EXPECT_FALSE(bg.Visible());
  EXPECT_EQ(closed, 1);
  // A further update on the hidden background must not run the callback again.
  bg.Update();
  EXPECT_EQ(closed, 1);
}

TEST(FadingBackgroundTest, HideWhileFadingInFadesOutFromThere) {
  FadingBackground bg;
  bg.Show();
  bg.Hide();
  EXPECT_EQ(bg.FadingInCount(), 0) << "Show, then Hide at once";
  EXPECT_EQ(bg.FadingOutCount(), 5);

  FadingBackground b2;
  b2.Show();
  b2.Update();
  b2.Update();
  b2.Hide();
  // Hide takes over the frames the fade-in had left: 5 less two updates is 3, and 3 / 5 is the
  // alpha of 0.6.
  EXPECT_EQ(b2.FadingOutCount(), 3);
  EXPECT_DOUBLE_EQ(b2.Alpha(), 0.6);
  b2.Show();
  EXPECT_EQ(b2.FadingOutCount(), 3) << "Show while fading out changes nothing";
  b2.Update();
  b2.Hide();
  // The update brought the count down to 2, and the second Hide sets it back to 5 instead of
  // letting it run out.
  EXPECT_EQ(b2.FadingOutCount(), 5) << "Hide restarts a fade-out";
}

TEST_F(NodeTest, FadingBackgroundDimsTheWholeTarget) {
  FadingBackground bg;
  RecordingCanvas canvas(960, 540);
  bg.Draw(canvas);
  EXPECT_TRUE(canvas.Draws().empty());
  bg.Show();
  std::vector<int> alphas;
  for (int i = 0; i < 6; i++) {
    canvas.Forget();
    bg.Draw(canvas);
    // The first frame after Show has alpha 0, and the test accepts either no rectangle or a fully
    // transparent one. Dividing by 257 turns a 16-bit channel back into 8 bits.
    alphas.push_back(canvas.Draws().empty() ? 0 : canvas.Draws()[0].Colour.a / 257);
    bg.Update();
  }
  // Steps of a fifth of 192 give 38.4, 76.8, 115.2, 153.6 and 192, cut to whole numbers.
  EXPECT_EQ(alphas, (std::vector<int>{0, 38, 76, 115, 153, 192}));
  const Draw& d = canvas.Draws()[0];
  EXPECT_EQ((std::array<int64_t, 4>{d.X, d.Y, d.Width, d.Height}), (std::array<int64_t, 4>{0, 0, 960, 540}));
  EXPECT_EQ(Channels(d.Colour), (std::array<int, 4>{0, 0, 0, 192 * 257}));
}

TEST_F(NodeTest, LoadingShowsAFrameEveryFiveUpdatesFromTheTwelfth) {
  Loading loading(images);
  const std::shared_ptr<veskel::Image> strip = images.BuiltInImage("loading");
  ASSERT_EQ(strip->Size(), (std::pair<int64_t, int64_t>{128, 16}));
  // Pairs of update count and expected frame, where -1 means nothing is drawn. The counts must
  // rise, because one Loading serves all the cases and can only count up. The strip holds 128 / 16
  // = 8 frames: 51 gives (51 - 12) / 5 = 7, the last, and 52 gives 8, which wraps to 0.
  const std::pair<int64_t, int64_t> cases[] = {{11, -1}, {12, 0}, {16, 0}, {17, 1}, {51, 7}, {52, 0}};
  for (auto [count, frame] : cases) {
    SCOPED_TRACE(count);
    while (loading.Count() < count) loading.Update();
    RecordingCanvas canvas(960, 540);
    loading.Draw(canvas);
    if (frame < 0) {
      EXPECT_TRUE(canvas.Draws().empty());
      continue;
    }
    ASSERT_EQ(canvas.Draws().size(), 1u);
    const Draw& d = canvas.Draws()[0];
    EXPECT_EQ(d.Source, strip.get());
    EXPECT_EQ(d.Cell, (veskel::Rectangle{frame * 16, 0, frame * 16 + 16, 16}));
    // At scale 3 a frame is 48 pixels wide and high, so its centred place is (960 - 48) / 2 = 456
    // and (540 - 48) / 2 = 246.
    EXPECT_EQ(Elements(d.GeoM), (Elems{3, 0, 456, 0, 3, 246}));
  }
}

}  // namespace
}  // namespace ui2
