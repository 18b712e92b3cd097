// The logo screen's timeline, skip rules and drawing, ticked against a
// scripted shell and input, its pixels read back from the GPU.
#include "internal/game/splash.h"

#include <gtest/gtest.h>

#include <string>

#include "internal/assets/embedded/embedded.h"
#include "internal/assets/png.h"
#include "internal/input/input.h"
#include "internal/input/scripted_devices.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace veskel {
void PrintTo(const RGBA& c, std::ostream* os) {
  *os << "(" << int{c.R} << ", " << int{c.G} << ", " << int{c.B} << ", " << int{c.A} << ")";
}
}  // namespace veskel

namespace game {
namespace {

const auto* const environment = veskel::glframe::AddEnvironment();

// The shell as far as the logo sees it: loading finishes `loadTicks` ticks
// after it started (0: in the tick it started).
class ScriptedShell final : public SplashHost {
 public:
  explicit ScriptedShell(int64_t loadTicks) : loadTicks_(loadTicks) {}
  bool LoadingStarted() const override { return startedAt_ > 0; }
  bool LoadingFinished() const override { return startedAt_ > 0 && tick >= startedAt_ + loadTicks_; }
  void StartLoading() override {
    ASSERT_EQ(startedAt_, 0) << "loading started twice";
    startedAt_ = tick;
  }
  int64_t startedAt() const { return startedAt_; }

  int64_t tick = 0;

 private:
  int64_t loadTicks_;
  int64_t startedAt_ = 0;
};

// Two small stand-in images: the timeline does not look at them.
class SplashTimelineTest : public testing::Test {
 protected:
  explicit SplashTimelineTest(int64_t loadTicks = 0) : shell_(loadTicks) {}
  void SetUp() override {
    frame_.emplace();
    splash_.emplace(std::vector<std::shared_ptr<veskel::Image>>{veskel::NewImage(4, 4), veskel::NewImage(4, 4)});
  }
  void TearDown() override { frame_.reset(); }
  // One tick of the shell: input first, then the logo.
  void Tick() {
    shell_.tick++;
    devices_.Tick();
    input_.Update(1, 1);
    splash_->Update(shell_, input_);
  }
  void TickUntil(int64_t tick) {
    while (shell_.tick < tick) Tick();
  }
  void Click() {
    devices_.HoldMouse(input::MouseButtonLeft);
    Tick();
    devices_.ReleaseMouse(input::MouseButtonLeft);
  }

