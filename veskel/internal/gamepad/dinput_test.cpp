// The DirectInput and XInput layer over a scripted Windows API.
#include "veskel/internal/gamepad/dinput.h"

#include <gtest/gtest.h>

#include "veskel/internal/gamepad/gamepad.h"
#include "veskel/internal/gamepad/scripted.h"

namespace veskel::gamepad {
namespace {

using testing::PIDVIDGuid;
using testing::ScriptedDInputDevice;
using testing::ScriptedRawDevice;
using testing::ScriptedWinAPIState;
using testing::ScriptedXInputSlot;

// The tests drive a Registry whose platform talks to a scripted Windows API, so they need no pad.
// A test puts devices, XInput slots and result codes into the shared state, calls Update and reads
// IDs, axes, buttons and hats back from the registry. The first Update sets the layer up and hooks
// the window. Pads added later are found only when DeviceChanged has sent its message through that
// hook and another Update has run. Pad state is also read during Update, so a test changes it
// first and updates afterwards.
constexpr win::HResult E_FAIL = 0x80004005;

// The low byte is the kind of object and the instance number starts at bit 8: an axis with
// instance 1 gets 2 | 0x100 = 0x102.
win::DeviceObjectInstance AxisObject(const win::Guid& type, uint32_t instance) {
  return {type, 2 | instance << 8};  // DIDFT_ABSAXIS
}
win::DeviceObjectInstance ButtonObject(uint32_t instance) { return {{}, 4 | instance << 8}; }  // DIDFT_PSHBUTTON
win::DeviceObjectInstance POVObject(uint32_t instance) { return {win::GUIDPOV, 16 | instance << 8}; }

class DirectInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These mappings supply names that differ from the devices' own: a device called Wireless
    // Controller is expected back as PS4 Controller.
    gamepaddb::Reset(gamepaddb::PlatformWindows);
    ASSERT_TRUE(gamepaddb::Update(gamepaddb::DatabaseText()).has_value());
    ASSERT_TRUE(gamepaddb::Update(gamepaddb::AdditionalGLFWGamepads()).has_value());
    registry.SetNativeWindow(0x10);
  }

  std::shared_ptr<ScriptedDInputDevice> AddDevice(std::u16string name, win::Guid product,
                                                  std::vector<win::DeviceObjectInstance> objects) {
    auto d = std::make_shared<ScriptedDInputDevice>();
    // The list size makes instances differ, 0x1000 for the first and 0x1001 for the second, so two
    // pads of the same product stay two devices.
    d->Instance = {static_cast<uint32_t>(0x1000 + s->Devices.size()), 1, 2, {9}};
    d->Product = product;
    d->Name = std::move(name);
    d->Objects = std::move(objects);
    s->Devices.push_back(d);
    return d;
  }
  // The pad has an X and a Y axis even with no buttons. Buttons and POVs count their instances
  // from 0 separately.
  std::shared_ptr<ScriptedDInputDevice> AddPad(int buttons, int povs = 0) {
    std::vector<win::DeviceObjectInstance> objects = {AxisObject(win::GUIDXAxis, 0), AxisObject(win::GUIDYAxis, 1)};
    for (int i = 0; i < buttons; ++i) objects.push_back(ButtonObject(uint32_t(i)));
    for (int i = 0; i < povs; ++i) objects.push_back(POVObject(uint32_t(i)));
    return AddDevice(u"Pad", {0x77}, objects);
  }
  // A failed ASSERT leaves this helper but not the calling test. The message is evaluated only on
  // failure, when there is an error to read.
  void MustUpdate() {
    auto r = registry.Update();
    ASSERT_TRUE(r.has_value()) << r.error().Message();
  }
  std::string UpdateError() {
    auto r = registry.Update();
    return r ? "" : r.error().Message();
  }
  // Needs an earlier Update that installed the hook; the ASSERT keeps a null hook from being
  // called. The message only notes the change, and detection waits for the next Update.
  void DeviceChanged() {
    ASSERT_NE(s->Hook, nullptr) << "the window procedure is not hooked";
    s->Hook->OnMessage(win::WMDeviceChange);
  }
  std::vector<ID> IDs() const { return registry.AppendGamepadIDs({}); }

