// Hooks of the run loop. Engine packages register code that runs before
// every game update (press durations, the glyph cache's tick count, audio),
// and the audio context registers the pair that suspends and resumes audio
// while the game pauses because its window is unfocused.
//
//   hooks::AppendHookOnBeforeUpdate([] { ++ticks; return base::Result<>(); });
//   if (auto r = hooks::RunBeforeUpdateHooks(); !r) return r;   // per tick
//
// Hooks are never removed. The registry's lock is held while hooks run, so a
// hook must not register hooks or suspend or resume audio.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "base/error.h"

namespace veskel::hooks {

using Hook = std::function<base::Result<>()>;

class Registry {
 public:
  void AppendHookOnBeforeUpdate(Hook f);
  // Runs the hooks in registration order; the first error stops the rest
  // for this tick and is returned.
  base::Result<> RunBeforeUpdateHooks();

  // Set the one suspend or resume hook; a later call replaces the earlier.
  void OnSuspendAudio(Hook f);
  void OnResumeAudio(Hook f);

  // Only the transitions call the hooks: suspending suspended audio or
  // resuming running audio does nothing. The state changes even when the
  // hook fails.
  base::Result<> SuspendAudio();
  base::Result<> ResumeAudio();

 private:
  std::mutex m_;
  std::vector<Hook> onBeforeUpdateHooks_;
  Hook onSuspendAudio_;
  Hook onResumeAudio_;
  bool audioSuspended_ = false;
};

// The package's process-wide state: the registry. The package reaches it
// through CurrentState() only; a test makes a fresh one (CreateState,
// SetCurrentState, DestroyState; see base/current.h). The process default
// is made on first need, so packages may register hooks from their static
// initialisers.
struct State {
  Registry Hooks;
};
State& CurrentState();
State* CreateState();
// Ends a state made by CreateState; the process default becomes current
// again when it was current.
void DestroyState(State* state);
// Makes state current; null makes the process default current again.
void SetCurrentState(State* state);

// The current registry's. Before-update hooks run on the game thread, the
// audio hooks on the main thread.
void AppendHookOnBeforeUpdate(Hook f);
base::Result<> RunBeforeUpdateHooks();
void OnSuspendAudio(Hook f);
void OnResumeAudio(Hook f);
base::Result<> SuspendAudio();
base::Result<> ResumeAudio();

}  // namespace veskel::hooks
