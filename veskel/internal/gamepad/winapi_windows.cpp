// The Windows calls of the DirectInput and XInput device layer, bound to
// the system's libraries. dinput8.dll and the XInput library are loaded at
// run time; their entry points are looked up by name.
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>
#include <xinput.h>

#include <bit>
#include <map>
#include <string>

#include "veskel/internal/gamepad/winapi.h"

namespace veskel::gamepad::win {

namespace {

// GetDeviceState lets DirectInput write a DIJOYSTATE straight into a JoyState, so the sizes must
// agree. The field order must agree as well, which this does not check.
static_assert(sizeof(DIJOYSTATE) == sizeof(JoyState));
static_assert(sizeof(GUID) == sizeof(Guid));

Guid FromGUID(const GUID& g) { return std::bit_cast<Guid>(g); }
GUID ToGUID(const Guid& g) { return std::bit_cast<GUID>(g); }

// The joystick data format: 6 axes, 2 sliders, 4 POV hats and 32 buttons
// over DIJOYSTATE, every object optional.
struct JoystickFormat {
  // format points into this array, so a copied JoystickFormat would still refer to the original's
  // objects.
  DIOBJECTDATAFORMAT objects[44];
  DIDATAFORMAT format;
  JoystickFormat() {
    // Without the optional flag, SetDataFormat would fail on a pad that lacks one of the objects.
    // Any-instance leaves the choice of the matching object to DirectInput.
    constexpr DWORD kAny = DIDFT_OPTIONAL | DIDFT_ANYINSTANCE;
    const GUID* axes[6] = {&::GUID_XAxis, &::GUID_YAxis, &::GUID_ZAxis, &::GUID_RxAxis, &::GUID_RyAxis, &::GUID_RzAxis};
    int n = 0;
    // Offsets follow JoyState: axes at 0 to 20, sliders at 24 and 28, hats at 32 to 44, buttons at
    // 48 to 79, which fills the 80 bytes. The entries add up to 6 + 2 + 4 + 32 = 44, the array's
    // length.
    for (int i = 0; i < 6; ++i) objects[n++] = {axes[i], DWORD(4 * i), DIDFT_AXIS | kAny, DIDOI_ASPECTPOSITION};
    for (int i = 0; i < 2; ++i) objects[n++] = {&::GUID_Slider, DWORD(24 + 4 * i), DIDFT_AXIS | kAny, DIDOI_ASPECTPOSITION};
    for (int i = 0; i < 4; ++i) objects[n++] = {&::GUID_POV, DWORD(32 + 4 * i), DIDFT_POV | kAny, 0};
    // A button takes one byte, so its offset steps by 1 where the others step by 4. The null GUID
    // puts no condition on the object's type GUID.
    for (int i = 0; i < 32; ++i) objects[n++] = {nullptr, DWORD(48 + i), DIDFT_BUTTON | kAny, 0};
    format = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_ABSAXIS, sizeof(DIJOYSTATE), 44, objects};
  }
};

const DIDATAFORMAT* JoystickDataFormat() {
  // Built once on first use and never freed, so the returned pointer stays valid until the process
  // ends.
  static const JoystickFormat* f = new JoystickFormat;
  return &f->format;
}

// Takes over the reference that CreateDevice returned, without an AddRef, and gives it back in the
// destructor. Results are cast from the signed HRESULT to the unsigned HResult, so they compare
// equal to constants such as DIErrInputLost.
class SystemDevice final : public DirectInputDevice {
 public:
  explicit SystemDevice(IDirectInputDevice8W* device) : d_(device) {}
  ~SystemDevice() override { d_->Release(); }

  HResult SetDataFormat() override { return HResult(d_->SetDataFormat(JoystickDataFormat())); }

  HResult GetCapabilities() override {
    DIDEVCAPS caps{};
    // DirectInput requires dwSize to be set before the call. The capabilities themselves are
    // dropped; only the result is passed on.
    caps.dwSize = sizeof(caps);
    return HResult(d_->GetCapabilities(&caps));
  }