  std::shared_ptr<ScriptedWinAPIState> s = std::make_shared<ScriptedWinAPIState>();
  // Must be declared after s, because members are initialised in declaration order and this
  // initialiser copies s.
  Registry registry{NewDirectInputPlatform(std::make_unique<testing::ScriptedWinAPI>(s))};
};

TEST_F(DirectInputTest, AnXboxPadIsRegisteredOnceThroughXInput) {
  s->Slots[0].Caps = {1, 1, 0};
  auto di = AddDevice(u"Controller (XBOX 360 For Windows)", PIDVIDGuid(0x045E, 0x028E), {ButtonObject(0)});
  // The IG_ in the raw input name marks an XInput device. Its vendor and product match the
  // DirectInput device above, which is therefore left to the XInput half.
  s->RawDevices.push_back({0x51, win::RIMTypeHID, 0x045E, 0x028E, u"\\\\?\\HID#VID_045E&PID_028E&IG_00#7&1"});
  MustUpdate();
  ASSERT_EQ(IDs(), std::vector<ID>{0});
  EXPECT_EQ(registry.Get(0)->SDLID(), "78696e70757401000000000000000000");
  EXPECT_EQ(registry.Get(0)->Name(), "XInput Gamepad (GLFW)");
  EXPECT_EQ(registry.Get(0)->ButtonCount(), 10);
  EXPECT_EQ(di->Released, 0);
  EXPECT_TRUE(di->Results["CreateDevice"].empty());
}

TEST_F(DirectInputTest, XInputNamesAndGUIDsComeFromTheSubtype) {
  s->Slots[1].Caps = {1, 7, 0};
  s->Slots[3].Caps = {1, 2, 0};
  MustUpdate();
  // IDs follow the order of registration, not the slot number: slot 1 becomes 0 and slot 3 becomes
  // 1.
  ASSERT_EQ(IDs(), (std::vector<ID>{0, 1}));
  EXPECT_EQ(registry.Get(0)->SDLID(), "78696e70757407000000000000000000");
  EXPECT_EQ(registry.Get(0)->Name(), "Unknown XInput Device");
  EXPECT_EQ(registry.Get(1)->Name(), "XInput Wheel (GLFW)");
}

TEST_F(DirectInputTest, GUIDsFromVendorAndProductOrFromTheName) {
  AddDevice(u"Wireless Controller", PIDVIDGuid(0x054C, 0x05C4), {ButtonObject(0)});
  AddDevice(u"Pad", {0x12345678}, {ButtonObject(0)});
  MustUpdate();
  ASSERT_EQ(IDs(), (std::vector<ID>{0, 1}));
  // Vendor 0x054C is written low byte first as 4c05 and product 0x05C4 as c405, each followed by
  // two zero bytes.
  EXPECT_EQ(registry.Get(0)->SDLID(), "030000004c050000c405000000000000");
  EXPECT_EQ(registry.Get(0)->Name(), "PS4 Controller");
  EXPECT_TRUE(registry.Get(0)->IsStandardLayoutAvailable());
  EXPECT_EQ(registry.Get(1)->SDLID(), "05000000506164000000000000000000");
  EXPECT_EQ(registry.Get(1)->Name(), "Pad");

  EXPECT_EQ(DirectInputGUID({}, "A name longer than twelve"), "0500000041206e616d65206c6f6e6765");
  // The limit of 12 counts bytes, not characters: these three characters take five bytes, and
  // zeros fill the rest.
  EXPECT_EQ(DirectInputGUID({}, "\xc3\xa9t\xc3\xa9"), "05000000c3a974c3a900000000000000");
}

