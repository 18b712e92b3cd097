// The registry of connected gamepads. A pad's ID is its slot: it stays the
// same while the pad is connected; a freed slot is taken by the next pad
// that is added. Update, once per frame on the main thread, lets the
// platform's device layer find new pads, reads every pad's raw state and
// drops the pads that went away. The game thread reads the pads through
// Get; the standard layout comes from the mapping database by the pad's
// SDL-style GUID.
//
//   if (auto r = gamepad::Update(); !r) { /* a pad failure never ends the game */ }
//   for (gamepad::ID id : gamepad::AppendGamepadIDs({}))
//     if (auto pad = gamepad::Get(id)) pad->IsStandardButtonPressed(gamepaddb::StandardButtonRightBottom);
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/error.h"
#include "veskel/internal/gamepad/device.h"
#include "veskel/internal/gamepaddb/gamepaddb.h"

namespace veskel::gamepad {

using ID = int64_t;

// Numbered buttons Button0 ... Button31; the raw state holds ButtonNum.
constexpr int ButtonNum = 32;

enum HatState : int {
  HatStateCentered = 0,
  HatStateUp = 1,
  HatStateRight = 2,
  HatStateDown = 4,
  HatStateLeft = 8,
  HatStateRightUp = HatStateRight | HatStateUp,
  HatStateRightDown = HatStateRight | HatStateDown,
  HatStateLeftUp = HatStateLeft | HatStateUp,
  HatStateLeftDown = HatStateLeft | HatStateDown,
};

class Gamepad final : public gamepaddb::GamepadState {
 public:
  Gamepad(std::string name, std::string sdlID, std::unique_ptr<Device> device);

  // The database's name for the GUID when it has one, else the device's.
  std::string Name() const;
  const std::string& SDLID() const { return sdlID_; }

  // Raw state, each under the pad's lock.
  int ButtonCount() const;
  int HatCount() const;
  double Axis(int axis) const override;
  bool Button(int button) const override;
  int Hat(int hat) const override;

  bool IsStandardLayoutAvailable() const;
  // 0 and false without a standard mapping for the GUID.
  double StandardAxisValue(gamepaddb::StandardAxis axis) const;
  bool IsStandardButtonPressed(gamepaddb::StandardButton button) const;
  // Vibration has no effect on the supported platforms.
  void Vibrate(std::chrono::nanoseconds duration, double strongMagnitude, double weakMagnitude);

  // The device layer's record, for the predicates of Registry::Find and
  // Remove; only its fixed identity may be read there.
  const Device& NativeDevice() const { return *device_; }

 private:
  friend class Registry;
  base::Result<bool> update();

  const std::string name_;
  const std::string sdlID_;
  mutable std::mutex m_;  // guards the device's state
  std::unique_ptr<Device> device_;
};

class Registry {
 public:
  explicit Registry(std::unique_ptr<Platform> platform);

  // The poll (main thread, once per frame, after the window's events):
  // initialises the device layer until that succeeds, runs its detection,
  // drops pads with more than ButtonNum buttons and reads every pad. The
  // first error is returned; a pad that fails or is gone is removed.
  base::Result<> Update();
  void SetNativeWindow(uintptr_t window);
  // The IDs of the occupied slots, in increasing order, after `ids`.
  std::vector<ID> AppendGamepadIDs(std::vector<ID> ids) const;
  // None for a negative ID, one past the slots or a free slot.
  std::shared_ptr<Gamepad> Get(ID id) const;

  // For the device layer, only while Update runs (it holds the lock).
  // Add takes the first free slot, or appends one.
  Gamepad& Add(std::string name, std::string sdlID, std::unique_ptr<Device> device);
  Gamepad* Find(const std::function<bool(const Gamepad&)>& cond) const;
  // Empties every slot whose pad satisfies `cond`; the slots stay.
  void Remove(const std::function<bool(const Gamepad&)>& cond);

 private:
  mutable std::mutex m_;  // guards everything below, and the device layer
  bool inited_ = false;
  std::vector<std::shared_ptr<Gamepad>> gamepads_;
  std::unique_ptr<Platform> platform_;
};

// The package's process-wide state: the registry over the build's device
// layer, made on first use. The package reaches it through CurrentState()
// only; a test makes a fresh one (CreateState, SetCurrentState,
// DestroyState; see base/current.h) and scripts its devices through
// UsePlatform. The process default is kept to the end: pads may be read
// until exit.
struct State {
  std::mutex Mutex;
  // A replacement of the device layer, until the registry is made.
  std::unique_ptr<Platform> Replacement;
  std::unique_ptr<Registry> Gamepads;
};
State& CurrentState();
State* CreateState();
// Ends a state made by CreateState; the process default becomes current
// again when it was current.
void DestroyState(State* state);
// Makes state current; null makes the process default current again.
void SetCurrentState(State* state);

// The current state's registry; its first use loads the mapping database.
Registry& TheGamepads();
// Replaces the device layer of the current state's registry; only before
// its first use.
void UsePlatform(std::unique_ptr<Platform> platform);

base::Result<> Update();
void SetNativeWindow(uintptr_t window);
std::vector<ID> AppendGamepadIDs(std::vector<ID> ids);
std::shared_ptr<Gamepad> Get(ID id);

}  // namespace veskel::gamepad
