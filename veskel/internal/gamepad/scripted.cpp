/*
 * Plays the part of gamepad hardware and of the Windows API from records that a test holds through
 * shared pointers. The fake objects keep the same pointers, so later calls pick up what the test
 * changes. Pads move from the script's queue into the registry during Init or Update. DirectInput
 * devices are found by EnumDevices, made by CreateDevice and must be acquired before Poll or
 * GetDeviceState works. Call counts, ranged objects, releases and the window hook are written back
 * into the records for the test to check.
 */
#include "veskel/internal/gamepad/scripted.h"

#include <algorithm>
#include <cstring>

#include "base/format.h"
#include "veskel/internal/gamepaddb/gamepaddb.h"

namespace veskel::gamepad::testing {

namespace {

// Answers from a snapshot, so a change to the shared state shows only after the next Update that
// succeeds while the pad is connected.
class ScriptedDevice final : public Device {
 public:
  // read_ is filled through s_, which works because s_ is declared first and so initialised first.
  // The counts are therefore right before the first Update.
  explicit ScriptedDevice(std::shared_ptr<ScriptedState> s)
      : s_(std::move(s)), read_{s_->Buttons, s_->Axes, s_->Hats} {}
  base::Result<bool> Update() override {
    ++s_->Reads;
    // The error is copied out before the reset and returned once. The snapshot keeps its earlier
    // values, and Reads has already counted the attempt.
    if (s_->ReadError) {
      base::Error err = *s_->ReadError;
      s_->ReadError.reset();
      return std::unexpected(err);
    }
    // An unplugged pad keeps its last snapshot and reports false.
    if (s_->Connected) read_ = {s_->Buttons, s_->Axes, s_->Hats};
    return s_->Connected;
  }
  int ButtonCount() const override { return static_cast<int>(read_.buttons.size()); }
  int HatCount() const override { return static_cast<int>(read_.hats.size()); }
  bool IsButtonPressed(int i) const override {
    // The sign is tested before the cast to size_t; an index outside the snapshot reads as not
    // pressed.
    return i >= 0 && static_cast<size_t>(i) < read_.buttons.size() && read_.buttons[size_t(i)];
  }
  double AxisValue(int i) const override {
    return i >= 0 && static_cast<size_t>(i) < read_.axes.size() ? read_.axes[size_t(i)] : 0;
  }
  int HatState(int i) const override {
    return i >= 0 && static_cast<size_t>(i) < read_.hats.size() ? read_.hats[size_t(i)] : 0;
  }

 private:
  std::shared_ptr<ScriptedState> s_;
  struct {
    std::vector<bool> buttons;
    std::vector<double> axes;
    std::vector<int> hats;
  } read_;  // as of the last Update
};

// Takes the next scripted result for a method. With Results["Poll"] holding just DIErrInputLost,
// the first Poll that gets here returns it and the second returns DIOk. The key must equal the
// caller's string exactly.
win::HResult Next(ScriptedDInputDevice& d, const std::string& method) {
  auto& results = d.Results[method];
  if (results.empty()) return win::DIOk;
  win::HResult hr = results.front();
  results.pop_front();
  return hr;
}

class ScriptedDIDevice final : public win::DirectInputDevice {
 public:
  explicit ScriptedDIDevice(std::shared_ptr<ScriptedDInputDevice> d) : d_(std::move(d)) {}
  ~ScriptedDIDevice() override { ++d_->Released; }
  win::HResult SetDataFormat() override { return Next(*d_, "SetDataFormat"); }
  win::HResult GetCapabilities() override { return Next(*d_, "GetCapabilities"); }
  win::HResult SetAxisModeAbsolute() override { return Next(*d_, "SetAxisModeAbsolute"); }
  win::HResult SetRange(uint32_t objectType, int32_t min, int32_t max) override {
    if (min != -32768 || max != 32767) return 0x80070057;  // E_INVALIDARG
    // Recorded before the scripted result is taken, so a call scripted to fail is listed too.
    d_->RangedObjects.push_back(objectType);
    return Next(*d_, "SetRange");
  }
  win::HResult EnumObjects(uint32_t flags,
                           const std::function<bool(const win::DeviceObjectInstance&)>& callback) override {
    if (flags != (win::DIDFTAxis | win::DIDFTButton | win::DIDFTPOV)) return 0x80070057;
    // Objects are reported before the scripted result is taken, so a failure code arrives after
    // the callbacks have run.
    for (const auto& o : d_->Objects) {
      if (!callback(o)) break;
    }
    return Next(*d_, "EnumObjects");
  }
  win::HResult Acquire() override {
    if (d_->Gone) return win::DIErrInputLost;
    d_->Acquired = true;
    return Next(*d_, "Acquire");
  }
  win::HResult Poll() override {
    // Gone outranks Acquired, and neither early return uses up a scripted result.
    if (d_->Gone) return win::DIErrInputLost;
    if (!d_->Acquired) return win::DIErrNotAcquired;
    return Next(*d_, "Poll");
  }
  win::HResult GetDeviceState(win::JoyState& state) override {
    if (d_->Gone) return win::DIErrInputLost;
    if (!d_->Acquired) return win::DIErrNotAcquired;
    win::HResult hr = Next(*d_, "GetDeviceState");
    // The caller's state stays untouched unless the result is exactly DIOk.
    if (hr == win::DIOk) state = d_->State;
    return hr;
  }

