#include "internal/screenshot/screenshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing.h"
#include "internal/assets/png.h"
#include "internal/lang/lang.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace screenshot {
namespace {

// A namespace-scope initialiser, so the environment is added before the tests run.
const auto* const screenshotGlEnvironment = veskel::glframe::AddEnvironment();

languagetag::Language Tag(std::string_view s) { return languagetag::Language::MustParse(s); }

// A scene manager that draws its scene into the pseudo screen when the
// test draws a frame: the left half in a colour of the interface language,
// the right half left transparent.
class StandInManager final : public SceneManager {
 public:
  void ResetPseudoScreen() override {
    Calls.push_back("reset");
    pseudo_ = nullptr;
  }
  // Sets the real interface language, so that the job's switch reaches DrawFrame through
  // lang::Get.
  languagetag::Language SetLanguage(const languagetag::Language& tag) override {
    Calls.push_back("lang " + tag.String());
    lang::Set(tag);
    return tag;
  }
  void SetPseudoScreen(std::shared_ptr<veskel::Image> image) override {
    const auto [w, h] = image->Size();
    Calls.push_back("pseudo " + std::to_string(w) + "x" + std::to_string(h));
    pseudo_ = std::move(image);
  }
  void DrawFrame() {
    // After a reset there is nowhere to draw: the frame that follows the job's last update ends
    // here.
    if (pseudo_ == nullptr) return;
    // Starts from transparent pixels, so a frame does not depend on what an earlier one left in
    // the same image.
    pseudo_->Clear();
    const auto [w, h] = pseudo_->Size();
    const bool ja = lang::Get().String() == "ja";
    // Of an 8 pixel wide screen, columns 0 to 3 get the colour and 4 to 7 stay transparent.
    auto half = veskel::NewImage(w / 2, h);
    half->Fill(ja ? veskel::RGBA64{0xFFFF, 0, 0, 0xFFFF} : veskel::RGBA64{0, 0, 0xFFFF, 0xFFFF});
    pseudo_->DrawImage(*half);
  }
  std::vector<std::string> Calls;

 private:
  std::shared_ptr<veskel::Image> pseudo_;
};

class ScreenshotTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so lang_ exists when the language is set, and a job
  // made in a test finds "en" as the language to go back to.
  ScreenshotTest() { lang::Set(Tag("en")); }
  // One update and its frame; the shot it dumps, if any.
  std::optional<Shot> Frame(Screenshot& job) {
    // Open until the function returns, so that drawing and dumping happen within one frame.
    veskel::glframe::Frame frame;
    job.Update(manager_);
    manager_.DrawFrame();
    base::Result<std::optional<Shot>> shot = job.TryDump();
    EXPECT_TRUE(shot.has_value());
    // A failed dump has been recorded as a test failure above; answering no shot keeps the error
    // from being read as a value.
    return shot ? std::move(*shot) : std::nullopt;
  }

  base::FreshState<lang::CreateState, lang::SetCurrentState, lang::DestroyState> lang_;
  StandInManager manager_;
};

TEST_F(ScreenshotTest, AShotIsTheSecondFrameAfterItsSetUpAndTheScreenComesBackAfter) {
  Screenshot job({{8, 4}}, {Tag("ja")});
  EXPECT_EQ(Frame(job), std::nullopt) << "frame 1 is drawn but not dumped";
  EXPECT_EQ(manager_.Calls, (std::vector<std::string>{"pseudo 8x4", "lang ja"}));
  std::optional<Shot> shot = Frame(job);
  ASSERT_TRUE(shot.has_value());
  EXPECT_EQ(shot->Lang, Tag("ja"));
  EXPECT_EQ((std::pair{shot->Width, shot->Height}), (std::pair<int64_t, int64_t>{8, 4}));
  EXPECT_FALSE(job.IsFinished());
  EXPECT_EQ(Frame(job), std::nullopt);
  EXPECT_TRUE(job.IsFinished());
  // The whole log is compared, so a set-up repeated for the second frame would fail here, as would
  // restoring the language before the screen.
  EXPECT_EQ(manager_.Calls, (std::vector<std::string>{"pseudo 8x4", "lang ja", "reset", "lang en"}));
  EXPECT_EQ(lang::Get(), Tag("en")) << "the language in force before the job";

  base::Result<veskel::RGBAImage> decoded = assets::DecodePNG(shot->PNG);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().Message();
  ASSERT_EQ(decoded->Bounds().Dx(), 8);
  const auto pixel = [&](int x, int y) {
    // Rows are Stride bytes apart and a pixel takes four, so (7, 3) starts at byte 3 x Stride +
    // 28.
    const uint8_t* p = &decoded->Pix[y * decoded->Stride + x * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 0, 0, 255})) << "the scene in the shot's language";
  EXPECT_EQ(pixel(7, 3), (std::vector<int>{0, 0, 0, 255})) << "transparent parts come out black";
}

TEST_F(ScreenshotTest, ShotsGoBySizeThenLanguage) {
  Screenshot job({{8, 4}, {6, 10}}, {Tag("ja"), Tag("en")});
  std::vector<std::string> shots;
  // The limit of 20 frames ends the loop for a job that never finishes; the IsFinished check below
  // then fails.
  for (int frame = 0; frame < 20 && !job.IsFinished(); frame++) {
    if (std::optional<Shot> shot = Frame(job)) {
      base::Result<veskel::RGBAImage> decoded = assets::DecodePNG(shot->PNG);
      ASSERT_TRUE(decoded.has_value());
      // The first byte is the red of pixel (0, 0), in the coloured half: 255 for "ja" and 0 for
      // "en". A frame dumped in the wrong language would carry the wrong colour word.
      const int red = decoded->Pix[0];
      shots.push_back(std::to_string(decoded->Bounds().Dx()) + "x" + std::to_string(decoded->Bounds().Dy()) + " " +
                      shot->Lang.String() + (red == 255 ? " red" : " blue"));
    }
  }
  EXPECT_EQ(shots, (std::vector<std::string>{"8x4 ja red", "8x4 en blue", "6x10 ja red", "6x10 en blue"}));
  EXPECT_TRUE(job.IsFinished());
  EXPECT_EQ(manager_.Calls.back(), "lang en");
}

TEST(EncodePNG, KeepsColoursUnmultipliedByTheirOpacity) {
  veskel::glframe::Frame frame;
  auto image = veskel::NewImage(2, 1);
  // Red equals alpha and green is half of it, so the unmultiplied colour is full red with half
  // green. In bytes the premultiplied values are 0x8080 / 257 = 128 and 0x4040 / 257 = 64. The
  // second pixel is never set and covers zero opacity, where there is no alpha to divide by.
  image->Set(0, 0, veskel::RGBA64{0x8080, 0x4040, 0, 0x8080});  // half-transparent orange
  base::Result<std::vector<uint8_t>> png = EncodePNG(*image);
  ASSERT_TRUE(png.has_value()) << png.error().Message();
  base::Result<veskel::RGBAImage> decoded = assets::DecodePNG(*png);
  ASSERT_TRUE(decoded.has_value());
  // The decoder hands back premultiplied pixels again.
  EXPECT_EQ((std::vector<int>(decoded->Pix.begin(), decoded->Pix.begin() + 8)),
            (std::vector<int>{128, 64, 0, 128, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace screenshot
