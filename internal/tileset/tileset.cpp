/*
 * Unpacks tile words by shifts and masks and answers passage queries on tileset images. For
 * passability, a word goes through PassageIndex(), which decodes the cell and flattens it, and the
 * result is the index that PassageType() looks up in the image's record. For drawing an auto-tile,
 * the values from DecodeAutoTile() go one by one into GetAutoTilePos(). No state is kept here; the
 * metadata comes from the caller.
 */
#include "internal/tileset/tileset.h"

#include "base/fatal.h"
#include "internal/data/project.h"

namespace tileset {
namespace {

// [column, row] by quarter value 1 to 5 (rows) and quarter 0 to 3 (columns).
constexpr std::array<std::array<std::array<int, 2>, 4>, 5> MiniTilePosMap = {{
    {{{2, 0}, {3, 0}, {2, 1}, {3, 1}}},
    {{{0, 2}, {3, 2}, {0, 5}, {3, 5}}},
    {{{2, 4}, {1, 4}, {2, 3}, {1, 3}}},
    {{{2, 2}, {1, 2}, {2, 5}, {1, 5}}},
    {{{0, 4}, {3, 4}, {0, 3}, {3, 3}}},
}};

// May return null: an entry without a record is valid, and both callers handle it. Only a missing
// entry is fatal.
const data::AssetMetadata* Lookup(const Metadata& metadata, std::string_view imageName) {
  const Metadata::Entry entry = metadata.GetMetadata(imageName);
  if (!entry.Found) base::Fatalf("assets: image metadata not found: %s", imageName);
  return entry.Record;
}

}  // namespace

int64_t ExtractImageID(int64_t tile) { return tile & ((int64_t{1} << ImgIDBits) - 1); }

Cell DecodeTile(int64_t tile) {
  return Cell{tile >> (ImgIDBits + TilePosBits), (tile >> ImgIDBits) & ((int64_t{1} << TilePosBits) - 1)};
}

int64_t TileIndex(int64_t width, int64_t x, int64_t y) {
  // Computed unsigned because signed overflow is undefined in C++, while unsigned arithmetic
  // wraps.
  return static_cast<int64_t>(static_cast<uint64_t>(x) + static_cast<uint64_t>(y) * static_cast<uint64_t>(width));
}

std::array<int64_t, 4> DecodeAutoTile(int64_t tile) {
  constexpr int64_t Mask = (int64_t{1} << AutoTileSectionBits) - 1;
  constexpr int Bits = AutoTileSectionBits;
  // Quarter 0 is the topmost field and is not masked, so it can exceed 7 or be negative;
  // GetAutoTilePos() turns such values away.
  return {tile >> (ImgIDBits + 3 * Bits), (tile >> (ImgIDBits + 2 * Bits)) & Mask,
          (tile >> (ImgIDBits + Bits)) & Mask, (tile >> ImgIDBits) & Mask};
}

std::optional<std::array<int, 2>> GetAutoTilePos(int64_t index, int64_t value) {
  if (index < 0 || index >= 4 || value < 1 || value > static_cast<int64_t>(MiniTilePosMap.size())) {
    return std::nullopt;
  }
  // Values count from 1, the table from 0: value 3 with index 2 reads row 2, column 2, which is
  // {2, 3}.
  return MiniTilePosMap[static_cast<size_t>(value - 1)][static_cast<size_t>(index)];
}

int64_t PassageIndex(int64_t tile, bool autoTile) {
  if (autoTile) return 0;
  const Cell cell = DecodeTile(tile);
  // Column 5, row 2 gives 5 + 2 * 10 = 25. The column is not limited to 10, so column 12 of row 0
  // gives the same index as column 2 of row 1.
  return TileIndex(PassageRowCells, cell.X, cell.Y);
}

data::PassageType PassageType(const Metadata& metadata, std::string_view imageName, int64_t index) {
  const data::AssetMetadata* record = Lookup(metadata, imageName);
  if (record == nullptr || index < 0 || static_cast<uint64_t>(index) >= record->PassageTypes.size()) {
    return data::PassageTypePassable;
  }
  return record->PassageTypes[static_cast<size_t>(index)];
}

bool IsAutoTile(const Metadata& metadata, std::string_view imageName) {
  const data::AssetMetadata* record = Lookup(metadata, imageName);
  return record != nullptr && record->IsAutoTile;
}

}  // namespace tileset
