// The runtime's input vocabulary over the engine's devices: named virtual
// keys ("up", "action", "cancel", ...) with triggered, pressed, repeating
// and released queries over keyboard and gamepad, one pointer (mouse or
// first touch) in offscreen pixels, the platform back button, the last used
// device, the gamepad's make and button style, and short vibrations.
//
// One process-wide state is advanced once per tick by the scene manager
// (Update) before anything reads it; everything else only queries it. All
// of it runs on the frame-loop thread. A State can also stand alone (tests).
//
//   input::SetDevices(&engineInput);
//   input::Update(scaleX, scaleY);              // once per tick
//   if (input::KeyTriggered(input::KeyTypeAction)) ...
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/input/devices.h"
#include "internal/world/device.h"

namespace input {

// The last used device: the one enum that the game's rules read too
// (internal/world/device.h).
using world::Device;
using enum world::Device;

enum GamepadType : int {
  GamepadTypeOther = 0,
  GamepadTypeNintendoSwitch = 1,
  GamepadTypePlayStation = 2,
  GamepadTypeXbox = 3,
};

enum VibrateType : int {
  VibrateTypeWeak = 0,
  VibrateTypeStrong = 1,
};

// A virtual key's name, as the game data writes it.
using KeyType = std::string_view;
inline constexpr KeyType KeyTypeUp = "up";
inline constexpr KeyType KeyTypeDown = "down";
inline constexpr KeyType KeyTypeLeft = "left";
inline constexpr KeyType KeyTypeRight = "right";
inline constexpr KeyType KeyTypeAction = "action";
inline constexpr KeyType KeyTypeCancel = "cancel";
inline constexpr KeyType KeyTypeHome = "home";
inline constexpr KeyType KeyTypeFullscreen = "fullscreen";
inline constexpr KeyType KeyTypeRightTop = "right_top";
inline constexpr KeyType KeyTypeRightLeft = "right_left";
inline constexpr KeyType KeyTypeRightRight = "right_right";
inline constexpr KeyType KeyTypeRightBottom = "right_bottom";
inline constexpr KeyType KeyTypeFrontTopLeft = "front_top_left";
inline constexpr KeyType KeyTypeFrontTopRight = "front_top_right";

// The gamepad's button style: which face button is "action".
using GamepadStyle = std::string_view;
inline constexpr GamepadStyle GamepadStyleBottomAction = "bottom-action";
inline constexpr GamepadStyle GamepadStyleRightAction = "right-action";

// Directions of the held-direction queries, indexed like data::Dir.
enum KeyDir : int {
  KeyDirUp = 0,
  KeyDirRight = 1,
  KeyDirDown = 2,
  KeyDirLeft = 3,
};

// Build settings of this build.
inline constexpr bool IsNintendoSwitch = false;
inline constexpr bool CanSetGamepadStyle = true;

// The keyboard keys and the gamepad buttons of a virtual key (empty for an
// unknown name; "fullscreen" has F4 and no button). The buttons of "action"
// and "cancel" follow the current style.
std::vector<Key> KeyTypeToKeys(KeyType keyType);
std::vector<StandardGamepadButton> KeyTypeToStandardGamepadButtons(KeyType keyType, GamepadStyle style);

// The make of a gamepad by its name.
GamepadType GamepadTypeFromName(std::string_view name);

class State {
 public:
  // `devices` must outlive the state.
  explicit State(Devices* devices) : devices_(devices) {}

  // Advances one tick; positions end up divided by the scales.
  void Update(double scaleX, double scaleY);

  // The pointer.
  bool Triggered() const { return pressCount_ == 1; }
  bool Pressed() const { return pressCount_ > 0; }
  bool Released() const { return pressCount_ == 0 && prevPressCount_ > 0; }
  // The ticks the pointer has been held now and at the previous tick.
  int64_t PressCount() const { return pressCount_; }
  int64_t PrevPressCount() const { return prevPressCount_; }
  std::pair<int64_t, int64_t> Position() const { return {x_, y_}; }
  std::pair<double, double> Wheel() const;

