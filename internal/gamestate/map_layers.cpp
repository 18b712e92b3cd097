/*
 * Turns the tile words of a room's layers into batched image draws, and draws the characters of a
 * priority in order of their feet. DrawTiles hands two layers to DrawTileLayer, which clips the
 * grid to the screen, gets what each word draws from Resolve and files it through Add into
 * batches_, one batch per tileset image, flushed at the end of the layer. tiles_ fills on demand
 * through MakeTile and keeps its entries from draw to draw. batches_ and characters_ are scratch
 * space that has to be free again when a draw ends, since the next one adds to what it finds.
 */
#include "internal/gamestate/map_layers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "internal/assets/assets.h"
#include "internal/assets/names.h"
#include "internal/character/character.h"
#include "internal/data/map.h"
#include "internal/data/project.h"
#include "internal/tileset/tileset.h"

namespace gamestate {
namespace {

// The side of an auto-tile piece.
constexpr int64_t PiecePixels = 8;

// The cells [first, last) of a row of `count` cells of MapTilePixels that
// starts at `origin` and touches [min, max).
std::pair<int64_t, int64_t> VisibleCells(int64_t origin, int64_t min, int64_t max, int64_t count) {
  // Doubles, because max - origin could overflow int64_t for a far offset. Clamping comes before
  // the cast back, as casting a double outside int64_t's range is undefined. With origin -808, min
  // 0, max 48 and 200 cells: floor(50.5) = 50 and ceil(53.5) = 54, so cells 50 to 53.
  const double from = std::floor((static_cast<double>(min) - static_cast<double>(origin)) / MapTilePixels);
  const double to = std::ceil((static_cast<double>(max) - static_cast<double>(origin)) / MapTilePixels);
  const double limit = static_cast<double>(count);
  const int64_t first = static_cast<int64_t>(std::clamp(from, 0.0, limit));
  const int64_t last = static_cast<int64_t>(std::clamp(to, 0.0, limit));
  return {first, std::max(first, last)};
}

// The first tileset with the id wins and null entries are skipped. The view borrows the tileset's
// name, so it must not outlive the tileset.
std::optional<std::string_view> TileSetName(const std::vector<std::shared_ptr<data::TileSet>>& tileSets, int64_t id) {
  for (const std::shared_ptr<data::TileSet>& tileSet : tileSets) {
    if (tileSet != nullptr && tileSet->ID == id) return tileSet->Name;
  }
  return std::nullopt;
}

}  // namespace

std::string_view TilePassName(TilePass pass) {
  switch (pass) {
    case TilePass::Bottom: return "bottom";
    case TilePass::Middle: return "middle";
    case TilePass::Top: return "top";
  }
  return "";
}

std::shared_ptr<veskel::Image> TileSetImageIn(assets::Store& store, std::string_view name) {
  const std::string path = std::string(name) + ".png";
  const bool inAlternative = !store.AltImageDir().empty() && store.Exists(assets::JoinPath(store.AltImageDir(), path));
  if (!inAlternative && !store.Exists(assets::JoinPath(assets::ImagesFolder, path))) return nullptr;
  return store.GetImage(path);
}

// An early return leaves PieceCount at 0, and Resolve keeps that result like any other, so a word
// without a tileset or image is not tried again.
TileLayers::Tile TileLayers::MakeTile(int64_t word) {
  Tile tile;
  const std::optional<std::string_view> name = TileSetName(game_.TileSets(), tileset::ExtractImageID(word));
  // A tileset id of no tileset draws nothing, as it blocks nothing.
  if (!name) return tile;
  const tileset::Metadata& metadata = game_.TileSetMetadata();
  const bool autoTile = tileset::IsAutoTile(metadata, *name);
  tile.Over =
      tileset::PassageType(metadata, *name, tileset::PassageIndex(word, autoTile)) == data::PassageTypeOver;
  tile.Image = game_.TileSetImage(*name);
  if (tile.Image == nullptr) return tile;
  const veskel::Rectangle bounds = tile.Image->Bounds();
  // A piece of the image: the part of the cell inside it. Cells lie on a
  // grid from the image's corner, so a cut one keeps its top-left corner.
  const auto add = [&](int64_t column, int64_t row, int64_t side, int64_t x, int64_t y) {
    // Comparing with the quotient keeps column * side below from overflowing on wild values. A
    // column equal to it passes for the sake of cut cells: 72 / 16 = 4, and column 4 spans 64 to
    // 80, cut to 64 to 72. At a width of 80 column 5 passes too, but its intersection is empty.
    if (column < 0 || row < 0 || column > bounds.Dx() / side || row > bounds.Dy() / side) return;
    const int64_t minX = bounds.MinX + column * side;
    const int64_t minY = bounds.MinY + row * side;
    const veskel::Rectangle cell = veskel::Rectangle{minX, minY, minX + side, minY + side}.Intersect(bounds);
    if (cell.Empty()) return;
    // Pieces has room for four: a plain tile adds at most one, an auto-tile at most one per
    // quarter.
    tile.Pieces[tile.PieceCount++] = {cell, x, y};
  };
  if (!autoTile) {
    const tileset::Cell cell = tileset::DecodeTile(word);
    add(cell.X, cell.Y, MapTilePixels, 0, 0);
    return tile;
  }
  const std::array<int64_t, 4> quarters = tileset::DecodeAutoTile(word);
  for (int64_t q = 0; q < 4; ++q) {
    const std::optional<std::array<int, 2>> piece = tileset::GetAutoTilePos(q, quarters[static_cast<size_t>(q)]);
    if (!piece) continue;
    // Quarters run left to right, then down: q = 1 lands at (8, 0), q = 2 at (0, 8).
    add((*piece)[0], (*piece)[1], PiecePixels, q % 2 * PiecePixels, q / 2 * PiecePixels);
  }
  return tile;
}

// The reference stays good while further words are added, since an unordered_map does not move its
// elements on a rehash.
const TileLayers::Tile& TileLayers::Resolve(int64_t word) {
  auto it = tiles_.find(word);
  if (it == tiles_.end()) it = tiles_.emplace(word, MakeTile(word)).first;
  return it->second;
}

void TileLayers::Add(const Tile& tile, double x, double y) {
  // Batches in use form a prefix and free ones have a null Image, so the first hit is this image's
  // batch if it has one, else a free one to claim.
  auto batch = std::find_if(batches_.begin(), batches_.end(),
                            [&](const Batch& b) { return b.Image == tile.Image.get() || b.Image == nullptr; });
  if (batch == batches_.end()) batch = batches_.insert(batches_.end(), Batch{});
  batch->Image = tile.Image.get();
  for (size_t p = 0; p < tile.PieceCount; ++p) {
    const Piece& piece = tile.Pieces[p];
    veskel::CellDraw& draw = batch->Draws.emplace_back();
    draw.Cell = piece.Cell;
    draw.Options.GeoM.Translate(x + static_cast<double>(piece.X), y + static_cast<double>(piece.Y));
  }
}

void TileLayers::DrawTiles(veskel::Image& screen, TilePass pass, int64_t offsetX, int64_t offsetY) {
  const int64_t first = pass == TilePass::Bottom ? 0 : 2;
  // The lower layer goes first so that the other one covers it.
  DrawTileLayer(screen, first, pass, offsetX, offsetY);
  DrawTileLayer(screen, first + 1, pass, offsetX, offsetY);
}

void TileLayers::DrawTileLayer(veskel::Image& screen, int64_t layer, TilePass pass, int64_t offsetX,
                               int64_t offsetY) {
  const data::Room* room = game_.CurrentRoom();
  if (room == nullptr || layer < 0 || static_cast<uint64_t>(layer) >= room->Tiles.size()) return;
  const data::IntList& words = room->Tiles[static_cast<size_t>(layer)];
  // For an empty layer size() - 1 below would wrap around to a huge row.
  if (words.empty()) return;
  const auto [width, height] = room->Size();
  const int64_t ox = offsetX / MapPixelScale;
  const int64_t oy = offsetY / MapPixelScale;
  const veskel::Rectangle bounds = screen.Bounds();
  const auto [firstColumn, lastColumn] = VisibleCells(ox, bounds.MinX, bounds.MaxX, width);
  const auto [firstRow, lastRow] = VisibleCells(oy, bounds.MinY, bounds.MaxY, height);
  // The rows the layer holds: j * width + i must lie below its size.
  const uint64_t lastHeldRow = (words.size() - 1) / static_cast<uint64_t>(width);
  const bool upper = layer >= 2;
  // Stopping at lastHeldRow also keeps j * width from overflowing in a vast room, as a row up to
  // it starts below the layer's size. With width 4 and 5 words, row 1 is the last, and its loop
  // breaks at index 5.
  for (int64_t j = firstRow; j < lastRow && static_cast<uint64_t>(j) <= lastHeldRow; ++j) {
    const uint64_t rowStart = static_cast<uint64_t>(j) * static_cast<uint64_t>(width);
    const double y = static_cast<double>(oy) + static_cast<double>(j * MapTilePixels);
    for (int64_t i = firstColumn; i < lastColumn; ++i) {
      const uint64_t index = rowStart + static_cast<uint64_t>(i);
      if (index >= words.size()) break;
      const int64_t word = words[static_cast<size_t>(index)];
      if (word == 0) continue;
      const Tile& tile = Resolve(word);
      if (tile.PieceCount == 0) continue;
      // Layers 2 and 3 put "over" tiles above the player, everything else
      // below it.
      if (upper && tile.Over != (pass == TilePass::Top)) continue;
      Add(tile, static_cast<double>(ox) + static_cast<double>(i * MapTilePixels), y);
    }
  }
  // The tiles of one layer never overlap, so each image's draws go at once.
  for (Batch& batch : batches_) {
    // The first free batch ends the used prefix. clear() keeps the capacity of Draws for the next
    // layer, and the null Image lets another tileset claim the batch.
    if (batch.Image == nullptr) break;
    screen.DrawImageCells(*batch.Image, batch.Draws);
    batch.Draws.clear();
    batch.Image = nullptr;
  }
}

void CharacterPasses::Draw(CharacterPassGame& game, veskel::Image& screen, TilePass pass, int64_t offsetX,
                           int64_t offsetY) {
  const std::string_view priority = TilePassName(pass);
  for (size_t i = 0; i < game.EventCount(); ++i) {
    const data::Page* page = game.EventPage(i);
    if (page == nullptr || page->Priority.view() != priority) continue;
    character::Character& c = game.EventCharacter(i);
    characters_.push_back({&c, c.DrawFootPosition().Y, c.EventID()});
  }
  if (pass == TilePass::Middle) {
    if (character::Character* player = game.Player()) {
      characters_.push_back({player, player->DrawFootPosition().Y, player->EventID()});
    }
  }
  std::stable_sort(characters_.begin(), characters_.end(), [](const Entry& a, const Entry& b) {
    // Smaller y goes first, so a character further down the map covers the one behind it.
    return a.FootY != b.FootY ? a.FootY < b.FootY : a.EventID > b.EventID;
  });
  for (const Entry& entry : characters_) {
    entry.Character->Draw(screen, offsetX, offsetY);
    // Called inside the loop, so characters later in the order also cover this one's animations.
    game.DrawCharacterOriginAnimations(screen, entry.EventID, offsetX, offsetY);
  }
  // Drops the borrowed character pointers, which are needed for this call only, and keeps the
  // capacity.
  characters_.clear();
}

}  // namespace gamestate
