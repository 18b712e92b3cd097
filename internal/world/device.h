// The input device a player used last, as the input state records it and the
// game's rules read it (the system variable of the pointing device). Its own
// header, so that the input package and the game's roles share the one enum
// without either including the other.
#pragma once

namespace world {

enum Device : int {
  DeviceNone = 0,
  DeviceTouch = 1,
  DeviceMouse = 2,
  DeviceKeyboard = 3,
  DeviceGamepad = 4,
};

}  // namespace world
