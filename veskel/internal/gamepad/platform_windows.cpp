/*
 * Builds the Windows gamepad platform on DirectInput, handing it a fresh system API binding.
 */
#include "veskel/internal/gamepad/device.h"
#include "veskel/internal/gamepad/dinput.h"
#include "veskel/internal/gamepad/winapi.h"

namespace veskel::gamepad {

std::unique_ptr<Platform> NewPlatform() { return NewDirectInputPlatform(win::NewSystemAPI()); }

}  // namespace veskel::gamepad
