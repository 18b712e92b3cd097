// The public queries of veskel/input.h, tested here, in a binary without
// drawing tests: the window of this test takes the OpenGL context that
// drawing tests rely on.
#include <gtest/gtest.h>

#include "veskel/input.h"
#include "veskel/internal/input/input.h"
#include "veskel/internal/input/xdotool_window.h"

namespace veskel {
namespace {

// The public queries answer from the process's input state, here polled
// from a real window that xdotool drives.
TEST(PublicInputTest, AnswersFromTheProcesssInputState) {
  EXPECT_FALSE(IsKeyPressed(KeyShift));  // before the first poll
  EXPECT_TRUE(InputChars().empty());
  auto window = input::XdotoolWindow::New();
  ASSERT_TRUE(window) << window.error().Message();
  input::Input& state = input::CurrentState().Sampled;
  (*window)->Poll(state);
  ASSERT_TRUE((*window)->Xdotool("keydown 62"));  // the right Shift of the test display
  ASSERT_TRUE((*window)->PollUntil(state, [] { return IsKeyPressed(KeyShiftRight); }));
  EXPECT_TRUE(IsKeyPressed(KeyShift));
  EXPECT_FALSE(IsKeyPressed(KeyShiftLeft));
  EXPECT_FALSE(IsKeyPressed(static_cast<Key>(109)));
  EXPECT_FALSE(IsKeyPressed(static_cast<Key>(-1)));
  ASSERT_TRUE((*window)->Xdotool("keyup 62 key x"));
  ASSERT_TRUE((*window)->PollUntil(state, [] { return !InputChars().empty(); }));
  EXPECT_EQ(AppendInputChars({U'>'}), (std::vector<char32_t>{U'>', U'x'}));
  state.Stop();
}

}  // namespace
}  // namespace veskel
