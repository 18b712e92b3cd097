/*
 * Builds the error once, on the first call, and returns that same object afterwards.
 */
#include "internal/gamestate/saved_interpreters.h"

namespace gamestate {

const base::Error& SavedInterpreterFailed() {
  static const base::Error failed = base::Error::New("gamestate: the saved game's interpreter");
  return failed;
}

}  // namespace gamestate
