// The game header: its corner areas, the slide in and out, the buttons
// that work only while it is fully shown, and the close on the 101st
// shown frame.
#include "internal/ui/game_header.h"

#include <gtest/gtest.h>

#include "internal/ui/testing/stand_ins.h"
#include "internal/ui2/testing/recording_canvas.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui {
namespace {

// Initialised with the program's other globals, so that the environment is added before the tests
// run.
const auto* const headerGlEnvironment = veskel::glframe::AddEnvironment();

using ui2::Draw;
using ui2::Elements;
using ui2::RecordingCanvas;

class GameHeaderTest : public PortraitTest {
 protected:
  // 160 units make a screen of 480 pixels, the width the tests pass to Update. Each callback
  // records its name, so the tests can check which button fired and how often.
  std::unique_ptr<GameHeader> Made(bool camera) {
    auto header = NewGameHeader(env, 160, camera);
    header->SetOnTitleButtonPressed([this] { pressed.push_back("title"); });
    header->SetOnCameraButtonPressed([this] { pressed.push_back("camera"); });
    return header;
  }
  // Frames until the header is fully shown; their count.
  int Open(GameHeader& header) {
    header.Open();
    int frames = 0;
    // The limit of 100 frames ends the loop if the header never arrives; the count returned then
    // fails the caller's check.
    while (header.RevealRatio() < 1 && frames < 100) {
      Tick();
      header.Update(480);
      frames++;
    }
    return frames;
  }
  std::vector<std::string> pressed;
};

TEST_F(GameHeaderTest, CornerAreasWhileHiddenAndWhileShown) {
  auto plain = Made(false);
  auto camera = Made(true);
  struct Case {
    int64_t x, y;
    bool plainHidden, cameraHidden, plainShown, cameraShown;
  };
  // The points lie on both sides of each edge. The left area ends before 96 while hidden and 144
  // while shown, the right one begins after 384 or 336, and y = 96 is already below both.
  const Case cases[] = {
      {95, 95, true, true, true, true},      {96, 10, false, false, true, true},
      {143, 10, false, false, true, true},   {144, 10, false, false, false, false},
      {10, 96, false, false, false, false},  {385, 10, false, true, false, true},
      {384, 10, false, false, false, true}, {336, 10, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(plain->IncludesInput(c.x, c.y), c.plainHidden);
    EXPECT_EQ(camera->IncludesInput(c.x, c.y), c.cameraHidden);
  }
  // The hidden cases have to be checked before this, because the areas widen as soon as the ratio
  // leaves 0.
  Open(*plain);
  Open(*camera);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " shown");
    EXPECT_EQ(plain->IncludesInput(c.x, c.y), c.plainShown);
    EXPECT_EQ(camera->IncludesInput(c.x, c.y), c.cameraShown);
  }
}

TEST_F(GameHeaderTest, ATapInACornerOpensOnlyAHiddenHeader) {
  auto header = Made(false);
  PressAt(96, 10);
  header->Update(480);
  EXPECT_FALSE(header->IsOpening());
  Release();
  PressAt(95, 95);
  header->Update(480);
  EXPECT_TRUE(header->IsOpening());
  Release();
  auto noCamera = Made(false);
  // 470 is beyond 384, so the same press would open a header that has the camera.
  PressAt(470, 10);
  noCamera->Update(480);
  EXPECT_FALSE(noCamera->IsOpening()) << "no camera, no right corner";
}

