#include "veskel/internal/hooks/hooks.h"

#include <utility>

namespace veskel::hooks {

void Registry::AppendHookOnBeforeUpdate(Hook f) {
  std::lock_guard lock(m_);
  onBeforeUpdateHooks_.push_back(std::move(f));
}

base::Result<> Registry::RunBeforeUpdateHooks() {
  std::lock_guard lock(m_);
  for (const Hook& f : onBeforeUpdateHooks_) {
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
  audioSuspended_ = true;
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
// Made at its first use: packages register their hooks from their own
// static initialisers, which may run before this file's.
Registry& theHooks() {
  static Registry registry;
  return registry;
}
}  // namespace

void AppendHookOnBeforeUpdate(Hook f) { theHooks().AppendHookOnBeforeUpdate(std::move(f)); }
base::Result<> RunBeforeUpdateHooks() { return theHooks().RunBeforeUpdateHooks(); }
void OnSuspendAudio(Hook f) { theHooks().OnSuspendAudio(std::move(f)); }
void OnResumeAudio(Hook f) { theHooks().OnResumeAudio(std::move(f)); }
base::Result<> SuspendAudio() { return theHooks().SuspendAudio(); }
base::Result<> ResumeAudio() { return theHooks().ResumeAudio(); }

}  // namespace veskel::hooks
