// ProgramScenes: the game's scenes as the shipped program makes them. It
// owns what they are made with: the games' host over the running program's
// services (gamestate::EngineHost) with the interpreter pool every game
// draws its interpreters from, the widgets' services, and the portrait
// settings scenes' services. The shell owns it (through its initial-scene
// factory), so it outlives the scene manager and every scene and game.
//
//   auto scenes = std::make_shared<sceneimpl::ProgramScenes>();
//   manager.InitScene(*sceneimpl::NewInitialScene(manager, scenes->Host()));
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "internal/debug/debug.h"
#include "internal/gamestate/engine_host.h"
#include "internal/gamestate/interpreter_pool.h"
#include "internal/sceneimpl/portrait.h"
#include "internal/sceneimpl/scene_host.h"
#include "internal/ui/program_services.h"
#include "internal/ui2/program_services.h"

namespace sceneimpl {

class ProgramWidgets;

class ProgramScenes final : public TitleScenes, public Volumes {
 public:
  // Over the process's asset store and input state; made once the store
  // holds the game's assets. The games' random seeds come from `randomSeed`
  // (the clock when it is empty).
  explicit ProgramScenes(std::function<uint64_t()> randomSeed = nullptr);
  ~ProgramScenes() override;
  ProgramScenes(const ProgramScenes&) = delete;
  ProgramScenes& operator=(const ProgramScenes&) = delete;

  const SceneHost& Host() const { return host_; }

  // TitleScenes: where the portrait settings lead back to.
  std::unique_ptr<scene::Scene> NewTitleMapScene(scene::Manager& manager) override;
  // Volumes: the audio manager's.
  void SetBGMVolume(int64_t volume) override;
  void SetSEVolume(int64_t volume) override;

 private:
  gamestate::InterpreterPool interpreters_;
  gamestate::EngineHost engine_;
  ui2::ProgramServices widgetServices_;
  ui::ProgramServices portraitServices_;
  debug::EngineTyping typing_;
  std::unique_ptr<ProgramWidgets> portraitWidgets_;
  std::unique_ptr<Services> portrait_;
  SceneHost host_;
};

}  // namespace sceneimpl
