// How the process's heap treats freed memory while OpenGL draws.
//
// Mesa's software rasteriser (llvmpipe, the renderer of machines without a
// GPU) allocates its vertex and scene buffers for every frame and frees
// them again. glibc gives the freed top of the heap back to the kernel as
// soon as more than 128 KiB of it is free, so every frame faults those
// pages in anew; on a frame of many sprites that is most of the submitting
// thread's time. The driver keeps freed memory in the process instead.
#pragma once

namespace veskel::graphicsdriver::opengl {

// Keeps freed heap memory (up to a bound) in the process for reuse instead
// of returning it to the system at every free. Idempotent.
void KeepFreedHeapMemory();

}  // namespace veskel::graphicsdriver::opengl
