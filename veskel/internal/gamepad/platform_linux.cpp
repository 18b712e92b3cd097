/*
 * Builds the Linux gamepad platform on evdev, reading device nodes under /dev/input.
 */
#include "veskel/internal/gamepad/device.h"
#include "veskel/internal/gamepad/evdev.h"

namespace veskel::gamepad {

std::unique_ptr<Platform> NewPlatform() { return NewEvdevPlatform("/dev/input", OpenEvdevNode); }

}  // namespace veskel::gamepad
