/*
 * Finds gamepads through DirectInput 8 and XInput and reads their state behind the Device
 * interface. Init loads the libraries and runs the first detection; later a device-change window
 * message raises a flag, and the next Update detects again and adds the pads that the registry
 * does not hold yet. A device that XInput serves is skipped on the DirectInput side, so that it
 * shows up once. Detection makes a Pad of one kind or the other, which from then on reads its own
 * device. A failed detection is kept and returned by later calls of Init and Update.
 */
#include "veskel/internal/gamepad/dinput.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>

#include "base/format.h"
#include "veskel/internal/gamepad/gamepad.h"

namespace veskel::gamepad {

namespace {

using win::HResult;

// The cause of a failed Win32 or XInput call: one error per code, so that
// callers can ask Is() for a code.
base::Error SystemError(win::API& api, uint32_t code) {
  // The lock covers lookup and insertion together, so a code gets one error only. The map is never
  // deleted, so no destructor takes it away at exit.
  static std::mutex m;
  static auto* errors = new std::map<uint32_t, base::Error>;
  std::lock_guard lock(m);
  auto it = errors->find(code);
  if (it == errors->end()) it = errors->emplace(code, base::Error::New(api.ErrorText(code))).first;
  return it->second;
}

// The cause of a failed DirectInput call, one per HRESULT.
base::Error DirectInputError(HResult hr) {
  static std::mutex m;
  static auto* errors = new std::map<HResult, base::Error>;
  std::lock_guard lock(m);
  auto it = errors->find(hr);
  if (it == errors->end()) {
    it = errors->emplace(hr, base::Error::New(base::Sprintf("DirectInput error: HRESULT(%d)", hr))).first;
  }
  return it->second;
}

// A last error of 0 means that the system gave no cause; the message then names the returned
// value, passed as text in `failure`.
base::Error Win32Failure(win::API& api, std::string_view function, std::string_view failure, uint32_t lastError) {
  if (lastError == 0) return base::Errorf("gamepad: %s returned %s", function, failure);
  return base::Errorf("gamepad: %s failed: %w", function, SystemError(api, lastError));
}

base::Error DirectInputFailure(std::string_view method, HResult hr) {
  return base::Errorf("gamepad: %s failed: %w", method, DirectInputError(hr));
}

// Acquire, Poll and SetProperty also succeed with DI_NOEFFECT.
bool Succeeded(HResult hr) { return hr == win::DIOk || hr == win::DINoEffect; }
// These two codes say that the device has to be acquired, not that it is broken; UpdateDInput
// answers them with Acquire.
bool Ignorable(HResult hr) { return hr == win::DIErrNotAcquired || hr == win::DIErrInputLost; }

constexpr uint32_t kFailed = 0xFFFFFFFF;  // (UINT)-1

// UTF-16 to UTF-8. A surrogate pair becomes one code point, and a surrogate without its partner
// becomes U+FFFD, so that malformed device names still give valid UTF-8.
std::string UTF8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      // The pair 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the increment
      // consumes its second half.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    // The lead byte tells the length and each further byte carries six bits: 0xE9 becomes 0xC3
    // 0xA9.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The values are also the sort order of a pad's objects in OnDevice, which puts sliders behind the
// axes in the axis numbering.
enum ObjectType : int {
  dinputObjectTypeAxis = 0,
  dinputObjectTypeSlider = 1,
  dinputObjectTypeButton = 2,
  dinputObjectTypePOV = 3,
};

// For an axis, index is its place in the order X, Y, Z, Rx, Ry, Rz; for the other types it is a
// running number within the type.
struct Object {
  ObjectType objectType;
  int index;
};

// The joystick state has room for this many sliders and POV hats; further
// ones are left out at enumeration.
constexpr int kMaxSliders = 2;
constexpr int kMaxPOVs = 4;
// Unlike surplus sliders and hats, buttons beyond this number stay in the list and are counted,
// but they read as not pressed.
constexpr int kMaxButtons = 32;

// The wButtons mask of each button number. The four d-pad bits are left out here because HatState
// reports them as a hat.
constexpr uint16_t xinputButtons[10] = {0x1000, 0x2000, 0x4000, 0x8000, 0x0100,
                                        0x0200, 0x0020, 0x0010, 0x0040, 0x0080};
constexpr uint16_t XINPUT_GAMEPAD_DPAD_UP = 1, XINPUT_GAMEPAD_DPAD_DOWN = 2, XINPUT_GAMEPAD_DPAD_LEFT = 4,
                   XINPUT_GAMEPAD_DPAD_RIGHT = 8;

// Maps the signed 16-bit range evenly onto -1 ... +1: -32768 gives -32767.5 / 32767.5 = -1, and
// 32767 gives +1. Because of the added half, 0 gives about 0.000015 and not exactly 0.
double Normalised(int32_t v) { return (static_cast<double>(v) + 0.5) / 32767.5; }

// Serves both kinds of pad: a non-null dinputDevice_ marks a DirectInput pad, and the queries
// branch on that. They answer from what the last successful Update stored and do not touch the
// device themselves.
class Pad final : public Device {
 public:
  // A DirectInput pad.
  Pad(win::API& api, std::unique_ptr<win::DirectInputDevice> device, std::vector<Object> objects, win::Guid guid,
      int axisCount, int buttonCount, int hatCount)
      : api_(api),
        dinputDevice_(std::move(device)),
        dinputObjects_(std::move(objects)),
        dinputGUID_(guid),
        dinputAxes_(static_cast<size_t>(axisCount), 0.0),
        dinputButtons_(static_cast<size_t>(buttonCount), false),
        dinputHats_(static_cast<size_t>(hatCount), HatStateCentered) {}
  // An XInput pad.
  Pad(win::API& api, int xinputIndex) : api_(api), xinputIndex_(xinputIndex) {}