TEST_F(GameHeaderTest, SlidesTwentyFramesAndClosesOnItsHundredAndFirstShownFrame) {
  auto header = Made(false);
  EXPECT_EQ(Open(*header), 20);
  EXPECT_EQ(header->RevealRatio(), 1);
  EXPECT_FALSE(header->TitleButton().Disabled()) << "enabled once fully shown";
  EXPECT_EQ(header->AutoCloseTimer(), 1) << "the frame it became shown counts";
  // The count stands at 1 after Open, so these 99 frames bring it to 100, which is not yet above
  // the limit.
  for (int i = 2; i <= 100; i++) {
    Tick();
    header->Update(480);
  }
  EXPECT_FALSE(header->IsClosing());
  Tick();
  header->Update(480);
  EXPECT_TRUE(header->IsClosing()) << "on the 101st shown frame";
  EXPECT_TRUE(header->TitleButton().Disabled());
  int frames = 0;
  // Update handles closing before it checks the timer, so the frame that called Close has not
  // moved the ratio. All 20 steps are still to come.
  while (header->RevealRatio() > 0 && frames < 100) {
    Tick();
    header->Update(480);
    frames++;
  }
  EXPECT_EQ(frames, 20);
  EXPECT_EQ(header->RevealRatio(), 0);
  EXPECT_FALSE(header->IsClosing());
}

// Five steps reach 0.25, one back gives 0.2 and one forward 0.25 again. The comparison allows a
// tolerance because the summed steps of 0.05 carry rounding errors.
TEST_F(GameHeaderTest, OpenAndCloseTurnASlideAround) {
  auto header = Made(false);
  header->Open();
  for (int i = 0; i < 5; i++) header->Update(480);
  header->Close();
  EXPECT_EQ(header->AutoCloseTimer(), 0);
  header->Update(480);
  EXPECT_NEAR(header->RevealRatio(), 0.2, 1e-9);
  header->Open();
  header->Update(480);
  EXPECT_NEAR(header->RevealRatio(), 0.25, 1e-9);
}

TEST_F(GameHeaderTest, ButtonsWorkOnlyWhileFullyShown) {
  auto header = Made(false);
  header->Open();
  PressAt(3 * 5, 3 * 8);  // on the home button while it slides
  header->Update(480);
  // With the update above this makes 26 frames, more than the 20 of the slide, so the buttons
  // become enabled while the pointer is still down.
  for (int i = 0; i < 25; i++) {
    Tick();
    header->Update(480);
  }
  Release();
  header->Update(480);
  EXPECT_TRUE(pressed.empty()) << "a press that began while sliding";
  // A new press on the shown header goes through. The header is still far from its 101st shown
  // frame, so it does not close in between.
  PressAt(3 * 5, 3 * 8);
  header->Update(480);
  Release();
  header->Update(480);
  EXPECT_EQ(pressed, std::vector<std::string>{"title"});
  // A single sound in the list shows that the earlier press was silent as well as without effect.
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/click"});

  // Built without Made, so both callbacks are empty; the button still plays its sound.
  auto bare = NewGameHeader(env, 160, true);
  Open(*bare);
  PressAt(3 * 145, 3 * 8);
  bare->Update(480);
  Release();
  bare->Update(480);
  EXPECT_EQ(sounds.Played.back(), "system/camera") << "no callback set, still no fault";
}

TEST_F(GameHeaderTest, DrawsTheButtonsSlidByWhatIsHidden) {
  auto header = Made(true);
  auto drawnY = [&] {
    RecordingCanvas canvas(480, 720);
    header->Draw(canvas);
    std::vector<double> ys;
    // Element 5 of the matrix is the vertical translation in pixels, and element 2, used further
    // down, the horizontal one.
    for (const Draw& d : canvas.Of(Draw::KindImage)) ys.push_back(Elements(d.GeoM)[5]);
    return ys;
  };
  // Fully hidden, the offset is 48 units, which puts both buttons at 3 * (4 - 48) = -132 pixels,
  // above the screen.
  EXPECT_EQ(drawnY(), (std::vector<double>{3 * (4 - 48), 3 * (4 - 48)}));
  Open(*header);
  EXPECT_EQ(drawnY(), (std::vector<double>{12, 12}));
  RecordingCanvas canvas(480, 720);
  header->Draw(canvas);
  // Draw paints the home button first, so index 1 is the camera.
  EXPECT_EQ(Elements(canvas.Of(Draw::KindImage)[1].GeoM)[2], 3 * 140) << "the camera button at width - 20";
  EXPECT_EQ(canvas.Of(Draw::KindImage)[0].Source, images.BuiltInImage("menu_home").get());
}

}  // namespace
}  // namespace ui
