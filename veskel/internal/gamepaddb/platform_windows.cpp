#include "veskel/internal/gamepaddb/gamepaddb.h"

namespace veskel::gamepaddb {

Platform BuildPlatform() { return platformWindows; }

}  // namespace veskel::gamepaddb
