// A probe of the map drawing through the real run loop and driver (not
// product code): the first room of the game in DATA (its project and asset
// archive), with its events on their first pages and the player, in the
// game's own image, on tile (4, 6) under the square's arch (the over-tile
// drawn over a character), laid out on a 960 x 540 screen as the room's layout mode
// puts it, drawn by DrawMap in a window of that size. At chosen ticks it
// holds the game still and asks on its standard output for a capture of the
// window ("capture <name>"), then waits for a line on its standard input:
//   room      the room after 30 ticks
//   effects   15 ticks later, 5 ticks after a tint, a fade from black and
//             the tap marker on tile (6, 8) began: the fade half-way in,
//             the marker on its second cell
// and quits. Run by map_capture_test.py:
//   gamestate_map_probe DATA
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "base/error.h"
#include "internal/assets/assets.h"
#include "internal/camera/camera.h"
#include "internal/data/map.h"
#include "internal/data/project.h"
#include "internal/gamestate/screen_offset.h"
#include "internal/gamestate/testing/map_scene.h"
#include "internal/input/input.h"
#include "internal/input/scripted_devices.h"
#include "internal/lang/lang.h"
#include "internal/load/load.h"
#include "internal/osfile/osfile.h"
#include "veskel/image.h"
#include "veskel/run.h"
#include "veskel/window.h"

namespace gamestate {
namespace {

constexpr int64_t ScreenWidth = 960;
constexpr int64_t ScreenHeight = 540;
// The tile of the square under its arch, where the player is put.
constexpr int64_t UnderTheArchX = 4, UnderTheArchY = 6;

struct Capture {
  const char* name;
  int64_t tick;  // the frame after this tick's update
};
constexpr Capture Captures[] = {{"room", 30}, {"effects", 45}};
// The tick whose update starts the effects.
constexpr int64_t EffectsTick = 40;

base::Result<std::vector<uint8_t>> ReadData(const std::string& folder, const char* name) {
  const std::string path = osfile::Join(folder, name);
  base::Result<std::optional<std::vector<uint8_t>>> bytes = osfile::ReadFile(path);
  if (!bytes) return base::Fail("map_probe: %s: %w", path, bytes.error());
  if (!*bytes) return base::Fail("map_probe: %s: no such file", path);
  return std::move(**bytes);
}

class Probe final : public veskel::Game, public camera::Game {
 public:
  explicit Probe(std::string data) : data_(std::move(data)) {}

  base::Result<> Update() override {
    if (!scene_) {
      if (base::Result<> loaded = Load(); !loaded) return loaded;
    }
    if (next_ < std::size(Captures) && ticks_ == Captures[next_].tick) {
      if (drawnTick_ != ticks_) return {};  // held until a frame of it is on the screen
      std::printf("capture %s\n", Captures[next_].name);
      std::fflush(stdout);
      std::string go;
      std::getline(std::cin, go);
      if (++next_ == std::size(Captures)) return base::Fail(veskel::RegularTermination());
    }
    if (++ticks_ == EffectsTick) StartEffects();
    scene_->UpdateCharacters();
    scene_->Effects.Update();
    if (scene_->MarkerShown) scene_->TapMarker.Update(*store_.GetImage(MarkerImagePath));
    return Place();
  }

  void Draw(veskel::Image& screen) override {
    if (!scene_) return;
    DrawMap(*scene_, *map_, *tint_, screen);
    drawnTick_ = ticks_;
  }

  std::pair<int64_t, int64_t> Layout(int64_t, int64_t) override { return {ScreenWidth, ScreenHeight}; }

  camera::NodePosition AnimationNodePosition(int64_t, std::string_view) override { return {}; }
  const character::Character* CharacterInCurrentRoom(int64_t eventID) override {
    return eventID == character::PlayerEventID ? scene_->Player() : nullptr;
  }

 private:
  base::Result<> Load() {
    base::Result<std::vector<uint8_t>> project = ReadData(data_, "project.msgpack");
    if (!project) return base::Fail(project.error());
    base::Result<std::vector<uint8_t>> archive = ReadData(data_, "assets.msgpack");
    if (!archive) return base::Fail(archive.error());
    const std::string_view projectBytes(reinterpret_cast<const char*>(project->data()), project->size());
    if (base::Result<> read = data::ReadProject(projectBytes, project_); !read) return read;
    load::LoadedData loaded;
    if (base::Result<> parsed = load::ParseAssets(load::FileBytes(std::move(*archive)), &loaded); !parsed) {
      return parsed;
    }
    metadata_ = testutil::MetadataByName::FromFiles(loaded.AssetsMetadata);
    if (base::Result<> set = store_.Set(std::move(loaded.Assets), loaded.AssetsMetadata); !set) return set;

    const data::Game& game = *project_.Game;
    room_ = game.Maps.at(0)->Rooms().at(0);
    scene_ = std::make_unique<testutil::MapScene>(store_, game.TileSets, metadata_);
    scene_->SetRoom(room_);
    scene_->AddRoomEvents();
    const data::InitialPlayerState& start = *game.System->InitialPlayerState;
    scene_->SetPlayer(start.ImageType.view(), start.Image, UnderTheArchX, UnderTheArchY);
    map_ = veskel::NewImage(ScreenWidth / 3, ScreenHeight / 3);
    tint_ = veskel::NewImage(ScreenWidth / 3, ScreenHeight / 3);
    return Place();
  }

  // The offsets of this tick, as the game computes them.
  base::Result<> Place() {
    const ScreenLayout layout{ScreenWidth, ScreenHeight, false, scene_->Effects.ShakeOffset()};
    base::Result<ScreenOffset> offset = UpdateOffset(camera_, *this, *room_, layout);
    if (!offset) return base::Fail(offset.error());
    scene_->RoomOffset = *offset;
    return {};
  }

  // Six updates later, at the capture: the fade half-way, the marker's
  // sixth frame (its second cell).
  void StartEffects() {
    scene_->Effects.StartTint(0, "", 0.25, 0, -0.25, 0.5);
    scene_->Effects.SetFadeColor({0, 0, 0, 65535});
    scene_->Effects.FadeIn(2 * (Captures[1].tick - EffectsTick + 1));
    scene_->TapMarker.SetPosition(6, 8);
    scene_->TapMarker.ResetAnimation();
    scene_->MarkerShown = true;
  }

  std::string data_;
  data::Project project_;
  testutil::MetadataByName metadata_;
  input::ScriptedDevices devices_;
  input::State input_{&devices_};
  assets::Store store_{&input_};
  std::shared_ptr<const data::Room> room_;
  std::unique_ptr<testutil::MapScene> scene_;
  camera::Camera camera_;
  std::shared_ptr<veskel::Image> map_;
  std::shared_ptr<veskel::Image> tint_;
  int64_t ticks_ = 0;
  int64_t drawnTick_ = -1;
  size_t next_ = 0;
};

}  // namespace
}  // namespace gamestate

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gamestate_map_probe DATA\n");
    return 2;
  }
  lang::Set(languagetag::Language::MustParse("en"));
  veskel::SetWindowTitle("map probe");
  veskel::SetWindowResizingMode(veskel::WindowResizingModeDisabled);
  veskel::SetWindowSize(gamestate::ScreenWidth, gamestate::ScreenHeight);
  gamestate::Probe probe(argv[1]);
  base::Result<> result = veskel::RunGame(probe);
  if (!result) {
    std::fprintf(stderr, "%s\n", result.error().Message().c_str());
    return 1;
  }
  return 0;
}