  bool UsesDInput() const { return dinputDevice_ != nullptr; }
  const win::Guid& DInputGUID() const { return dinputGUID_; }
  int XInputIndex() const { return xinputIndex_; }

  base::Result<bool> Update() override { return UsesDInput() ? UpdateDInput() : UpdateXInput(); }

  // The 10 is the length of xinputButtons and has to change with it.
  int ButtonCount() const override { return UsesDInput() ? static_cast<int>(dinputButtons_.size()) : 10; }
  int HatCount() const override { return UsesDInput() ? static_cast<int>(dinputHats_.size()) : 1; }

  bool IsButtonPressed(int i) const override {
    if (UsesDInput()) return i >= 0 && static_cast<size_t>(i) < dinputButtons_.size() && dinputButtons_[size_t(i)];
    return i >= 0 && i < 10 && (xinputState_.Gamepad.wButtons & xinputButtons[i]) != 0;
  }

  double AxisValue(int i) const override {
    if (UsesDInput()) return i >= 0 && static_cast<size_t>(i) < dinputAxes_.size() ? dinputAxes_[size_t(i)] : 0;
    const win::XInputGamepad& g = xinputState_.Gamepad;
    switch (i) {
      case 0: return Normalised(g.sThumbLX);
      // XInput reports up as positive; the sign is turned so that up is negative. A stick pushed
      // fully up, 32767, gives -1.
      case 1: return -Normalised(g.sThumbLY);
      case 2: return Normalised(g.sThumbRX);
      case 3: return -Normalised(g.sThumbRY);
      // A trigger reports 0 to 255: released gives 0 / 127.5 - 1 = -1, fully pulled 255 / 127.5 -
      // 1 = +1.
      case 4: return g.bLeftTrigger / 127.5 - 1;
      case 5: return g.bRightTrigger / 127.5 - 1;
      default: return 0;
    }
  }

  int HatState(int i) const override {
    if (UsesDInput()) return i >= 0 && static_cast<size_t>(i) < dinputHats_.size() ? dinputHats_[size_t(i)] : 0;
    if (i != 0) return HatStateCentered;
    uint16_t b = xinputState_.Gamepad.wButtons;
    // Directions are combined, so up and right held together report both.
    int v = HatStateCentered;
    if (b & XINPUT_GAMEPAD_DPAD_UP) v |= HatStateUp;
    if (b & XINPUT_GAMEPAD_DPAD_RIGHT) v |= HatStateRight;
    if (b & XINPUT_GAMEPAD_DPAD_DOWN) v |= HatStateDown;
    if (b & XINPUT_GAMEPAD_DPAD_LEFT) v |= HatStateLeft;
    return v;
  }

