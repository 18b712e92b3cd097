/*
 * Fills the table of callbacks through which the game shell reaches the engine, the asset store,
 * audio, input and the scenes. ShippedServices sets the input devices and starts audio at once;
 * the rest it packs into lambdas that do their work when they are called. Loaded data passes from
 * the load callback through setAssets into the current asset store, which the audio reader and
 * assetFile look up afresh on each call. The small classes at the top adapt program-wide objects
 * to the interfaces the shell and the scene manager expect, and the lambdas that need them share
 * their ownership. NewShell joins the table to a shell.
 */
#include "main/services.h"

#include <mutex>
#include <utility>

#include "internal/assets/assets.h"
#include "internal/assets/png.h"
#include "internal/audio/audio.h"
#include "internal/font/font.h"
#include "internal/game/splash.h"
#include "internal/gamelog/gamelog.h"
#include "internal/gamestate/game.h"
#include "internal/http/cache.h"
#include "internal/http/curl_transport.h"
#include "internal/input/engine_devices.h"
#include "internal/input/input.h"
#include "internal/load/load.h"
#include "internal/memory/memory.h"
#include "internal/osfile/osfile.h"
#include "internal/scene/settings.h"
#include "internal/sceneimpl/initial_scene.h"
#include "internal/sceneimpl/program_scenes.h"
#include "internal/scenewidgets/scenewidgets.h"
#include "internal/ui2/program_services.h"
#include "main/entry.h"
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
  void SetWindowClassName(const std::string& name) override { veskel::SetWindowClassName(name); }
  void SetCursorMode(veskel::CursorMode mode) override {
    // The engine is told only of a change, so a caller may ask for the same mode every tick.
    if (veskel::CursorModeValue() != mode) veskel::SetCursorMode(mode);
  }
  void SetBGMVolume(int64_t volume) override { audio::SetBGMVolume(volume); }
  void SetSEVolume(int64_t volume) override { audio::SetSEVolume(volume); }
  void SetCensored(bool censored) override { assets::CurrentState().Assets.SetCensored(censored); }
  void GC() override { memory::GC(); }
};

// The web of the news list and its banners: the real transport with the
// disk cache, made at its first use (the news is off on most builds, and
// the cache's folder is made only then).
class ProgramWeb final : public scene::WebClient {
 public:
  http::Client& Client() override {
    // Runs its body once even if several threads ask together: the others wait here until the
    // client is complete, so the dereference below never meets a null pointer.
    std::call_once(made_, [this] {
      // Either failure, no cache folder or a cache that does not open, is only logged and leaves
      // `cache_` null; the client is then built without a cache.
      if (base::Result<std::string> dir = osfile::UserCacheDir(); !dir) {
        gamelog::Printf("http: no cache: %v", dir.error());
      } else if (base::Result<std::unique_ptr<http::Cache>> cache = http::Cache::Open(*dir); !cache) {
        gamelog::Printf("http: no cache: %v", cache.error());
      } else {
        cache_ = std::move(*cache);
      }
      // Must come before the client, which is built on a reference to it.
      transport_ = std::make_unique<http::CurlTransport>();
      client_ = std::make_unique<http::Client>(*transport_, clock_, cache_.get());
    });
    return *client_;
  }

 private:
  std::once_flag made_;
  std::unique_ptr<http::CurlTransport> transport_;
  http::SystemClock clock_;
  std::unique_ptr<http::Cache> cache_;
  // Declared last so that it is destroyed first, while the transport, clock and cache it was given
  // still exist.
  std::unique_ptr<http::Client> client_;
};

// The widgets above the scenes, over the program's sounds, images and
// window.
struct ManagerWidgets {
  ProgramWeb web;
  ui2::ProgramServices services;
  // Built from the two members above, so it has to stay below them. It holds on to its siblings by
  // address, which is why the struct is made once on the heap and shared, not copied.
  scenewidgets::LandscapeWidgets widgets{ui2::Env{input::TheInput(), services, services}, services, &web};
};

}  // namespace

// The double pointer gives one slot to all copies of the returned factory: std::function may copy
// its closure, and each copy must find the same ProgramScenes. The slot starts out empty; the
// first call fills it, and a second call skips the creation and asks for another initial scene
// over the same host.
InitialSceneFactory GameScenes(std::function<uint64_t()> randomSeed) {
  auto scenes = std::make_shared<std::unique_ptr<sceneimpl::ProgramScenes>>();
  return [scenes, randomSeed = std::move(randomSeed)](scene::Manager& manager) {
    if (*scenes == nullptr) *scenes = std::make_unique<sceneimpl::ProgramScenes>(randomSeed);
    return sceneimpl::NewInitialScene(manager, (*scenes)->Host());
  };
}