  HResult SetAxisModeAbsolute() override {
    DIPROPDWORD p{};
    p.diph.dwSize = sizeof(p);
    p.diph.dwHeaderSize = sizeof(p.diph);
    // dwObj has to be 0 when dwHow addresses the whole device.
    p.diph.dwObj = 0;
    p.diph.dwHow = DIPH_DEVICE;
    p.dwData = DIPROPAXISMODE_ABS;
    return HResult(d_->SetProperty(DIPROP_AXISMODE, &p.diph));
  }

  HResult SetRange(uint32_t objectType, int32_t min, int32_t max) override {
    DIPROPRANGE p{};
    p.diph.dwSize = sizeof(p);
    p.diph.dwHeaderSize = sizeof(p.diph);
    // With DIPH_BYID this is the dwType that EnumObjects reported, which holds the instance as
    // well as the kind of object, so one axis is ranged at a time.
    p.diph.dwObj = objectType;
    p.diph.dwHow = DIPH_BYID;
    p.lMin = min;
    p.lMax = max;
    return HResult(d_->SetProperty(DIPROP_RANGE, &p.diph));
  }

  HResult EnumObjects(uint32_t flags, const std::function<bool(const DeviceObjectInstance&)>& callback) override {
    // The callback's address travels as the context pointer and OnObject casts it back to the same
    // const type. A pointer is enough because the enumeration finishes before this call returns.
    return HResult(d_->EnumObjects(&OnObject, const_cast<void*>(static_cast<const void*>(&callback)), flags));
  }

  HResult Acquire() override { return HResult(d_->Acquire()); }
  HResult Poll() override { return HResult(d_->Poll()); }

  HResult GetDeviceState(JoyState& state) override {
    return HResult(d_->GetDeviceState(sizeof(DIJOYSTATE), &state));
  }

 private:
  static BOOL CALLBACK OnObject(LPCDIDEVICEOBJECTINSTANCEW obj, LPVOID ctx) {
    auto& callback = *static_cast<const std::function<bool(const DeviceObjectInstance&)>*>(ctx);
    return callback({FromGUID(obj->guidType), obj->dwType}) ? DIENUM_CONTINUE : DIENUM_STOP;
  }

  IDirectInputDevice8W* d_;
};

class SystemDirectInput final : public DirectInput {
 public:
  explicit SystemDirectInput(IDirectInput8W* di) : di_(di) {}
  // The devices it made hold their own reference to it.
  ~SystemDirectInput() override { di_->Release(); }

  HResult EnumDevices(uint32_t devType, uint32_t flags,
                      const std::function<bool(const DeviceInstance&)>& callback) override {
    return HResult(di_->EnumDevices(devType, &OnDevice, const_cast<void*>(static_cast<const void*>(&callback)), flags));
  }

  HResult CreateDevice(const Guid& instance, std::unique_ptr<DirectInputDevice>& device) override {
    IDirectInputDevice8W* d = nullptr;
    GUID guid = ToGUID(instance);
    HRESULT hr = di_->CreateDevice(guid, &d, nullptr);
    // On failure device is left as it was, so the caller has to look at the result before using
    // it.
    if (SUCCEEDED(hr) && d) device = std::make_unique<SystemDevice>(d);
    return HResult(hr);
  }

 private:
  static BOOL CALLBACK OnDevice(LPCDIDEVICEINSTANCEW d, LPVOID ctx) {
    auto& callback = *static_cast<const std::function<bool(const DeviceInstance&)>*>(ctx);
    DeviceInstance instance{FromGUID(d->guidInstance), FromGUID(d->guidProduct), {}};
    // MAX_PATH is the array's length, so the loop ends even without a terminator. wchar_t has 16
    // bits on Windows, so copying unit by unit keeps surrogate pairs whole.
    for (size_t i = 0; i < MAX_PATH && d->tszInstanceName[i] != 0; ++i) {
      instance.InstanceName += static_cast<char16_t>(d->tszInstanceName[i]);
    }
    return callback(instance) ? DIENUM_CONTINUE : DIENUM_STOP;
  }

  IDirectInput8W* di_;
};

// The one hooked window's previous procedure and the hook in front of it.
WindowHook* theHook = nullptr;
WNDPROC theOrigWndProc = nullptr;

// The hook only observes: it sees the message number, and the window's answer still comes from the
// previous procedure. That one is called through CallWindowProcW because the stored value may be a
// special handle rather than a plain function address.
LRESULT CALLBACK HookedWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (theHook) theHook->OnMessage(msg);
  return CallWindowProcW(theOrigWndProc, hwnd, msg, wParam, lParam);
}

