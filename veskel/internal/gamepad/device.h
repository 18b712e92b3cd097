// What the gamepad registry needs from a platform's device layer: a
// Platform that finds pads and adds them to the registry, and one Device per
// pad that reads its raw state (numbered buttons, axes in -1 ... +1, hats).
// The Windows layer is DirectInput 8 and XInput, the Linux layer the
// kernel's evdev joystick devices; the registry is the same code on both.
#pragma once

#include <cstdint>
#include <memory>

#include "base/error.h"

namespace veskel::gamepad {

class Registry;

// One connected pad's raw state. Update runs on the main thread under the
// pad's lock; the queries run on any thread under the same lock.
class Device {
 public:
  virtual ~Device() = default;
  // Reads the device once. False when it is gone; false or an error removes
  // the pad from the registry.
  virtual base::Result<bool> Update() = 0;
  virtual int ButtonCount() const = 0;
  virtual int HatCount() const = 0;
  // Out-of-range indices give false, 0 and a centred hat.
  virtual bool IsButtonPressed(int button) const = 0;
  virtual double AxisValue(int axis) const = 0;
  virtual int HatState(int hat) const = 0;
};

// A platform's device layer. All three run on the main thread with the
// registry's lock held, so they may call the registry's Add, Find and
// Remove.
class Platform {
 public:
  virtual ~Platform() = default;
  // Loads what the layer needs and runs the first detection. An error is
  // retried at the next Update of the registry.
  virtual base::Result<> Init(Registry& registry) = 0;
  // Runs detection when the layer learnt of a plugged or unplugged device.
  virtual base::Result<> Update(Registry& registry) = 0;
  // The game window's native handle (an HWND on Windows), given once.
  virtual void SetNativeWindow(uintptr_t window) = 0;
};

// The build's device layer.
std::unique_ptr<Platform> NewPlatform();

}  // namespace veskel::gamepad
