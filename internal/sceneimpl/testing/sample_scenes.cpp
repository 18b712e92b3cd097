#include "internal/sceneimpl/testing/sample_scenes.h"

#include "base/fatal.h"
#include "internal/easymsgpack/writer.h"
#include "internal/load/load.h"
#include "internal/sceneimpl/initial_scene.h"
#include "internal/sceneimpl/map_scene_widgets.h"
#include "internal/sceneimpl/resumed_scene.h"
#include "veskel/glframe/glframe.h"

namespace sceneimpl::testing {

// Images and Pictures wait for SetUp, which makes the art. Typed, RefuseProgress and Portrait keep
// their empty defaults, so a test that needs one sets it on the public host.
SampleScenesTest::SampleScenesTest() {
  game.host.Interpreters = &interpreters;
  host.Game = &game.host;
  host.Input = &game.Input;
  host.Sound = &sounds;
  host.Random = &random;
  host.Clock = &clock;
  host.StopAudio = [this] { log.push_back("stop audio"); };
  // Returns the first stored entry that passes the check, so a damaged file followed by a good
  // backup gives the backup. With nothing stored, or nothing that passes, the result is none; the
  // call is logged either way.
  host.ReloadProgress = [this](const ProgressCheck& check) -> std::optional<ProgressBytes> {
    log.push_back("reload progress");
    for (const std::vector<uint8_t>& bytes : stored) {
      if (check(bytes)) return bytes;
    }
    return std::nullopt;
  };
}

// The scenes and their games go before the services they were made with.
SampleScenesTest::~SampleScenesTest() { manager.reset(); }

void SampleScenesTest::SetUp() {
  frame_ = std::make_unique<veskel::glframe::Frame>();
  lang::Set(languagetag::Language::MustParse("en"));
  const std::string folder = SCENEIMPL_SAMPLE_GAME_DIR;
  ASSERT_TRUE(data::ReadProject(base::ReadTestFile(folder + "/project.msgpack"), project));
  const std::string archive = base::ReadTestFile(folder + "/assets.msgpack");
  ASSERT_TRUE(load::ParseAssets(load::FileBytes(load::Bytes(archive.begin(), archive.end())), &assets_));
  ASSERT_TRUE(game.Store.Set(assets_.Assets, assets_.AssetsMetadata));
  game.Manager.Project = project.Game.get();
  // Made after the store has its assets; one object serves both as the widgets' images and as the
  // localised pictures.
  art = std::make_unique<ui::StoreImages>(game.Store);
  host.Images = art.get();
  host.Pictures = art.get();
}

void SampleScenesTest::TearDown() {
  // The scenes are destroyed while the frame is still open; the destructor's later reset then
  // finds an empty pointer.
  manager.reset();
  frame_.reset();
}

void SampleScenesTest::AddAsset(const std::string& path, std::vector<uint8_t> bytes) {
  // A file already at this path is replaced. The store is given the whole set again, not just the
  // new file.
  assets_.Assets.insert_or_assign(path, load::FileBytes(load::Bytes(bytes.begin(), bytes.end())));
  ASSERT_TRUE(game.Store.Set(assets_.Assets, assets_.AssetsMetadata));
}

std::vector<uint8_t> SampleScenesTest::AssetBytes(const std::string& path) const {
  auto found = assets_.Assets.find(path);
  // A gtest ASSERT returns without a value, which a function with a result cannot do, so the
  // helpers here that return something stop through base::Fatal or Fatalf.
  if (found == assets_.Assets.end()) base::Fatalf("sceneimpl test: the sample has no %s", path);
  return std::vector<uint8_t>(found->second.begin(), found->second.end());
}

void SampleScenesTest::Begin(const Launch& launch) {
  // A test may call Begin repeatedly; the earlier manager and its scenes go before the next are
  // made.
  manager.reset();
  scene::Flags flags;
  flags.QuickPlay = launch.QuickPlay;
  manager = std::make_unique<scene::Manager>(launch.Width, launch.Height, launch.FadeIn, poster, "1.0.0",
                                             scene::ManagerServices{&platform, &game.Input, nullptr, flags, &overlays});
  // A launch's own requester is made over the manager it answers, so it can come only after the
  // construction and just before Init.
  manager->Init(launch.Platform ? launch.Platform(*manager) : requester, project, launch.Progress, std::nullopt,
                std::nullopt);
  manager->SetLanguage(languagetag::Language::MustParse("en"));
  // Set past the manager, which was told "en", and after it, so that this language is the one that
  // stands.
  if (!launch.Language.empty()) lang::Set(languagetag::Language::MustParse(launch.Language));
  manager->SetTags(launch.Tags);
  base::Result<std::unique_ptr<scene::Scene>> initial = NewInitialScene(*manager, host);
  ASSERT_TRUE(initial);
  manager->InitScene(*std::move(initial));
}

void SampleScenesTest::Tick(int64_t count) {
  // The devices advance first, then the manager reads them, then the scenes update, so each update
  // sees its own tick's input. A failed ASSERT leaves only this function: the remaining ticks are
  // skipped, but the calling test goes on.
  for (int64_t i = 0; i < count; ++i) {
    game.Devices.Tick();
    manager->UpdateInput();
    base::Result<> updated = manager->Update();
    ASSERT_TRUE(updated) << updated.error().Message();
  }
}

void SampleScenesTest::Tap(int64_t x, int64_t y) {
  game.Devices.MoveCursor(x, y);
  game.Devices.HoldMouse(input::MouseButtonLeft);
  Tick();
  game.Devices.ReleaseMouse(input::MouseButtonLeft);
  Tick();
}

void SampleScenesTest::Type(input::Key key) {
  game.Devices.Hold(key);
  Tick(2);
  game.Devices.Release(key);
  Tick();
}

// Looks through a ResumedScene to the game's scene inside it. Once the save was refused Play gives
// null, and the cast of null is null too.
MapScene* SampleScenesTest::Current() const {
  if (auto* resumed = dynamic_cast<ResumedScene*>(manager->Current())) return dynamic_cast<MapScene*>(resumed->Play());
  return dynamic_cast<MapScene*>(manager->Current());
}

gamestate::Game& SampleScenesTest::CurrentGame() const {
  MapScene* scene = Current();
  if (scene == nullptr || scene->Game() == nullptr) base::Fatal("sceneimpl test: no map scene with a game is current");
  return *scene->Game();
}

const MapScene::Widgets& SampleScenesTest::Widgets() const {
  MapScene* scene = Current();
  if (scene == nullptr || scene->BuiltWidgets() == nullptr) base::Fatal("sceneimpl test: no map scene widgets");
  return *scene->BuiltWidgets();
}

// Runs a game of its own without the scene manager, so the bytes can be made before Begin and
// passed as Launch::Progress. No tick follows `change`, so what it sets is encoded as it left it;
// with 0 ticks and no change the game is saved just as NewGame made it.
std::vector<uint8_t> SampleScenesTest::SavedProgress(int64_t ticks,
                                                     const std::function<void(gamestate::Game&)>& change) {
  std::unique_ptr<gamestate::Game> saved = gamestate::Game::NewGame(*project.Game, game.host);
  for (int64_t i = 0; i < ticks; ++i) {
    if (base::Result<> updated = saved->Update(game.Manager, false, false, 0); !updated) {
      base::Fatalf("sceneimpl test: the saved game's tick: %v", updated.error());
    }
  }
  if (change) change(*saved);
  easymsgpack::Writer writer;
  if (base::Result<> written = saved->EncodeMsgpack(writer); !written) {
    base::Fatalf("sceneimpl test: the saved game: %v", written.error());
  }
  const std::string& bytes = writer.bytes();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace sceneimpl::testing