  // The back button, held for the coming Update.
  void PressBackButton() { backButtonPressed_ = true; }
  bool BackButtonTriggered() const { return backPressCount_ == 1; }

  bool KeyTriggered(KeyType keyType);
  bool KeyPressed(KeyType keyType);
  bool KeyRepeatingPressed(KeyType keyType);
  bool KeyReleased(KeyType keyType);
  int64_t KeyDirDuration(KeyDir dir) const { return dirDuration_[dir]; }
  std::vector<KeyDir> PressedKeyDirs() const;

  // The size of the screen in whose pixels the devices read the cursor, for
  // the coming Update. A reading in a screen of another size than the last
  // one's starts the cursor afresh: a cursor that changed only because the
  // screen did (the logo's 1920 x 1080, then the game's 960 x 540) has not
  // moved, and the mouse does not become the last device by it.
  void SetCursorScreen(int64_t width, int64_t height) { cursorScreen_ = {width, height}; }

  Device LastDevice() const { return lastDevice_; }
  Device LastKeyDevice() const;
  bool IsLastDeviceKeys() const;
  void SetLandscapeMode(bool landscape) { landscape_ = landscape; }

  GamepadType GetGamepadType();
  void SetGamepadStyle(std::string_view style);
  GamepadStyle CurrentGamepadStyle() const;
  std::optional<GamepadID> ActiveGamepadID();
  void Vibrate(VibrateType type);

 private:
  enum class Query { Triggered, Pressed, Repeating, Released };
  bool Answer(KeyType keyType, Query query);
  bool KeysAnswer(KeyType keyType, Query query);
  void UpdatePointer(double scaleX, double scaleY);
  void UpdateBackButton();
  void UpdateLastDevice();
  void UpdateDirections();
  void UpdateTestPanic();
  // Held directions of this tick: up, right, down, left.
  std::array<bool, 4> HeldDirections();
  std::array<bool, 4> StickDirections();

  Devices* devices_;
  int64_t pressCount_ = 0;
  int64_t prevPressCount_ = 0;
  int64_t x_ = 0;
  int64_t y_ = 0;
  int64_t backPressCount_ = 0;
  bool backButtonPressed_ = false;
  bool backButtonReleased_ = false;
  std::array<int64_t, 4> dirDuration_{};
  std::array<int64_t, 4> dirPrevDuration_{};
  Device lastDevice_ = DeviceNone;
  Device lastKeyDevice_ = DeviceNone;
  int64_t lastCursorX_ = 0;
  int64_t lastCursorY_ = 0;
  // The screen of the coming reading and the one of the last reading.
  std::pair<int64_t, int64_t> cursorScreen_{};
  std::pair<int64_t, int64_t> lastCursorScreen_{};
  bool landscape_ = false;
  int64_t axesDelay_ = 0;
  int64_t testPanicIndex_ = 0;
  int64_t testPanicWindowTime_ = 0;
  std::string gamepadStyle_;
  GamepadType lastGamepadType_ = GamepadTypeOther;
  GamepadID currentActiveGamepadID_ = 0;
};

// The layer's process-wide state: the input state of the run, made when
// its devices are set (State is the input state itself, so the layer's
// record has a name of its own). The layer reaches it through
// CurrentState() only; a test makes a fresh one (CreateState,
// SetCurrentState, DestroyState; see base/current.h).
struct LayerState {
  std::optional<State> Input;
};
LayerState& CurrentState();
LayerState* CreateState();
// Ends a state made by CreateState; the process default becomes current
// again when it was current.
void DestroyState(LayerState* state);
// Makes state current; null makes the process default current again.
void SetCurrentState(LayerState* state);

// The current layer state's input state. Its devices are set once by the
// program before the first tick; until then no input state exists and a
// query stops the program.
void SetDevices(Devices* devices);
State& TheInput();

}  // namespace input
