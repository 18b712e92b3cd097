#include "internal/ui2/testing/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "internal/ui2/canvas.h"
#include "veskel/image.h"
#include "veskel/text/testing/gl.h"

namespace ui2 {
namespace {

// The largest difference of a channel that still counts as the same.
constexpr int Tolerance = 2;

}  // namespace

void DrawStandInScene(Canvas& canvas) {
  canvas.DrawRect(0, 0, 960, 540, {0x2800, 0x4400, 0x7000, 0xFFFF});
  canvas.DrawRect(0, 300, 960, 240, {0x3000, 0x6000, 0x3000, 0xFFFF});
  canvas.DrawRect(120, 220, 260, 120, {0x2000, 0x5000, 0x2800, 0xFFFF});
  canvas.DrawRect(600, 250, 300, 90, {0x2400, 0x5400, 0x2C00, 0xFFFF});
  canvas.DrawRect(420, 300, 60, 240, {0x9000, 0x7800, 0x5000, 0xFFFF});
  canvas.DrawRect(760, 60, 70, 70, {0xF000, 0xE000, 0x9000, 0xFFFF});
}

void ExpectMatchesReference(const veskel::Image& image, const std::string& name) {
  SCOPED_TRACE(name);
  const std::string path = "testdata/" + name + ".png";
  const auto [width, height] = image.Size();
  if (std::getenv("PLAYER_WRITE_REFERENCES")) {
    EXPECT_EQ(veskel::text::testing::WritePNG(image, path), "");
    return;
  }
  const veskel::text::testing::PNGPixels want = veskel::text::testing::ReadPNG(path);
  ASSERT_EQ(want.Error, "");
  ASSERT_EQ((std::pair{want.Width, want.Height}), (std::pair{width, height}));
  const std::vector<uint8_t> got = veskel::text::testing::Pixels(image);
  ASSERT_EQ(got.size(), want.Pix.size());
  int64_t differing = 0, first = -1;
  for (size_t i = 0; i < got.size(); i++) {
    if (std::abs(int{got[i]} - int{want.Pix[i]}) <= Tolerance) continue;
    if (first < 0) first = static_cast<int64_t>(i / 4);
    differing++;
  }
  EXPECT_EQ(differing, 0) << "the drawing differs from " << path << ", first at (" << first % width << ", "
                          << first / width << ")";
}

void ExpectDrawingMatchesReference(const std::string& name, const std::function<void(Canvas&)>& draw) {
  auto image = veskel::NewImage(960, 540);
  ImageCanvas canvas(*image);
  DrawStandInScene(canvas);
  draw(canvas);
  ExpectMatchesReference(*image, name);
}

}  // namespace ui2
