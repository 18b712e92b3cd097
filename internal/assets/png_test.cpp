// PNG decoding bounded by the bytes a file holds, without the engine.
#include "internal/assets/png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/testing.h"
#include "internal/assets/testing/peak_memory.h"
#include "internal/assets/testing/png_writer.h"

namespace assets {
namespace {

std::vector<uint8_t> PNGFile(const char* path) {
  const std::string bytes = base::ReadTestFile(path);
  return {bytes.begin(), bytes.end()};
}

TEST(DecodePNGBounds, AFileThatClaimsMoreThanItHoldsCostsWhatItHolds) {
  // 142 bytes with valid checksums: a 16384 x 16384 RGBA header and one
  // row of data, 85 bytes packed.
  const std::vector<uint8_t> file = PNGFile("testdata/huge_claim.png");
  // The message checked below depends on this exact file: the rows need 16384 * (1 + 16384 * 4) =
  // 1073758208 bytes, while (85 + 64) * 1032 = 153768 can be delivered.
  ASSERT_EQ(file.size(), 142u);
  // The reset and both readings come after the file is loaded, so that loading it is not charged
  // to the decode.
  ResetPeakMemory();
  const int64_t resident = ResidentMemory();
  const int64_t peakBefore = PeakMemory();
  base::Result<veskel::RGBAImage> decoded = DecodePNG(file);
  const int64_t peak = PeakMemory();
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().Message(),
            "png: image data too short: 16384 x 16384 needs 1073758208 bytes, its 85 bytes of data hold at most "
            "153768");
  // A failed reading gives no positive value, and the limit below would then mean nothing.
  ASSERT_GT(resident, 0);
  // 64 MiB leaves room for noise yet lies far below the 1 GiB that the claimed pixels would take.
  constexpr int64_t Allowed = 64 << 20;
  // Where the peak cannot be reset it may already stand above the limit; then it must simply not
  // rise.
  EXPECT_LE(peak, std::max(peakBefore, resident + Allowed)) << "the decode took " << (peak - resident) << " bytes";
  RecordProperty("peak_growth_bytes", static_cast<int>(std::max<int64_t>(0, peak - resident)));
}

TEST(DecodePNGBounds, ImagesPackedAsTightlyAsDeflateAllowsStillDecode) {
  // An interlaced grey image packed at about 1026 to 1, and RGBA written by
  // libpng: the bound refuses neither.
  base::Result<veskel::RGBAImage> interlaced = DecodePNG(PNGFile("testdata/black_interlaced.png"));
  ASSERT_TRUE(interlaced) << interlaced.error().Message();
  EXPECT_EQ(interlaced->Rect, (veskel::Rectangle{0, 0, 2048, 2048}));
  // The counter lives in the lambda and runs over the bytes: each fourth one is alpha, 255, and
  // the rest are 0.
  EXPECT_TRUE(std::all_of(interlaced->Pix.begin(), interlaced->Pix.end(), [i = 0](uint8_t c) mutable {
    return c == (i++ % 4 == 3 ? 255 : 0);
  })) << "opaque black";

  base::Result<veskel::RGBAImage> solid = DecodePNG(SolidPNG(1024, 1024, {7, 8, 9, 255}));
  ASSERT_TRUE(solid) << solid.error().Message();
  // Red of the last pixel, which shows that the decode filled the buffer to its end.
  EXPECT_EQ(solid->Pix[4 * (1024 * 1024 - 1)], 7);
}

TEST(DecodePNGBounds, AFileCutShortIsACleanError) {
  std::vector<uint8_t> file = PNGFile("testdata/black_interlaced.png");
  // Cuts near the end, halfway, and at 60 bytes, past the signature and header that end at byte
  // 33. Either DecodePNG's own bound or libpng may refuse, so just the shared prefix is checked.
  for (size_t keep : {file.size() - 100, file.size() / 2, size_t{60}}) {
    SCOPED_TRACE(keep);
    base::Result<veskel::RGBAImage> decoded = DecodePNG(std::span(file).first(keep));
    ASSERT_FALSE(decoded);
    EXPECT_TRUE(decoded.error().Message().starts_with("png: ")) << decoded.error().Message();
  }
}

}  // namespace
}  // namespace assets
