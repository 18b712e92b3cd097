#include "internal/tileset/tileset.h"

#include "base/fatal.h"
#include "internal/data/project.h"

namespace tileset {
namespace {

// [column, row] by quarter value 1 to 5 (rows) and quarter 0 to 3 (columns).
constexpr std::array<std::array<std::array<int, 2>, 4>, 5> kMiniTilePosMap = {{
    {{{2, 0}, {3, 0}, {2, 1}, {3, 1}}},
    {{{0, 2}, {3, 2}, {0, 5}, {3, 5}}},
    {{{2, 4}, {1, 4}, {2, 3}, {1, 3}}},
    {{{2, 2}, {1, 2}, {2, 5}, {1, 5}}},
    {{{0, 4}, {3, 4}, {0, 3}, {3, 3}}},
}};

const data::AssetMetadata* Lookup(const Metadata& metadata, std::string_view image_name) {
  const Metadata::Entry entry = metadata.GetMetadata(image_name);
  if (!entry.found) base::Fatalf("assets: image metadata not found: %s", image_name);
  return entry.metadata;
}

}  // namespace

int64_t ExtractImageID(int64_t tile) { return tile & ((int64_t{1} << kImgIDBits) - 1); }

Cell DecodeTile(int64_t tile) {
  return Cell{tile >> (kImgIDBits + kTilePosBits), (tile >> kImgIDBits) & ((int64_t{1} << kTilePosBits) - 1)};
}

int64_t TileIndex(int64_t width, int64_t x, int64_t y) {
  return static_cast<int64_t>(static_cast<uint64_t>(x) + static_cast<uint64_t>(y) * static_cast<uint64_t>(width));
}

std::array<int64_t, 4> DecodeAutoTile(int64_t tile) {
  constexpr int64_t kMask = (int64_t{1} << kAutoTileSectionBits) - 1;
  constexpr int kBits = kAutoTileSectionBits;
  return {tile >> (kImgIDBits + 3 * kBits), (tile >> (kImgIDBits + 2 * kBits)) & kMask,
          (tile >> (kImgIDBits + kBits)) & kMask, (tile >> kImgIDBits) & kMask};
}

std::optional<std::array<int, 2>> GetAutoTilePos(int64_t index, int64_t value) {
  if (index < 0 || index >= 4 || value < 1 || value > static_cast<int64_t>(kMiniTilePosMap.size())) {
    return std::nullopt;
  }
  return kMiniTilePosMap[static_cast<size_t>(value - 1)][static_cast<size_t>(index)];
}

int64_t PassageIndex(int64_t tile, bool auto_tile) {
  if (auto_tile) return 0;
  const Cell cell = DecodeTile(tile);
  return TileIndex(kPassageRowCells, cell.x, cell.y);
}

data::PassageType PassageType(const Metadata& metadata, std::string_view image_name, int64_t index) {
  const data::AssetMetadata* record = Lookup(metadata, image_name);
  if (record == nullptr || index < 0 || static_cast<uint64_t>(index) >= record->PassageTypes.size()) {
    return data::PassageTypePassable;
  }
  return record->PassageTypes[static_cast<size_t>(index)];
}

bool IsAutoTile(const Metadata& metadata, std::string_view image_name) {
  const data::AssetMetadata* record = Lookup(metadata, image_name);
  return record != nullptr && record->IsAutoTile;
}

}  // namespace tileset
