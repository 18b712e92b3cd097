// Test support (not product code): the map's frame over the real parts,
// the tile layers, the character passes, the screen and the tap marker,
// with a room, tilesets and characters of its own, for the map drawing's
// tests, its benchmark and its probe. The game's pictures are stood in for
// by plain images drawn at map points of the bottom and top layers; the
// animations, weather and room image strips are not built here and draw
// nothing.
//
//   gamestate::testutil::MapScene scene(store, project.TileSets, metadata);
//   scene.SetRoom(room);
//   scene.AddRoomEvents();
//   scene.SetPlayer("character", "hero", 4, 6);
//   gamestate::DrawMap(scene, *mapImage, *tintImage, *screen);
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/character/character.h"
#include "internal/data/project.h"
#include "internal/gamestate/map_draw.h"
#include "internal/gamestate/map_layers.h"
#include "internal/gamestate/marker.h"
#include "internal/gamestate/screen.h"
#include "internal/tileset/tileset.h"

namespace assets {
class Store;
}  // namespace assets

namespace data {
struct Page;
struct Room;
}  // namespace data

namespace gamestate::testutil {

// Tileset metadata by image name.
class MetadataByName final : public tileset::Metadata {
 public:
  // The loader's metadata files ("images/<name>_metadata.json") by path.
  static MetadataByName FromFiles(const std::map<std::string, data::AssetMetadata, std::less<>>& files);

  Entry GetMetadata(std::string_view imageName) const override;

  std::map<std::string, data::AssetMetadata, std::less<>> Entries;
};

// A stand-in for a picture: an image with its top-left corner at a map
// point, drawn in the bottom or top layer.
struct PlainPicture {
  std::shared_ptr<veskel::Image> Image;
  std::string Layer;
  int64_t X = 0;
  int64_t Y = 0;
};

class MapScene final : public MapDrawGame, public TileLayerGame, public CharacterPassGame {
 public:
  // All three must outlive the scene.
  MapScene(assets::Store& store, const std::vector<std::shared_ptr<data::TileSet>>& tileSets,
           const tileset::Metadata& metadata)
      : store_(store), tileSets_(tileSets), metadata_(metadata) {}

  void SetRoom(std::shared_ptr<const data::Room> room) { room_ = std::move(room); }
  // An event character, drawn in the pass of the page's priority.
  character::Character& AddEvent(character::Character character, std::shared_ptr<const data::Page> page);
  // The room's events, each with its first page.
  void AddRoomEvents();
  character::Character& SetPlayer(std::string_view imageType, std::string_view imageName, int64_t x, int64_t y);
  void SetPlayer(character::Character player) { player_.emplace(std::move(player)); }
  // Each character's tick.
  void UpdateCharacters();

  // MapDrawGame
  ScreenOffset Offset() const override { return RoomOffset; }
  int64_t RoomHeight() const override;
  bool FreezeScreen() const override { return Frozen; }
  const tint::Tint& ScreenTint() const override { return Effects.Tint(); }
  bool ShouldShowMarker() const override { return MarkerShown; }
  void DrawRoomImage(veskel::Image&, std::string_view, int64_t, int64_t) override {}
  void DrawTiles(veskel::Image& mapImage, TilePass pass, int64_t offscreenX, int64_t offscreenY) override {
    tiles_.DrawTiles(mapImage, pass, offscreenX, offscreenY);
  }
  void DrawCharacters(veskel::Image& mapImage, TilePass pass, int64_t offsetX, int64_t offsetY) override {
    passes_.Draw(*this, mapImage, pass, offsetX, offsetY);
  }
  void DrawPictures(veskel::Image& image, std::string_view layer, int64_t offsetX, int64_t offsetY) override;
  void DrawAnimations(veskel::Image&, std::string_view, int64_t, int64_t) override {}
  void DrawGroundAnimations(veskel::Image&, std::string_view, int64_t, int64_t) override {}
  void DrawWeather(veskel::Image&) override {}
  void DrawScreenEffects(veskel::Image& mapImage) override { Effects.Draw(mapImage); }
  void DrawMarker(veskel::Image& target, int64_t offscreenX, int64_t offscreenY) override;

  // TileLayerGame
  const data::Room* CurrentRoom() const override { return room_.get(); }
  const std::vector<std::shared_ptr<data::TileSet>>& TileSets() const override { return tileSets_; }
  const tileset::Metadata& TileSetMetadata() const override { return metadata_; }
  std::shared_ptr<veskel::Image> TileSetImage(std::string_view name) override;

  // CharacterPassGame
  size_t EventCount() const override { return events_.size(); }
  character::Character& EventCharacter(size_t index) override { return events_[index]; }
  const data::Page* EventPage(size_t index) const override { return pages_[index].get(); }
  character::Character* Player() override { return player_ ? &*player_ : nullptr; }
  void DrawCharacterOriginAnimations(veskel::Image&, int64_t, int64_t, int64_t) override {}

  ScreenOffset RoomOffset;
  bool Frozen = false;
  bool MarkerShown = false;
  Screen Effects;
  Marker TapMarker;
  std::vector<PlainPicture> Pictures;

 private:
  assets::Store& store_;
  const std::vector<std::shared_ptr<data::TileSet>>& tileSets_;
  const tileset::Metadata& metadata_;
  std::shared_ptr<const data::Room> room_;
  std::deque<character::Character> events_;  // references stay valid as events join
  std::vector<std::shared_ptr<const data::Page>> pages_;
  std::optional<character::Character> player_;
  TileLayers tiles_{*this};
  CharacterPasses passes_;
};

}  // namespace gamestate::testutil
