/*
 * Tells the gamepad database that this build runs on Windows.
 */
#include "veskel/internal/gamepaddb/gamepaddb.h"

namespace veskel::gamepaddb {

Platform BuildPlatform() { return PlatformWindows; }

}  // namespace veskel::gamepaddb
