/*
 * Drives Dumper through simulated frames and checks the files, the pixels and the log. The fixture
 * supplies a temporary folder, a fake environment, a key flag and a fixed clock, which makes file
 * names predictable and forces a collision on each repeated save. Saved files are decoded again
 * with libpng, so the pixel checks cover the whole path from screen to disk. The last test
 * replaces the key flag with real key events sent to a window.
 */
#include "veskel/internal/screenshot/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "veskel/internal/input/input.h"
#include "veskel/internal/input/xdotool_window.h"

namespace veskel::screenshot {
namespace {

namespace fs = std::filesystem;

// Must equal the code that the key name F12 maps to, or the fake IsKeyPressed would not answer for
// the watched key.
constexpr int KeyF12 = 68;

// 15:04:05 on 16 December 2026, local time: "03" on the 12-hour clock.
std::tm fixedTime() {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so 11 is December.
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 16;
  t.tm_hour = 15;
  t.tm_min = 4;
  t.tm_sec = 5;
  return t;
}

struct DecodedPNG {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Gives an empty result with zero size when the file is missing or does not decode, which then
// fails the caller's checks.
DecodedPNG readPNG(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  DecodedPNG out;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return out;
  // Set between the two read calls: it makes libpng convert to RGBA and also decides what
  // PNG_IMAGE_SIZE returns.
  image.format = PNG_FORMAT_RGBA;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return {};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

// A 3 x 2 screen with half-transparent and transparent pixels.
ScreenPixels testScreen() {
  ScreenPixels s{.Width = 3, .Height = 2};
  s.Pixels = {255, 0, 0, 255, 0, 64, 0, 128, 0, 0, 0, 0, 10, 20, 30, 40, 1, 2, 3, 255, 0, 0, 100, 100};
  return s;
}

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder, so tests of this fixture do not share files; removing
    // it first clears what an interrupted run left behind.
    folder_ = fs::temp_directory_path() /
              ("veskel-screenshot-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The callbacks capture the fixture, and Getenv returns pointers into env_. A second call
  // replaces env_, so a Dumper should have made its first Update before that.
  Options options(std::map<std::string, std::string> env) {
    env_ = std::move(env);
    return {.IsKeyPressed = [this](int key) { return key == KeyF12 && f12Down_; },
            .Getenv = [this](const char* name) -> const char* {
              auto it = env_.find(name);
              return it == env_.end() ? nullptr : it->second.c_str();
            },
            .Now = fixedTime,
            .Log = [this](std::string_view text) { log_ += text; },
            .Folder = folder_.string()};
  }
  ReadScreen reader() {
    return [this]() -> base::Result<ScreenPixels> {
      reads_++;
      return testScreen();
    };
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // One frame of `ticks` updates and a draw.
  void Frame(Dumper& d, int ticks = 1) {
    for (int i = 0; i < ticks; i++) d.Update();
    d.Dump(reader());
  }

  fs::path folder_;
  std::map<std::string, std::string> env_;
  bool f12Down_ = false;
  std::string log_;
  int reads_ = 0;
};

TEST_F(ScreenshotTest, NamesTakeACounterWhenTheSecondIsTaken) {
  const std::string folder = folder_.string();
  const char* want[] = {"shot_20261216030405.png", "shot_20261216030405_1.png", "shot_20261216030405_2.png"};
  for (const char* name : want) {
    auto got = AvailableFilename(folder, "shot_", ".png", fixedTime());
    ASSERT_TRUE(got) << got.error().Message();
    EXPECT_EQ(*got, name);
    // Creating the file makes this name taken for the next round.
    std::ofstream(folder_ / *got) << "x";
  }
  // 03:04:05 in the morning has the same digits as 15:04:05.
  std::tm morning = fixedTime();
  morning.tm_hour = 3;
  // Three files exist by now, so the morning time lands on counter 3.
  EXPECT_EQ(AvailableFilename(folder, "shot_", ".png", morning).value(), "shot_20261216030405_3.png");
}

TEST_F(ScreenshotTest, WithoutAKnownKeyNothingIsTaken) {
  // The variable is in turn unset, empty and set to a name with no key.
  for (const auto& env : std::vector<std::map<std::string, std::string>>{
           {}, {{"VESKEL_SCREENSHOT_KEY", ""}}, {{"VESKEL_SCREENSHOT_KEY", "F13"}}}) {
    Dumper d(options(env));
    f12Down_ = true;
    for (int i = 0; i < 3; i++) Frame(d);
    f12Down_ = false;
  }
  EXPECT_EQ(reads_, 0);
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(log_, "");
}

TEST_F(ScreenshotTest, OnePressOneFileOverBlack) {
  Dumper d(options({{"VESKEL_SCREENSHOT_KEY", "f12"}}));
  // A frame with the key up, so the press that follows is a change of state.
  Frame(d);
  f12Down_ = true;
  Frame(d, 2);  // pressed in a frame of two updates: one screenshot, at the draw
  for (int i = 0; i < 5; i++) Frame(d);  // held
  EXPECT_EQ(reads_, 1);
  ASSERT_EQ(files(), std::vector<std::string>{"screenshot_20261216030405.png"});
  EXPECT_EQ(log_, "Saved screenshot: screenshot_20261216030405.png\n");
  const DecodedPNG png = readPNG(folder_ / "screenshot_20261216030405.png");
  EXPECT_EQ(png.width, 3);
  EXPECT_EQ(png.height, 2);
  std::vector<uint8_t> want = testScreen().Pixels;
  for (size_t i = 3; i < want.size(); i += 4) want[i] = 255;  // premultiplied colour over black is itself
  EXPECT_EQ(png.rgba, want);

  // Released and pressed again within the same second.
  f12Down_ = false;
  // This frame sets the held count back to 0; without it the next press would look like the old
  // one still held.
  Frame(d);
  f12Down_ = true;
  Frame(d);
  // The clock has not moved, so the second file takes the counter.
  EXPECT_EQ(files(), (std::vector<std::string>{"screenshot_20261216030405.png", "screenshot_20261216030405_1.png"}));
}

TEST_F(ScreenshotTest, ATransparentScreenKeepsItsAlpha) {
  Dumper d(options({{"VESKEL_SCREENSHOT_KEY", "F12"}}));
  f12Down_ = true;
  d.Update();
  d.Dump(reader(), /*transparent=*/true);
  const DecodedPNG png = readPNG(folder_ / "screenshot_20261216030405.png");
  ASSERT_EQ(png.rgba.size(), 24u);
  // The second pixel is premultiplied (0, 64, 0, 128); its green becomes 64 * 255 / 128 = 127,
  // truncated.
  EXPECT_EQ(std::vector<uint8_t>(png.rgba.begin() + 4, png.rgba.begin() + 8), (std::vector<uint8_t>{0, 127, 0, 128}));
  // Byte 11 is the alpha of the third pixel, which stays fully transparent.
  EXPECT_EQ(png.rgba[11], 0);
}

TEST_F(ScreenshotTest, AFailedSaveIsLoggedAndTheGameGoesOn) {
  // The folder's name is taken by a plain file: the file cannot be created.
  fs::remove_all(folder_);
  std::ofstream(folder_) << "not a folder";
  Dumper d(options({{"VESKEL_SCREENSHOT_KEY", "F12"}}));
  f12Down_ = true;
  Frame(d);
  // Matches only the prefix shared by all save failures, so the test does not depend on the
  // system's error text.
  EXPECT_NE(log_.find("Could not save screenshot: screenshot: "), std::string::npos) << log_;
  EXPECT_EQ(log_.find("Saved"), std::string::npos) << log_;

  // A failed read of the screen is reported the same way.
  f12Down_ = false;
  // A release is needed before each new press; the failed save has already used up the first one.
  Frame(d);
  f12Down_ = true;
  d.Update();
  d.Dump([]() -> base::Result<ScreenPixels> { return base::Fail("mipmap: lost"); });
  EXPECT_NE(log_.find("reading the screen: mipmap: lost"), std::string::npos) << log_;

  // Once the folder is there, the next press saves.
  fs::remove(folder_);
  fs::create_directories(folder_);
  f12Down_ = false;
  Frame(d);
  f12Down_ = true;
  Frame(d);
  // The failed attempts left no file behind, so the name has no counter.
  EXPECT_EQ(files(), std::vector<std::string>{"screenshot_20261216030405.png"});
}

TEST_F(ScreenshotTest, TheInternalImagesKeyIsReportedDisabledOnce) {
  Dumper d(options({{"VESKEL_INTERNAL_IMAGES_KEY", "F11"}}));
  Frame(d);
  // The environment is read on the first Update only, so a second frame adds no further message.
  Frame(d);
  EXPECT_EQ(log_, "VESKEL_INTERNAL_IMAGES_KEY is disabled. Specify a build tag 'veskeldebug' to enable it.\n");
}

// F12 pressed with xdotool on a real window, read through the process's
// input state as the game reads keys.
TEST_F(ScreenshotTest, TheKeyPressedOnARealWindow) {
  auto window = input::XdotoolWindow::New();
  ASSERT_TRUE(window) << window.error().Message();
  input::Input& state = input::CurrentState().Sampled;
  Options o = options({{"VESKEL_SCREENSHOT_KEY", "F12"}});
  // Replaces the f12Down_ flag of the fixture with the sampled input state.
  o.IsKeyPressed = [&](int key) { return input::IsKeyPressed(state, key); };
  Dumper d(std::move(o));
  (*window)->Poll(state);
  Frame(d);
  ASSERT_TRUE((*window)->Xdotool("keydown F12"));
  // Key events arrive some time after xdotool returns, so the test waits for the state to change
  // before it runs a frame.
  ASSERT_TRUE((*window)->PollUntil(state, [&] { return state.IsKeyPressed(KeyF12); }));
  Frame(d);
  (*window)->Poll(state);
  // The key is still down here, and this frame must not save a second file.
  Frame(d);
  ASSERT_TRUE((*window)->Xdotool("keyup F12"));
  ASSERT_TRUE((*window)->PollUntil(state, [&] { return !state.IsKeyPressed(KeyF12); }));
  // Lets the Dumper see the release; the next keydown would otherwise count as the same press.
  Frame(d);
  EXPECT_EQ(files(), std::vector<std::string>{"screenshot_20261216030405.png"});
  ASSERT_TRUE((*window)->Xdotool("keydown F12"));
  ASSERT_TRUE((*window)->PollUntil(state, [&] { return state.IsKeyPressed(KeyF12); }));
  Frame(d);
  // Releases the key so that it does not stay down on the display after the test.
  ASSERT_TRUE((*window)->Xdotool("keyup F12"));
  EXPECT_EQ(files(), (std::vector<std::string>{"screenshot_20261216030405.png", "screenshot_20261216030405_1.png"}));
  state.Stop();
}

}  // namespace
}  // namespace veskel::screenshot
