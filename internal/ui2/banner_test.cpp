/*
 * Checks how a banner picture becomes a thumbnail, from the placement arithmetic through decoding
 * to the cache that fetches, scales and remembers. The first two tests call plain functions on
 * numbers and on files read from testdata. The later ones go through a Thumbnails object whose
 * client talks to a test server, so an answer may come while the fixture pumps or inside Request
 * itself. The server's request counts show what was fetched anew.
 */
#include "internal/ui2/banner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "internal/ui2/testing/banner_server.h"
#include "internal/ui2/testing/stand_ins.h"
#include "internal/ui2/thumbnails.h"
#include "veskel/image.h"

namespace ui2 {
namespace {

// The path is relative, so the tests need the right working directory; a file that cannot be
// opened yields an empty vector and shows up as a failed decode.
std::vector<uint8_t> ReadBanner(const std::string& name) {
  std::ifstream file("testdata/banners/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

TEST(PlaceThumbnail, CoversTheBoxCentred) {
  EXPECT_EQ(PlaceThumbnail(640, 460, 320, 230), (ThumbnailPlacement{0.5, 0, 0}));
  // The ratios are 320 / 400 = 0.8 and 230 / 200 = 1.15; the larger one covers the box and makes
  // the picture 460 wide, and half of the 140 too many gives -70.
  const ThumbnailPlacement wide = PlaceThumbnail(400, 200, 320, 230);
  EXPECT_DOUBLE_EQ(wide.Scale, 1.15);
  EXPECT_NEAR(wide.TX, -70, 1e-9) << "70 pixels cut on each side";
  EXPECT_EQ(wide.TY, 0);
  EXPECT_EQ(PlaceThumbnail(320, 320, 320, 160), (ThumbnailPlacement{1, 0, -80}));
  // 0 / 0 is NaN, and the placement has to fall back to scale 1 rather than pass it on.
  EXPECT_EQ(PlaceThumbnail(0, 0, 0, 0), (ThumbnailPlacement{1, 0, 0})) << "ratios that are not numbers";
}

TEST(DecodeBanner, ReadsPNGAndJPEGAndRefusesHugeDeclaredSizesBeforeDecoding) {
  base::Result<veskel::RGBAImage> png = DecodeBanner(ReadBanner("sky_640x460.png"));
  ASSERT_TRUE(png.has_value()) << png.error().Message();
  EXPECT_EQ((std::pair{png->Bounds().Dx(), png->Bounds().Dy()}), (std::pair<int64_t, int64_t>{640, 460}));
  base::Result<veskel::RGBAImage> jpeg = DecodeBanner(ReadBanner("stripe_400x200.jpg"));
  ASSERT_TRUE(jpeg.has_value()) << jpeg.error().Message();
  EXPECT_EQ((std::pair{jpeg->Bounds().Dx(), jpeg->Bounds().Dy()}), (std::pair<int64_t, int64_t>{400, 200}));
  // Red on the left, opaque, as python3-pil drew it (JPEG keeps it near).
  EXPECT_GT(jpeg->Pix[0], 200);
  EXPECT_LT(jpeg->Pix[2], 60);
  EXPECT_EQ(jpeg->Pix[3], 255);

  for (const char* name : {"huge_30000.png", "huge_30000.jpg"}) {
    base::Result<veskel::RGBAImage> huge = DecodeBanner(ReadBanner(name));
    ASSERT_FALSE(huge.has_value()) << name;
    EXPECT_EQ(huge.error().Message(), "ui2: the banner declares 30000x30000 pixels, more than 4096 on a side");
  }
  // An empty input, another format's signature and a JPEG cut off after its first bytes must come
  // back as errors.
  for (const std::string& bytes : {std::string(""), std::string("GIF89a"), std::string("\xFF\xD8\xFF\xE0 cut", 9)}) {
    EXPECT_FALSE(DecodeBanner(std::vector<uint8_t>(bytes.begin(), bytes.end())).has_value());
  }
}

class ThumbnailsTest : public WidgetTest {
 protected:
  // The thumbnail of a request, once answered; null for a failure.
  std::shared_ptr<veskel::Image> Thumbnail(const std::string& url, int64_t w, int64_t h) {
    // Kept apart from got, since a null image is an answer too.
    bool answered = false;
    std::shared_ptr<veskel::Image> got;
    thumbnails_.Request(url, w, h, [&](const std::shared_ptr<veskel::Image>& image) {
      answered = true;
      got = image;
    });
    EXPECT_TRUE(PumpThumbnails(thumbnails_, [&] { return answered; }));
    return got;
  }
  static std::vector<int> Pixel(const veskel::Image& image, int x, int y) {
    const veskel::RGBA c = image.At(x, y);
    return {c.R, c.G, c.B, c.A};
  }

  // Declared before thumbnails_, which is built from its Client and, as members go in reverse
  // order, is destroyed first.
  BannerWeb web_;
  Thumbnails thumbnails_{web_.Client};
};

TEST_F(ThumbnailsTest, ScalesToCoverAndCropsInTheCentre) {
  auto stripe = Thumbnail(web_.URL("stripe_400x200.jpg"), 320, 230);
  ASSERT_NE(stripe, nullptr);
  EXPECT_EQ(stripe->Size(), (std::pair<int64_t, int64_t>{320, 230}));
  // The 100 red columns become 115, of which 70 are cut: red up to x 45.
  EXPECT_GT(Pixel(*stripe, 40, 100)[0], 180);
  EXPECT_LT(Pixel(*stripe, 50, 100)[0], 80);
  EXPECT_GT(Pixel(*stripe, 319, 229)[2], 180);

  auto band = Thumbnail(web_.URL("band_320x320.png"), 320, 160);
  ASSERT_NE(band, nullptr);
  // The 100 green rows, of which 80 are cut: green up to y 20.
  EXPECT_EQ(Pixel(*band, 10, 10), (std::vector<int>{30, 180, 60, 255}));
  EXPECT_EQ(Pixel(*band, 10, 30), (std::vector<int>{250, 250, 250, 255}));

  // The source already has the box's size, so scale 1 must leave the colours exact.
  auto exact = Thumbnail(web_.URL("exact_320x160.png"), 320, 160);
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(Pixel(*exact, 300, 5), (std::vector<int>{240, 150, 40, 255}));
}

TEST_F(ThumbnailsTest, EachAddressAndSizeIsFetchedOnceForTheRunSuccessOrFailure) {
  const std::string sky = web_.URL("sky_640x460.png");
  auto first = Thumbnail(sky, 320, 230);
  ASSERT_NE(first, nullptr);
  // Shared pointers compare by address, so an equal picture made by a second fetch would fail
  // here.
  EXPECT_EQ(Thumbnail(sky, 320, 230), first) << "the same image again";
  auto other = Thumbnail(sky, 320, 160);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(web_.RequestsFor("sky_640x460.png"), 2u) << "one fetch per size";

  EXPECT_EQ(Thumbnail(web_.URL("missing.png"), 320, 230), nullptr);
  bool answeredAtOnce = false;
  // No pumping follows, so the flag can be true only if Request calls back before it returns.
  thumbnails_.Request(web_.URL("missing.png"), 320, 230, [&](const std::shared_ptr<veskel::Image>& image) {
    answeredAtOnce = image == nullptr;
  });
  EXPECT_TRUE(answeredAtOnce) << "a failure is remembered";
  EXPECT_EQ(web_.RequestsFor("missing.png"), 1u);
  EXPECT_EQ(Thumbnail(web_.URL("huge_30000.png"), 320, 230), nullptr);
}

TEST_F(ThumbnailsTest, TheCacheGoesAtOnceWhileItsFetchesHang) {
  // Taken outside the block so that the measured time includes the destructor of thumbnails.
  const auto start = std::chrono::steady_clock::now();
  {
    Thumbnails thumbnails(web_.Client);
    bool answered = false;
    thumbnails.Request(web_.Server.URL("/hang/a.png"), 320, 230, [&](const auto&) { answered = true; });
    // Without this wait the cache might be gone before the request reached the server, and no
    // hanging fetch would be tested.
    web_.Server.AwaitHanging();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace ui2
