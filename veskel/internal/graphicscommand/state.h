// The package's process-wide state in one record: the command queue and the
// rendering thread. The package reaches it through CurrentState() only; a
// test makes a fresh one (CreateState, SetCurrentState, DestroyState; see
// base/current.h) so that its draws do not share the process's queue.
#pragma once

#include <memory>
#include <mutex>

#include "veskel/internal/graphicscommand/commands.h"

namespace veskel::thread {
class Thread;
}

namespace veskel::graphicscommand {

struct State {
  CommandQueue Queue;
  std::mutex RenderingThreadMutex;
  // Set by SetRenderingThread; guarded by RenderingThreadMutex.
  std::shared_ptr<thread::Thread> RenderingThread;
  // Whether the last flush failed; written and read on the rendering
  // thread.
  bool LastFlushFailed = false;
};

// The current state: the process default, made on first need, or the one
// made current by SetCurrentState.
State& CurrentState();
State* CreateState();
// Ends a state made by CreateState; the process default becomes current
// again when it was current.
void DestroyState(State* state);
// Makes state current; null makes the process default current again.
void SetCurrentState(State* state);

}  // namespace veskel::graphicscommand
