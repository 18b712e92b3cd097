// The input state's tick update and its queries.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/current.h"
#include "base/fatal.h"
#include "internal/input/input.h"

namespace input {
namespace {

// Ticks a tilted stick is counted without giving a direction; the fourth such tick gives the first
// one.
constexpr int64_t MaxAxesDelay = 3;
// Set anew at every right press of the sequence. The countdown runs before the button check, so
// the next press must come at most 119 updates later: at the 120th the sequence has already gone
// back to its start.
constexpr int64_t TestPanicWindow = 120;
// Pressed one after another in this order, these buttons stop the program through UpdateTestPanic.
constexpr std::array<StandardGamepadButton, 16> TestPanicGamepadButtons = {
    StandardGamepadButtonRightRight, StandardGamepadButtonRightBottom, StandardGamepadButtonRightTop,
    StandardGamepadButtonRightBottom, StandardGamepadButtonRightRight, StandardGamepadButtonRightLeft,
    StandardGamepadButtonRightBottom, StandardGamepadButtonRightTop, StandardGamepadButtonRightBottom,
    StandardGamepadButtonRightRight, StandardGamepadButtonRightTop, StandardGamepadButtonRightLeft,
    StandardGamepadButtonRightRight, StandardGamepadButtonRightBottom, StandardGamepadButtonRightLeft,
    StandardGamepadButtonRightTop};

// The keys whose holding makes the keyboard the last device.
constexpr std::array<Key, 9> DeviceKeys = {KeyArrowUp, KeyArrowDown, KeyArrowLeft, KeyArrowRight, KeyEnter,
                                           KeySpace,   KeyZ,         KeyX,         KeyEscape};

// A position in this table is also used as a KeyDir value, to index the duration arrays and in
// PressedKeyDirs, so the order must match that enum.
constexpr std::array<KeyType, 4> DirKeyTypes = {KeyTypeUp, KeyTypeRight, KeyTypeDown, KeyTypeLeft};

// Ticks 1, 30, 36, 42, ...
bool Repeats(int64_t n) { return n == 1 || (n >= 30 && (n - 30) % 6 == 0); }

// A coordinate divided by a scale, truncated toward zero; 0 when the
// quotient is no number or beyond the integers.
int64_t Scaled(int64_t v, double scale) {
  const double q = std::trunc(static_cast<double>(v) / scale);
  // Written as a negation so that NaN, as from 0 / 0, fails the test too. The bounds lie just
  // inside the int64_t range, because casting a double beyond it is undefined; 5 / 0 is infinite
  // and gives 0.
  if (!(q > -9.2e18 && q < 9.2e18)) return 0;
  return static_cast<int64_t>(q);
}

int DirIndex(KeyType keyType) {
  for (int d = 0; d < 4; d++) {
    if (DirKeyTypes[d] == keyType) return d;
  }
  return -1;
}

}  // namespace

std::pair<double, double> State::Wheel() const { return devices_->Wheel(); }

// Each call counts as one tick, so a second call within a tick would age every press twice. The
// previous press count has to be copied before UpdatePointer changes it.
void State::Update(double scaleX, double scaleY) {
  prevPressCount_ = pressCount_;
  UpdatePointer(scaleX, scaleY);
  UpdateBackButton();
  UpdateLastDevice();
  UpdateDirections();
  UpdateTestPanic();
}

// The left mouse button goes before touches, and of several touches only the first is followed.
// Going straight from one to the other continues the same press count. On release only the count
// is cleared: the position stays where the last press left it.
void State::UpdatePointer(double scaleX, double scaleY) {
  if (devices_->IsMouseButtonPressed(MouseButtonLeft)) {
    pressCount_++;
    auto [cx, cy] = devices_->CursorPosition();
    x_ = Scaled(cx, scaleX);
    y_ = Scaled(cy, scaleY);
    return;
  }
  if (std::vector<TouchID> touches = devices_->TouchIDs(); !touches.empty()) {
    pressCount_++;
    auto [tx, ty] = devices_->TouchPosition(touches.front());
    x_ = Scaled(tx, scaleX);
    y_ = Scaled(ty, scaleY);
    return;
  }
  pressCount_ = 0;
}

// The pressed flag is used up here, so it must be set again before each update for the button to
// count as held. Set before two updates and not before the third, it gives counts 1, 2, 0, with
// the release reported in the third alone.
void State::UpdateBackButton() {
  backButtonReleased_ = false;
  if (backButtonPressed_) {
    backPressCount_++;
  } else {
    backButtonReleased_ = backPressCount_ > 0;
    backPressCount_ = 0;
  }
  backButtonPressed_ = false;
}

void State::UpdateLastDevice() {
  auto [cx, cy] = devices_->CursorPosition();
  // A reading in another screen is not compared with the last one: the
  // cursor starts afresh, as at the first reading.
  if (cursorScreen_ != lastCursorScreen_) {
    lastCursorX_ = lastCursorY_ = 0;
    lastCursorScreen_ = cursorScreen_;
  }
  // Zero stands for no reading yet: taking over the current coordinate keeps the first reading
  // from looking like a cursor move.
  if (lastCursorX_ == 0) lastCursorX_ = cx;
  if (lastCursorY_ == 0) lastCursorY_ = cy;

  // Looks only at the active pad, and only if it has the standard layout. An axis must pass half
  // its travel, so slight stick drift does not make the gamepad the last device.
  auto gamepadUsed = [&] {
    std::optional<GamepadID> id = ActiveGamepadID();
    if (!id || !devices_->IsStandardGamepadLayoutAvailable(*id)) return false;
    for (int a = 0; a < StandardGamepadAxisCount; a++) {
      if (std::abs(devices_->StandardGamepadAxisValue(*id, static_cast<StandardGamepadAxis>(a))) > 0.5) return true;
    }
    for (int b = 0; b < StandardGamepadButtonCount; b++) {
      if (devices_->IsStandardGamepadButtonPressed(*id, static_cast<StandardGamepadButton>(b))) return true;
    }
    return false;
  };
  const bool keyboard = std::any_of(DeviceKeys.begin(), DeviceKeys.end(),
                                    [&](Key k) { return devices_->IsKeyPressed(k); });
  // The order is the priority when several devices are used in one tick. Touch and mouse leave
  // lastKeyDevice_ alone, so LastKeyDevice still names the keyboard or gamepad used before them.
  if (keyboard) {
    lastDevice_ = lastKeyDevice_ = DeviceKeyboard;
  } else if (gamepadUsed()) {
    lastDevice_ = lastKeyDevice_ = DeviceGamepad;
  } else if (!devices_->TouchIDs().empty()) {
    lastDevice_ = DeviceTouch;
  } else if (((cx != lastCursorX_ || cy != lastCursorY_) && lastDevice_ != DeviceMouse) ||
             devices_->IsMouseButtonPressed(MouseButtonLeft) || devices_->IsMouseButtonPressed(MouseButtonRight) ||
             devices_->IsMouseButtonPressed(MouseButtonMiddle)) {
    lastDevice_ = DeviceMouse;
  }
  lastCursorX_ = cx;
  lastCursorY_ = cy;
}

// Takes the longest press among the keys and pad buttons of each direction. A direction counts
// from its second tick, or from its first if one across it is already past its first. With up
// pressed one tick before right, the first tick gives nothing (u = 1) and the second gives up and
// right together (u = 2, r = 1). Up wins over down and left over right, so opposites are never
// both set.
std::array<bool, 4> State::HeldDirections() {
  std::optional<GamepadID> pad = ActiveGamepadID();
  std::array<int64_t, 4> held{};
  for (int d = 0; d < 4; d++) {
    for (Key k : KeyTypeToKeys(DirKeyTypes[d])) held[d] = std::max(held[d], devices_->KeyPressDuration(k));
    if (pad) {
      for (StandardGamepadButton b : KeyTypeToStandardGamepadButtons(DirKeyTypes[d], GamepadStyleBottomAction)) {
        held[d] = std::max(held[d], devices_->StandardGamepadButtonPressDuration(*pad, b));
      }
    }
  }
  const int64_t u = held[KeyDirUp], r = held[KeyDirRight], d = held[KeyDirDown], l = held[KeyDirLeft];
  std::array<bool, 4> dirs{};
  if (u > 1 || (u > 0 && (l > 1 || r > 1))) {
    dirs[KeyDirUp] = true;
  } else if (d > 1 || (d > 0 && (l > 1 || r > 1))) {
    dirs[KeyDirDown] = true;
  }
  if (l > 1 || (l > 0 && (u > 1 || d > 1))) {
    dirs[KeyDirLeft] = true;
  } else if (r > 1 || (r > 0 && (u > 1 || d > 1))) {
    dirs[KeyDirRight] = true;
  }
  return dirs;
}

std::array<bool, 4> State::StickDirections() {
  std::array<bool, 4> dirs{};
  std::optional<GamepadID> pad = ActiveGamepadID();
  const double h = pad ? devices_->StandardGamepadAxisValue(*pad, StandardGamepadAxisLeftStickHorizontal) : 0;
  const double v = pad ? devices_->StandardGamepadAxisValue(*pad, StandardGamepadAxisLeftStickVertical) : 0;
  // Both axes below half travel count as centred, and so does NaN, which fails every comparison.
  // Centring restarts the delay.
  if (!(std::abs(h) >= 0.5 || std::abs(v) >= 0.5)) {
    axesDelay_ = 0;
    return dirs;
  }
  if (axesDelay_ < MaxAxesDelay) {
    axesDelay_++;
    return dirs;
  }
  constexpr double pi = std::numbers::pi;
  // The circle is cut into eight sectors of 45 degrees centred on the directions, with positive v
  // pointing down. A stick at h = 0.5, v = 0.5 has the angle pi / 4, between pi / 8 and 3 * pi /
  // 8, and gives right and down. The angle jumps between -pi and pi at the left, so left takes
  // both the first and the last branch.
  const double a = std::atan2(v, h);
  if (a < -7 * pi / 8) {
    dirs[KeyDirLeft] = true;
  } else if (a < -5 * pi / 8) {
    dirs[KeyDirLeft] = dirs[KeyDirUp] = true;
  } else if (a < -3 * pi / 8) {
    dirs[KeyDirUp] = true;
  } else if (a < -pi / 8) {
    dirs[KeyDirRight] = dirs[KeyDirUp] = true;
  } else if (a < pi / 8) {
    dirs[KeyDirRight] = true;
  } else if (a < 3 * pi / 8) {
    dirs[KeyDirRight] = dirs[KeyDirDown] = true;
  } else if (a < 5 * pi / 8) {
    dirs[KeyDirDown] = true;
  } else if (a < 7 * pi / 8) {
    dirs[KeyDirLeft] = dirs[KeyDirDown] = true;
  } else {
    dirs[KeyDirLeft] = true;
  }
  return dirs;
}

// The stick is asked only when no key or button gives a direction, so its delay stands still
// meanwhile. The old durations are copied before the new ones are counted, because a release is a
// duration of 0 after one above 0.
void State::UpdateDirections() {
  std::array<bool, 4> dirs = HeldDirections();
  if (std::none_of(dirs.begin(), dirs.end(), [](bool b) { return b; })) dirs = StickDirections();
  dirPrevDuration_ = dirDuration_;
  for (int d = 0; d < 4; d++) dirDuration_[d] = dirs[d] ? dirDuration_[d] + 1 : 0;
}

void State::UpdateTestPanic() {
  // The countdown comes before the gamepad check, so the time also runs out while no pad is
  // connected.
  if (testPanicWindowTime_ > 0) {
    testPanicWindowTime_--;
    if (testPanicWindowTime_ == 0) testPanicIndex_ = 0;
  }
  std::optional<GamepadID> pad = ActiveGamepadID();
  if (!pad) return;
  // A wrong button is passed over without restarting the sequence. Only a duration of exactly 1
  // counts, so one long press cannot serve for two steps.
  if (devices_->StandardGamepadButtonPressDuration(*pad, TestPanicGamepadButtons[testPanicIndex_]) != 1) return;
  testPanicIndex_++;
  // The stop at the sixteenth press also keeps the index from being used past the end of the
  // table.
  if (testPanicIndex_ == static_cast<int64_t>(TestPanicGamepadButtons.size())) base::Fatal("test panic");
  testPanicWindowTime_ = TestPanicWindow;
}

// Holding KeyAlt silences the keyboard for all queries but Released, and leaves the gamepad
// buttons alone. Any one key or button of the type is enough for a yes.
bool State::KeysAnswer(KeyType keyType, Query query) {
  const bool alt = devices_->IsKeyPressed(KeyAlt);
  for (Key k : KeyTypeToKeys(keyType)) {
    switch (query) {
      case Query::Triggered:
        if (!alt && devices_->KeyPressDuration(k) == 1) return true;
        break;
      case Query::Pressed:
        if (!alt && devices_->IsKeyPressed(k)) return true;
        break;
      case Query::Repeating:
        if (!alt && Repeats(devices_->KeyPressDuration(k))) return true;
        break;
      case Query::Released:
        if (devices_->IsKeyJustReleased(k)) return true;
        break;
    }
  }
  std::optional<GamepadID> pad = ActiveGamepadID();
  if (pad) {
    for (StandardGamepadButton b : KeyTypeToStandardGamepadButtons(keyType, CurrentGamepadStyle())) {
      const int64_t n = devices_->StandardGamepadButtonPressDuration(*pad, b);
      switch (query) {
        case Query::Triggered:
          if (n == 1) return true;
          break;
        case Query::Pressed:
          if (devices_->IsStandardGamepadButtonPressed(*pad, b)) return true;
          break;
        case Query::Repeating:
          if (Repeats(n)) return true;
          break;
        case Query::Released:
          if (devices_->IsStandardGamepadButtonJustReleased(*pad, b)) return true;
          break;
      }
    }
  }
  // Alt with Enter triggers fullscreen in the tick the later of the two goes down. With Alt at 5
  // and Enter at 1 the answer is yes; a tick later, at 6 and 2, it is no.
  if (query == Query::Triggered && keyType == KeyTypeFullscreen && alt && devices_->IsKeyPressed(KeyEnter)) {
    return devices_->KeyPressDuration(KeyAlt) == 1 || devices_->KeyPressDuration(KeyEnter) == 1;
  }
  return false;
}

// For cancel, the back button is asked first, and a no from it still leaves the keys and pad
// buttons to answer. Directions are answered from the durations UpdateDirections keeps, which join
// keys, buttons and stick, so they change only with Update and KeyAlt does not silence them.
bool State::Answer(KeyType keyType, Query query) {
  if (keyType == KeyTypeCancel) {
    bool back = false;
    switch (query) {
      case Query::Triggered:
        back = backPressCount_ == 1;
        break;
      case Query::Pressed:
        back = backPressCount_ > 0;
        break;
      case Query::Repeating:
        back = Repeats(backPressCount_);
        break;
      case Query::Released:
        back = backButtonReleased_;
        break;
    }
    if (back) return true;
  }
  if (int d = DirIndex(keyType); d >= 0) {
    switch (query) {
      case Query::Triggered:
        return dirDuration_[d] == 1;
      case Query::Pressed:
        return dirDuration_[d] > 0;
      case Query::Repeating:
        return Repeats(dirDuration_[d]);
      case Query::Released:
        return dirDuration_[d] == 0 && dirPrevDuration_[d] > 0;
    }
  }
  return KeysAnswer(keyType, query);
}

bool State::KeyTriggered(KeyType keyType) { return Answer(keyType, Query::Triggered); }
bool State::KeyPressed(KeyType keyType) { return Answer(keyType, Query::Pressed); }
bool State::KeyRepeatingPressed(KeyType keyType) { return Answer(keyType, Query::Repeating); }
bool State::KeyReleased(KeyType keyType) { return Answer(keyType, Query::Released); }

// Holds at most two directions, one vertical and one horizontal, and is empty when none is held.
std::vector<KeyDir> State::PressedKeyDirs() const {
  std::vector<KeyDir> dirs;
  for (int d = 0; d < 4; d++) {
    if (dirDuration_[d] > 0) dirs.push_back(static_cast<KeyDir>(d));
  }
  return dirs;
}

Device State::LastKeyDevice() const {
  // Before any key or pad has been used, a connected gamepad is enough to be named.
  if (lastKeyDevice_ == DeviceNone && !devices_->GamepadIDs().empty()) return DeviceGamepad;
  return lastKeyDevice_;
}

bool State::IsLastDeviceKeys() const {
  // While no device has been used yet, landscape_ decides.
  return lastDevice_ == DeviceKeyboard || lastDevice_ == DeviceGamepad || (lastDevice_ == DeviceNone && landscape_);
}

// Keeps to the same pad as long as it is connected, and otherwise moves to the first one listed.
// If pad 1 is active and goes away, pad 0 takes over and stays active when 1 comes back. The
// choice is stored, so even a query can change it.
std::optional<GamepadID> State::ActiveGamepadID() {
  std::vector<GamepadID> ids = devices_->GamepadIDs();
  if (ids.empty()) {
    currentActiveGamepadID_ = 0;
    return std::nullopt;
  }
  if (std::find(ids.begin(), ids.end(), currentActiveGamepadID_) == ids.end()) currentActiveGamepadID_ = ids.front();
  return currentActiveGamepadID_;
}

GamepadType State::GetGamepadType() {
  if (IsNintendoSwitch) return GamepadTypeNintendoSwitch;
  std::optional<GamepadID> pad = ActiveGamepadID();
  // With no pad connected, the type found last is kept.
  if (!pad) return lastGamepadType_;
  lastGamepadType_ = GamepadTypeFromName(devices_->GamepadName(*pad));
  return lastGamepadType_;
}

void State::SetGamepadStyle(std::string_view style) {
  if (!CanSetGamepadStyle) base::Fatal("input: gamepad style cannot be set");
  gamepadStyle_ = std::string(style);
}

GamepadStyle State::CurrentGamepadStyle() const {
  if (IsNintendoSwitch) return GamepadStyleRightAction;
  // An empty style means none was chosen.
  if (gamepadStyle_.empty()) return GamepadStyleBottomAction;
  return gamepadStyle_;
}

// The type is checked before the device, so an unexpected one stops the program even when nothing
// would vibrate. The request goes out only if the gamepad was the last device used.
void State::Vibrate(VibrateType type) {
  VibrateGamepadOptions options;
  switch (type) {
    case VibrateTypeWeak:
      options = {.DurationMillis = 50, .StrongMagnitude = 0, .WeakMagnitude = 0.1};
      break;
    case VibrateTypeStrong:
      options = {.DurationMillis = 75, .StrongMagnitude = 0.15, .WeakMagnitude = 0};
      break;
    default:
      base::Fatalf("input: unexpected VibrateType: %d", static_cast<int>(type));
  }
  if (lastDevice_ != DeviceGamepad) return;
  std::optional<GamepadID> pad = ActiveGamepadID();
  if (!pad) return;
  devices_->VibrateGamepad(*pad, options);
}

namespace {
base::Current<LayerState> current;
}

PLAYER_CURRENT_STATE_FUNCTIONS(LayerState, current)

void SetDevices(Devices* devices) { CurrentState().Input.emplace(devices); }

// SetDevices must have run for the current layer state first. It builds a new State in place, so
// calling it again drops the counts of the former one.
State& TheInput() {
  std::optional<State>& input = CurrentState().Input;
  if (!input) base::Fatal("input: no devices set");
  return *input;
}

}  // namespace input
