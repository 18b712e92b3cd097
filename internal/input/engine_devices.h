// The engine's keyboard, mouse, touches and gamepads as the input state
// reads them: the program's Devices.
//
//   input::SetDevices(&input::EngineDevices());
#pragma once

#include "internal/input/devices.h"

namespace input {

Devices& EngineDevices();

}  // namespace input
