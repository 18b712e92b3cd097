// The public layer's process-wide state, for the run loop and for tests
// (a game has no use for it): whether RunGame has returned, after which no
// image can be made, and whether the game placed the window itself.
//
// The layer reaches it through CurrentState() only; a test makes a fresh
// one (CreateState, SetCurrentState, DestroyState; see base/current.h).
#pragma once

#include <atomic>

namespace veskel {

struct State {
  std::atomic<bool> RunGameEnded{false};
  std::atomic<bool> WindowPositionSetExplicitly{false};
};
State& CurrentState();
State* CreateState();
// Ends a state made by CreateState; the process default becomes current
// again when it was current.
void DestroyState(State* state);
// Makes state current; null makes the process default current again.
void SetCurrentState(State* state);

}  // namespace veskel
