// Test support (not product code): the room of the map drawing's
// benchmark and draw-call test. 40 x 30 tiles of four layers: a ground of
// plain tiles around a pond of auto-tiles, flowers on a third of the
// ground, walls and trees on layer 2 (some of them "over"), tree tops over
// the player on layer 3; 30 walking characters of three sprite sheets; 5
// pictures in the bottom and top layers; the tap marker. All of it is
// drawn from an asset store of its own, whose images are made here, so
// that the benchmark's peer draws the very same pixels.
//
//   gamestate::testutil::BusyRoom room;
//   room.Scene().RoomOffset = {0, 0, 0};
//   gamestate::DrawMap(room.Scene(), *mapImage, *tintImage, *screen);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/assets/assets.h"
#include "internal/data/map.h"
#include "internal/data/project.h"
#include "internal/gamestate/testing/map_scene.h"
#include "internal/input/input.h"
#include "internal/input/scripted_devices.h"
#include "veskel/readable.h"

namespace gamestate::testutil {

// An image of the room's asset store: its archive path and its straight
// (not premultiplied) pixels.
struct BusyImage {
  std::string Path;
  int64_t Width = 0;
  int64_t Height = 0;
  veskel::RGBA (*Colour)(int64_t x, int64_t y) = nullptr;
};

// What the room holds, without the engine: its tile layers, its
// characters and its pictures, by the index of their images in Images().
struct BusyLayout {
  struct Figure {
    int64_t EventID = 0;  // -1: the player
    int64_t X = 0;        // the tile
    int64_t Y = 0;
    size_t Sheet = 0;            // 2, 3 or 4
    std::string_view Priority;   // of its page
    int64_t Dir = 0;             // 0 up, 1 right, 2 down, 3 left
  };
  struct Board {
    size_t Image = 0;  // 5 to 9
    std::string_view Layer;
    int64_t X = 0;  // map pixels
    int64_t Y = 0;
  };
  std::vector<std::vector<int64_t>> Layers;  // Width x Height words each
  std::vector<Figure> Figures;               // the events, then the player
  std::vector<Board> Boards;
  int64_t MarkerX = 0;  // the marker's tile
  int64_t MarkerY = 0;
};

class BusyRoom {
 public:
  static constexpr int64_t Width = 40;
  static constexpr int64_t Height = 30;
  static constexpr int64_t Characters = 30;
  static constexpr int64_t Pictures = 5;
  static constexpr int64_t GroundID = 1;  // a plain tileset of 10 x 10 cells
  static constexpr int64_t PondID = 2;    // an auto-tile tileset

  BusyRoom();
  BusyRoom(const BusyRoom&) = delete;
  BusyRoom& operator=(const BusyRoom&) = delete;

  // Every image of the store, in a fixed order: the ground and pond
  // tilesets, three sheets, five pictures, the marker.
  static const std::vector<BusyImage>& Images();
  static constexpr size_t MarkerImage = 10;
  static const BusyLayout& Layout();
  // The names of the sheets, by their index in Images().
  static std::string_view SheetName(size_t image);

  MapScene& Scene() { return *scene_; }
  const data::Room& Room() const { return *room_; }
  assets::Store& Store() { return store_; }

 private:
  input::ScriptedDevices devices_;
  input::State input_{&devices_};
  assets::Store store_{&input_};
  std::vector<std::shared_ptr<data::TileSet>> tileSets_;
  MetadataByName metadata_;
  std::shared_ptr<data::Room> room_;
  std::unique_ptr<MapScene> scene_;
};

}  // namespace gamestate::testutil
