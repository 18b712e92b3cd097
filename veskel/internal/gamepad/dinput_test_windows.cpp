// The DirectInput and XInput layer over the system's libraries (under Wine
// in the test command, where no pad is connected).
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

#include <gtest/gtest.h>

#include <cstring>

#include "veskel/internal/gamepad/dinput.h"
#include "veskel/internal/gamepad/gamepad.h"
#include "veskel/internal/gamepad/winapi.h"

namespace veskel::gamepad {
namespace {

// Checks the layer against the real Windows libraries instead of a script. Its constants are
// compared with the system headers, then DirectInput, XInput and raw input are called directly
// through the API wrapper. Last, a whole registry runs over a real window, from the hook through a
// device change to a new detection. The tests that look for devices expect a machine with no pad
// connected.
TEST(SystemDirectInput, TheObjectTypeGUIDsAreTheSystemsOwn) {
  struct Case {
    const win::Guid& ours;
    const GUID& system;
  } cases[] = {{win::GUIDXAxis, GUID_XAxis},   {win::GUIDYAxis, GUID_YAxis},   {win::GUIDZAxis, GUID_ZAxis},
               {win::GUIDRxAxis, GUID_RxAxis}, {win::GUIDRyAxis, GUID_RyAxis}, {win::GUIDRzAxis, GUID_RzAxis},
               {win::GUIDSlider, GUID_Slider}, {win::GUIDPOV, GUID_POV}};
  // The byte comparison also relies on win::Guid having the memory layout of the system's GUID.
  for (const Case& c : cases) EXPECT_EQ(std::memcmp(&c.ours, &c.system, sizeof(GUID)), 0);
  EXPECT_EQ(win::DIErrNotAcquired, static_cast<win::HResult>(DIERR_NOTACQUIRED));
  EXPECT_EQ(win::DIErrInputLost, static_cast<win::HResult>(DIERR_INPUTLOST));
  EXPECT_EQ(win::DIDFTAxis, static_cast<uint32_t>(DIDFT_AXIS));
  EXPECT_EQ(win::DIDFTButton, static_cast<uint32_t>(DIDFT_BUTTON));
}

TEST(SystemDirectInput, TheLibrariesLoadAndAnswer) {
  auto api = win::NewSystemAPI();
  ASSERT_TRUE(api->LoadSystemLibrary("dinput8.dll"));
  ASSERT_TRUE(api->GetProcAddress("dinput8.dll", "DirectInput8Create").Value);
  EXPECT_FALSE(api->GetProcAddress("dinput8.dll", "NoSuchEntry").Value);
  auto module = api->ProcessModuleHandle();
  ASSERT_NE(module.Value, 0u);
  std::unique_ptr<win::DirectInput> di;
  ASSERT_EQ(api->DirectInput8Create(module.Value, di), win::DIOk);
  int devices = 0;
  // Returning true asks for the next device, so the count covers the whole enumeration and not
  // just its first device.
  EXPECT_EQ(di->EnumDevices(win::DI8DevClassGameCtrl, win::DIEDFLAllDevices,
                            [&](const win::DeviceInstance&) { return ++devices, true; }),
            win::DIOk);
  EXPECT_EQ(devices, 0);

  ASSERT_TRUE(api->LoadSystemLibrary("xinput1_4.dll") || api->LoadSystemLibrary("xinput1_3.dll"));
  // Repeats the load to learn which of the two libraries is present, since the line above accepts
  // either.
  const char* xinput = api->LoadSystemLibrary("xinput1_4.dll") ? "xinput1_4.dll" : "xinput1_3.dll";
  ASSERT_TRUE(api->GetProcAddress(xinput, "XInputGetCapabilities").Value);
  ASSERT_TRUE(api->GetProcAddress(xinput, "XInputGetState").Value);
  win::XInputCapabilities caps;
  win::XInputState state;
  EXPECT_EQ(api->XInputGetCapabilities(0, 0, caps), win::ErrorDeviceNotConnected);
  EXPECT_EQ(api->XInputGetState(3, state), win::ErrorDeviceNotConnected);

  uint32_t count = 0;
  // Without a list the call only asks for the number of devices, and that count is handed to the
  // next call.
  EXPECT_EQ(api->GetRawInputDeviceList(nullptr, count).Value, 0u);
  std::vector<win::RawInputDevice> list;
  EXPECT_NE(api->GetRawInputDeviceList(&list, count).Value, 0xFFFFFFFFu);
  EXPECT_FALSE(api->ErrorText(win::ErrorDeviceNotConnected).empty());
}

// A plain top-level window whose procedure the layer hooks.
HWND NewWindow() {
  WNDCLASSW wc{};
  // With DefWindowProcW as the window's own procedure, the later check can tell the hook: any
  // other value means the layer stands in front.
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"veskel_gamepad_test";
  RegisterClassW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, L"gamepad test", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                         wc.hInstance, nullptr);
}

TEST(SystemDirectInput, TheSystemCallsRunAndReportNoPads) {
  gamepaddb::LoadEmbedded();
  HWND window = NewWindow();
  ASSERT_NE(window, nullptr);
  // The layer's window procedure stays in front of the window's for the
  // life of the process, so the registry does too.
  static Registry* registry = new Registry(NewPlatform());
  registry->SetNativeWindow(reinterpret_cast<uintptr_t>(window));
  for (int i = 0; i < 2; ++i) {
    auto r = registry->Update();
    ASSERT_TRUE(r.has_value()) << r.error().Message();
  }
  EXPECT_NE(GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&DefWindowProcW)) << "hooked";
  // A device change runs detection through the real DirectInput and XInput.
  SendMessageW(window, WM_DEVICECHANGE, 7 /* DBT_DEVNODES_CHANGED */, 0);
  // SendMessageW returns only after the window procedure has run, so the change is already noted
  // when Update is called and no message loop is needed.
  SendMessageW(window, WM_DEVICECHANGE, 7, 0);
  auto r = registry->Update();
  ASSERT_TRUE(r.has_value()) << r.error().Message();
  EXPECT_EQ(registry->AppendGamepadIDs({}), std::vector<ID>{});
  // Messages still reach the window's own procedure.
  EXPECT_TRUE(SetWindowTextW(window, L"renamed"));
  wchar_t title[16] = {};
  // The default procedure stores the title. If the hook did not pass messages on, the old title
  // would come back here.
  GetWindowTextW(window, title, 16);
  EXPECT_STREQ(title, L"renamed");
}

}  // namespace
}  // namespace veskel::gamepad
