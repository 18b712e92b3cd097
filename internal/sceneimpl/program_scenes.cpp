/*
 * Assembles the one SceneHost from which the scenes are made. The constructor points it at
 * process-wide input, at the engine's host and at services this object owns, so the object must
 * stay in place and outlive whatever uses the host. The object also passes itself to the portrait
 * settings, as their way back to the title and as their volume control.
 */
#include "internal/sceneimpl/program_scenes.h"

#include <utility>

#include "internal/assets/assets.h"
#include "internal/audio/audio.h"
#include "internal/gamelog/gamelog.h"
#include "internal/input/input.h"
#include "internal/sceneimpl/program_widgets.h"
#include "internal/sceneimpl/title_map_scene.h"
#include "internal/storage/storage.h"

namespace sceneimpl {
namespace {

// Empty means either that nothing is stored or that loading failed; only the failure is logged, so
// the caller cannot tell them apart.
std::optional<ProgressBytes> ReloadStoredProgress(const ProgressCheck& check) {
  base::Result<std::optional<storage::Bytes>> stored = storage::LoadProgress(check);
  if (!stored) {
    gamelog::Printf("sceneimpl: the saved progress cannot be read again: %v", stored.error());
    return std::nullopt;
  }
  return *std::move(stored);
}

std::optional<ProgressBytes> RefuseStoredProgress(std::span<const uint8_t> refused, const ProgressCheck& check) {
  return storage::RefuseProgress(refused, check);
}

}  // namespace

ProgramScenes::ProgramScenes(std::function<uint64_t()> randomSeed)
    : engine_(assets::CurrentState().Assets, input::TheInput(), interpreters_, std::move(randomSeed)) {
  host_.Game = &engine_.Host();
  host_.Input = &input::TheInput();
  host_.Sound = &widgetServices_;
  host_.Images = &widgetServices_;
  host_.Typed = &typing_;
  host_.Random = &portraitServices_;
  host_.Clock = &portraitServices_;
  host_.Pictures = &portraitServices_;
  host_.StopAudio = [] { audio::Stop(); };
  host_.ReloadProgress = ReloadStoredProgress;
  host_.RefuseProgress = RefuseStoredProgress;
  // Must precede portrait_, which binds a reference to the widget set.
  portraitWidgets_ = std::make_unique<ProgramWidgets>(ui::Env{*host_.Input, widgetServices_, widgetServices_});
  // No web service keeps uploaded saved games for this build.
  portrait_ = std::make_unique<Services>(
      Services{*host_.Input, widgetServices_, *portraitWidgets_, *this, *this, CloudSaveService{}});
  host_.Portrait = portrait_.get();
}

ProgramScenes::~ProgramScenes() = default;

std::unique_ptr<scene::Scene> ProgramScenes::NewTitleMapScene(scene::Manager& manager) {
  // The qualification selects the free function; the bare name would find this one-argument member
  // instead.
  return sceneimpl::NewTitleMapScene(manager, host_);
}

void ProgramScenes::SetBGMVolume(int64_t volume) { audio::SetBGMVolume(volume); }

void ProgramScenes::SetSEVolume(int64_t volume) { audio::SetSEVolume(volume); }

}  // namespace sceneimpl
