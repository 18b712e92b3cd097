// Images decoded from the archive into engine images, read back from the
// GPU.
#include <gtest/gtest.h>

#include <string>

#include "base/testing.h"
#include "internal/assets/assets.h"
#include "internal/assets/png.h"
#include "internal/assets/testing/png_writer.h"
#include "internal/input/scripted_devices.h"
#include "internal/lang/lang.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace veskel {
void PrintTo(const RGBA& c, std::ostream* os) {
  *os << "(" << int{c.R} << ", " << int{c.G} << ", " << int{c.B} << ", " << int{c.A} << ")";
}
}  // namespace veskel

namespace assets {
namespace {

const auto* const environment = veskel::glframe::AddEnvironment();

veskel::RGBA Gradient(int64_t x, int64_t y) {
  return {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 40), 200, static_cast<uint8_t>(y == 2 ? 128 : 255)};
}

class ImageTest : public testing::Test {
 protected:
  void SetUp() override { lang::Set(languagetag::Language::MustParse("en")); }

  input::ScriptedDevices devices_;
  input::State state_{&devices_};
  Store store_{&state_};
};

TEST_F(ImageTest, DecodesOnceAndKeepsTheImage) {
  Archive archive;
  archive["images/system/game/marker.png"] = EncodeTestPNG(5, 3, Gradient);
  archive["images/icons/key.png"] = SolidPNG(2, 2, {10, 20, 30, 255});
  ASSERT_TRUE(store_.Set(std::move(archive), {}));
  veskel::glframe::Frame frame;
  auto marker = store_.GetImage("system/game/marker.png");
  ASSERT_EQ(marker->Size(), (std::pair<int64_t, int64_t>{5, 3}));
  EXPECT_EQ(marker->At(4, 1), (veskel::RGBA{160, 40, 200, 255}));
  EXPECT_EQ(marker->At(1, 2), (veskel::RGBA{20, 40, 100, 128})) << "premultiplied";
  EXPECT_EQ(store_.GetImage("system/game/marker.png"), marker);
  EXPECT_EQ(*store_.GetLocalizedImage("system/game/marker"), marker) << "one cache for both lookups";
  EXPECT_EQ(store_.GetIconImage("key.png")->At(1, 1), (veskel::RGBA{10, 20, 30, 255}));
}

TEST_F(ImageTest, AnImageOnlyInImagesIsFoundWhileAnAlternativeFolderIsSet) {
  Archive archive;
  archive["images/a.png"] = SolidPNG(1, 1, {255, 0, 0, 255});
  archive["alt/a.png"] = SolidPNG(1, 1, {0, 255, 0, 255});
  archive["images/b.png"] = SolidPNG(1, 1, {0, 0, 255, 255});
  ASSERT_TRUE(store_.Set(std::move(archive), {}));
  store_.SetAltImageDir("alt");
  veskel::glframe::Frame frame;
  EXPECT_EQ(store_.GetImage("a.png")->At(0, 0), (veskel::RGBA{0, 255, 0, 255}));
  EXPECT_EQ(store_.GetImage("b.png")->At(0, 0), (veskel::RGBA{0, 0, 255, 255}));
}

TEST_F(ImageTest, ADamagedImageStopsGetImageAndIsAnErrorOfGetLocalizedImageNamingIt) {
  std::vector<uint8_t> truncated = SolidPNG(8, 8, {1, 2, 3, 255});
  truncated.resize(truncated.size() / 2);
  Archive archive;
  archive["images/bad.png"] = truncated;
  archive["images/text.png"] = Bytes{'h', 'i'};
  ASSERT_TRUE(store_.Set(std::move(archive), {}));
  veskel::glframe::Frame frame;
  EXPECT_TRUE(base::PanicMessage([&] { (void)store_.GetImage("bad.png"); })
                  .starts_with("assets: image decode error: images/bad.png, png: "));
  EXPECT_TRUE(store_.GetLocalizedImage("text").error().Message().starts_with(
      "assets: image decode error: images/text.png, png: "));
}

TEST(DecodePNG, RefusesHugeImagesBeforeTakingTheirMemory) {
  std::vector<uint8_t> png = SolidPNG(1, 1, {0, 0, 0, 255});
  // The IHDR width (bytes 16..19) becomes 0x00100000 and its CRC is left
  // wrong: the size check comes first.
  png[17] = 0x10;
  base::Result<veskel::RGBAImage> r = DecodePNG(png);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().Message().find("png: "), std::string::npos) << r.error().Message();
}

}  // namespace
}  // namespace assets
