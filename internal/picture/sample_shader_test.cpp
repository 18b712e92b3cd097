// A picture drawn through the sample game's own shader ("shimmer", from
// its asset archive) over the real OpenGL driver, against the same effect
// evaluated on the CPU at sampled pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/testing.h"
#include "internal/load/load.h"
#include "internal/picture/picture.h"
#include "internal/picture/pictures_test_util.h"

namespace picture {
namespace {

#if defined(PICTURE_SAMPLE_GAME_DIR)

// shimmer.go at the centre of source pixel (x, y) of a w x h image, in
// 0 to 255 per channel (the source is opaque).
std::array<double, 4> Shimmer(veskel::RGBA c, int64_t x, int64_t y, int64_t w, int64_t h, double time) {
  // The half puts the sample at the pixel's centre. Since u * w is x + 0.5, the wave does not
  // depend on the image's width: at x 0 and time 0.75 it is 0.5 + 0.5 * sin(0.0625 + 2.25), about
  // 0.87, and a red of 200 becomes 174.
  const double u = (static_cast<double>(x) + 0.5) / static_cast<double>(w);
  const double v = (static_cast<double>(y) + 0.5) / static_cast<double>(h);
  const double wave = 0.5 + 0.5 * std::sin(u * static_cast<double>(w) / 8 + time * 3);
  // Blue grows down the image: row 30 adds 30.5 / 64 of the full 255, about 122, and the sum is
  // held at 1, the most a channel can store.
  const double blue = std::min(c.B / 255.0 + v * static_cast<double>(h) / 64, 1.0);
  return {std::round(c.R * wave), static_cast<double>(c.G), std::round(blue * 255), 255};
}

class SampleShaderTest : public PicturesTest {
 protected:
  // Replaces the fixture's SetUp without calling it, so the store holds the sample game's assets
  // alone, and "sign" is the 64 x 32 image from there, not the fixture's 9 x 4 one.
  void SetUp() override {
    lang::Set(languagetag::Language::MustParse("en"));
    const std::string archive = base::ReadTestFile(std::string(PICTURE_SAMPLE_GAME_DIR) + "/assets.msgpack");
    ASSERT_FALSE(archive.empty());
    load::LoadedData loaded;
    ASSERT_TRUE(load::ParseAssets(load::Bytes(archive.begin(), archive.end()), &loaded));
    ASSERT_TRUE(store_.Set(std::move(loaded.Assets), loaded.AssetsMetadata));
  }
};

TEST_F(SampleShaderTest, APictureWithTheSampleGamesShaderMatchesItsCPUEvaluation) {
  veskel::glframe::Frame frame;
  Placement placement = At(3, 2);
  placement.OriginX = -1;
  placement.OriginY = -1;
  ImageOptions sign = Image("sign");
  sign.Shader.Name = "shimmer";
  ASSERT_TRUE(pictures_.Add(1, placement, sign));
  base::Result<std::shared_ptr<veskel::Image>> found = store_.GetLocalizedImage("pictures/sign");
  ASSERT_TRUE(found);
  const std::shared_ptr<veskel::Image>& source = *found;
  const auto [w, h] = source->Size();
  ASSERT_EQ(w, 64);
  ASSERT_EQ(h, 32);
  RecordingDrawer drawer;
  int64_t ticks = 0;
  // Two draws, after 45 and then 75 ticks in all, compare times 0.75 and 1.25 at 60 ticks a
  // second, so the shader's time has to move on with the ticks.
  for (int round = 0; round < 2; ++round) {
    const int64_t more = round == 0 ? 45 : 30;
    for (int64_t i = 0; i < more; ++i) Tick();
    ticks += more;
    const double time = static_cast<double>(ticks) / 60;
    SCOPED_TRACE("time " + std::to_string(time));
    auto dst = veskel::NewImage(80, 40);
    pictures_.DrawPictures(drawer, *dst, 0, 0, "top");
    for (int64_t y = 0; y < h; y += 3) {
      for (int64_t x = 0; x < w; x += 5) {
        const veskel::RGBA got = dst->At(3 + x, 2 + y);
        const std::array<double, 4> want = Shimmer(source->At(x, y), x, y, w, h, time);
        const double channels[4] = {double(got.R), double(got.G), double(got.B), double(got.A)};
        // A difference of 2 in 255 is allowed, as the driver and the CPU need not compute and
        // round alike.
        for (int i = 0; i < 4; ++i) {
          ASSERT_LE(std::abs(channels[i] - want[i]), 2.0) << "channel " << i << " at " << x << ", " << y;
        }
      }
    }
    // Column 2 lies just left of the picture, whose left edge is at 3.
    EXPECT_EQ(dst->At(2, 2).A, 0) << "nothing outside the picture";
  }
}

#endif

}  // namespace
}  // namespace picture