TEST_F(DirectInputTest, AxesAndTriggersReachTheirEnds) {
  auto d = AddDevice(u"Stick", {1}, {AxisObject(win::GUIDXAxis, 0), AxisObject(win::GUIDYAxis, 1),
                                     AxisObject(win::GUIDSlider, 2), ButtonObject(0)});
  s->Slots[0].Caps = {1, 1, 0};
  MustUpdate();
  ASSERT_EQ(IDs(), (std::vector<ID>{0, 1}));
  d->State.lX = -32768;
  d->State.lY = 0;
  d->State.rglSlider[0] = 32767;
  d->State.rgbButtons[0] = 0x80;
  auto& xi = s->Slots[0].State.Gamepad;
  xi = {0x1000 | 0x0001 | 0x0004, 0, 255, 32767, 32767, -32768, -32768};
  MustUpdate();
  auto stick = registry.Get(0), x = registry.Get(1);
  EXPECT_EQ(stick->Axis(0), -1.0);
  // The result fits (value + 0.5) / 32767.5, which maps the uneven range exactly to its ends:
  // -32768 gives -1 and 32767 gives 1, while 0 lands just above the middle.
  EXPECT_EQ(stick->Axis(1), 0.5 / 32767.5);
  EXPECT_EQ(stick->Axis(2), 1.0);
  EXPECT_EQ(stick->Axis(3), 0.0) << "no such axis";
  EXPECT_TRUE(stick->Button(0));
  EXPECT_EQ(d->RangedObjects.size(), 3u);

  EXPECT_EQ(x->Axis(0), 1.0);
  EXPECT_EQ(x->Axis(1), -1.0) << "up is negative";
  EXPECT_EQ(x->Axis(2), -1.0);
  EXPECT_EQ(x->Axis(3), 1.0);
  EXPECT_EQ(x->Axis(4), -1.0) << "released trigger";
  EXPECT_EQ(x->Axis(5), 1.0) << "trigger fully pressed";
  EXPECT_EQ(x->Axis(6), 0.0);
  EXPECT_TRUE(x->Button(0));
  EXPECT_FALSE(x->Button(1));
  EXPECT_EQ(x->Hat(0), HatStateLeftUp);
  EXPECT_FALSE(x->IsStandardButtonPressed(gamepaddb::StandardButtonFrontBottomLeft));
  EXPECT_TRUE(x->IsStandardButtonPressed(gamepaddb::StandardButtonFrontBottomRight));
}

TEST_F(DirectInputTest, POVDirections) {
  auto d = AddPad(0, 4);
  MustUpdate();
  // 4500 is 45 degrees, 35999 lies just below a full turn and still belongs to the last eighth,
  // and 0xFFFFFFFF is DirectInput's value for a centred POV.
  uint32_t povs[4] = {4500, 35999, 0xFFFFFFFF, 18000};
  std::copy(std::begin(povs), std::end(povs), d->State.rgdwPOV);
  MustUpdate();
  auto pad = registry.Get(0);
  EXPECT_EQ(pad->Hat(0), HatStateRightUp);
  EXPECT_EQ(pad->Hat(1), HatStateLeftUp);
  EXPECT_EQ(pad->Hat(2), HatStateCentered);
  EXPECT_EQ(pad->Hat(3), HatStateDown);
  EXPECT_EQ(HatFromPOV(0), HatStateUp);
  EXPECT_EQ(HatFromPOV(36000), HatStateCentered);
}