 private:
  std::shared_ptr<ScriptedDInputDevice> d_;
};

class ScriptedDirectInput final : public win::DirectInput {
 public:
  explicit ScriptedDirectInput(std::shared_ptr<ScriptedWinAPIState> s) : s_(std::move(s)) {}
  win::HResult EnumDevices(uint32_t devType, uint32_t flags,
                           const std::function<bool(const win::DeviceInstance&)>& callback) override {
    ++s_->EnumDevicesCalls;
    if (devType != win::DI8DevClassGameCtrl || flags != win::DIEDFLAllDevices) return 0x80070057;
    if (s_->EnumDevicesResult != win::DIOk) return s_->EnumDevicesResult;
    // Loops over a copy, so a callback may change s_->Devices without invalidating the iteration.
    auto devices = s_->Devices;
    for (const auto& d : devices) {
      if (d->Gone) continue;
      if (!callback({d->Instance, d->Product, d->Name})) break;
    }
    return win::DIOk;
  }
  win::HResult CreateDevice(const win::Guid& instance, std::unique_ptr<win::DirectInputDevice>& device) override {
    for (const auto& d : s_->Devices) {
      if (d->Instance != instance) continue;
      // Gone is not looked at here: a device that vanishes after enumeration can still be created,
      // and its Acquire, Poll and GetDeviceState then report lost input.
      if (win::HResult hr = Next(*d, "CreateDevice"); hr != win::DIOk) return hr;
      device = std::make_unique<ScriptedDIDevice>(d);
      return win::DIOk;
    }
    return 0x80040154;  // REGDB_E_CLASSNOTREG
  }