game::Services ShippedServices(const std::string& dataFolder, InitialSceneFactory newInitialScene) {
  input::SetDevices(&input::EngineDevices());
  // The reader can be handed over before anything is loaded, since it asks the store only when a
  // sound is wanted. A null result stands for a path the store lacks.
  audio::Start([](const std::string& path) -> std::shared_ptr<const std::string> {
    if (!assets::CurrentState().Assets.Exists(path)) return nullptr;
    const load::FileBytes& bytes = assets::CurrentState().Assets.GetResource(path);
    // A copy, so the sound's bytes live as long as audio holds them, whatever happens to the
    // store.
    return std::make_shared<const std::string>(bytes.begin(), bytes.end());
  });
  game::Services s;
  // Held by the shell's services, which outlive its scene manager.
  auto host = std::make_shared<EngineHost>();
  auto widgets = std::make_shared<ManagerWidgets>();
  s.newManager = [host, widgets](int64_t w, int64_t h, int64_t fadeIn, scene::TaskPoster& poster,
                                 const std::string& version) {
    // The manager gets raw pointers only; the captured shared pointers keep their targets alive,
    // so this callback must outlive each manager it makes. The same widgets object fills two of
    // the roles. The flags are read here, when a manager is made.
    return std::make_unique<scene::Manager>(w, h, fadeIn, poster, version,
                                            scene::ManagerServices{host.get(), &input::TheInput(), &widgets->widgets,
                                                                   scene::ParsedFlags(), &widgets->widgets,
                                                                   &widgets->web});
  };
  s.newInitialScene = std::move(newInitialScene);
  s.newLogo = [] { return std::make_unique<SplashLogo>(); };
  // Complete the checks before the sources move into the loader's closure below; a later change to
  // this local would not reach it.
  load::Sources sources = load::DefaultSources(dataFolder);
  sources.Checks.Progress = gamestate::CheckProgress;
  sources.Checks.Permanent = scene::CheckPermanent;
  sources.Checks.Settings = scene::CheckSettings;
  s.load = [sources = std::move(sources)](base::Chan<load::LoadProgress>& progress) { load::Load(progress, sources); };
  // Gives the assets up to the store: the caller must not count on `data.Assets` afterwards, while
  // the metadata stays readable.
  s.setAssets = [](load::LoadedData& data) {
    return assets::CurrentState().Assets.Set(std::move(data.Assets), data.AssetsMetadata);
  };
  // Tells a missing file from an empty one: nullopt for a path the store lacks, a vector of size 0
  // for a file without bytes.
  s.assetFile = [](const std::string& path) -> std::optional<std::vector<uint8_t>> {
    if (!assets::CurrentState().Assets.Exists(path)) return std::nullopt;
    const load::FileBytes& bytes = assets::CurrentState().Assets.GetResource(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  };
  s.decodeImage = [](std::span<const uint8_t> png) -> base::Result<std::shared_ptr<veskel::Image>> {
    base::Result<veskel::RGBAImage> decoded = assets::DecodePNG(png);
    // A bad PNG goes back to the caller as an error, before any engine image is made.
    if (!decoded) return base::Fail(decoded.error());
    return veskel::NewImageFromImage(*decoded);
  };
  s.setWindowIcon = [](std::vector<std::shared_ptr<veskel::Image>> icons) { veskel::SetWindowIcon(std::move(icons)); };
  s.updateAudio = [] { return audio::Update(); };
  s.warmUp = [] { font::WarmUpPalettes(); };
  s.leftLoaderBehind = [] { EndWithoutExitHandlers(); };
  return s;
}

std::unique_ptr<veskel::Game> NewShell(const std::string& buildVersion, const std::vector<std::string>& args,
                                       InitialSceneFactory newInitialScene) {
  // Only the first argument counts: {"a", "b"} gives "a", and an empty list gives "".
  const std::string dataFolder = args.empty() ? "" : args.front();
  return game::NewWithDefaultRequester(buildVersion, ShippedServices(dataFolder, std::move(newInitialScene)));
}

}  // namespace player