 private:
  // Polls and reads, and when the device turns out not to be acquired, acquires it and tries once
  // more. If the second read finds it still not acquired, the pad counts as gone (false); other
  // failures are errors. The stored axes, buttons and hats change only after a successful read.
  base::Result<bool> UpdateDInput() {
    // Nothing has acquired the device before its first update, so those codes must pass here; the
    // read below meets the same condition and deals with it.
    if (HResult hr = dinputDevice_->Poll(); !Succeeded(hr) && !Ignorable(hr)) {
      return std::unexpected(DirectInputFailure("IDirectInputDevice8::Poll", hr));
    }
    win::JoyState state{};
    if (HResult hr = dinputDevice_->GetDeviceState(state); hr != win::DIOk) {
      if (!Ignorable(hr)) return std::unexpected(DirectInputFailure("IDirectInputDevice8::GetDeviceState", hr));
      // Acquired on first use and again after the input was lost.
      dinputDevice_->Acquire();
      if (HResult poll = dinputDevice_->Poll(); !Succeeded(poll) && !Ignorable(poll)) {
        return std::unexpected(DirectInputFailure("IDirectInputDevice8::Poll", poll));
      }
      state = {};
      // This read also shows whether Acquire worked, whose own result is not looked at.
      if (HResult again = dinputDevice_->GetDeviceState(state); again != win::DIOk) {
        if (Ignorable(again)) return false;
        return std::unexpected(DirectInputFailure("IDirectInputDevice8::GetDeviceState", again));
      }
    }
    // The order must match that of AxisIndex, which supplied the index of each axis object.
    const int32_t axes[6] = {state.lX, state.lY, state.lZ, state.lRx, state.lRy, state.lRz};
    // The counters give the next slot for axes, buttons and hats. They stay in range because
    // OnDevice sizes the three vectors from the counts kept while the same objects were collected.
    size_t ai = 0, bi = 0, hi = 0;
    for (const Object& o : dinputObjects_) {
      switch (o.objectType) {
        case dinputObjectTypeAxis: dinputAxes_[ai++] = Normalised(axes[o.index]); break;
        case dinputObjectTypeSlider: dinputAxes_[ai++] = Normalised(state.rglSlider[o.index]); break;
        case dinputObjectTypeButton:
          // DirectInput sets the top bit of a button's byte while the button is down. The index is
          // tested first, so that one past 31 does not reach the array.
          dinputButtons_[bi++] = o.index < kMaxButtons && (state.rgbButtons[o.index] & 0x80) != 0;
          break;
        case dinputObjectTypePOV: dinputHats_[hi++] = HatFromPOV(state.rgdwPOV[o.index]); break;
      }
    }
    return true;
  }

  // An empty slot is the normal end of an unplugged pad, hence false and not an error. On failure
  // the previous state stays as it was.
  base::Result<bool> UpdateXInput() {
    win::XInputState state{};
    uint32_t code = api_.XInputGetState(static_cast<uint32_t>(xinputIndex_), state);
    if (code == win::ErrorDeviceNotConnected) return false;
    if (code != 0) return base::Fail("gamepad: XInputGetState failed: %w", SystemError(api_, code));
    xinputState_ = state;
    return true;
  }

