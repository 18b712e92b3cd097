/*
 * Loads the sample project and its assets from two files and wires them into the services that
 * widgets use. The constructor parses the project first, then the archive, whose assets move into
 * the store; a failure in either ends the run. Load builds game, images and services in that
 * order.
 */
#include "internal/ui/testing/sample_game.h"

#include "base/fatal.h"
#include "base/testing.h"
#include "internal/load/load.h"

namespace ui {

SampleGame::SampleGame(const std::string& folder, input::State* input) : Store(input) {
  const std::string project = base::ReadTestFile(folder + "/project.msgpack");
  if (auto r = data::ReadProject(project, Project); !r) base::Fatalf("ui test: the sample project: %v", r.error());
  const std::string archive = base::ReadTestFile(folder + "/assets.msgpack");
  load::LoadedData loaded;
  if (auto r = load::ParseAssets(load::FileBytes(load::Bytes(archive.begin(), archive.end())), &loaded); !r) {
    base::Fatalf("ui test: the sample assets: %v", r.error());
  }
  if (auto r = Store.Set(std::move(loaded.Assets), loaded.AssetsMetadata); !r) {
    base::Fatalf("ui test: the sample assets: %v", r.error());
  }
}

void SampleGameTest::Load(const std::string& folder) {
  PortraitTest::SetUp();
  SetLanguage("en");
  sample = std::make_unique<SampleGame>(folder, &input);
  // Keeps a reference to the sample's store, so the sample has to exist first and stay alive as
  // long.
  art = std::make_unique<StoreImages>(sample->Store);
  gameEnv = std::make_unique<Env>(Env{input, sounds, *art});
}

std::shared_ptr<veskel::Image> StoreImages::LocalizedImage(std::string_view key) {
  // A missing key gives null here without a lookup.
  if (!store_.ImageExists(key)) return nullptr;
  base::Result<std::shared_ptr<veskel::Image>> image = store_.GetLocalizedImage(key);
  return image ? *image : nullptr;
}

}  // namespace ui
