// The share image: the scene drawn at 480 x 1040 in the interface language
// while the screen keeps its picture, sent once with the game's name and
// screenshot message, and the logical size back after.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/format.h"
#include "internal/assets/png.h"
#include "internal/scene/manager_fixture.h"

namespace scene {
namespace {

const auto* const shareImageGlEnvironment = veskel::glframe::AddEnvironment();

class ShareImageTest : public ManagerTest {
 protected:
  void SetUp() override {
    gameNames = {{"en", "Lantern Path"}, {"ja", "灯の道"}};
    screenshotMessages = {{"en", "Look at this"}, {"ja", "見てね"}};
    Make(960, 540);
    manager->SetLanguage(languagetag::Language::MustParse("ja"));
    scene_ = Start(NewScene("map", Magenta));
    while (manager->Fading()) ASSERT_TRUE(Tick());
    TakeLog();
  }
  // The share requests made so far.
  std::vector<std::string> Shares() const {
    std::vector<std::string> shares;
    std::copy_if(requester.requests.begin(), requester.requests.end(), std::back_inserter(shares),
                 [](const std::string& r) { return r.starts_with("share image"); });
    return shares;
  }
  // The request line of an image: id 0, the game's name and the message
  // in the interface language.
  static std::string ShareLine(const std::vector<uint8_t>& png) {
    return base::Sprintf("share image 0 灯の道 見てね %d bytes", static_cast<int64_t>(png.size()));
  }
  // One tick and its frame, as the engine runs them (the capture draws
  // in the update): the red and green of the screen's middle pixel.
  std::pair<int, int> Step() {
    veskel::glframe::Frame frame;
    EXPECT_TRUE(Tick());
    auto screen = veskel::NewImage(960, 540);
    manager->Draw(*screen);
    const veskel::RGBA pixel = screen->At(480, 270);
    return {pixel.R, pixel.G};
  }
  std::pair<int64_t, int64_t> LogicalSize() const { return {manager->LogicalWidth(), manager->LogicalHeight()}; }

  ColourScene* scene_ = nullptr;
};

TEST_F(ShareImageTest, TheSceneIsDrawnAt480x1040AndSentOnceThenTheScreenComesBack) {
  const std::pair<int, int> magenta{255, 0};
  manager->ShareScreenshot();
  // The real screen shows the picture frozen at the start; the scene goes
  // into the image.
  EXPECT_EQ(Step(), magenta);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"map resize 480x1040", "map update"}));
  EXPECT_EQ(LogicalSize(), (std::pair<int64_t, int64_t>{480, 1040}));
  EXPECT_EQ(scene_->drawnSize, (std::pair<int64_t, int64_t>{480, 1040}));
  EXPECT_TRUE(Shares().empty()) << "the image is taken from the second frame";

  // A second press while the image is made asks for nothing more.
  manager->ShareScreenshot();
  EXPECT_EQ(Step(), magenta);
  ASSERT_EQ(requester.sharedImages.size(), 1u);
  const std::string share = ShareLine(requester.sharedImages[0]);
  ASSERT_EQ(Shares(), std::vector<std::string>{share});
  base::Result<veskel::RGBAImage> png = assets::DecodePNG(requester.sharedImages[0]);
  ASSERT_TRUE(png.has_value()) << png.error().Message();
  EXPECT_EQ((std::pair{png->Bounds().Dx(), png->Bounds().Dy()}), (std::pair<int64_t, int64_t>{480, 1040}));
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{240, 520}, std::pair{479, 1039}}) {
    const uint8_t* p = &png->Pix[y * png->Stride + x * 4];
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{255, 0, 255, 255})) << x << "," << y;
  }
  TakeLog();

  EXPECT_EQ(Step(), magenta);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"map resize 960x540", "map update"}));
  EXPECT_EQ(LogicalSize(), (std::pair<int64_t, int64_t>{960, 540}));
  EXPECT_EQ(scene_->drawnSize, (std::pair<int64_t, int64_t>{960, 540}));
  EXPECT_EQ(lang::Get(), languagetag::Language::MustParse("ja"));
  for (int i = 0; i < 3; i++) EXPECT_EQ(Step(), magenta);
  EXPECT_EQ(Shares(), std::vector<std::string>{share}) << "one press, one image";
  EXPECT_EQ(scene_->drawnSize, (std::pair<int64_t, int64_t>{960, 540}));

  // A later press makes a new image.
  manager->ShareScreenshot();
  for (int i = 0; i < 3; i++) Step();
  ASSERT_EQ(requester.sharedImages.size(), 2u);
  EXPECT_EQ(Shares(), (std::vector<std::string>{share, ShareLine(requester.sharedImages[1])}));
  EXPECT_EQ(LogicalSize(), (std::pair<int64_t, int64_t>{960, 540}));
}

// The image is made while the manager waits for an answer: the scene does
// not update, the capture goes on.
TEST_F(ShareImageTest, TheCaptureGoesOnWhileARequestIsAwaited) {
  manager->WaitForResult(7);
  manager->ShareScreenshot();
  for (int i = 0; i < 3; i++) Step();
  ASSERT_EQ(requester.sharedImages.size(), 1u);
  EXPECT_EQ(Shares(), std::vector<std::string>{ShareLine(requester.sharedImages[0])});
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"map resize 480x1040", "map resize 960x540"}));
}

}  // namespace
}  // namespace scene
