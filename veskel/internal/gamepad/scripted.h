// Scripted devices for tests, where this machine has no gamepad: a device
// layer whose pads the test plugs in and out (ScriptedPlatform), and a
// Windows API whose DirectInput devices, XInput slots, raw-input devices
// and game window the test scripts (ScriptedWinAPI), to drive the real
// DirectInput and XInput layer.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "veskel/internal/gamepad/device.h"
#include "veskel/internal/gamepad/gamepad.h"
#include "veskel/internal/gamepad/winapi.h"

namespace veskel::gamepad::testing {

// One pad's raw state as the test sets it; the device reads it at each
// Update, as a real one would.
struct ScriptedState {
  std::vector<bool> Buttons;
  std::vector<double> Axes;
  std::vector<int> Hats;
  bool Connected = true;
  std::optional<base::Error> ReadError;  // the next Update fails with it
  int Reads = 0;
};

class ScriptedPlatform final : public Platform {
 public:
  struct Plugged {
    std::string Name, GUID;
    std::shared_ptr<ScriptedState> State;
  };
  // What the test changes between Updates; the platform reads it.
  struct Script {
    std::deque<Plugged> ToAdd;            // added at the next Init or Update
    std::deque<base::Error> InitErrors;   // the next Inits fail with these
    std::optional<base::Error> UpdateError;
    int Inits = 0;
    uintptr_t Window = 0;
  };

  explicit ScriptedPlatform(std::shared_ptr<Script> script) : script_(std::move(script)) {}
  base::Result<> Init(Registry& registry) override;
  base::Result<> Update(Registry& registry) override;
  void SetNativeWindow(uintptr_t window) override { script_->Window = window; }

  // Plugs in a pad with `buttons` buttons, `axes` axes and `hats` hats.
  static std::shared_ptr<ScriptedState> Plug(Script& script, std::string name, std::string guid, int buttons,
                                             int axes, int hats);

 private:
  void AddPlugged(Registry& registry);
  std::shared_ptr<Script> script_;
};

struct ScriptedDInputDevice {
  win::Guid Instance;
  win::Guid Product;
  std::u16string Name;
  std::vector<win::DeviceObjectInstance> Objects;
  win::JoyState State{};
  // Results of the calls, by method name ("Poll", "GetDeviceState",
  // "SetDataFormat", ...); a list is used up front to back, then DI_OK.
  std::map<std::string, std::deque<win::HResult>> Results;
  bool Acquired = false;
  bool Gone = false;        // reads report lost input, even after Acquire
  int Released = 0;         // set on the shared record when the device is released
  std::vector<uint32_t> RangedObjects;  // the dwType of each SetRange call
};

struct ScriptedXInputSlot {
  win::XInputCapabilities Caps;
  win::XInputState State;
  uint32_t CapsCode = 0;   // the result of XInputGetCapabilities
  uint32_t StateCode = 0;  // the result of XInputGetState
};

struct ScriptedRawDevice {
  uintptr_t Handle = 0;
  uint32_t Type = win::RIMTypeHID;
  uint32_t VendorId = 0, ProductId = 0;
  std::u16string Name;
};

struct ScriptedWinAPIState {
  std::vector<std::string> Libraries = {"dinput8.dll", "xinput1_4.dll"};  // those that load
  std::vector<std::shared_ptr<ScriptedDInputDevice>> Devices;
  std::map<uint32_t, ScriptedXInputSlot> Slots;  // absent: not connected
  std::vector<ScriptedRawDevice> RawDevices;
  // Plugged in between the count and the list of the next list request.
  std::optional<ScriptedRawDevice> RawDeviceArriving;
  uint32_t WindowProcError = 0;  // SetWindowProc fails with it when set
  win::HResult EnumDevicesResult = win::DIOk;
  win::WindowHook* Hook = nullptr;
  uintptr_t HookedWindow = 0;
  int EnumDevicesCalls = 0;
  int XInputCapabilitiesCalls = 0;
};

class ScriptedWinAPI final : public win::API {
 public:
  explicit ScriptedWinAPI(std::shared_ptr<ScriptedWinAPIState> s) : s_(std::move(s)) {}
  std::string ErrorText(uint32_t code) override;
  bool LoadSystemLibrary(const char* name) override;
  win::Win32<bool> GetProcAddress(const char* library, const char* proc) override;
  win::Win32<uintptr_t> ProcessModuleHandle() override { return {0x400000, 0}; }
  win::HResult DirectInput8Create(uintptr_t instance, std::unique_ptr<win::DirectInput>& directInput) override;
  uint32_t XInputGetCapabilities(uint32_t userIndex, uint32_t flags, win::XInputCapabilities& caps) override;
  uint32_t XInputGetState(uint32_t userIndex, win::XInputState& state) override;
  win::Win32<uint32_t> GetRawInputDeviceList(std::vector<win::RawInputDevice>* list, uint32_t& count) override;
  win::Win32<uint32_t> GetRawInputDeviceHIDInfo(uintptr_t device, win::RawHIDInfo& info) override;
  win::Win32<uint32_t> GetRawInputDeviceName(uintptr_t device, char16_t* buffer, uint32_t& size) override;
  win::Win32<uintptr_t> SetWindowProc(uintptr_t window, win::WindowHook* hook) override;

 private:
  std::shared_ptr<ScriptedWinAPIState> s_;
};

// A product GUID that carries vendor and product IDs ("PIDVID").
win::Guid PIDVIDGuid(uint16_t vendor, uint16_t product);

// The SDL GUID that this build's device layer gives a PS4 pad, which the
// mapping database knows ("PS4 Controller"): a scripted pad with the
// standard layout.
std::string PS4GUID();

}  // namespace veskel::gamepad::testing
