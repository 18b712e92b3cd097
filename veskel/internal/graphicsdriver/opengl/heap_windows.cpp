#include "veskel/internal/graphicsdriver/opengl/heap.h"

namespace veskel::graphicsdriver::opengl {

// The C runtime's heap on Windows keeps freed blocks itself and has no
// such setting.
void KeepFreedHeapMemory() {}

}  // namespace veskel::graphicsdriver::opengl
