// Tests and benchmarks only: images of given pixels, and a game for the
// tile layers with tileset images of its own. Every pixel of the test
// tilesets tells where in its image it lies (TilePixel), so a drawn pixel
// names the cell or auto-tile piece it came from.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/map.h"
#include "internal/data/project.h"
#include "internal/gamestate/map_layers.h"
#include "internal/gamestate/map_test_util.h"
#include "veskel/image.h"

namespace gamestate::testutil {

// An opaque image whose pixel (x, y) is colour(x, y).
inline std::shared_ptr<veskel::Image> ImageOf(int64_t width, int64_t height,
                                              const std::function<veskel::RGBA(int64_t, int64_t)>& colour) {
  veskel::RGBAImage pixels(veskel::Rectangle{0, 0, width, height});
  for (int64_t y = 0; y < height; ++y) {
    for (int64_t x = 0; x < width; ++x) {
      const veskel::RGBA c = colour(x, y);
      uint8_t* p = &pixels.Pix[static_cast<size_t>(y * pixels.Stride + x * 4)];
      p[0] = c.R;
      p[1] = c.G;
      p[2] = c.B;
      p[3] = c.A;
    }
  }
  return veskel::NewImageFromImage(pixels);
}

// The pixel (x, y) of every test tileset image: red and green from the
// position, blue from the image.
inline veskel::RGBA TilePixel(int64_t x, int64_t y, uint8_t image) {
  return {static_cast<uint8_t>(x + 1), static_cast<uint8_t>(y + 1), image, 255};
}
inline constexpr uint8_t WallsBlue = 100;
inline constexpr uint8_t WaterBlue = 200;

// The game of the tile layers over the test tilesets of map_test_util.h:
// "walls", a plain image of 5 x 2 cells, and "water", an auto-tile image of
// 4 x 6 pieces. A tileset name listed in `missingImages` has no image.
class TileGame : public TileLayerGame {
 public:
  TileGame() {
    Images["walls"] = ImageOf(80, 32, [](int64_t x, int64_t y) { return TilePixel(x, y, WallsBlue); });
    Images["water"] = ImageOf(32, 48, [](int64_t x, int64_t y) { return TilePixel(x, y, WaterBlue); });
  }

  const data::Room* CurrentRoom() const override { return Room.get(); }
  const std::vector<std::shared_ptr<data::TileSet>>& TileSets() const override { return AllTileSets; }
  const tileset::Metadata& TileSetMetadata() const override { return Metadata; }
  std::shared_ptr<veskel::Image> TileSetImage(std::string_view name) override {
    ++ImageLookups[std::string(name)];
    auto it = Images.find(name);
    return it == Images.end() ? nullptr : it->second;
  }

  std::shared_ptr<data::Room> Room;
  std::vector<std::shared_ptr<data::TileSet>> AllTileSets = TestTileSets();
  MetadataTable Metadata;
  std::map<std::string, std::shared_ptr<veskel::Image>, std::less<>> Images;
  std::map<std::string, int> ImageLookups;
};

// A room of width x height tiles with the given layers.
inline std::shared_ptr<data::Room> RoomWithLayers(int64_t width, int64_t height,
                                                  const std::vector<std::vector<int64_t>>& layers) {
  auto room = std::make_shared<data::Room>();
  room->Width = width;
  room->Height = height;
  for (const std::vector<int64_t>& layer : layers) room->Tiles.emplace_back(layer);
  return room;
}

// An auto-tile word of the quarter values (quarter 0 top-left first).
inline int64_t AutoTile(int64_t imageID, int64_t q0, int64_t q1, int64_t q2, int64_t q3) {
  return imageID + (q3 << 15) + (q2 << 18) + (q1 << 21) + (q0 << 24);
}

}  // namespace gamestate::testutil
