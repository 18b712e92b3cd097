// The screenshot files checked with a PNG reader of another origin:
// ImageMagick's convert, where it is installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "veskel/internal/screenshot/screenshot.h"

namespace veskel::screenshot {
namespace {

TEST(ImageMagickCheckTest, TheFileDecodesToTheScreenOverBlack) {
  // The shell's exit status is zero only when it finds convert on the path.
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("veskel-screenshot-magick-" + std::to_string(getpid()) + ".png");
  // Four pixels with alphas 255, 100, 0 and 10; written as not transparent, they should keep their
  // colours and all come back with alpha 255.
  ScreenPixels screen{.Width = 2, .Height = 2, .Pixels = {200, 0, 0, 255, 0, 50, 0, 100, 0, 0, 0, 0, 9, 8, 7, 10}};
  ASSERT_TRUE(WritePNG(file.string(), screen, /*transparent=*/false));
  FILE* out = popen(("convert " + file.string() + " -depth 8 rgba:-").c_str(), "r");
  ASSERT_NE(out, nullptr);
  // Larger than the 16 bytes expected, so surplus output would show up as a mismatch.
  std::vector<uint8_t> decoded(64);
  decoded.resize(std::fread(decoded.data(), 1, decoded.size(), out));
  // pclose gives the exit status of convert.
  EXPECT_EQ(pclose(out), 0);
  std::filesystem::remove(file);
  EXPECT_EQ(decoded, (std::vector<uint8_t>{200, 0, 0, 255, 0, 50, 0, 255, 0, 0, 0, 255, 9, 8, 7, 255}));
}

}  // namespace
}  // namespace veskel::screenshot