TEST_F(DirectInputTest, ObjectsAreSortedAndWhatTheStateCannotHoldIsLeftOut) {
  win::Guid unknown = {0x55728220};
  // The objects come mixed, so the axis order checked below has to come from sorting. The unknown
  // axis type, the third slider and the fifth POV get no number.
  auto d = AddDevice(u"Odd", {1},
                     {ButtonObject(0), AxisObject(win::GUIDRyAxis, 0), POVObject(0), AxisObject(win::GUIDXAxis, 1),
                      AxisObject(win::GUIDSlider, 2), AxisObject(unknown, 3), AxisObject(win::GUIDSlider, 4),
                      AxisObject(win::GUIDSlider, 5), POVObject(1), POVObject(2), POVObject(3), POVObject(4),
                      ButtonObject(1)});
  MustUpdate();
  auto pad = registry.Get(0);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->ButtonCount(), 2);
  EXPECT_EQ(pad->HatCount(), 4) << "a fifth POV has no place in the state";
  d->State.lX = 32767;
  d->State.lRy = -32768;
  d->State.rglSlider[0] = 32767;
  d->State.rglSlider[1] = -32768;
  d->State.rgdwPOV[3] = 9000;
  d->State.rgbButtons[1] = 0x80;
  MustUpdate();
  EXPECT_EQ(pad->Axis(0), 1.0) << "X comes first";
  EXPECT_EQ(pad->Axis(1), -1.0) << "then Ry";
  EXPECT_EQ(pad->Axis(2), 1.0) << "then the sliders";
  EXPECT_EQ(pad->Axis(3), -1.0);
  EXPECT_EQ(pad->Axis(4), 0.0) << "a third slider has no place in the state";
  EXPECT_EQ(pad->Hat(3), HatStateRight);
  EXPECT_FALSE(pad->Button(0));
  EXPECT_TRUE(pad->Button(1));
}

TEST_F(DirectInputTest, AnAxisWhoseRangeCannotBeSetIsSkipped) {
  auto d = AddPad(1);
  // The list holds one result per call: the first SetRange, for X, fails and the second, for Y,
  // succeeds.
  d->Results["SetRange"] = {E_FAIL};
  MustUpdate();
  d->State.lX = 32767;
  d->State.lY = 32767;
  MustUpdate();
  auto pad = registry.Get(0);
  EXPECT_EQ(pad->Axis(0), 1.0) << "Y took X's place";
  EXPECT_EQ(pad->Axis(1), 0.0);
}

TEST_F(DirectInputTest, TwoDeviceChangesCauseOneDetection) {
  MustUpdate();
  EXPECT_EQ(s->EnumDevicesCalls, 1);
  EXPECT_EQ(s->HookedWindow, 0x10u);
  AddPad(4);
  MustUpdate();
  EXPECT_EQ(IDs(), std::vector<ID>{}) << "nothing tells of the new device yet";
  s->Hook->OnMessage(15);  // WM_PAINT
  MustUpdate();
  EXPECT_EQ(s->EnumDevicesCalls, 1);
  DeviceChanged();
  // Two messages before one Update are merged, so the count goes from 1 to 2 and not to 3.
  DeviceChanged();
  MustUpdate();
  EXPECT_EQ(s->EnumDevicesCalls, 2);
  EXPECT_EQ(IDs(), std::vector<ID>{0});
  MustUpdate();
  EXPECT_EQ(s->EnumDevicesCalls, 2);
  DeviceChanged();
  MustUpdate();
  EXPECT_EQ(IDs(), std::vector<ID>{0}) << "a registered device is not added twice";
}

TEST_F(DirectInputTest, UnpluggedPadsGoInTheNextUpdate) {
  auto lost = AddPad(2);
  auto failing = AddPad(2);
  s->Slots[2].Caps = {1, 1, 0};
  MustUpdate();
  MustUpdate();
  ASSERT_EQ(IDs(), (std::vector<ID>{0, 1, 2}));
  lost->Gone = true;
  MustUpdate();
  // The remaining pads keep their IDs; none moves down to fill 0.
  EXPECT_EQ(IDs(), (std::vector<ID>{1, 2}));
  EXPECT_EQ(lost->Released, 1);

  failing->Results["GetDeviceState"] = {E_FAIL};
  // Unlike a device that is gone, this failure is returned as an error, and the pad is dropped all
  // the same. The number is E_FAIL, 0x80004005, in decimal.
  EXPECT_EQ(UpdateError(), "gamepad: IDirectInputDevice8::GetDeviceState failed: DirectInput error: HRESULT(2147500037)");
  EXPECT_EQ(IDs(), std::vector<ID>{2});

  s->Slots.erase(2);
  MustUpdate();
  EXPECT_EQ(IDs(), std::vector<ID>{});

  s->Devices.clear();
  s->Slots[2].Caps = {1, 1, 0};
  // The capabilities still succeed, so detection accepts the pad. Its state read then fails, and
  // the pad is gone after the same Update.
  s->Slots[2].StateCode = 5;
  DeviceChanged();
  EXPECT_EQ(UpdateError(), "gamepad: XInputGetState failed: system error 5");
  EXPECT_EQ(IDs(), std::vector<ID>{});
}

