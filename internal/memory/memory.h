// memory: the runtime's memory-release hook, called where a game would
// give memory back: during a map transfer while the screen is covered, and
// when a scene's fade-out ends. Nothing here holds memory to give back:
// the hook asks the audio manager whether music plays and leaves it at
// that, so a call changes nothing.
//
//   memory::GC();
#pragma once

namespace memory {

// Needs the audio manager started (audio::Start).
void GC();

}  // namespace memory
