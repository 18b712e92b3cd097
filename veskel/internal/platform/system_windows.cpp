// The Windows answers of the system seam: Win32 calls.
#include <windows.h>

#include <algorithm>

#include "base/fatal.h"
#include "veskel/internal/platform/native.h"
#include "veskel/internal/platform/system.h"

#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>

namespace veskel::platform {
namespace {

// The message of a failed Win32 call that returned 0: the system error code
// when it left one.
base::Error win32Failure(const char* what) {
  const DWORD code = GetLastError();
  if (code == 0) return base::Errorf("ui: %s failed: returned 0", what);
  return base::Errorf("ui: %s failed: error code: %w", what, base::Errorf("Win32 error %d", static_cast<int>(code)));
}

// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION of the Windows SDK (since Windows
// 10 1803); mingw-w64's headers do not declare it.
constexpr DWORD HighResolutionTimer = 0x00000002;

}  // namespace

base::Result<std::pair<int, int>> CursorPosition() {
  POINT p{};
  SetLastError(0);
  if (!GetCursorPos(&p)) return std::unexpected(win32Failure("GetCursorPos"));
  return std::pair{static_cast<int>(p.x), static_cast<int>(p.y)};
}

void SleepUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return;
  // A timer of the system's tick where the high-resolution kind is not
  // known (before Windows 10 1803).
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, HighResolutionTimer, TIMER_ALL_ACCESS);
  if (timer == nullptr) timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  if (timer == nullptr) return;
  // Negative: relative, in units of 100 ns.
  LARGE_INTEGER due;
  due.QuadPart = -std::max<LONGLONG>(1, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count() / 100);
  if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) WaitForSingleObject(timer, INFINITE);
  CloseHandle(timer);
}

base::Result<int> CaptionHeight() {
  const int height = GetSystemMetrics(SM_CYCAPTION);
  if (height == 0) return base::Fail("ui: GetSystemMetrics returned 0");
  return height;
}

std::optional<std::pair<int, int>> MonitorOriginOfWindow(const Window& window) {
  HMONITOR monitor = MonitorFromWindow(reinterpret_cast<HWND>(window.NativeHandle()), MONITOR_DEFAULTTONEAREST);
  if (monitor == nullptr) return std::nullopt;
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  SetLastError(0);
  if (!GetMonitorInfoW(monitor, &info)) base::Fatal(win32Failure("GetMonitorInfoW").Message());
  return std::pair{static_cast<int>(info.rcMonitor.left), static_cast<int>(info.rcMonitor.top)};
}

uintptr_t Window::NativeHandle() const { return reinterpret_cast<uintptr_t>(glfwGetWin32Window(native_->window)); }

// The window system registers one window class for all its windows, and a
// Win32 window keeps the class it was made with.
void Window::SetClassName(const std::string&) {}

void HideConsoleWindow() {
  HWND console = GetConsoleWindow();
  if (console == nullptr) return;
  DWORD owner = 0;
  if (GetWindowThreadProcessId(console, &owner) == 0) return;
  // A console inherited from a command prompt belongs to the prompt and
  // stays attached.
  if (owner == GetCurrentProcessId()) FreeConsole();
}

// GLFW loads xinput1_4.dll in glfwInit and frees it in glfwTerminate while
// a thread of that library still runs, which faults the process as it
// exits (seen under Wine). Loaded first and pinned, the library stays for
// the life of the process and GLFW's release only drops a reference.
void BeforeInit() {
  static const bool pinned = [] {
    if (LoadLibraryW(L"xinput1_4.dll") == nullptr) return false;
    HMODULE module = nullptr;
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, L"xinput1_4.dll", &module) != 0;
  }();
  (void)pinned;
}

}  // namespace veskel::platform
