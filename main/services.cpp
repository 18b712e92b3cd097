#include "main/services.h"

#include "internal/assets/assets.h"
#include "internal/assets/png.h"
#include "internal/audio/audio.h"
#include "internal/font/font.h"
#include "internal/game/splash.h"
#include "internal/gamestate/game.h"
#include "internal/input/engine_devices.h"
#include "internal/input/input.h"
#include "internal/load/load.h"
#include "internal/scene/settings.h"
#include "internal/sceneimpl/initial_scene.h"
#include "internal/sceneimpl/program_scenes.h"
#include "veskel/image.h"
#include "veskel/window.h"

namespace player {
namespace {

// The start-up logo as the shell drives it, reading the input state.
class SplashLogo final : public game::Logo {
 public:
  void Update(game::Game& shell) override { splash_->Update(shell, input::TheInput()); }
  void Draw(veskel::Image& screen) override { splash_->Draw(screen); }
  bool IsFinished() const override { return splash_->IsFinished(); }

 private:
  std::unique_ptr<game::Splash> splash_ = game::NewSplash();
};

// What the scene manager drives outside the scenes: the engine's window,
// the audio manager and the asset store.
class EngineHost final : public scene::Host {
 public:
  bool IsFullscreen() override { return veskel::IsFullscreen(); }
  void SetFullscreen(bool fullscreen) override { veskel::SetFullscreen(fullscreen); }
  void SetWindowTitle(const std::string& title) override { veskel::SetWindowTitle(title); }
  void SetCursorMode(veskel::CursorMode mode) override {
    if (veskel::CursorModeValue() != mode) veskel::SetCursorMode(mode);
  }
  void SetBGMVolume(int64_t volume) override { audio::SetBGMVolume(volume); }
  void SetSEVolume(int64_t volume) override { audio::SetSEVolume(volume); }
  void SetCensored(bool censored) override { assets::CurrentState().Assets.SetCensored(censored); }
};

}  // namespace

InitialSceneFactory GameScenes() {
  auto scenes = std::make_shared<std::unique_ptr<sceneimpl::ProgramScenes>>();
  return [scenes](scene::Manager& manager) {
    if (*scenes == nullptr) *scenes = std::make_unique<sceneimpl::ProgramScenes>();
    return sceneimpl::NewInitialScene(manager, (*scenes)->Host());
  };
}

game::Services ShippedServices(const std::string& dataFolder, InitialSceneFactory newInitialScene) {
  input::SetDevices(&input::EngineDevices());
  audio::Start([](const std::string& path) -> std::shared_ptr<const std::string> {
    if (!assets::CurrentState().Assets.Exists(path)) return nullptr;
    const load::FileBytes& bytes = assets::CurrentState().Assets.GetResource(path);
    return std::make_shared<const std::string>(bytes.begin(), bytes.end());
  });
  game::Services s;
  // Held by the shell's services, which outlive its scene manager.
  auto host = std::make_shared<EngineHost>();
  s.newManager = [host](int64_t w, int64_t h, int64_t fadeIn, scene::TaskPoster& poster, const std::string& version) {
    return std::make_unique<scene::Manager>(
        w, h, fadeIn, poster, version,
        scene::ManagerServices{host.get(), &input::TheInput(), nullptr, scene::ParsedFlags()});
  };
  s.newInitialScene = std::move(newInitialScene);
  s.newLogo = [] { return std::make_unique<SplashLogo>(); };
  load::Sources sources = load::DefaultSources(dataFolder);
  sources.Checks.Progress = gamestate::CheckProgress;
  sources.Checks.Permanent = scene::CheckPermanent;
  sources.Checks.Settings = scene::CheckSettings;
  s.load = [sources = std::move(sources)](base::Chan<load::LoadProgress>& progress) { load::Load(progress, sources); };
  s.setAssets = [](load::LoadedData& data) {
    return assets::CurrentState().Assets.Set(std::move(data.Assets), data.AssetsMetadata);
  };
  s.assetFile = [](const std::string& path) -> std::optional<std::vector<uint8_t>> {
    if (!assets::CurrentState().Assets.Exists(path)) return std::nullopt;
    const load::FileBytes& bytes = assets::CurrentState().Assets.GetResource(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  };
  s.decodeImage = [](std::span<const uint8_t> png) -> base::Result<std::shared_ptr<veskel::Image>> {
    base::Result<veskel::RGBAImage> decoded = assets::DecodePNG(png);
    if (!decoded) return base::Fail(decoded.error());
    return veskel::NewImageFromImage(*decoded);
  };
  s.setWindowIcon = [](std::vector<std::shared_ptr<veskel::Image>> icons) { veskel::SetWindowIcon(std::move(icons)); };
  s.updateAudio = [] { return audio::Update(); };
  s.warmUp = [] { font::WarmUpPalettes(); };
  return s;
}

std::unique_ptr<veskel::Game> NewShell(const std::string& buildVersion, const std::vector<std::string>& args,
                                       InitialSceneFactory newInitialScene) {
  const std::string dataFolder = args.empty() ? "" : args.front();
  return game::NewWithDefaultRequester(buildVersion, ShippedServices(dataFolder, std::move(newInitialScene)));
}

}  // namespace player
