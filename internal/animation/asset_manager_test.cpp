/*
 * Checks what the asset manager answers for images and for animation documents. Each test puts
 * files into the test store, then asks the manager, which reads them through that store. Image
 * answers depend on the file name's size suffix, on the current language and on whether lookups
 * are being kept; documents depend on the stored bytes. The language is state shared by the whole
 * process, so the fixture puts it back after every test.
 */
#include "internal/animation/asset_manager.h"

#include <gtest/gtest.h>

#include "base/testing.h"
#include "internal/animation/testing/scripted_game.h"
#include "internal/assets/testing/png_writer.h"
#include "internal/gamelog/testing/log_capture.h"
#include "internal/lang/lang.h"
#include "tessivo/document.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace tessivo {
// Stands in the library's namespace because EXPECT_EQ finds the operator there by the type of its
// arguments.
bool operator==(const ImageInfo& a, const ImageInfo& b) {
  return a.SizeW == b.SizeW && a.SizeH == b.SizeH && a.WCount == b.WCount && a.HCount == b.HCount &&
         a.RepeatType == b.RepeatType;
}
void PrintTo(const ImageInfo& i, std::ostream* os) {
  *os << "{" << i.SizeW << ", " << i.SizeH << ", " << i.WCount << ", " << i.HCount << ", " << i.RepeatType << "}";
}
}  // namespace tessivo

namespace animation {
namespace {

const auto* const assetsEnvironment = veskel::glframe::AddEnvironment();

class AssetManagerTest : public testing::Test {
 protected:
  void TearDown() override { lang::Set(languagetag::Language::MustParse("en")); }
  static std::vector<uint8_t> Image(int64_t w, int64_t h) { return assets::SolidPNG(w, h, {9, 8, 7, 255}); }

