// The Windows device layer: XInput user slots 0 to 3 and the DirectInput 8
// game controllers that are not XInput devices. Detection runs at start-up
// and after the game window received WM_DEVICECHANGE (the layer puts its
// own window procedure in front of the window's); an error in detection is
// kept and stops all gamepad work for good.
#pragma once

#include <memory>
#include <string>

#include "base/error.h"
#include "veskel/internal/gamepad/device.h"
#include "veskel/internal/gamepad/winapi.h"

namespace veskel::gamepad {

std::unique_ptr<Platform> NewDirectInputPlatform(std::unique_ptr<win::API> api);

// The SDL-style GUID of a DirectInput product: vendor and product IDs when
// the product GUID carries "PIDVID", else the first 12 bytes of the name.
std::string DirectInputGUID(const win::Guid& product, const std::string& name);
// A POV value in hundredths of a degree as hat direction bits.
int HatFromPOV(uint32_t pov);

}  // namespace veskel::gamepad
