#include "veskel/inpututil/inpututil.h"

#include <gtest/gtest.h>

#include "base/testing.h"
#include "veskel/inpututil/durations.h"
#include "veskel/internal/hooks/hooks.h"
#include "veskel/internal/input/input.h"
#include "veskel/internal/input/xdotool_window.h"

namespace veskel::inpututil {
namespace {

// Fresh durations, advanced by the before-update hook, over the process's
// input state polled from a real window that xdotool drives.
class PressDurationTest : public ::testing::Test {
 protected:
  base::FreshState<CreateState, SetCurrentState, DestroyState> durations_;
  void SetUp() override {
    auto window = input::XdotoolWindow::New();
    ASSERT_TRUE(window) << window.error().Message();
    window_ = std::move(*window);
    window_->Poll(input::CurrentState().Sampled);
  }
  void TearDown() override {
    if (window_) window_->Xdotool("keyup a 62");
    input::CurrentState().Sampled.Stop();
  }
  void Tick() { ASSERT_TRUE(hooks::RunBeforeUpdateHooks()); }
  bool PollUntil(const std::function<bool()>& done) { return window_->PollUntil(input::CurrentState().Sampled, done); }

  std::unique_ptr<input::XdotoolWindow> window_;
};

TEST_F(PressDurationTest, DurationsOneTwoThreeThenZero) {
  Tick();
  EXPECT_EQ(KeyPressDuration(KeyA), 0);
  ASSERT_TRUE(window_->Xdotool("keydown a"));
  ASSERT_TRUE(PollUntil([] { return IsKeyPressed(KeyA); }));
  Tick();
  EXPECT_EQ(KeyPressDuration(KeyA), 1);
  EXPECT_TRUE(IsKeyJustPressed(KeyA));
  Tick();  // a second tick of the same frame sees the same keys
  EXPECT_EQ(KeyPressDuration(KeyA), 2);
  EXPECT_FALSE(IsKeyJustPressed(KeyA));
  window_->Poll(input::CurrentState().Sampled);
  Tick();
  EXPECT_EQ(KeyPressDuration(KeyA), 3);
  EXPECT_FALSE(IsKeyJustReleased(KeyA));
  ASSERT_TRUE(window_->Xdotool("keyup a"));
  ASSERT_TRUE(PollUntil([] { return !IsKeyPressed(KeyA); }));
  Tick();
  EXPECT_EQ(KeyPressDuration(KeyA), 0);
  EXPECT_TRUE(IsKeyJustReleased(KeyA));
  Tick();
  EXPECT_FALSE(IsKeyJustReleased(KeyA));
}

TEST_F(PressDurationTest, VirtualKeysCountWhileEitherOfTheirPairIsDown) {
  ASSERT_TRUE(window_->Xdotool("keydown 62"));  // the right Shift of the test display
  ASSERT_TRUE(PollUntil([] { return IsKeyPressed(KeyShiftRight); }));
  Tick();
  Tick();
  EXPECT_EQ(KeyPressDuration(KeyShift), 2);
  EXPECT_EQ(KeyPressDuration(KeyShiftRight), 2);
  EXPECT_EQ(KeyPressDuration(KeyShiftLeft), 0);
  ASSERT_TRUE(window_->Xdotool("keyup 62"));
  ASSERT_TRUE(PollUntil([] { return !IsKeyPressed(KeyShift); }));
  Tick();
  EXPECT_TRUE(IsKeyJustReleased(KeyShift));
}

// The hook advances the current state's durations from its own gamepad
// source (a scripted one: pad 7 holds button 3); the process's are left
// alone.
TEST(PressDurationStateTest, TheHookAdvancesTheCurrentStateFromItsGamepadSource) {
  const int64_t processDuration = StandardGamepadButtonPressDuration(7, 3);
  {
    base::FreshState<CreateState, SetCurrentState, DestroyState> fresh;
    SetGamepadSource({.ConnectedIDs = [] { return std::vector<int64_t>{7}; },
                      .ButtonPressed = [](int64_t id, int button) { return id == 7 && button == 3; }});
    ASSERT_TRUE(hooks::RunBeforeUpdateHooks());
    ASSERT_TRUE(hooks::RunBeforeUpdateHooks());
    EXPECT_EQ(StandardGamepadButtonPressDuration(7, 3), 2);
    EXPECT_EQ(StandardGamepadButtonPressDuration(7, 2), 0);
  }
  EXPECT_EQ(StandardGamepadButtonPressDuration(7, 3), processDuration);
  ASSERT_TRUE(hooks::RunBeforeUpdateHooks());
  EXPECT_EQ(StandardGamepadButtonPressDuration(7, 3), 0) << "the process's source has no pad 7";
}

}  // namespace
}  // namespace veskel::inpututil
