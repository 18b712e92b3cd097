// The room's own layers of the map image, one map pixel per pixel, in three
// passes by priority ("bottom", "middle", "top"): each pass draws tile
// layers and then the characters of that priority.
//
// TileLayers draws the tile layers: layers 0 and 1 in the bottom pass, 2
// and 3 in the middle and top passes, where a tile whose passage type is
// "over" lies in the top pass (above the player) and every other tile in
// the middle one. A plain tile word names a 16 x 16 cell of its tileset's
// image; an auto-tile word four quarter values, each an 8 x 8 piece of the
// auto-tile image. What a word draws is worked out once per word and kept
// for the life of the map. Words that draw nothing: 0, a tileset id the
// project does not have, a tileset image the store does not have, a cell
// outside the image, quarter values outside 1 to 5; a layer shorter than
// the room draws what it holds.
//
// CharacterPasses draws the characters of a pass sorted by their foot
// points, the player over every event at its height.
//
//   gamestate::TileLayers tiles(game);          // the map owns one
//   gamestate::CharacterPasses characters;
//   for (gamestate::TilePass pass : gamestate::TilePasses) {
//     tiles.DrawTiles(*mapImage, pass, offsetX, offsetY);              // offscreen pixels
//     characters.Draw(game, *mapImage, pass, offsetX / 3, offsetY / 3);  // map pixels
//   }
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "veskel/image.h"

namespace assets {
class Store;
}  // namespace assets

namespace character {
class Character;
}  // namespace character

namespace data {
struct Page;
struct Room;
struct TileSet;
}  // namespace data

namespace tileset {
class Metadata;
}  // namespace tileset

namespace gamestate {

// Map pixels to a tile, and offscreen pixels (the screen's) to a map pixel.
inline constexpr int64_t MapTilePixels = 16;
inline constexpr int64_t MapPixelScale = 3;

enum class TilePass : int { Bottom = 0, Middle = 1, Top = 2 };
inline constexpr std::array<TilePass, 3> TilePasses = {TilePass::Bottom, TilePass::Middle, TilePass::Top};
// "bottom", "middle" or "top": the priority of a page drawn in the pass.
std::string_view TilePassName(TilePass pass);

// The game as the tile layers see it.
class TileLayerGame {
 public:
  virtual ~TileLayerGame() = default;
  // The current room; null before there is one.
  virtual const data::Room* CurrentRoom() const = 0;
  // The project's tilesets, whose ids the tile words name.
  virtual const std::vector<std::shared_ptr<data::TileSet>>& TileSets() const = 0;
  // The passage types and auto-tile marks of the tileset images.
  virtual const tileset::Metadata& TileSetMetadata() const = 0;
  // The image "<name>.png" of the asset store; null when it has none.
  virtual std::shared_ptr<veskel::Image> TileSetImage(std::string_view name) = 0;
};

// The asset store's image "<name>.png" (from its alternative image folder
// when set, else from "images"); null when the store has none, where the
// store's own lookup would stop the program. A game's TileSetImage.
std::shared_ptr<veskel::Image> TileSetImageIn(assets::Store& store, std::string_view name);

class TileLayers {
 public:
  // The game must outlive the layers.
  explicit TileLayers(TileLayerGame& game) : game_(game) {}

  // The tile layers of a pass: 0 and 1 for the bottom pass, else 2 and 3.
  void DrawTiles(veskel::Image& screen, TilePass pass, int64_t offsetX, int64_t offsetY);
  // One tile layer of the current room in a pass, the room's top-left
  // corner at (offsetX / 3, offsetY / 3) of `screen` (the offsets are the
  // game's, in offscreen pixels). Nothing for a layer the room does not
  // have. Only the tiles that touch `screen`'s bounds are looked at.
  void DrawTileLayer(veskel::Image& screen, int64_t layer, TilePass pass, int64_t offsetX, int64_t offsetY);

 private:
  // What one tile word draws: pieces of its tileset image at their places
  // in the 16 x 16 tile; no pieces for a word that draws nothing.
  struct Piece {
    veskel::Rectangle Cell;  // in the image's coordinates
    int64_t X = 0;           // in the tile
    int64_t Y = 0;
  };
  struct Tile {
    std::shared_ptr<veskel::Image> Image;
    bool Over = false;  // passage type "over": above the player on layers 2 and 3
    size_t PieceCount = 0;
    std::array<Piece, 4> Pieces{};
  };
  // The draws of one layer from one tileset image.
  struct Batch {
    const veskel::Image* Image = nullptr;
    std::vector<veskel::CellDraw> Draws;
  };

  const Tile& Resolve(int64_t word);
  Tile MakeTile(int64_t word);
  void Add(const Tile& tile, double x, double y);

  TileLayerGame& game_;
  std::unordered_map<int64_t, Tile> tiles_;
  // Kept from layer to layer, emptied after each.
  std::vector<Batch> batches_;
};

// The game as a pass of characters sees it.
class CharacterPassGame {
 public:
  virtual ~CharacterPassGame() = default;
  // The room's event characters, in id order.
  virtual size_t EventCount() const = 0;
  virtual character::Character& EventCharacter(size_t index) = 0;
  // The event's current page; null when none holds (never drawn).
  virtual const data::Page* EventPage(size_t index) const = 0;
  // Null before the player exists.
  virtual character::Character* Player() = 0;
  // The animations attached to the character of the event (-1: the
  // player), drawn right after it; offsets in map pixels.
  virtual void DrawCharacterOriginAnimations(veskel::Image& screen, int64_t eventID, int64_t offsetX,
                                             int64_t offsetY) = 0;
};

class CharacterPasses {
 public:
  // The events whose page has the pass's priority, and in the middle pass
  // the player, ordered by the y of their foot points, at equal y the
  // higher event id first (so the player, -1, over every event at its
  // height); each drawn at the offsets (map pixels) with its attached
  // animations after it.
  void Draw(CharacterPassGame& game, veskel::Image& screen, TilePass pass, int64_t offsetX, int64_t offsetY);

 private:
  struct Entry {
    character::Character* Character = nullptr;
    int64_t FootY = 0;
    int64_t EventID = 0;
  };
  // Kept from pass to pass, emptied after each.
  std::vector<Entry> characters_;
};

}  // namespace gamestate
