// The credit roll: columns by line count and screen width, the header
// colours, the filtered lines, the scroll and its boost, and the end.
#include "internal/ui/credits.h"

#include <gtest/gtest.h>

#include <set>

#include "internal/data/project.h"
#include "internal/ui/testing/stand_ins.h"
#include "internal/ui2/testing/recording_canvas.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui {
namespace {

// Initialised with the program's other globals, so that the environment is added before the tests
// run.
const auto* const creditsGlEnvironment = veskel::glframe::AddEnvironment();

using ui2::Draw;
using ui2::RecordingCanvas;

// The lines are numbered from 0, so a test can find a given row and column by its text. An empty
// colour takes the white fallback.
data::Credits OneSection(int lines, std::string color = "") {
  data::CreditsSection section;
  section.Header = "Team";
  section.HeaderColor = std::move(color);
  for (int i = 0; i < lines; i++) section.Body.push_back("Name " + std::to_string(i));
  return data::Credits{{section}};
}

class CreditsTest : public PortraitTest {
 protected:
  // The roll scrolled so that its first line is at the top of a screen h
  // pixels high, drawn.
  RecordingCanvas DrawnAtTop(const data::Credits& data, int64_t w, int64_t h, bool china = false) {
    // The loop below stops at 16 * (h + 16), where y = h - (h + 16) + 16 = 0. For h = 720 that is
    // 11776, reached as 11780 after 589 steps of 20; the 4 sixteenths too many vanish in Draw's
    // integer division.
    auto credits = NewCredits(env, china);
    credits->SetData(data);
    // Needed before the loop: a hidden roll returns early from Update, so the scroll would stay at
    // 0 and the loop would not end. As nothing is drawn meanwhile, the roll cannot finish and hide
    // itself either.
    credits->Show();
    while (credits->ScrollY16() < 16 * (h + CreditsOffsetY)) credits->Update(w);
    RecordingCanvas canvas(w, h);
    credits->Draw(canvas);
    return canvas;
  }
};

// The cases sit on both sides of the thresholds of 15, 30 and 1000 lines. 1000 lines at 900 pixels
// miss the six-column branch and fall back to 900 / 224 = 4 columns at the larger scale.
TEST_F(CreditsTest, ColumnsFollowTheLineCountAndTheWidth) {
  struct Case {
    int lines;
    int64_t width;
    size_t wantColumns;
    double wantScale;
  };
  const Case cases[] = {
      {14, 480, 1, 2}, {15, 480, 2, 1.5}, {30, 480, 2, 1.5}, {30, 1000, 4, 1.5},
      {1000, 960, 6, 1}, {1000, 900, 4, 1.5}, {30, 200, 1, 2},  // narrower than a column: one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines on " << c.width);
    RecordingCanvas canvas = DrawnAtTop(OneSection(c.lines), c.width, 2000);
    std::vector<Draw> texts = canvas.Of(Draw::KindText);
    // Guards the indexing below: texts[0] is the header and texts[1] the first line.
    ASSERT_GT(texts.size(), 1u);
    EXPECT_EQ(texts[0].Text, "Team");
    // Lines of one row share their Y, so the distinct X values at the first line's Y are the
    // columns.
    std::set<int64_t> xs;
    for (size_t i = 1; i < texts.size(); i++) {
      if (texts[i].Y == texts[1].Y) xs.insert(texts[i].X);
    }
    EXPECT_EQ(xs.size(), c.wantColumns);
    EXPECT_EQ(texts[1].TextOptions.Scale, c.wantScale);
    if (c.wantColumns == 6) {
      // The leftmost of six columns stands two and a half pitches left of the centre: 480 - 385 =
      // 95.
      EXPECT_EQ(*xs.begin(), 480 - 5 * 154 / 2) << "154-pixel columns";
    }
  }
}

TEST_F(CreditsTest, RowsAndSectionsAdvanceTheRoll) {
  data::Credits credits = OneSection(3);
  // A section without lines still takes its header space and its closing gap.
  credits.Sections.push_back(OneSection(0).Sections[0]);
  credits.Sections.push_back(OneSection(16).Sections[0]);
  RecordingCanvas canvas = DrawnAtTop(credits, 480, 2000);
  std::vector<int64_t> headerYs;
  for (const Draw& d : canvas.Of(Draw::KindText)) {
    if (d.Text == "Team") headerYs.push_back(d.Y);
  }
  // 36 + 3 x 36 + 36, then an empty section of 72.
  ASSERT_EQ(headerYs.size(), 3u);
  EXPECT_EQ(headerYs[1] - headerYs[0], 180);
  EXPECT_EQ(headerYs[2] - headerYs[1], 72);
  // Only the third section has this many lines, so the text is unique. Index 15 in two columns is
  // row 7, column 1.
  const Draw* line = canvas.FindText("Name 15");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Y, headerYs[2] + 36 + 7 * 27) << "two columns, rows of 27";
  EXPECT_EQ(line->X, 240 - 112 + 224);
}

