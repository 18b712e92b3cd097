#include "veskel/internal/platform/testing.h"

namespace veskel::platform {

// Windows gives the focus only to the foreground program's own request.
bool FocusForTesting(const Window*) { return false; }

std::unique_ptr<XResources> SetXResourcesForTesting(const std::string&) { return nullptr; }

}  // namespace veskel::platform
