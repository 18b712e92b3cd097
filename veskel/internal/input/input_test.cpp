#include "veskel/internal/input/input.h"

#include <gtest/gtest.h>

#include <cmath>

#include "veskel/internal/input/xdotool_window.h"

namespace veskel::input {
namespace {

TEST(GameCursorTest, MapsThroughTheLetterboxTruncatingTowardZero) {
  struct Case {
    double x;
    ScreenPlacement placement;
    std::optional<int64_t> gameX;
  };
  const Case cases[] = {
      {41, {.Scale = 2, .OffsetX = 40}, 0},   // 0.5
      {39, {.Scale = 2, .OffsetX = 40}, 0},   // -0.5, on the black bar
      {37, {.Scale = 2, .OffsetX = 40}, -1},  // -1.5
      {61, {.Scale = 2, .OffsetX = 40}, 10},
      {100, {.Scale = 4.0 / 3.0}, 75},
      {150, {.Scale = 1.5, .DeviceScale = 1.5}, 100},
      {10, {.Scale = 0}, std::nullopt},  // no screen yet
      {NAN, {.Scale = 1}, std::nullopt},
      {1e300, {.Scale = 1}, std::nullopt},
  };
  for (const Case& c : cases) {
    auto cursor = GameCursor(c.x, 7, c.placement);
    ASSERT_EQ(cursor.has_value(), c.gameX.has_value()) << c.x;
    if (cursor) {
      EXPECT_EQ(cursor->first, *c.gameX) << c.x;
      EXPECT_EQ(cursor->second, static_cast<int64_t>(std::trunc(7 / c.placement.Scale))) << c.x;
    }
  }
}

TEST(InputTest, BeforeTheFirstPollEveryQueryAnswersNothing) {
  Input input;
  EXPECT_FALSE(input.IsKeyPressed(0));
  EXPECT_FALSE(IsKeyPressed(input, KeyReserved2));
  EXPECT_FALSE(input.IsMouseButtonPressed(0));
  EXPECT_EQ(input.CursorPosition(), (std::pair<int64_t, int64_t>{0, 0}));
  EXPECT_EQ(input.Wheel(), (std::pair<double, double>{0, 0}));
  EXPECT_TRUE(input.AppendInputChars({U'x'}).empty());
  EXPECT_TRUE(input.AppendTouchIDs({1}).empty());
  EXPECT_EQ(input.TouchPosition(1), (std::pair<int64_t, int64_t>{0, 0}));
}

// A real window on the test's X display, driven by xdotool.
class XdotoolInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto window = XdotoolWindow::New();
    ASSERT_TRUE(window) << window.error().Message();
    window_ = std::move(*window);
    window_->Poll(input_);
  }
  void TearDown() override {
    if (window_) window_->Xdotool("keyup 62 a");
    input_.Stop();
  }

  Input input_;
  std::unique_ptr<XdotoolWindow> window_;
};

TEST_F(XdotoolInputTest, RightShiftAloneSetsTheShiftKey) {
  constexpr Key shiftRight = 101;
  // By its key code (the test display's keymap): xdotool presses the left
  // Shift too when it is given the key symbol Shift_R.
  ASSERT_TRUE(window_->Xdotool("keydown 62"));
  ASSERT_TRUE(window_->PollUntil(input_, [&] { return input_.IsKeyPressed(shiftRight); }));
  EXPECT_TRUE(IsKeyPressed(input_, KeyReserved2));
  EXPECT_FALSE(IsKeyPressed(input_, KeyShiftLeft));
  EXPECT_FALSE(input_.IsKeyPressed(KeyReserved2));  // the record has no virtual keys
  EXPECT_FALSE(IsKeyPressed(input_, KeyReserved0));
  EXPECT_FALSE(IsKeyPressed(input_, KeyMax + 1));
  EXPECT_FALSE(IsKeyPressed(input_, -1));
  ASSERT_TRUE(window_->Xdotool("keyup 62"));
  ASSERT_TRUE(window_->PollUntil(input_, [&] { return !IsKeyPressed(input_, KeyReserved2); }));
}

TEST_F(XdotoolInputTest, TypedCharactersDropTheTabAndLastOneTick) {
  ASSERT_TRUE(window_->Xdotool("key a Tab"));
  // é: the test keyboard has no such key, xdotool lends it one.
  ASSERT_TRUE(window_->XdotoolWhilePolling("type --delay 500 \xC3\xA9", input_,
                                           [&] { return input_.AppendInputChars({}).size() >= 2; }));
  EXPECT_EQ(input_.AppendInputChars({}), (std::vector<char32_t>{U'a', U'\u00E9'}));
  EXPECT_EQ(input_.AppendInputChars({U'x'}), (std::vector<char32_t>{U'x', U'a', U'\u00E9'}));
  // A frame without a tick keeps them; the tick's end drops them.
  window_->Poll(input_);
  EXPECT_EQ(input_.AppendInputChars({}).size(), 2u);
  input_.ResetForTick();
  EXPECT_TRUE(input_.AppendInputChars({}).empty());
}

