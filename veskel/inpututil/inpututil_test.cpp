#include "veskel/inpututil/inpututil.h"

#include <gtest/gtest.h>

#include "base/testing.h"
#include "veskel/gamepad.h"
#include "veskel/inpututil/durations.h"
#include "veskel/internal/gamepad/gamepad.h"
#include "veskel/internal/gamepad/scripted.h"
#include "veskel/internal/hooks/hooks.h"
#include "veskel/internal/input/input.h"
#include "veskel/internal/input/xdotool_window.h"

namespace veskel::inpututil {
namespace {

using gamepad::testing::ScriptedPlatform;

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

// The hook counts the engine's own gamepads, here a registry of its own over
// a scripted PS4 pad: a standard button held for two ticks, then the pad
// unplugged with the button down, which releases it. The process's
// durations are left alone.
TEST(PressDurationStateTest, TheHookCountsTheStandardButtonsOfTheEnginesGamepads) {
  const int64_t processDuration = StandardGamepadButtonPressDuration(0, StandardGamepadButtonLeftBottom);
  {
    base::FreshState<CreateState, SetCurrentState, DestroyState> durations;
    base::FreshState<gamepad::CreateState, gamepad::SetCurrentState, gamepad::DestroyState> gamepads;
    auto script = std::make_shared<ScriptedPlatform::Script>();
    gamepad::UsePlatform(std::make_unique<ScriptedPlatform>(script));
    auto pad = ScriptedPlatform::Plug(*script, "Wireless Controller", gamepad::testing::PS4GUID(), 14, 4, 1);
    pad->Hats[0] = gamepad::HatStateDown;  // the D-pad's down: LeftBottom
    ASSERT_TRUE(gamepad::Update());
    ASSERT_EQ(GamepadIDs(), std::vector<GamepadID>{0});
    struct Tick {
      bool connected;
      int64_t duration;
      bool justPressed, justReleased;
    };
    const Tick ticks[] = {{true, 1, true, false}, {true, 2, false, false}, {false, 0, false, true},
                          {false, 0, false, false}};
    int n = 0;
    for (const Tick& t : ticks) {
      pad->Connected = t.connected;
      ASSERT_TRUE(gamepad::Update());
      ASSERT_TRUE(hooks::RunBeforeUpdateHooks());
      EXPECT_EQ(StandardGamepadButtonPressDuration(0, StandardGamepadButtonLeftBottom), t.duration) << "tick " << n;
      EXPECT_EQ(IsStandardGamepadButtonJustPressed(0, StandardGamepadButtonLeftBottom), t.justPressed) << n;
      EXPECT_EQ(IsStandardGamepadButtonJustReleased(0, StandardGamepadButtonLeftBottom), t.justReleased) << n;
      EXPECT_EQ(StandardGamepadButtonPressDuration(0, StandardGamepadButtonLeftTop), 0) << "tick " << n;
      n++;
    }
  }
  EXPECT_EQ(StandardGamepadButtonPressDuration(0, StandardGamepadButtonLeftBottom), processDuration);
}

}  // namespace
}  // namespace veskel::inpututil
