/*
 * Makes one audio query and drops the answer; without a started audio manager the query stops the
 * program.
 */
#include "internal/memory/memory.h"

#include "internal/audio/audio.h"

namespace memory {

void GC() { (void)audio::IsBGMPlaying(); }

}  // namespace memory
