/*
 * Tests Image::Dump end to end: a small image is uploaded through the command queue to a recording
 * driver, dumped to a PNG file in a temporary folder, and decoded again with libpng for
 * comparison. The fixture owns the driver, the folder and the source bytes. Since uploads only
 * reference those bytes, the queue must be flushed before the fixture goes away.
 */
#include <png.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "veskel/internal/graphicscommand/graphicscommand.h"
#include "veskel/internal/graphicscommand/recording_graphics.h"

namespace veskel::graphicscommand {
namespace {

namespace fs = std::filesystem;

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // straight RGBA, as stored in the file
};

// Decodes the PNG file at `file` with libpng; width 0 when it is no PNG.
Decoded DecodePNG(const fs::path& file) {
  // A file that cannot be opened yields no bytes and so also ends in width 0, which lets the tests
  // use the width as proof that a file exists under the expected name.
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  // The format is set after the header is read and before the buffer is sized, because
  // PNG_IMAGE_SIZE depends on it: four bytes per pixel, 24 for the 3 x 2 image.
  image.format = PNG_FORMAT_RGBA;
  Decoded out{static_cast<int>(image.width), static_cast<int>(image.height),
              std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return {};
  return out;
}

class DumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("graphicscommand-dump-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was cut short may have left files behind, and TheScreenIsNotDumped needs an empty
    // folder.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // A 3 x 2 image, premultiplied: opaque red, half-transparent green,
    // transparent; opaque blue, half-transparent grey, opaque white.
    image_ = NewImage(3, 2);
    image_->ReplacePixels(pixels_, {}, 0, 0, 3, 2);
  }

  void TearDown() override {
    // Runs what a test left queued, such as the upload when no dump flushed it, while pixels_ is
    // still alive.
    EXPECT_TRUE(FlushCommands(driver_));
    fs::remove_all(dir_);
  }

  std::string Pattern() const { return (dir_ / "*.png").string(); }
  // The name Dump gives the file when called with Pattern(), its asterisk replaced by the ID.
  fs::path FileOf(const Image& image) const { return dir_ / (std::to_string(image.ID()) + ".png"); }

  RecordingGraphics driver_;
  fs::path dir_;
  std::shared_ptr<Image> image_;
  // A member and not a local of SetUp, because the buffered upload refers to these bytes until a
  // flush has run it.
  const std::vector<uint8_t> pixels_ = {
      255, 0, 0, 255, 0, 64, 0, 128, 0,   0,  0,  0,    //
      0,   0, 255, 255, 32, 32, 32, 64, 255, 255, 255, 255,
  };
};

// Green 64 at alpha 128 becomes 64 * 65535 / 128 = 32767, and shifted right by 8 that is 127; grey
// 32 at alpha 64 gives the same 127.
TEST_F(DumpTest, WritesTheImageNamedByItsID) {
  ASSERT_TRUE(image_->Dump(driver_, Pattern(), false, {0, 0, 3, 2}));
  const Decoded png = DecodePNG(FileOf(*image_));
  ASSERT_EQ(png.width, 3);
  ASSERT_EQ(png.height, 2);
  // Partly transparent pixels are stored with straight alpha.
  EXPECT_EQ(png.pixels, (std::vector<uint8_t>{
                            255, 0, 0, 255, 0, 127, 0, 128, 0,   0,   0,   0,  //
                            0,   0, 255, 255, 127, 127, 127, 64, 255, 255, 255, 255,
                        }));
}

// Here Dump overwrites the alpha bytes and skips the division by alpha, so green stays 64 and the
// transparent pixel turns opaque black.
TEST_F(DumpTest, BlackBackgroundMakesEveryPixelOpaque) {
  ASSERT_TRUE(image_->Dump(driver_, Pattern(), true, {0, 0, 3, 2}));
  const Decoded png = DecodePNG(FileOf(*image_));
  ASSERT_EQ(png.width, 3);
  // Premultiplied colours over black are the bytes themselves.
  EXPECT_EQ(png.pixels, (std::vector<uint8_t>{
                            255, 0, 0, 255, 0, 64, 0, 255, 0,   0,   0,   255,  //
                            0,   0, 255, 255, 32, 32, 32, 255, 255, 255, 255, 255,
                        }));
}

TEST_F(DumpTest, WritesOnlyTheRectangleInsideTheImage) {
  struct Case {
    Rectangle rect;
    int width, height;
    std::vector<uint8_t> pixels;
  };
  // The rectangles lie inside, past the top and right, and past the left and bottom. The second,
  // {2, -5, 9, 1}, is cut to x 2 to 3 and y 0 to 1, which leaves the transparent pixel.
  const Case cases[] = {
      {{1, 1, 3, 2}, 2, 1, {127, 127, 127, 64, 255, 255, 255, 255}},
      {{2, -5, 9, 1}, 1, 1, {0, 0, 0, 0}},
      {{-1, 1, 1, 7}, 1, 1, {0, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rect.MinX << "," << c.rect.MinY << "-" << c.rect.MaxX << ","
                                      << c.rect.MaxY);
    // Each case writes to the same file name, so a failed dump must stop the test before the
    // previous case's picture is decoded.
    ASSERT_TRUE(image_->Dump(driver_, Pattern(), false, c.rect));
    const Decoded png = DecodePNG(FileOf(*image_));
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
    EXPECT_EQ(png.pixels, c.pixels);
  }
}

TEST_F(DumpTest, EveryAsteriskBecomesTheID) {
  const std::string id = std::to_string(image_->ID());
  ASSERT_TRUE(image_->Dump(driver_, (dir_ / "a*-*.png").string(), false, {0, 0, 3, 2}));
  EXPECT_EQ(DecodePNG(dir_ / ("a" + id + "-" + id + ".png")).width, 3);
}

TEST_F(DumpTest, TruncatesAnExistingFile) {
  // The temporary stream closes at the end of this statement, so all 100000 bytes are in the file
  // before Dump opens it.
  std::ofstream(FileOf(*image_), std::ios::binary) << std::string(100000, 'x');
  ASSERT_TRUE(image_->Dump(driver_, Pattern(), false, {0, 0, 1, 1}));
  // The size is checked as well because a decoder can stop at the picture's end and overlook old
  // bytes left after it.
  EXPECT_LT(fs::file_size(FileOf(*image_)), 1000u);
  EXPECT_EQ(DecodePNG(FileOf(*image_)).width, 1);
}

TEST_F(DumpTest, TheScreenIsNotDumped) {
  auto screen = NewScreenFramebufferImage(3, 2);
  // Dump reports success for the screen before it creates a file or touches the queue.
  ASSERT_TRUE(screen->Dump(driver_, Pattern(), false, {0, 0, 3, 2}));
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(DumpTest, ErrorsAreReturned) {
  // Opening the file does not create its parent folder, so this dump fails before it queues a
  // read.
  auto missingFolder = image_->Dump(driver_, (dir_ / "missing" / "*.png").string(), false, {0, 0, 3, 2});
  ASSERT_FALSE(missingFolder);
  // rfind from position 0 matches only at the start; the rest of the message holds the path and
  // the system's own error text.
  EXPECT_EQ(missingFolder.error().Message().rfind("graphicscommand: cannot create ", 0), 0u)
      << missingFolder.error().Message();

  driver_.FailNext("ReadPixels");
  auto readFailure = image_->Dump(driver_, Pattern(), false, {0, 0, 3, 2});
  ASSERT_FALSE(readFailure);
  EXPECT_TRUE(readFailure.error().Is(driver_.Failure()));
  // The failed flush kept its commands; run them for the next dump.
  ASSERT_TRUE(FlushCommands(driver_));

  // MinX equals MaxX, so the cut rectangle is 0 pixels wide: the read succeeds and the failure
  // comes from the encoder.
  auto empty = image_->Dump(driver_, Pattern(), false, {2, 0, 2, 2});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().Message().rfind("graphicscommand: cannot encode ", 0), 0u) << empty.error().Message();
}

}  // namespace
}  // namespace veskel::graphicscommand
