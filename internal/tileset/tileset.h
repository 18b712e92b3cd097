// The tile words of a room's tile layers and the passage data of tileset
// images. A word of 0 is no tile; otherwise bits 0-14 hold the tileset's
// image id and the bits above either the cell of a plain tile (row in bits
// 15-22, column from bit 23 up) or, for an auto-tile image, four 3-bit
// quarter values (quarter 3 in bits 15-17 up to quarter 0 from bit 24 up).
// The map uses these to decide passability and to draw the layers.
//
//   tileset::Cell cell = tileset::DecodeTile(word);      // column, row
//   data::PassageType type = tileset::PassageType(assets, "tiles", tileset::PassageIndex(word, false));
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "internal/data/motion.h"

namespace data {
struct AssetMetadata;
}  // namespace data

namespace tileset {

inline constexpr int ImgIDBits = 15;
inline constexpr int TilePosBits = 8;
inline constexpr int AutoTileSectionBits = 3;
// Cells to a row of a tileset image's passage list.
inline constexpr int64_t PassageRowCells = 10;

// The image id: the low 15 bits.
int64_t ExtractImageID(int64_t tile);

// A 16 x 16 cell of a tileset image.
struct Cell {
  int64_t X = 0;  // column
  int64_t Y = 0;  // row
  friend bool operator==(const Cell&, const Cell&) = default;
};
Cell DecodeTile(int64_t tile);

// x + y * width, wrapping on overflow.
int64_t TileIndex(int64_t width, int64_t x, int64_t y);

// The quarter values of an auto-tile word, quarters 0 (top-left), 1
// (top-right), 2 (bottom-left) and 3 (bottom-right).
std::array<int64_t, 4> DecodeAutoTile(int64_t tile);

// The [column, row] of the 8 x 8 piece of the auto-tile image (4 x 6 pieces)
// that quarter `index` shows for `value`; none for values without a piece
// (0, 6, 7, larger or negative ones), which draw nothing.
std::optional<std::array<int, 2>> GetAutoTilePos(int64_t index, int64_t value);

// The index into an image's passage list of a non-empty tile: 0 for an
// auto-tile (one passage type for the whole image), else column + row * 10.
int64_t PassageIndex(int64_t tile, bool autoTile);

// The asset store's metadata of tileset images, by image name.
class Metadata {
 public:
  struct Entry {
    bool Found = false;                                // the store has an entry for the name
    const data::AssetMetadata* Record = nullptr;       // the entry may hold no record
  };
  virtual ~Metadata() = default;
  virtual Entry GetMetadata(std::string_view imageName) const = 0;
};

// The passage type of cell `index` of the image: passable (0) for an entry
// without metadata and for an index outside the list (negative ones too). An
// image without an entry stops the program with "assets: image metadata not
// found: <name>".
data::PassageType PassageType(const Metadata& metadata, std::string_view imageName, int64_t index);
// Whether the image is an auto-tile; false for an entry without metadata.
// An image without an entry stops the program as above.
bool IsAutoTile(const Metadata& metadata, std::string_view imageName);

}  // namespace tileset
