/*
 * Compares an image with a stored PNG byte by byte within a tolerance, or writes that PNG when the
 * environment asks for it.
 */
#include "internal/ui2/testing/reference_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "veskel/image.h"
#include "veskel/text/testing/gl.h"

namespace ui2 {

void ExpectReferencePicture(const veskel::Image& image, const std::string& path) {
  // Only the variable's presence counts, so even the value "0" selects writing.
  if (std::getenv("PLAYER_WRITE_REFERENCES")) {
    EXPECT_EQ(veskel::text::testing::WritePNG(image, path), "");
    return;
  }
  auto [w, h] = image.Size();
  const veskel::text::testing::PNGPixels want = veskel::text::testing::ReadPNG(path);
  ASSERT_EQ(want.Error, "");
  // Sizes are compared before bytes because 2 x 8 and 4 x 4 pictures have equally long buffers.
  ASSERT_EQ((std::pair{want.Width, want.Height}), (std::pair{w, h}));
  const std::vector<uint8_t> got = veskel::text::testing::Pixels(image);
  ASSERT_EQ(got.size(), want.Pix.size());
  int64_t differing = 0, first = -1;
  for (size_t i = 0; i < got.size(); i++) {
    if (std::abs(int{got[i]} - int{want.Pix[i]}) <= ReferenceTolerance) continue;
    // Four bytes make a pixel: at width 960, byte 3844 is pixel 961, reported as (1, 1). The count
    // below is of channels, not pixels.
    if (first < 0) first = static_cast<int64_t>(i / 4);
    differing++;
  }
  EXPECT_EQ(differing, 0) << "the drawing differs from " << path << ", first at (" << first % w << ", " << first / w
                          << ")";
}

}  // namespace ui2