  // Borrowed from the platform, which owns it and so must outlive its pads.
  win::API& api_;
  std::unique_ptr<win::DirectInputDevice> dinputDevice_;
  // Sorted by type, then index; UpdateDInput fills the vectors below in this order.
  std::vector<Object> dinputObjects_;
  win::Guid dinputGUID_;
  std::vector<double> dinputAxes_;  // axes, then sliders
  std::vector<bool> dinputButtons_;
  std::vector<int> dinputHats_;
  // The XInput slot, 0 to 3; it stays -1 on a DirectInput pad.
  int xinputIndex_ = -1;
  win::XInputState xinputState_{};
};

// The cast is unchecked: the registry given to this platform must hold pads with Pad devices only,
// which is what detection adds.
const Pad& PadOf(const Gamepad& g) { return static_cast<const Pad&>(g.NativeDevice()); }

// Gathers the objects of one device during enumeration, before OnDevice turns them into a Pad. The
// slider, button and hat counts double as the next index of their type.
struct EnumObjectsContext {
  win::DirectInputDevice& device;
  std::vector<Object> objects;
  int axisCount = 0, sliderCount = 0, buttonCount = 0, povCount = 0;
};

// Gives the axis's place in the array that UpdateDInput builds, or nothing for an unknown type,
// which CollectObject then leaves out.
std::optional<int> AxisIndex(const win::Guid& type) {
  const win::Guid* axes[6] = {&win::GUIDXAxis,  &win::GUIDYAxis,  &win::GUIDZAxis,
                              &win::GUIDRxAxis, &win::GUIDRyAxis, &win::GUIDRzAxis};
  for (int i = 0; i < 6; ++i) {
    if (*axes[i] == type) return i;
  }
  return std::nullopt;
}

// Numbers one object and appends it. An object that cannot be used is dropped without failing the
// whole pad, and its count stays as it was, so that counts and list agree.
void CollectObject(EnumObjectsContext& ctx, const win::DeviceObjectInstance& obj) {
  if (obj.DwType & win::DIDFTAxis) {
    // DirectInput lists a slider as an axis too; only the type GUID tells them apart.
    bool slider = obj.GuidType == win::GUIDSlider;
    std::optional<int> index = slider ? std::optional<int>(ctx.sliderCount) : AxisIndex(obj.GuidType);
    if (!index || (slider && ctx.sliderCount >= kMaxSliders)) return;
    // Normalised relies on this range, so an axis that refuses it is left out.
    if (!Succeeded(ctx.device.SetRange(obj.DwType, -32768, 32767))) return;
    if (slider) {
      ctx.objects.push_back({dinputObjectTypeSlider, *index});
      ++ctx.sliderCount;
    } else {
      ctx.objects.push_back({dinputObjectTypeAxis, *index});
      ++ctx.axisCount;
    }
  } else if (obj.DwType & win::DIDFTButton) {
    ctx.objects.push_back({dinputObjectTypeButton, ctx.buttonCount++});
  } else if (obj.DwType & win::DIDFTPOV) {
    if (ctx.povCount >= kMaxPOVs) return;
    ctx.objects.push_back({dinputObjectTypePOV, ctx.povCount++});
  }
}

// Holds the loaded APIs and runs detection. The window hook only raises a flag; the enumeration
// waits for Update, where the registry's lock is held.
class DirectInputPlatform final : public Platform, public win::WindowHook {
 public:
  explicit DirectInputPlatform(std::unique_ptr<win::API> api) : api_(std::move(api)) {}

