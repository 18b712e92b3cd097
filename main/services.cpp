#include "main/services.h"

#include "internal/assets/assets.h"
#include "internal/assets/png.h"
#include "internal/audio/audio.h"
#include "internal/font/font.h"
#include "internal/game/splash.h"
#include "internal/input/engine_devices.h"
#include "internal/input/input.h"
#include "internal/load/load.h"
#include "main/waiting_scenes.h"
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

}  // namespace

std::unique_ptr<veskel::Game> NewShell(const std::string& buildVersion, const std::vector<std::string>& args) {
  const std::string dataFolder = args.empty() ? "" : args.front();
  input::SetDevices(&input::EngineDevices());
  audio::Start([](const std::string& path) -> std::shared_ptr<const std::string> {
    if (!assets::CurrentState().Assets.Exists(path)) return nullptr;
    const load::Bytes& bytes = assets::CurrentState().Assets.GetResource(path);
    return std::make_shared<const std::string>(bytes.begin(), bytes.end());
  });
  game::Services s;
  s.newManager = [](int64_t w, int64_t h, int64_t, game::TaskPoster&, const std::string&) {
    return std::make_unique<WaitingScenes>(w, h);
  };
  s.newLogo = [] { return std::make_unique<SplashLogo>(); };
  s.load = [sources = load::DefaultSources(dataFolder)](base::Chan<load::LoadProgress>& progress) {
    load::Load(progress, sources);
  };
  s.setAssets = [](load::LoadedData& data) {
    return assets::CurrentState().Assets.Set(std::move(data.Assets), data.AssetsMetadata);
  };
  s.assetFile = [](const std::string& path) -> std::optional<std::vector<uint8_t>> {
    if (!assets::CurrentState().Assets.Exists(path)) return std::nullopt;
    return assets::CurrentState().Assets.GetResource(path);
  };
  s.decodeImage = [](std::span<const uint8_t> png) -> base::Result<std::shared_ptr<veskel::Image>> {
    base::Result<veskel::RGBAImage> decoded = assets::DecodePNG(png);
    if (!decoded) return base::Fail(decoded.error());
    return veskel::NewImageFromImage(*decoded);
  };
  s.setWindowIcon = [](std::vector<std::shared_ptr<veskel::Image>> icons) { veskel::SetWindowIcon(std::move(icons)); };
  s.updateAudio = [] { return audio::Update(); };
  s.warmUp = [] { font::WarmUpPalettes(); };
  return game::NewWithDefaultRequester(buildVersion, std::move(s));
}

}  // namespace player