TEST_F(DirectInputTest, InputLostOnceIsReacquired) {
  auto d = AddPad(1);
  MustUpdate();
  // Only one read fails, so the read after the reacquire, in the same Update, delivers the pressed
  // button.
  d->Results["GetDeviceState"] = {win::DIErrInputLost};
  d->State.rgbButtons[0] = 0x80;
  MustUpdate();
  ASSERT_EQ(IDs(), std::vector<ID>{0});
  EXPECT_TRUE(registry.Get(0)->Button(0));
}

TEST_F(DirectInputTest, ADeviceWith33ButtonsIsCreatedThenDroppedInTheSameUpdate) {
  auto d = AddPad(33);
  MustUpdate();
  EXPECT_EQ(IDs(), std::vector<ID>{});
  EXPECT_EQ(d->Released, 1);
  DeviceChanged();
  MustUpdate();
  EXPECT_EQ(IDs(), std::vector<ID>{}) << "found again and dropped again";
}

TEST_F(DirectInputTest, ADetectionErrorStopsAllGamepadWork) {
  auto d = AddPad(2);
  MustUpdate();
  d->State.rgbButtons[0] = 0x80;
  MustUpdate();
  s->EnumDevicesResult = E_FAIL;
  DeviceChanged();
  // This Update still returns success and the next one returns the error, whereas an error in the
  // first detection is returned at once.
  MustUpdate();  // the detection fails and keeps its error
  const std::string kError = "gamepad: IDirectInput8::EnumDevices failed: DirectInput error: HRESULT(2147500037)";
  // From here the script works again, with a button released and a new pad, yet none of it reaches
  // the registry.
  d->State.rgbButtons[0] = 0;
  s->EnumDevicesResult = win::DIOk;
  AddPad(1);
  for (int i = 0; i < 2; ++i) {
    DeviceChanged();
    EXPECT_EQ(UpdateError(), kError);
  }
  EXPECT_EQ(IDs(), std::vector<ID>{0});
  EXPECT_TRUE(registry.Get(0)->Button(0)) << "pads keep their last state";
  EXPECT_EQ(s->EnumDevicesCalls, 2);
}

TEST_F(DirectInputTest, SetUpFailuresReleaseTheDeviceAndStopDetection) {
  struct Case {
    std::string method, error;
  } cases[] = {
      {"SetDataFormat", "gamepad: IDirectInputDevice8::SetDataFormat failed: DirectInput error: HRESULT(2147500037)"},
      {"GetCapabilities", "gamepad: IDirectInputDevice8::GetCapabilities failed: DirectInput error: HRESULT(2147500037)"},
      {"SetAxisModeAbsolute", "gamepad: IDirectInputDevice8::SetProperty failed: DirectInput error: HRESULT(2147500037)"},
      {"EnumObjects", "gamepad: IDirectInputDevice8::EnumObjects failed: DirectInput error: HRESULT(2147500037)"},
      {"CreateDevice", "gamepad: IDirectInput8::CreateDevice failed: DirectInput error: HRESULT(2147500037)"},
  };
  for (const Case& c : cases) {
    auto state = std::make_shared<ScriptedWinAPIState>();
    Registry r(NewDirectInputPlatform(std::make_unique<testing::ScriptedWinAPI>(state)));
    auto d = std::make_shared<ScriptedDInputDevice>();
    d->Results[c.method] = {E_FAIL};
    d->Objects = {ButtonObject(0)};
    // The second device is a copy that gets another instance and no scripted failure, so it would
    // be registered if the enumeration went on past the first.
    state->Devices = {d, std::make_shared<ScriptedDInputDevice>(*d)};
    state->Devices[1]->Instance = {2};
    state->Devices[1]->Results.clear();
    auto first = r.Update();
    ASSERT_FALSE(first.has_value()) << c.method;
    EXPECT_EQ(first.error().Message(), c.error);
    // A failed CreateDevice leaves no device to release; after the other failures it is released
    // exactly once.
    EXPECT_EQ(d->Released, c.method == "CreateDevice" ? 0 : 1) << c.method;
    auto again = r.Update();
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().Message(), c.error) << "a repeated initialisation keeps the error";
    EXPECT_EQ(r.AppendGamepadIDs({}), std::vector<ID>{}) << "the enumeration stopped at the failure";
    EXPECT_EQ(state->EnumDevicesCalls, 1);
  }
}