  std::optional<veskel::glframe::Frame> frame_;
  ScriptedShell shell_;
  input::ScriptedDevices devices_;
  input::State input_{&devices_};
  std::optional<Splash> splash_;
};

TEST_F(SplashTimelineTest, RunsTwoLogosAndFinishesAtTick481) {
  EXPECT_EQ(splash_->Opacity(), 0) << "drawn before the first update";
  Tick();
  EXPECT_DOUBLE_EQ(splash_->Opacity(), 1.0 / 30);
  TickUntil(30);
  EXPECT_EQ(splash_->Opacity(), 1);
  EXPECT_FALSE(shell_.LoadingStarted());
  Tick();
  EXPECT_EQ(shell_.startedAt(), 31);
  TickUntil(210);
  EXPECT_EQ(splash_->Opacity(), 1) << "the fade-out starts at full opacity";
  Tick();
  EXPECT_DOUBLE_EQ(splash_->Opacity(), 29.0 / 30);
  TickUntil(239);
  EXPECT_EQ(splash_->ImagesLeft(), 2u);
  Tick();
  EXPECT_EQ(splash_->ImagesLeft(), 1u);
  EXPECT_EQ(splash_->Opacity(), 0) << "the second logo at opacity 0 in tick 240";
  TickUntil(270);
  EXPECT_EQ(splash_->Opacity(), 1);
  TickUntil(451);
  EXPECT_DOUBLE_EQ(splash_->Opacity(), 29.0 / 30);
  TickUntil(480);
  EXPECT_EQ(splash_->ImagesLeft(), 0u);
  EXPECT_FALSE(splash_->IsFinished());
  Tick();
  EXPECT_TRUE(splash_->IsFinished());
}

TEST_F(SplashTimelineTest, AClickEndsTheWaitOnlyOutsideTheFades) {
  TickUntil(10);
  Click();  // tick 11, fading in
  devices_.Hold(input::KeyEnter);
  Tick();  // tick 12: "action" during the fade-in
  devices_.Release(input::KeyEnter);
  TickUntil(30);
  EXPECT_EQ(splash_->Opacity(), 1);
  TickUntil(99);
  Click();  // tick 100, loading has finished: the fade-out starts now
  Tick();
  EXPECT_DOUBLE_EQ(splash_->Opacity(), 29.0 / 30);
  TickUntil(130);
  EXPECT_EQ(splash_->ImagesLeft(), 1u);
  TickUntil(200);
  devices_.Hold(input::KeySpace);
  Tick();  // tick 201: the second logo waits; "action" skips it
  devices_.Release(input::KeySpace);
  Tick();
  EXPECT_DOUBLE_EQ(splash_->Opacity(), 29.0 / 30);
}

class SlowLoadingTest : public SplashTimelineTest {
 protected:
  SlowLoadingTest() : SplashTimelineTest(369) {}  // started at 31, finished at 400
};

TEST_F(SlowLoadingTest, TheFirstLogoStaysUntilLoadingHasFinished) {
  TickUntil(50);
  Click();  // skipped while loading still runs: it stays visible
  TickUntil(399);
  EXPECT_EQ(splash_->Opacity(), 1);
  EXPECT_EQ(splash_->ImagesLeft(), 2u);
  Tick();  // tick 400: loading finished
  Tick();
  EXPECT_DOUBLE_EQ(splash_->Opacity(), 29.0 / 30);
  TickUntil(430);
  EXPECT_EQ(splash_->ImagesLeft(), 1u);
  // The second logo runs its full 30 + 180 + 30 ticks.
  TickUntil(640);
  EXPECT_EQ(splash_->Opacity(), 1);
  TickUntil(670);
  EXPECT_EQ(splash_->ImagesLeft(), 0u);
  Tick();
  EXPECT_TRUE(splash_->IsFinished());
}

veskel::RGBA PixelOf(const veskel::RGBAImage& img, int64_t x, int64_t y) {
  const uint8_t* p = &img.Pix[static_cast<size_t>(y * img.Stride + x * 4)];
  return {p[0], p[1], p[2], p[3]};
}

veskel::RGBAImage BuiltIn(const std::string& name) {
  auto bytes = embedded::ReadFile("images/" + name + ".png");
  EXPECT_TRUE(bytes);
  auto decoded = assets::DecodePNG(*bytes);
  EXPECT_TRUE(decoded);
  return std::move(*decoded);
}

TEST(SplashDraw, TheFullyVisibleLogoIsTheBuiltInImage) {
  veskel::glframe::Frame frame;
  ScriptedShell shell(0);
  input::ScriptedDevices devices;
  input::State in(&devices);
  auto splash = NewSplash();
  for (int i = 0; i < 30; i++) splash->Update(shell, in);
  auto screen = veskel::NewImage(1920, 1080);
  splash->Draw(*screen);
  const veskel::RGBAImage want = BuiltIn("splash_quorvane");
  for (int64_t y = 0; y < 1080; y += 27) {
    for (int64_t x = 0; x < 1920; x += 31) {
      ASSERT_EQ(screen->At(x, y), PixelOf(want, x, y)) << x << ", " << y;
    }
  }
}

TEST(SplashDraw, ASmallerScreenGetsTheLogoScaledDownAndCentredAtItsOpacity) {
  veskel::glframe::Frame frame;
  ScriptedShell shell(0);
  input::ScriptedDevices devices;
  input::State in(&devices);
  auto splash = NewSplash();
  for (int i = 0; i < 15; i++) splash->Update(shell, in);
  ASSERT_EQ(splash->Opacity(), 0.5);
  // A 960 x 720 screen: the logo is halved to 960 x 540 and sits 90 pixels
  // down, so the bands above and below stay clear.
  auto screen = veskel::NewImage(960, 720);
  splash->Draw(*screen);
  const veskel::RGBAImage logo = BuiltIn("splash_quorvane");
  EXPECT_EQ(screen->At(480, 89), (veskel::RGBA{0, 0, 0, 0}));
  EXPECT_EQ(screen->At(480, 630), (veskel::RGBA{0, 0, 0, 0}));
  const veskel::RGBA corner = PixelOf(logo, 0, 0);
  const veskel::RGBA got = screen->At(10, 92);
  EXPECT_NEAR(got.R, corner.R / 2.0, 1.5);
  EXPECT_NEAR(got.B, corner.B / 2.0, 1.5);
  EXPECT_NEAR(got.A, 127.5, 1);
  // With no image left nothing is drawn.
  Splash empty({});
  auto untouched = veskel::NewImage(4, 4);
  empty.Draw(*untouched);
  EXPECT_EQ(untouched->At(1, 1), (veskel::RGBA{0, 0, 0, 0}));
  EXPECT_FALSE(empty.IsFinished()) << "its fade-in still counts";
}

}  // namespace
}  // namespace game
