// The Windows calls of the DirectInput 8 and XInput device layer, behind one
// interface so that the layer's logic (dinput.h) is portable: the Windows
// build binds it to the system's libraries (winapi_windows.cpp), tests
// script it. Records keep the published layouts of the Windows ones; calls
// return the system's own results (HRESULTs, XInput return codes, Win32
// results with the thread's last error) and the layer turns them into
// errors.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veskel::gamepad::win {

using HResult = uint32_t;

constexpr HResult DIOk = 0;
constexpr HResult DINoEffect = 1;
constexpr HResult DIErrNotAcquired = 0x8007000C;
constexpr HResult DIErrInputLost = 0x8007001E;
constexpr uint32_t ErrorDeviceNotConnected = 1167;
constexpr uint32_t ErrorInsufficientBuffer = 122;
constexpr uint32_t WMDeviceChange = 537;
constexpr uint32_t DI8DevClassGameCtrl = 4;
constexpr uint32_t DIEDFLAllDevices = 0;
constexpr uint32_t DIDFTAxis = 3;
constexpr uint32_t DIDFTButton = 12;
constexpr uint32_t DIDFTPOV = 16;
constexpr uint32_t RIMTypeHID = 2;
constexpr uint32_t XInputCapsWireless = 2;

struct Guid {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  std::array<uint8_t, 8> Data4{};
  bool operator==(const Guid&) const = default;
};
static_assert(sizeof(Guid) == 16);

// The object type GUIDs of DirectInput.
constexpr Guid GUIDXAxis = {0xA36D02E0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr Guid GUIDYAxis = {0xA36D02E1, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr Guid GUIDZAxis = {0xA36D02E2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr Guid GUIDRxAxis = {0xA36D02F4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr Guid GUIDRyAxis = {0xA36D02F5, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr Guid GUIDRzAxis = {0xA36D02E3, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr Guid GUIDSlider = {0xA36D02E4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr Guid GUIDPOV = {0xA36D02F2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// DIJOYSTATE.
struct JoyState {
  int32_t lX, lY, lZ, lRx, lRy, lRz;
  int32_t rglSlider[2];
  uint32_t rgdwPOV[4];
  uint8_t rgbButtons[32];
};
static_assert(sizeof(JoyState) == 80);

// The parts of DIDEVICEINSTANCEW and DIDEVICEOBJECTINSTANCEW the layer reads.
struct DeviceInstance {
  Guid GuidInstance;
  Guid GuidProduct;
  std::u16string InstanceName;  // cut at the first zero
};

struct DeviceObjectInstance {
  Guid GuidType;
  uint32_t DwType = 0;
};

// XINPUT_GAMEPAD and XINPUT_STATE.
struct XInputGamepad {
  uint16_t wButtons = 0;
  uint8_t bLeftTrigger = 0;
  uint8_t bRightTrigger = 0;
  int16_t sThumbLX = 0, sThumbLY = 0, sThumbRX = 0, sThumbRY = 0;
};
struct XInputState {
  uint32_t dwPacketNumber = 0;
  XInputGamepad Gamepad;
};
static_assert(sizeof(XInputState) == 16);

// The parts of XINPUT_CAPABILITIES the layer reads.
struct XInputCapabilities {
  uint8_t Type = 0;
  uint8_t SubType = 0;
  uint16_t Flags = 0;
};

// RAWINPUTDEVICELIST, and the HID part of RID_DEVICE_INFO.
struct RawInputDevice {
  uintptr_t Handle = 0;
  uint32_t Type = 0;
};
struct RawHIDInfo {
  uint32_t Type = 0;
  uint32_t VendorId = 0;
  uint32_t ProductId = 0;
};

// A Win32 call's result with GetLastError() read right after it.
template <class T>
struct Win32 {
  T Value{};
  uint32_t LastError = 0;
};

// An IDirectInputDevice8W set up with the joystick data format (44 objects,
// absolute axes, 80 bytes of DIJOYSTATE). Destroying it releases it.
class DirectInputDevice {
 public:
  virtual ~DirectInputDevice() = default;
  virtual HResult SetDataFormat() = 0;
  virtual HResult GetCapabilities() = 0;
  // DIPROP_AXISMODE to DIPROPAXISMODE_ABS for the whole device.
  virtual HResult SetAxisModeAbsolute() = 0;
  // DIPROP_RANGE of one object (DIPH_BYID with its dwType).
  virtual HResult SetRange(uint32_t objectType, int32_t min, int32_t max) = 0;
  // The callback returns whether to go on (DIENUM_CONTINUE).
  virtual HResult EnumObjects(uint32_t flags, const std::function<bool(const DeviceObjectInstance&)>& callback) = 0;
  virtual HResult Acquire() = 0;
  virtual HResult Poll() = 0;
  virtual HResult GetDeviceState(JoyState& state) = 0;
};

// An IDirectInput8W.
class DirectInput {
 public:
  virtual ~DirectInput() = default;
  virtual HResult EnumDevices(uint32_t devType, uint32_t flags,
                              const std::function<bool(const DeviceInstance&)>& callback) = 0;
  virtual HResult CreateDevice(const Guid& instance, std::unique_ptr<DirectInputDevice>& device) = 0;
};

// Receives every message of the game window, before its own procedure.
class WindowHook {
 public:
  virtual ~WindowHook() = default;
  virtual void OnMessage(uint32_t message) = 0;
};

class API {
 public:
  virtual ~API() = default;

  // The text of a system error code.
  virtual std::string ErrorText(uint32_t code) = 0;

  // Loads a library by name; false when it does not load.
  virtual bool LoadSystemLibrary(const char* name) = 0;
  // Looks up an entry point of a loaded library and keeps it for the calls
  // below; false with the last error when it is missing.
  virtual Win32<bool> GetProcAddress(const char* library, const char* proc) = 0;

  virtual Win32<uintptr_t> ProcessModuleHandle() = 0;
  // DirectInput8Create with version 0x0800 and IID_IDirectInput8W.
  virtual HResult DirectInput8Create(uintptr_t instance, std::unique_ptr<DirectInput>& directInput) = 0;
  virtual uint32_t XInputGetCapabilities(uint32_t userIndex, uint32_t flags, XInputCapabilities& caps) = 0;
  virtual uint32_t XInputGetState(uint32_t userIndex, XInputState& state) = 0;

  // GetRawInputDeviceList with entries of 16 bytes: with `list` empty it
  // asks for the count; the result is the call's (-1 on failure).
  virtual Win32<uint32_t> GetRawInputDeviceList(std::vector<RawInputDevice>* list, uint32_t& count) = 0;
  // GetRawInputDeviceInfoW with RIDI_DEVICEINFO (cbSize and size 32).
  virtual Win32<uint32_t> GetRawInputDeviceHIDInfo(uintptr_t device, RawHIDInfo& info) = 0;
  // GetRawInputDeviceInfoW with RIDI_DEVICENAME: `size` is the buffer's in
  // UTF-16 units, and on a null or short buffer the size needed.
  virtual Win32<uint32_t> GetRawInputDeviceName(uintptr_t device, char16_t* buffer, uint32_t& size) = 0;

  // Puts `hook` in front of the window's procedure with SetWindowLongPtrW
  // (GWL_WNDPROC); the result is the previous procedure, 0 on failure. Every
  // message goes on to that procedure through CallWindowProcW.
  virtual Win32<uintptr_t> SetWindowProc(uintptr_t window, WindowHook* hook) = 0;
};

// The system's libraries (the Windows build only).
std::unique_ptr<API> NewSystemAPI();

}  // namespace veskel::gamepad::win