TEST_F(DirectInputTest, XInputCapabilityErrorsFailDetection) {
  // Slots that are not connected are passed over, as 0, 2 and 3 are here, but code 5 fails
  // detection, and the second Update returns the kept error.
  s->Slots[1].CapsCode = 5;
  EXPECT_EQ(UpdateError(), "gamepad: XInputGetCapabilities failed: system error 5");
  EXPECT_EQ(UpdateError(), "gamepad: XInputGetCapabilities failed: system error 5");
}

TEST_F(DirectInputTest, ALongRawInputNameStillTellsAnXInputDevice) {
  // The mark IG_ stands after 300 other characters, so it is found only when the name is read to
  // its end.
  std::u16string name(300, u'x');
  name += u"IG_01";
  AddDevice(u"Long", PIDVIDGuid(0x045E, 0x02FF), {ButtonObject(0)});
  s->RawDevices.push_back({0x60, 1, 0, 0, u"keyboard"});
  s->RawDevices.push_back({0x61, win::RIMTypeHID, 0x045E, 0x02FF, name});
  MustUpdate();
  EXPECT_EQ(IDs(), std::vector<ID>{});
}

TEST_F(DirectInputTest, ADeviceArrivingWhileTheRawInputListIsReadIsNoError) {
  AddDevice(u"Controller", PIDVIDGuid(0x045E, 0x028E), {ButtonObject(0)});
  s->RawDevices.push_back({0x60, 1, 0, 0, u"keyboard"});
  // This device joins while the list is being read, so a count taken before is too small and the
  // list has to be read again.
  s->RawDeviceArriving =
      ScriptedRawDevice{0x61, win::RIMTypeHID, 0x045E, 0x028E, u"\\\\?\\HID#VID_045E&PID_028E&IG_00"};
  MustUpdate();
  EXPECT_EQ(IDs(), std::vector<ID>{}) << "the XInput half owns it";
}

TEST_F(DirectInputTest, AFailedHookIsRetried) {
  s->WindowProcError = 5;
  // A failed hook is not kept like a detection error: the next Update tries again.
  EXPECT_EQ(UpdateError(), "gamepad: SetWindowLongPtrW failed: system error 5");
  s->WindowProcError = 0;
  MustUpdate();
  EXPECT_NE(s->Hook, nullptr);
}

TEST_F(DirectInputTest, WithoutDirectInputXInputPadsWaitForADeviceChange) {
  s->Libraries = {"xinput1_3.dll", "xinput1_1.dll"};
  s->Slots[0].Caps = {1, 1, 0};
  MustUpdate();
  EXPECT_EQ(IDs(), std::vector<ID>{});
  // Without dinput8.dll the first Update does not look at the XInput slots; the one after a device
  // change does, through the XInput library alone.
  EXPECT_EQ(s->XInputCapabilitiesCalls, 0);
  DeviceChanged();
  MustUpdate();
  EXPECT_EQ(IDs(), std::vector<ID>{0});
  EXPECT_EQ(s->EnumDevicesCalls, 0);
}

TEST_F(DirectInputTest, WithoutAnyLibraryThereAreNoPadsAndNoErrors) {
  s->Libraries = {};
  s->Slots[0].Caps = {1, 1, 0};
  AddPad(2);
  MustUpdate();
  DeviceChanged();
  MustUpdate();
  EXPECT_EQ(IDs(), std::vector<ID>{});
}

}  // namespace
}  // namespace veskel::gamepad
