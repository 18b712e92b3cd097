/*
 * Keeps the run loop's hooks in a registry and runs them under its mutex, which also guards the
 * audio state. The free functions at the end forward to the registry of whichever state is
 * current.
 */
#include "veskel/internal/hooks/hooks.h"

#include <utility>

#include "base/current.h"

namespace veskel::hooks {

void Registry::AppendHookOnBeforeUpdate(Hook f) {
  std::lock_guard lock(m_);
  onBeforeUpdateHooks_.push_back(std::move(f));
}

base::Result<> Registry::RunBeforeUpdateHooks() {
  std::lock_guard lock(m_);
  for (const Hook& f : onBeforeUpdateHooks_) {
    // An error leaves the loop at once: if the second of three hooks fails, the third does not run
    // this time, but all stay registered.
    if (auto r = f(); !r) return r;
  }
  return {};
}

void Registry::OnSuspendAudio(Hook f) {
  std::lock_guard lock(m_);
  onSuspendAudio_ = std::move(f);
}

void Registry::OnResumeAudio(Hook f) {
  std::lock_guard lock(m_);
  onResumeAudio_ = std::move(f);
}

base::Result<> Registry::SuspendAudio() {
  std::lock_guard lock(m_);
  if (audioSuspended_) return {};
  // Set before the hook runs, so a failing hook is not called again by the next SuspendAudio() and
  // a later ResumeAudio() still counts as a transition.
  audioSuspended_ = true;
  // An empty std::function throws when called; without a hook only the flag changes.
  if (onSuspendAudio_) return onSuspendAudio_();
  return {};
}

base::Result<> Registry::ResumeAudio() {
  std::lock_guard lock(m_);
  if (!audioSuspended_) return {};
  audioSuspended_ = false;
  if (onResumeAudio_) return onResumeAudio_();
  return {};
}

namespace {
// Constant-initialised: packages register their hooks from their own static
// initialisers, which may run before this file's.
base::Current<State> current;
}  // namespace

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

void AppendHookOnBeforeUpdate(Hook f) { CurrentState().Hooks.AppendHookOnBeforeUpdate(std::move(f)); }
base::Result<> RunBeforeUpdateHooks() { return CurrentState().Hooks.RunBeforeUpdateHooks(); }
void OnSuspendAudio(Hook f) { CurrentState().Hooks.OnSuspendAudio(std::move(f)); }
void OnResumeAudio(Hook f) { CurrentState().Hooks.OnResumeAudio(std::move(f)); }
base::Result<> SuspendAudio() { return CurrentState().Hooks.SuspendAudio(); }
base::Result<> ResumeAudio() { return CurrentState().Hooks.ResumeAudio(); }

}  // namespace veskel::hooks