using DirectInput8CreateFn = HRESULT(WINAPI*)(HINSTANCE, DWORD, REFIID, LPVOID*, LPUNKNOWN);
using XInputGetCapabilitiesFn = DWORD(WINAPI*)(DWORD, DWORD, XINPUT_CAPABILITIES*);
using XInputGetStateFn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

// Calls must come in order: LoadSystemLibrary, then GetProcAddress for each entry point, then the
// method that uses it. Those methods call through pointers that are null until their lookup has
// succeeded.
class SystemAPI final : public API {
 public:
  std::string ErrorText(uint32_t code) override {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence
    // the cast of a pointer to a pointer and the LocalFree below. IGNORE_INSERTS is needed because
    // no arguments are supplied for placeholders.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out;
    if (n > 0 && text) {
      // The first call only measures the UTF-8 length. Passing n explicitly keeps a terminator out
      // of the count, so out holds text alone.
      int size = WideCharToMultiByte(CP_UTF8, 0, text, int(n), nullptr, 0, nullptr, nullptr);
      out.resize(size_t(size));
      WideCharToMultiByte(CP_UTF8, 0, text, int(n), out.data(), size, nullptr, nullptr);
      // System messages usually end in a full stop and a line break; trimming lets the text sit
      // inside a longer message. If nothing is left, the numbered fallback is used.
      while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.')) {
        out.pop_back();
      }
    }
    if (text) LocalFree(text);
    if (out.empty()) out = "Windows error " + std::to_string(code);
    return out;
  }

  bool LoadSystemLibrary(const char* name) override {
    HMODULE m = LoadLibraryA(name);
    if (!m) return false;
    modules_[name] = m;
    return true;
  }

  Win32<bool> GetProcAddress(const char* library, const char* proc) override {
    auto it = modules_.find(library);
    if (it == modules_.end()) return {false, ERROR_MOD_NOT_FOUND};
    FARPROC p = ::GetProcAddress(it->second, proc);
    if (!p) return {false, GetLastError()};
    std::string name = proc;
    void* entry = reinterpret_cast<void*>(p);
    if (name == "DirectInput8Create") directInput8Create_ = reinterpret_cast<DirectInput8CreateFn>(entry);
    if (name == "XInputGetCapabilities") xinputGetCapabilities_ = reinterpret_cast<XInputGetCapabilitiesFn>(entry);
    if (name == "XInputGetState") xinputGetState_ = reinterpret_cast<XInputGetStateFn>(entry);
    return {true, 0};
  }

  Win32<uintptr_t> ProcessModuleHandle() override {
    // A successful call need not reset the last error, so it is cleared first; otherwise an older
    // code could be returned beside a good value.
    SetLastError(0);
    HMODULE m = GetModuleHandleW(nullptr);
    return {reinterpret_cast<uintptr_t>(m), GetLastError()};
  }

  HResult DirectInput8Create(uintptr_t instance, std::unique_ptr<DirectInput>& directInput) override {
    void* out = nullptr;
    HRESULT hr = directInput8Create_(reinterpret_cast<HINSTANCE>(instance), 0x0800, IID_IDirectInput8W, &out, nullptr);
    // Ownership of the new interface passes to SystemDirectInput, which releases it.
    if (hr == DI_OK && out) directInput = std::make_unique<SystemDirectInput>(static_cast<IDirectInput8W*>(out));
    return HResult(hr);
  }

  uint32_t XInputGetCapabilities(uint32_t userIndex, uint32_t flags, XInputCapabilities& caps) override {
    XINPUT_CAPABILITIES c{};
    DWORD code = xinputGetCapabilities_(userIndex, flags, &c);
    // caps is overwritten whatever the code, from a structure that started as zeros, so the return
    // code decides whether it means anything.
    caps = {c.Type, c.SubType, c.Flags};
    return code;
  }

  uint32_t XInputGetState(uint32_t userIndex, XInputState& state) override {
    XINPUT_STATE s{};
    DWORD code = xinputGetState_(userIndex, &s);
    state.dwPacketNumber = s.dwPacketNumber;
    state.Gamepad = {s.Gamepad.wButtons,  s.Gamepad.bLeftTrigger, s.Gamepad.bRightTrigger, s.Gamepad.sThumbLX,
                     s.Gamepad.sThumbLY, s.Gamepad.sThumbRX,     s.Gamepad.sThumbRY};
    return code;
  }

  Win32<uint32_t> GetRawInputDeviceList(std::vector<RawInputDevice>* list, uint32_t& count) override {
    SetLastError(0);
    UINT n = count;
    if (!list) {
      UINT r = ::GetRawInputDeviceList(nullptr, &n, sizeof(RAWINPUTDEVICELIST));
      // The last error is read at once, before other work can change it.
      Win32<uint32_t> out{r, GetLastError()};
      count = n;
      return out;
    }
    // The caller's count sets the capacity. If more devices have arrived since it was asked for,
    // the call fails with UINT(-1) and n comes back as the number needed, which count passes on
    // for a retry.
    std::vector<RAWINPUTDEVICELIST> raw(n);
    UINT r = ::GetRawInputDeviceList(raw.data(), &n, sizeof(RAWINPUTDEVICELIST));
    Win32<uint32_t> out{r, GetLastError()};
    count = n;
    list->clear();
    if (r != UINT(-1)) {
      for (UINT i = 0; i < r && i < raw.size(); ++i) {
        list->push_back({reinterpret_cast<uintptr_t>(raw[i].hDevice), raw[i].dwType});
      }
    }
    return out;
  }

  Win32<uint32_t> GetRawInputDeviceHIDInfo(uintptr_t device, RawHIDInfo& info) override {
    RID_DEVICE_INFO rid{};
    // The call needs cbSize filled in beforehand.
    rid.cbSize = sizeof(rid);
    UINT size = sizeof(rid);
    SetLastError(0);
    UINT r = GetRawInputDeviceInfoW(reinterpret_cast<HANDLE>(device), RIDI_DEVICEINFO, &rid, &size);
    Win32<uint32_t> out{r, GetLastError()};
    // The hid fields share a union with the mouse and keyboard data, so the IDs are meaningful
    // only when Type is RIMTypeHID.
    info = {rid.dwType, rid.hid.dwVendorId, rid.hid.dwProductId};
    return out;
  }

  Win32<uint32_t> GetRawInputDeviceName(uintptr_t device, char16_t* buffer, uint32_t& size) override {
    UINT n = size;
    SetLastError(0);
    UINT r = GetRawInputDeviceInfoW(reinterpret_cast<HANDLE>(device), RIDI_DEVICENAME, buffer, &n);
    Win32<uint32_t> out{r, GetLastError()};
    // Written back on every path, so a request with a null buffer learns the size to allocate.
    size = n;
    return out;
  }

  Win32<uintptr_t> SetWindowProc(uintptr_t window, WindowHook* hook) override {
    theHook = hook;
    // SetWindowLongPtrW returns 0 both on failure and when the previous value was 0; clearing the
    // last error first lets the two be told apart.
    SetLastError(0);
    LONG_PTR prev = SetWindowLongPtrW(reinterpret_cast<HWND>(window), GWLP_WNDPROC,
                                      reinterpret_cast<LONG_PTR>(&HookedWndProc));
    Win32<uintptr_t> out{static_cast<uintptr_t>(prev), GetLastError()};
    if (prev) theOrigWndProc = reinterpret_cast<WNDPROC>(prev);
    return out;
  }

 private:
  // Keyed by the exact name given to LoadSystemLibrary, so GetProcAddress must use the same
  // spelling. The handles are not freed here, which keeps the entry points below valid.
  std::map<std::string, HMODULE> modules_;
  DirectInput8CreateFn directInput8Create_ = nullptr;
  XInputGetCapabilitiesFn xinputGetCapabilities_ = nullptr;
  XInputGetStateFn xinputGetState_ = nullptr;
};

}  // namespace

std::unique_ptr<API> NewSystemAPI() { return std::make_unique<SystemAPI>(); }

}  // namespace veskel::gamepad::win