// A colour that does not parse falls back to white instead of failing. In the one that does, each
// 8-bit channel is widened to 16 bits, so 0x88 becomes 0x8888.
TEST_F(CreditsTest, HeaderColoursTakeOnlyTheSixDigitForm) {
  struct Case {
    const char* color;
    std::array<int, 4> want;
  };
  const Case cases[] = {
      {"#FF8800", {0xFFFF, 0x8888, 0, 0xFFFF}}, {"#f80", {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
      {"orange", {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}}, {"", {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color);
    RecordingCanvas canvas = DrawnAtTop(OneSection(1, c.color), 480, 720);
    const Draw* header = canvas.FindText("Team");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(ui2::Channels(*header->TextOptions.Color), c.want);
    EXPECT_EQ(header->TextOptions.Language.String(), "en");
  }
  // The flag changes the language of the headers only; the lines stay English.
  RecordingCanvas china = DrawnAtTop(OneSection(1), 480, 720, true);
  ASSERT_NE(china.FindText("Team"), nullptr);
  EXPECT_EQ(china.FindText("Team")->TextOptions.Language.String(), "zh-Hans");
  EXPECT_EQ(china.FindText("Name 0")->TextOptions.Language.String(), "en");
}

TEST_F(CreditsTest, LinesKeepOnlyWhatTheFastFaceDraws) {
  EXPECT_EQ(FilterForCredits("Zoë Łukasz"), "Zoë Łukasz");
  EXPECT_EQ(FilterForCredits("はじめ"), "   ") << "one space a character";
  // The literal is split because a hexadecimal escape takes in every hex digit that follows, and b
  // is one.
  EXPECT_EQ(FilterForCredits("a\xff" "b"), "a b");
  data::Credits credits = OneSection(0);
  credits.Sections[0].Header = "開発";
  credits.Sections[0].Body = {"山田 Taro"};
  RecordingCanvas canvas = DrawnAtTop(credits, 480, 720);
  EXPECT_NE(canvas.FindText("開発"), nullptr) << "headers are drawn unfiltered";
  // Three spaces: one for each of the two replaced characters and the one already in the text.
  EXPECT_NE(canvas.FindText("   Taro"), nullptr);
}

TEST_F(CreditsTest, ScrollsFasterWhileHeldOffTheCloseButtonOrWithAction) {
  // Gives the close button at (140, 4) a known area, 140 to 156 by 4 to 20 in units of three
  // pixels. The point (145, 10) used below lies inside it.
  images.SetSize("system/common/cancel_off.png", 16, 16);
  auto credits = NewCredits(env, false);
  credits->SetData(OneSection(100));
  credits->Show();
  credits->Update(480);
  EXPECT_EQ(credits->ScrollY16(), 20);
  PressAt(10, 300);
  credits->Update(480);
  // 20 from the first frame and 160 from the boosted one.
  EXPECT_EQ(credits->ScrollY16(), 180);
  HoldAt(3 * 145, 3 * 10);
  credits->Update(480);
  EXPECT_EQ(credits->ScrollY16(), 200) << "held on the close button";
  credits->SetCloseButtonVisible(false);
  credits->Update(480);
  EXPECT_EQ(credits->ScrollY16(), 220) << "its area counts while hidden too";
  Release();
  // The pointer has to be released first, since a press on the close button would keep the key
  // from counting.
  Hold(input::KeyEnter);
  credits->Update(480);
  EXPECT_EQ(credits->ScrollY16(), 380);

  Let(input::KeyEnter);
  credits->SetCloseButtonVisible(true);
  // The button needs two frames, one that sees the press and one that sees the release.
  PressAt(3 * 145, 3 * 10);
  credits->Update(480);
  Release();
  credits->Update(480);
  EXPECT_FALSE(credits->Visible()) << "the close button hides the roll";
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/cancel"});
}

TEST_F(CreditsTest, AnEmptyRollEndsOnceItsStartHasPassedTheTop) {
  auto credits = NewCredits(env, false);
  credits->SetData(data::Credits{});
  credits->Show();
  int frames = 0;
  // The limit keeps a roll that never finishes from hanging the test.
  while (credits->Visible() && frames < 10000) {
    RecordingCanvas canvas(480, 720);
    // Drawing comes before updating, so the pass whose Draw sets the flag also hides the roll in
    // its Update. That is pass 590, the first to draw after 589 steps.
    credits->Draw(canvas);
    credits->Update(480);
    frames++;
  }
  // y = 720 - s / 16 + 16 reaches 0 at s = 736 x 16, after 589 steps of 20.
  EXPECT_EQ(frames, 590);
  EXPECT_TRUE(credits->Finished());
  // Show has to clear the flag as well as the scroll, or the next Update would hide the roll at
  // once.
  credits->Show();
  EXPECT_FALSE(credits->Finished());
  EXPECT_EQ(credits->ScrollY16(), 0);
}

}  // namespace
}  // namespace ui