  // Can be called again after an error: a finished step leaves a flag or a pointer behind and is
  // skipped the next time. A failed detection is the exception, as err_ then answers at once. A
  // library that does not load is no error, but one that lacks an expected function is.
  base::Result<> Init(Registry& registry) override {
    if (err_) return std::unexpected(*err_);
    if (!dinput8_ && api_->LoadSystemLibrary("dinput8.dll")) {
      if (auto r = Proc("dinput8.dll", "DirectInput8Create"); !r) return r;
      dinput8_ = true;
    }
    if (!xinput_) {
      // The first library that loads is taken. If it lacks a function, Init fails instead of
      // trying the next name.
      for (const char* name : {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll", "xinput1_2.dll", "xinput1_1.dll"}) {
        if (!api_->LoadSystemLibrary(name)) continue;
        if (auto r = Proc(name, "XInputGetCapabilities"); !r) return r;
        if (auto r = Proc(name, "XInputGetState"); !r) return r;
        xinput_ = true;
        break;
      }
    }
    if (!dinput8_) return {};
    if (!dinput8API_) {
      auto module = api_->ProcessModuleHandle();
      if (module.Value == 0) return std::unexpected(Win32Failure(*api_, "GetModuleHandleW", "0", module.LastError));
      if (HResult hr = api_->DirectInput8Create(module.Value, dinput8API_); hr != win::DIOk) {
        // Left null, the pointer makes the next Init create the interface again instead of
        // skipping this step.
        dinput8API_.reset();
        return std::unexpected(DirectInputFailure("DirectInput8Create", hr));
      }
    }
    if (auto r = DetectConnection(registry); !r) {
      err_ = r.error();
      return r;
    }
    return {};
  }

  base::Result<> Update(Registry& registry) override {
    if (err_) return std::unexpected(*err_);
    // A nonzero previous procedure marks the hook as installed, so this runs once when it succeeds
    // and again at the next Update when it fails.
    if (origWndProc_ == 0) {
      auto prev = api_->SetWindowProc(nativeWindow_, this);
      if (prev.Value == 0) return std::unexpected(Win32Failure(*api_, "SetWindowLongPtrW", "0", prev.LastError));
      origWndProc_ = prev.Value;
    }
    if (deviceChanged_.load() != 0) {
      if (auto r = DetectConnection(registry); !r) err_ = r.error();
      deviceChanged_.store(0);
    }
    return {};
  }

  void SetNativeWindow(uintptr_t window) override { nativeWindow_ = window; }

  // Several messages before the next Update merge into one detection.
  void OnMessage(uint32_t message) override {
    if (message == win::WMDeviceChange) deviceChanged_.store(1);
  }

 private:
  // Only checks that the library has the function, so that a missing one is reported at loading
  // with both names; the address is not kept.
  base::Result<> Proc(const char* library, const char* name) {
    auto found = api_->GetProcAddress(library, name);
    if (found.Value) return {};
    if (found.LastError == 0) return base::Fail("gamepad: %s has no %s", library, name);
    return base::Fail("gamepad: %s has no %s: %w", library, name, SystemError(*api_, found.LastError));
  }

  // Adds the pads that are not registered yet, DirectInput devices first, then the XInput slots.
  // It removes none: an unplugged pad goes when its own Update returns false or an error.
  base::Result<> DetectConnection(Registry& registry) {
    if (dinput8_) {
      HResult hr = dinput8API_->EnumDevices(win::DI8DevClassGameCtrl, win::DIEDFLAllDevices,
                                            [&](const win::DeviceInstance& d) { return OnDevice(registry, d); });
      if (hr != win::DIOk) return std::unexpected(DirectInputFailure("IDirectInput8::EnumDevices", hr));
      // The callback's bool only says whether to go on, so a failure inside OnDevice arrives
      // through err_.
      if (err_) return std::unexpected(*err_);
    }
    if (!xinput_) return {};
    for (int i = 0; i < 4; ++i) {
      // Detection runs again at every device change, so a slot that already has its pad is passed
      // over to avoid a second entry.
      if (registry.Find([i](const Gamepad& g) { return !PadOf(g).UsesDInput() && PadOf(g).XInputIndex() == i; })) {
        continue;
      }
      win::XInputCapabilities caps;
      uint32_t code = api_->XInputGetCapabilities(static_cast<uint32_t>(i), 0, caps);
      if (code == win::ErrorDeviceNotConnected) continue;
      if (code != 0) return base::Fail("gamepad: XInputGetCapabilities failed: %w", SystemError(*api_, code));
      // Only the subtype varies, so XInput pads of one subtype share a GUID; subtype 1 puts 01
      // behind the fixed digits.
      std::string guid = base::Sprintf("78696e707574%02x000000000000000000", caps.SubType);
      registry.Add(XInputName(caps), guid, std::make_unique<Pad>(*api_, i));
    }
    return {};
  }

  // The capabilities carry no product name, so one is made up from the subtype. The wireless flag
  // counts for subtype 1 only.
  static std::string XInputName(const win::XInputCapabilities& caps) {
    switch (caps.SubType) {
      case 1: return (caps.Flags & win::XInputCapsWireless) ? "Wireless Xbox Controller" : "Xbox Controller";
      case 2: return "XInput Wheel";
      case 3: return "XInput Arcade Stick";
      case 4: return "XInput Flight Stick";
      case 5: return "XInput Dance Pad";
      case 6: return "XInput Guitar";
      case 8: return "XInput Drum Kit";
      default: return "Unknown XInput Device";
    }
  }

  // The device callback of EnumDevices: true to go on.
  bool OnDevice(Registry& registry, const win::DeviceInstance& d) {
    if (err_) return false;
    // Compares the instance GUID, since two pads of the same model share the product GUID.
    if (registry.Find([&](const Gamepad& g) { return PadOf(g).UsesDInput() && PadOf(g).DInputGUID() == d.GuidInstance; })) {
      return true;
    }
    auto xinput = SupportsXInput(d.GuidProduct);
    if (!xinput) {
      err_ = xinput.error();
      return false;
    }
    if (*xinput) return true;  // the XInput half owns it
    std::unique_ptr<win::DirectInputDevice> device;
    if (HResult hr = dinput8API_->CreateDevice(d.GuidInstance, device); hr != win::DIOk) {
      err_ = DirectInputFailure("IDirectInput8::CreateDevice", hr);
      return false;
    }
    EnumObjectsContext ctx{*device, {}};
    if (auto r = SetUp(ctx); !r) {
      err_ = r.error();
      return false;  // `device` is released here
    }
    // Makes the numbering independent of the order in which the device lists its objects: slider,
    // Y, X becomes X, Y, slider, and these are then axes 0, 1 and 2.
    std::stable_sort(ctx.objects.begin(), ctx.objects.end(), [](const Object& a, const Object& b) {
      return a.objectType != b.objectType ? a.objectType < b.objectType : a.index < b.index;
    });
    std::string name = UTF8(d.InstanceName);
    // Axes and sliders share one vector in Pad, hence the sum. The device now belongs to the pad.
    auto pad = std::make_unique<Pad>(*api_, std::move(device), std::move(ctx.objects), d.GuidInstance,
                                     ctx.axisCount + ctx.sliderCount, ctx.buttonCount, ctx.povCount);
    registry.Add(name, DirectInputGUID(d.GuidProduct, name), std::move(pad));
    return true;
  }

  // Prepares the device and collects its objects. It is left unacquired: the axis mode cannot be
  // changed on an acquired device, and the pad's first Update acquires it.
  base::Result<> SetUp(EnumObjectsContext& ctx) {
    win::DirectInputDevice& device = ctx.device;
    if (HResult hr = device.SetDataFormat(); hr != win::DIOk) {
      return std::unexpected(DirectInputFailure("IDirectInputDevice8::SetDataFormat", hr));
    }
    if (HResult hr = device.GetCapabilities(); hr != win::DIOk) {
      return std::unexpected(DirectInputFailure("IDirectInputDevice8::GetCapabilities", hr));
    }
    // UpdateDInput stores positions, so the axes must not report changes since the last read.
    if (HResult hr = device.SetAxisModeAbsolute(); !Succeeded(hr)) {
      return std::unexpected(DirectInputFailure("IDirectInputDevice8::SetProperty", hr));
    }
    HResult hr = device.EnumObjects(win::DIDFTAxis | win::DIDFTButton | win::DIDFTPOV,
                                    [&](const win::DeviceObjectInstance& obj) {
                                      CollectObject(ctx, obj);
                                      // Goes on even when the object was left out.
                                      return true;
                                    });
    if (hr != win::DIOk) return std::unexpected(DirectInputFailure("IDirectInputDevice8::EnumObjects", hr));
    return {};
  }

  // Whether the product is a device that XInput serves: a raw-input HID
  // device with its vendor and product IDs whose name holds "IG_".
  base::Result<bool> SupportsXInput(const win::Guid& product) {
    std::vector<win::RawInputDevice> list;
    // A device plugged in between asking for the count and fetching the
    // list makes the list too short: ask again then.
    for (int attempt = 0;; ++attempt) {
      uint32_t count = 0;
      // Without a list to fill, the call returns 0 on success and puts the number of devices in
      // `count`.
      auto r = api_->GetRawInputDeviceList(nullptr, count);
      if (r.Value == kFailed) return std::unexpected(Win32Failure(*api_, "GetRawInputDeviceList", "-1", r.LastError));
      if (r.Value != 0 || count == 0) return false;
      list.resize(count);
      r = api_->GetRawInputDeviceList(&list, count);
      // Allows eight repeats; a ninth failure in a row falls through to the error below.
      if (r.Value == kFailed && r.LastError == win::ErrorInsufficientBuffer && attempt < 8) continue;
      if (r.Value == kFailed) return std::unexpected(Win32Failure(*api_, "GetRawInputDeviceList", "-1", r.LastError));
      // Fewer devices than counted may have been written; the unused tail is cut off.
      list.resize(std::min<size_t>(list.size(), r.Value));
      break;
    }
    for (const win::RawInputDevice& device : list) {
      if (device.Type != win::RIMTypeHID) continue;
      win::RawHIDInfo info;
      auto got = api_->GetRawInputDeviceHIDInfo(device.Handle, info);
      if (got.Value == kFailed) {
        return std::unexpected(Win32Failure(*api_, "GetRawInputDeviceInfoW", "-1", got.LastError));
      }
      // Data1 holds the product ID in its upper half and the vendor ID in its lower: vendor 0x1234
      // with product 0x5678 compares as 0x56781234.
      if (((info.ProductId << 16) | (info.VendorId & 0xFFFF)) != product.Data1) continue;
      auto name = RawInputDeviceName(device.Handle);
      if (!name) return std::unexpected(name.error());
      // A match without the marker does not end the search, because several HID entries can carry
      // the same IDs.
      if (name->find(u"IG_") != std::u16string::npos) return true;
    }
    return false;
  }

  // The name is asked for its size first, so a long name fits.
  base::Result<std::u16string> RawInputDeviceName(uintptr_t device) {
    uint32_t size = 0;
    auto r = api_->GetRawInputDeviceName(device, nullptr, size);
    if (r.Value == kFailed) return std::unexpected(Win32Failure(*api_, "GetRawInputDeviceInfoW", "-1", r.LastError));
    std::u16string name(size, u'\0');
    r = api_->GetRawInputDeviceName(device, name.data(), size);
    if (r.Value == kFailed) return std::unexpected(Win32Failure(*api_, "GetRawInputDeviceInfoW", "-1", r.LastError));
    // The reported size includes the terminating zero, which must not stay in the string.
    if (size_t zero = name.find(u'\0'); zero != std::u16string::npos) name.resize(zero);
    return name;
  }

  std::unique_ptr<win::API> api_;
  // These two turn true once a library has loaded and its functions were found, so that a repeated
  // Init does not load it again.
  bool dinput8_ = false;
  bool xinput_ = false;
  std::unique_ptr<win::DirectInput> dinput8API_;
  // Nonzero once the window hook is in place.
  uintptr_t origWndProc_ = 0;
  uintptr_t nativeWindow_ = 0;
  // Starts at 0 because Init runs the first detection itself; OnMessage raises it and Update
  // lowers it.
  std::atomic<int32_t> deviceChanged_{0};
  std::optional<base::Error> err_;  // a failed detection's; never cleared
};

}  // namespace

// Builds 32 hex digits in one of two forms. When Data4 ends in PIDVID, Data1 holds the vendor and
// product IDs, and its bytes are written lowest first: 0x56781234 gives
// 03000000341200007856000000000000. Otherwise the first 12 bytes of the name follow 05000000.
std::string DirectInputGUID(const win::Guid& product, const std::string& name) {
  const auto& d4 = product.Data4;
  if (d4[2] == 'P' && d4[3] == 'I' && d4[4] == 'D' && d4[5] == 'V' && d4[6] == 'I' && d4[7] == 'D') {
    uint32_t v = product.Data1;
    return base::Sprintf("03000000%02x%02x0000%02x%02x000000000000", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF,
                         (v >> 24) & 0xFF);
  }
  std::string guid = "05000000";
  for (size_t i = 0; i < 12; ++i) {
    // A shorter name is filled up with 00. Without the cast, a byte above 0x7F could be negative
    // and print as more than two digits.
    guid += base::Sprintf("%02x", i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
  }
  return guid;
}

// The angle comes in hundredths of a degree clockwise from up, and the division rounds down to one
// of eight steps: 9000 to 13499 give 2, right. A centred hat reports 0xFFFFFFFF, whose quotient is
// far above 7 and so gives the centred state.
int HatFromPOV(uint32_t pov) {
  static constexpr int kHats[8] = {HatStateUp, HatStateRightUp, HatStateRight, HatStateRightDown, HatStateDown, HatStateLeftDown, HatStateLeft, HatStateLeftUp};
  uint32_t q = pov / 4500;
  return q < 8 ? kHats[q] : HatStateCentered;
}

std::unique_ptr<Platform> NewDirectInputPlatform(std::unique_ptr<win::API> api) {
  return std::make_unique<DirectInputPlatform>(std::move(api));
}

}  // namespace veskel::gamepad
