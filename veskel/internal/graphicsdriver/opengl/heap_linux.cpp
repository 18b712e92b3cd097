#include <malloc.h>

#include "veskel/internal/graphicsdriver/opengl/heap.h"

namespace veskel::graphicsdriver::opengl {
namespace {

// Free memory at the heap's top beyond this goes back to the system: a
// frame's buffers stay, a one-off peak does not.
constexpr int kTrimThreshold = 64 << 20;
// Blocks this large and up get a mapping of their own (glibc's upper bound
// for its own moving threshold, which an explicit trim threshold turns off).
constexpr int kMmapThreshold = 32 << 20;

}  // namespace

void KeepFreedHeapMemory() {
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
}

}  // namespace veskel::graphicsdriver::opengl
