// The first ticks of a resumed game, on trial: the check before Resume
// cannot foresee everything a save makes the game do, so an error of the
// game's update (its audio's included), or a fault of its update or draw,
// within its first TrialTicks ticks refuses the save (RefuseProgress: kept
// aside, its backup tried once) and goes back to the title instead of
// ending the run. After the trial an error that an interpreter the save
// carried raises (gamestate::SavedInterpreterFailed) refuses it the same
// way; any other error ends the run as any game's does.
//
// Until the trial has passed and no interpreter of the save runs any more,
// the game's saves hold the backup (Manager::HoldProgressBackup): they
// replace the save and leave the version beside it, which a refusal falls
// back to, as it was.
//
//   auto scene = NewMapSceneWithGame(std::move(game), host);
//   const gamestate::Game* resumed = scene->Game();
//   auto play = std::make_unique<ResumedScene>(std::move(scene), host, bytes, resumed);
//   manager.GoToWithFading(std::move(play), FadingCount, FadingCount);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/error.h"
#include "internal/scene/scene.h"

namespace sceneimpl {

struct SceneHost;

}  // namespace sceneimpl

namespace gamestate {
class SavedInterpreters;
}

namespace sceneimpl {

// Two seconds of play.
inline constexpr int64_t TrialTicks = 120;

class ResumedScene final : public scene::Scene {
 public:
  // `play` is the scene of the game resumed from `resumed`, `saved` that
  // game (null: one that carries no interpreter of the save); the host
  // outlives the scene.
  ResumedScene(std::unique_ptr<scene::Scene> play, const SceneHost& host, std::vector<uint8_t> resumed,
               const gamestate::SavedInterpreters* saved);
  ~ResumedScene() override;

  bool CanShowNewsPopup(bool forTitle) const override;
  void Draw(veskel::Image& screen) override;
  void Resize(int64_t width, int64_t height) override;
  base::Result<> Update(scene::Manager& manager) override;

  // The resumed game's scene; null once the save was refused.
  scene::Scene* Play() const { return refused_ ? nullptr : play_.get(); }

 private:
  std::unique_ptr<scene::Scene> play_;
  const SceneHost& host_;
  const gamestate::SavedInterpreters* saved_;
  std::vector<uint8_t> resumed_;
  int64_t ticks_ = 0;
  // Why the save was refused, once it was; the title follows as soon as
  // the manager takes a new scene.
  std::optional<base::Error> refused_;
  bool refusedDone_ = false;
};

}  // namespace sceneimpl
