// The game's flags, requests, credits and minigame.
#include "internal/assets/assets.h"
#include "internal/data/project.h"
#include "internal/data/texts.h"
#include "internal/gamestate/game_areas.h"
#include "internal/gamestate/minigame.h"
#include "internal/scene/scene_manager.h"

namespace gamestate::detail {

void AccessorArea::SetAutoSaveEnabled(bool enabled) { game_.autoSaveEnabled_ = enabled; }

void AccessorArea::SetPlayerControlEnabled(bool enabled) { game_.playerControlEnabled_ = enabled; }

void AccessorArea::SetHeaderControlEnabled(bool enabled) { game_.headerControlEnabled_ = enabled; }

void AccessorArea::SetBackButtonMenuEnabled(bool enabled) { game_.backButtonMenuEnabled_ = enabled; }

bool AccessorArea::IsPlayerControlEnabled() { return game_.playerControlEnabled_; }

bool AccessorArea::IsHeaderControlEnabled() { return game_.headerControlEnabled_; }

bool AccessorArea::IsBackButtonMenuEnabled() { return game_.backButtonMenuEnabled_; }

// RequestSaveProgress checks neither the autosave flag nor the windows, so code that saves on its
// own has to ask here first.
bool AccessorArea::CanAutoSave() { return game_.autoSaveEnabled_ && !game_.windows_->IsBusy(0); }

void AccessorArea::SetPlayerSpeed(data::Speed speed) { game_.playerSpeed_ = speed; }

data::Speed AccessorArea::PlayerSpeed() { return game_.playerSpeed_; }

void AccessorArea::Clear() { game_.cleared_ = true; }

// ShowedCredits resets only the first flag; the close button setting stays until the next call.
void AccessorArea::ShowCredits(bool closeButton) {
  game_.shouldShowCredits_ = true;
  game_.shouldShowCreditsCloseButton_ = closeButton;
}

void AccessorArea::SetAltImageDir(std::string dir) { game_.host_.Assets->SetAltImageDir(std::move(dir)); }

// Gives an empty text when the project, its texts or the language is missing. A game read from a
// save has no project before its first tick.
std::string AccessorArea::LocalizedText(const data::UUID& id) {
  if (game_.project_ == nullptr || !game_.project_->Texts || game_.host_.Language == nullptr) return {};
  return std::string(game_.project_->Texts->Get(game_.host_.Language->Current(), id));
}

base::Result<> AccessorArea::RequestSaveProgress(int64_t requestID, gamestate::SceneManager& manager) {
  return game_.RequestSaveProgress(requestID, manager);
}

base::Result<> AccessorArea::RequestSavePermanentVariable(int64_t requestID, gamestate::SceneManager& manager,
                                                          int64_t permanentVariableID, int64_t variableID) {
  return game_.RequestSavePermanentVariable(requestID, manager, permanentVariableID, variableID);
}

// The id goes on as given: zero is not replaced by a new one, and the game does not add it to the
// ids it waits for.
void AccessorArea::RequestRewardedAds(int64_t requestID, gamestate::SceneManager& manager, bool force) {
  manager.RequestRewardedAds(requestID, force);
}

// Null until InitMinigame has run.
gamestate::Minigame* AccessorArea::Minigame() { return game_.minigame_.get(); }

// Replaces and destroys an earlier minigame, so a pointer taken from Minigame() before this call
// must not be used after it.
void AccessorArea::InitMinigame(int64_t id, int64_t reqScore, int64_t score) {
  game_.minigame_ = std::make_unique<gamestate::Minigame>(id, reqScore, score, *game_.host_.Clock);
}

// Does nothing before InitMinigame, as does HideMinigame.
void AccessorArea::ShowMinigame(int64_t lastActiveAt) {
  if (game_.minigame_) game_.minigame_->Show(lastActiveAt);
}

void AccessorArea::HideMinigame() {
  if (game_.minigame_) game_.minigame_->Hide();
}

// Sends the caller's values as they are; the game's own minigame is neither read nor changed.
void AccessorArea::RequestSavePermanentMinigame(int64_t requestID, gamestate::SceneManager& manager,
                                                int64_t minigameID, int64_t score, int64_t lastActiveAt) {
  manager.RequestSavePermanentMinigame(requestID, minigameID, score, lastActiveAt);
}

}  // namespace gamestate::detail
