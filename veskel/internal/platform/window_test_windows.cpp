// The Windows build's native handle: the system's own window, of the size
// asked for.
#include <windows.h>

#include "veskel/internal/platform/glfixture.h"

namespace veskel::platform {
namespace {

using Win32WindowTest = GLFixture;

TEST_F(Win32WindowTest, TheHandleIsTheSystemsWindow) {
  const auto hwnd = reinterpret_cast<HWND>(window_->NativeHandle());
  ASSERT_TRUE(IsWindow(hwnd));
  RECT client{};
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  EXPECT_EQ(client.right - client.left, kWidth);
  EXPECT_EQ(client.bottom - client.top, kHeight);
}

}  // namespace
}  // namespace veskel::platform