TEST_F(XdotoolInputTest, TheLastWheelEventOfATickIsTheWheel) {
  // Button 4 scrolls up (0, 1), button 6 left (1, 0): the second replaces
  // the first rather than adding to it.
  ASSERT_TRUE(window_->XdotoolOnWindow("mousemove --window %w 10 10 click 4 click 6"));
  ASSERT_TRUE(window_->PollUntil(input_, [&] { return input_.Wheel() == std::pair<double, double>{1, 0}; }))
      << input_.Wheel().first << ", " << input_.Wheel().second;
  input_.ResetForTick();
  EXPECT_EQ(input_.Wheel(), (std::pair<double, double>{0, 0}));
}

TEST_F(XdotoolInputTest, TheCursorMapsThroughTheLetterbox) {
  // The game screen drawn at scale 2 behind a 40-pixel bar on the left.
  const ScreenPlacement placement{.Scale = 2, .OffsetX = 40, .OffsetY = 20};
  struct Case {
    int x, y;
    int64_t gameX, gameY;
  };
  const Case cases[] = {{41, 25, 0, 2}, {39, 19, 0, 0}, {35, 60, -2, 20}, {141, 221, 50, 100}};
  for (const Case& c : cases) {
    ASSERT_TRUE(window_->XdotoolOnWindow(base::Sprintf("mousemove --window %%w %d %d", c.x, c.y)));
    const std::pair<int64_t, int64_t> want{c.gameX, c.gameY};
    EXPECT_TRUE(window_->PollUntil(input_, [&] { return input_.CursorPosition() == want; }, placement))
        << c.x << "," << c.y << " gave " << input_.CursorPosition().first << "," << input_.CursorPosition().second;
  }
  // Without a screen the cursor stays where it was.
  ASSERT_TRUE(window_->XdotoolOnWindow("mousemove --window %w 200 200"));
  for (int i = 0; i < 5; i++) window_->Poll(input_, {.Scale = 0});
  EXPECT_EQ(input_.CursorPosition(), (std::pair<int64_t, int64_t>{50, 100}));
}

TEST_F(XdotoolInputTest, MouseButtonsAreSnapshotsOfThePoll) {
  ASSERT_TRUE(window_->XdotoolOnWindow("mousemove --window %w 10 10 mousedown 3"));
  ASSERT_TRUE(window_->PollUntil(input_, [&] { return input_.IsMouseButtonPressed(1); }));
  EXPECT_FALSE(input_.IsMouseButtonPressed(0));
  EXPECT_FALSE(input_.IsMouseButtonPressed(3));
  ASSERT_TRUE(window_->Xdotool("mouseup 3 mousedown 1"));
  ASSERT_TRUE(window_->PollUntil(input_, [&] { return input_.IsMouseButtonPressed(0); }));
  EXPECT_FALSE(input_.IsMouseButtonPressed(1));
  ASSERT_TRUE(window_->Xdotool("mouseup 1"));
  ASSERT_TRUE(window_->PollUntil(input_, [&] { return !input_.IsMouseButtonPressed(0); }));
}

// Another program's window took the focus while this window handled no
// events, so the window's own record still says "focused": the keys reach
// the window all the same.
TEST_F(XdotoolInputTest, KeysReachTheWindowAfterAnotherTookTheFocus) {
  auto other = OtherProgramWindow::New();
  ASSERT_TRUE(other) << other.error().Message();
  ASSERT_TRUE(window_->Xdotool("keyup a"));
  auto steal = StartXdotool("windowfocus --sync " + (*other)->ID());
  ASSERT_TRUE(steal != nullptr && steal->Wait());
  ASSERT_TRUE(window_->Xdotool("keydown a"));
  ASSERT_TRUE(window_->PollUntil(input_, [&] { return input_.IsKeyPressed(0); }));
}

TEST_F(XdotoolInputTest, StopForgetsTheWindow) {
  ASSERT_TRUE(window_->Xdotool("keydown a"));
  ASSERT_TRUE(window_->PollUntil(input_, [&] { return input_.IsKeyPressed(0); }));
  input_.Stop();
  EXPECT_FALSE(input_.IsKeyPressed(0));
  ASSERT_TRUE(window_->Xdotool("keyup a key b"));
  platform::Window::PollEvents();  // typed characters no longer reach the record
  EXPECT_TRUE(input_.AppendInputChars({}).empty());
}

}  // namespace
}  // namespace veskel::input