 private:
  std::shared_ptr<ScriptedWinAPIState> s_;
};

}  // namespace

base::Result<> ScriptedPlatform::Init(Registry& registry) {
  ++script_->Inits;
  // Each failing Init uses up one error and leaves ToAdd alone, so with two errors queued the
  // third Init is the first to add pads.
  if (!script_->InitErrors.empty()) {
    base::Error err = script_->InitErrors.front();
    script_->InitErrors.pop_front();
    return std::unexpected(err);
  }
  AddPlugged(registry);
  return {};
}

base::Result<> ScriptedPlatform::Update(Registry& registry) {
  // Unlike a device's ReadError, this error stays until the test clears it, and waiting pads
  // remain queued meanwhile.
  if (script_->UpdateError) return std::unexpected(*script_->UpdateError);
  AddPlugged(registry);
  return {};
}

void ScriptedPlatform::AddPlugged(Registry& registry) {
  while (!script_->ToAdd.empty()) {
    Plugged p = script_->ToAdd.front();
    script_->ToAdd.pop_front();
    registry.Add(p.Name, p.GUID, std::make_unique<ScriptedDevice>(p.State));
  }
}

// The returned state is the one the queued entry holds and the device will later read, so the
// caller changes the pad through it. Counts must not be negative, since the cast to size_t would
// make them huge.
std::shared_ptr<ScriptedState> ScriptedPlatform::Plug(Script& script, std::string name, std::string guid,
                                                      int buttons, int axes, int hats) {
  auto state = std::make_shared<ScriptedState>();
  state->Buttons.assign(size_t(buttons), false);
  state->Axes.assign(size_t(axes), 0.0);
  state->Hats.assign(size_t(hats), 0);
  script.ToAdd.push_back({std::move(name), std::move(guid), state});
  return state;
}

std::string ScriptedWinAPI::ErrorText(uint32_t code) { return base::Sprintf("system error %d", code); }

bool ScriptedWinAPI::LoadSystemLibrary(const char* name) {
  return std::find(s_->Libraries.begin(), s_->Libraries.end(), name) != s_->Libraries.end();
}

win::Win32<bool> ScriptedWinAPI::GetProcAddress(const char* library, const char* proc) {
  // The library is checked first, so an unlisted one gives 126 even for a known entry point.
  if (!LoadSystemLibrary(library)) return {false, 126};  // ERROR_MOD_NOT_FOUND
  static const char* kProcs[] = {"DirectInput8Create", "XInputGetCapabilities", "XInputGetState"};
  for (const char* p : kProcs) {
    if (std::strcmp(p, proc) == 0) return {true, 0};
  }
  return {false, 127};  // ERROR_PROC_NOT_FOUND
}

win::HResult ScriptedWinAPI::DirectInput8Create(uintptr_t instance, std::unique_ptr<win::DirectInput>& directInput) {
  if (instance == 0) return 0x80070057;
  directInput = std::make_unique<ScriptedDirectInput>(s_);
  return win::DIOk;
}

uint32_t ScriptedWinAPI::XInputGetCapabilities(uint32_t userIndex, uint32_t flags, win::XInputCapabilities& caps) {
  ++s_->XInputCapabilitiesCalls;
  if (flags != 0) return 87;  // ERROR_INVALID_PARAMETER
  auto it = s_->Slots.find(userIndex);
  if (it == s_->Slots.end()) return win::ErrorDeviceNotConnected;
  // An absent slot and a slot with an error code are separate cases; in both, caps is left as it
  // was.
  if (it->second.CapsCode != 0) return it->second.CapsCode;
  caps = it->second.Caps;
  return 0;
}

uint32_t ScriptedWinAPI::XInputGetState(uint32_t userIndex, win::XInputState& state) {
  auto it = s_->Slots.find(userIndex);
  if (it == s_->Slots.end()) return win::ErrorDeviceNotConnected;
  if (it->second.StateCode != 0) return it->second.StateCode;
  state = it->second.State;
  return 0;
}

win::Win32<uint32_t> ScriptedWinAPI::GetRawInputDeviceList(std::vector<win::RawInputDevice>* list, uint32_t& count) {
  uint32_t n = static_cast<uint32_t>(s_->RawDevices.size());
  if (!list) {
    count = n;
    return {0, 0};
  }
  // Imitates a device that arrives between the two calls. With two devices the count request gives
  // 2; the list request then adds a third, finds 2 < 3, sets count to 3 and fails with
  // ErrorInsufficientBuffer. A retry with 3 succeeds, because the arrival happens once.
  if (s_->RawDeviceArriving) {
    s_->RawDevices.push_back(*s_->RawDeviceArriving);
    s_->RawDeviceArriving.reset();
    n = static_cast<uint32_t>(s_->RawDevices.size());
  }
  if (count < n) {
    count = n;
    return {0xFFFFFFFF, win::ErrorInsufficientBuffer};
  }
  list->clear();
  for (const auto& d : s_->RawDevices) list->push_back({d.Handle, d.Type});
  return {n, 0};
}

win::Win32<uint32_t> ScriptedWinAPI::GetRawInputDeviceHIDInfo(uintptr_t device, win::RawHIDInfo& info) {
  for (const auto& d : s_->RawDevices) {
    if (d.Handle != device) continue;
    info = {d.Type, d.VendorId, d.ProductId};
    return {32, 0};
  }
  return {0xFFFFFFFF, 6};  // ERROR_INVALID_HANDLE
}

win::Win32<uint32_t> ScriptedWinAPI::GetRawInputDeviceName(uintptr_t device, char16_t* buffer, uint32_t& size) {
  for (const auto& d : s_->RawDevices) {
    if (d.Handle != device) continue;
    // Counts UTF-16 units with the terminator, so a name of 3 units needs a size of 4.
    uint32_t needed = static_cast<uint32_t>(d.Name.size()) + 1;
    if (!buffer) {
      size = needed;
      return {0, 0};
    }
    if (size < needed) {
      size = needed;
      return {0xFFFFFFFF, win::ErrorInsufficientBuffer};
    }
    std::copy(d.Name.begin(), d.Name.end(), buffer);
    buffer[d.Name.size()] = u'\0';
    return {needed, 0};
  }
  return {0xFFFFFFFF, 6};
}

win::Win32<uintptr_t> ScriptedWinAPI::SetWindowProc(uintptr_t window, win::WindowHook* hook) {
  if (window == 0) return {0, 1400};  // ERROR_INVALID_WINDOW_HANDLE
  if (s_->WindowProcError != 0) return {0, s_->WindowProcError};
  s_->Hook = hook;
  s_->HookedWindow = window;
  // Any nonzero value will do as the previous procedure, since 0 means failure.
  return {0x1234, 0};
}

// Product goes in the high half of Data1 and vendor in the low half: vendor 0x054C and product
// 0x05C4 give 0x05C4054C. Widening first keeps the shift unsigned.
win::Guid PIDVIDGuid(uint16_t vendor, uint16_t product) {
  return {static_cast<uint32_t>(product) << 16 | vendor, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'}};
}

std::string PS4GUID() {
  // The two strings differ only in their last eight digits; every platform other than Windows gets
  // the second.
  return gamepaddb::BuildPlatform() == gamepaddb::PlatformWindows ? "030000004c050000c405000000000000"
                                                                  : "030000004c050000c405000011810000";
}

}  // namespace veskel::gamepad::testing
