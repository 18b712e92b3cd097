#include "main/console.h"

namespace player {

void AttachParentConsole() {}

}  // namespace player
