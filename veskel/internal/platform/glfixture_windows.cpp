#include <string>

#include "veskel/internal/platform/glfixture.h"

namespace veskel::platform {

// The window system is the operating system's own: no server to ask.
std::string DisplayStateForTesting() { return ""; }

}  // namespace veskel::platform