  TestStore files_;
  // Built over files_, which therefore has to be declared before it and outlive it.
  AssetManager assets_{files_.store()};
  veskel::glframe::Frame frame_;
};

TEST_F(AssetManagerTest, ImagesAreCutIntoTheCellsOfTheirSizeInformation) {
  assets::Archive images;
  // 128 / 32 gives 4 columns and 32 / 32 gives 1 row; the suffix after the size sets the repeat
  // type.
  images["images/animations/strip_32_32_loop.png"] = Image(128, 32);
  // 128 / 32 gives 4 columns and 32 / 16 gives 2 rows; with no type in the name the cells play as
  // ping-pong.
  images["images/animations/bounce_32_16.png"] = Image(128, 32);
  images["images/animations/whole.png"] = Image(128, 32);
  images["images/animations/flat_0_16.png"] = Image(128, 32);
  files_.Set({}, std::move(images));
  EXPECT_EQ(assets_.GetImageInfo("strip"), (tessivo::ImageInfo{32, 32, 4, 1, tessivo::kRepeatTypeLoop}));
  EXPECT_EQ(assets_.GetImageInfo("bounce"), (tessivo::ImageInfo{32, 16, 4, 2, tessivo::kRepeatTypePingPong}));
  EXPECT_EQ(assets_.GetImageInfo("whole"), (tessivo::ImageInfo{128, 32, 1, 1, tessivo::kRepeatTypePingPong}));
  EXPECT_EQ(assets_.GetImageInfo("flat"), (tessivo::ImageInfo{128, 32, 1, 1, tessivo::kRepeatTypePingPong}))
      << "a cell of no width is the whole image";
  EXPECT_EQ(assets_.GetImageInfo(""), (tessivo::ImageInfo{0, 0, 0, 0, 0})) << "nothing looked up";
  EXPECT_EQ(assets_.GetImage("whole")->Size(), (std::pair<int64_t, int64_t>{128, 32}));
  // A document may name an image the game does not have: it has no cells
  // and draws nothing.
  EXPECT_EQ(assets_.GetImageInfo("none"), (tessivo::ImageInfo{0, 0, 0, 0, tessivo::kRepeatTypePingPong}));
  EXPECT_EQ(assets_.GetImage("none"), nullptr);
  {
    AssetManager::KeptImageLookups kept(assets_);
    EXPECT_EQ(assets_.GetImageInfo("none"), (tessivo::ImageInfo{0, 0, 0, 0, tessivo::kRepeatTypePingPong}));
    EXPECT_EQ(assets_.GetImage("none"), nullptr);
  }
}

TEST_F(AssetManagerTest, ImageAnswersAreKeptOnlyWhileLookupsAreKept) {
  assets::Archive images;
  images["images/animations/flag.png"] = Image(2, 2);
  // The two files differ in size, so a width of 2 or 4 tells which of them answered.
  images["images/animations/flag@ja.png"] = Image(4, 4);
  files_.Set({}, std::move(images));
  {
    AssetManager::KeptImageLookups kept(assets_);
    EXPECT_EQ(assets_.GetImageInfo("flag").SizeW, 2);
    lang::Set(languagetag::Language::MustParse("ja"));
    EXPECT_EQ(assets_.GetImageInfo("flag").SizeW, 2);
    // This is the first GetImage of the test and it comes after the change of language, so the 2
    // pixel image shows that the earlier GetImageInfo settled the image as well as its
    // information.
    EXPECT_EQ(assets_.GetImage("flag")->Size().first, 2);
  }
  // The scope of the kept lookups has ended, so the name is looked up again and the Japanese file
  // answers.
  EXPECT_EQ(assets_.GetImageInfo("flag").SizeW, 4);
  EXPECT_EQ(assets_.GetImage("flag")->Size().first, 4);
}

TEST_F(AssetManagerTest, DocumentsAreParsedOnceAndAgainWhenTheirBytesChange) {
  files_.Set({{"fx/fire", Document(Layer(ImageTimeline("a", "x", 5)))}});
  EXPECT_TRUE(assets_.AnimationExists("fx/fire"));
  EXPECT_FALSE(assets_.AnimationExists("fx/ice"));
  auto first = assets_.GetAnimation("fx/fire");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Layers.size(), 1u);
  // Compares the pointers, not the contents: a second parse of the same bytes would give another
  // document and fail here.
  EXPECT_EQ(assets_.GetAnimation("fx/fire"), first);

  files_.Set({{"fx/fire", Document(Layer(ImageTimeline("a", "x", 5)) + "," + Layer(ImageTimeline("b", "x", 5)))}});
  auto changed = assets_.GetAnimation("fx/fire");
  EXPECT_EQ(changed->Layers.size(), 2u);
  EXPECT_EQ(first->Layers.size(), 1u) << "a document in use stays as it was";
}

// A saved game or a document may name a document the game does not have or
// cannot read: there is none, and an unreadable one is logged.
TEST_F(AssetManagerTest, AMissingOrUnreadableDocumentIsNoneAndTheUnreadableIsLogged) {
  gamelog::testing::LogCapture log;
  files_.Set({{"broken", "[1,"}, {"kind", R"({"layers": 3})"}});
  // A missing document leaves no line in the log, so the three failed lookups make two lines.
  EXPECT_EQ(assets_.GetAnimation("fx/none"), nullptr);
  EXPECT_EQ(assets_.GetAnimation("broken"), nullptr);
  EXPECT_EQ(assets_.GetAnimation("kind"), nullptr);
  const std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
  EXPECT_TRUE(lines[0].starts_with("animation: animations/broken.json: error=") && lines[0].ends_with(" len=3"))
      << lines[0];
  // The reader's own message is taken from the library, so a change of its wording does not break
  // the test; 13 is the length of the document in bytes.
  const std::string reader = tessivo::ReadAnimation(R"({"layers": 3})").error().Message();
  EXPECT_EQ(lines[1], "animation: animations/kind.json: error=" + reader + " len=13");
}

}  // namespace
}  // namespace animation
