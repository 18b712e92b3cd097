#include "veskel/internal/gamepaddb/gamepaddb.h"

namespace veskel::gamepaddb {

// The Linux build's pads come through evdev, with the collection's Linux
// lines.
Platform BuildPlatform() { return PlatformUnix; }

}  // namespace veskel::gamepaddb
