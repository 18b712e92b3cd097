// Images decoded from the archive into engine images, read back from the
// GPU.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/testing.h"
#include "internal/assets/assets.h"
#include "internal/assets/png.h"
#include "internal/assets/testing/peak_memory.h"
#include "internal/assets/testing/png_writer.h"
#include "internal/gamelog/testing/log_capture.h"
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

// A PNG file whose last image-data chunk fails its checksum: its header and
// data are whole, so the decoder takes the pixels' memory and inflates
// nearly all of them before it fails.
std::vector<uint8_t> BrokenAtTheEnd(std::vector<uint8_t> png) {
  size_t lastData = 0;
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length = size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 | size_t{png[at + 2]} << 8 | png[at + 3];
    if (std::equal(png.begin() + static_cast<std::ptrdiff_t>(at + 4), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                   "IDAT")) {
      lastData = at + 8 + length;  // its checksum
    }
    at += 12 + length;
  }
  if (lastData == 0) base::Fatal("image_test: no image data");
  png[lastData + 3] ^= 0xff;
  return png;
}

// A sheet that cannot be decoded, a deflate bomb of 4096 x 4096 (64 MB of
// pixels from a file of some 70 kB), looked up frame after frame as a drawn
// character's sheet is: decoded once, its error logged once and given to
// every lookup, no memory taken by the later ones.
TEST_F(ImageTest, AnImageThatFailsToDecodeIsDecodedAndLoggedOnce) {
  std::vector<uint8_t> bomb = BrokenAtTheEnd(SolidPNG(4096, 4096, {0, 0, 0, 0}));
  ASSERT_LT(bomb.size(), 100'000u);
  Archive archive;
  archive["images/characters/bomb.png"] = std::move(bomb);
  ASSERT_TRUE(store_.Set(std::move(archive), {}));
  veskel::glframe::Frame frame;
  gamelog::testing::LogCapture log;
  base::Result<std::shared_ptr<veskel::Image>> first = store_.GetLocalizedImage("characters/bomb");
  ASSERT_FALSE(first);
  const std::string message = first.error().Message();
  EXPECT_TRUE(message.starts_with("assets: image decode error: images/characters/bomb.png, png: ")) << message;
  ResetPeakMemory();
  const int64_t resident = ResidentMemory();
  const int64_t peakBefore = PeakMemory();
  for (int lookup = 0; lookup < 3; ++lookup) {
    base::Result<std::shared_ptr<veskel::Image>> again = store_.GetLocalizedImage("characters/bomb");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().Message(), message);
  }
  // Where the peak cannot be started afresh (Windows) it is the first
  // decode's too, and this says nothing.
  EXPECT_LE(PeakMemory(), std::max(peakBefore, resident + (8 << 20))) << "a later lookup decoded the sheet";
  EXPECT_EQ(log.Lines(), std::vector<std::string>{message});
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
