/*
 * Runs a resumed game on trial and falls back to the title if its save proves bad. During the
 * trial any panic or error except regular termination refuses the save; later only failures of the
 * saved interpreters do. Refusal is kept in refused_, which stops updating and drawing the game
 * while Update leads to the title scene.
 */
#include "internal/sceneimpl/resumed_scene.h"

#include <utility>

#include "base/fatal.h"
#include "internal/gamestate/saved_interpreters.h"
#include "internal/scene/manager.h"
#include "internal/sceneimpl/title_map_scene.h"

namespace sceneimpl {

ResumedScene::ResumedScene(std::unique_ptr<scene::Scene> play, const SceneHost& host, std::vector<uint8_t> resumed,
                           const gamestate::SavedInterpreters* saved)
    : play_(std::move(play)), host_(host), saved_(saved), resumed_(std::move(resumed)) {}

ResumedScene::~ResumedScene() = default;

bool ResumedScene::CanShowNewsPopup(bool forTitle) const { return !refused_ && play_->CanShowNewsPopup(forTitle); }

void ResumedScene::Resize(int64_t width, int64_t height) { play_->Resize(width, height); }

void ResumedScene::Draw(veskel::Image& screen) {
  if (refused_) return;
  if (ticks_ > TrialTicks) {
    play_->Draw(screen);
    return;
  }
  try {
    play_->Draw(screen);
  } catch (const base::Panic& panic) {
    // Draw cannot return an error, so it is stored for the next Update to act on.
    refused_ = base::Errorf("sceneimpl: drawing the resumed game failed: %s", panic.message());
  }
}

base::Result<> ResumedScene::Update(scene::Manager& manager) {
  if (!refused_) {
    const bool onTrial = ticks_ <= TrialTicks;
    // Decided anew each tick: backups stay held through the trial and while a saved interpreter
    // still runs.
    manager.HoldProgressBackup(onTrial || (saved_ != nullptr && saved_->SavedInterpreterRunning()));
    base::Result<> updated;
    if (onTrial) {
      // Counted before the call, so a tick that panics counts too.
      ++ticks_;
      try {
        updated = play_->Update(manager);
      } catch (const base::Panic& panic) {
        updated = base::Fail("sceneimpl: the resumed game failed: %s", panic.message());
      }
    } else {
      updated = play_->Update(manager);
    }
    if (updated) return {};
    // The end of the run is no fault of the save; past the trial, only what
    // the save's own interpreters raise is.
    if (updated.error().Is(scene::RegularTermination())) return updated;
    if (!onTrial && !updated.error().Is(gamestate::SavedInterpreterFailed())) return updated;
    refused_ = updated.error();
    manager.HoldProgressBackup(false);
  }
  // Update may run many times before the switch happens; the save is refused just once.
  if (!refusedDone_) {
    RefuseProgress(manager, host_, resumed_, *refused_);
    refusedDone_ = true;
  }
  // A switch asked for during the fade-in is dropped: asked again until the
  // manager takes it.
  if (!manager.Fading()) manager.GoTo(NewTitleMapScene(manager, host_));
  return {};
}

}  // namespace sceneimpl
