/*
 * Builds a crowded map scene in memory, with images painted by small functions of the pixel
 * position and a layout drawn from a fixed sequence. Images and Layout hold this description in
 * static data made on first use. The constructor encodes the images, loads them into the store,
 * and then sets up tile sets, metadata, room, characters, pictures and tap marker. The layout
 * refers to images by their index in Images, so the two must be changed together.
 */
#include "internal/gamestate/testing/busy_room.h"

#include <utility>

#include "base/fatal.h"
#include "internal/assets/testing/png_writer.h"
#include "internal/character/character.h"
#include "internal/lang/lang.h"

namespace gamestate::testutil {
namespace {

// Tints each 16 by 16 tile by its column and row. On the 160 by 160 sheet the sums stay within a
// byte: the largest are 40 + 9 * 20 = 220 and 60 + 9 * 18 = 222.
veskel::RGBA Ground(int64_t x, int64_t y) {
  const int64_t column = x / 16, row = y / 16;
  const bool speck = (x * 7 + y * 3) % 11 == 0;
  return {static_cast<uint8_t>(40 + column * 20), static_cast<uint8_t>(60 + row * 18),
          static_cast<uint8_t>(speck ? 230 : 30 + (x % 16) * 4), 255};
}

veskel::RGBA Pond(int64_t x, int64_t y) {
  const bool edge = x % 8 == 0 || y % 8 == 0;
  return {static_cast<uint8_t>(edge ? 200 : 30), static_cast<uint8_t>(80 + y * 3), static_cast<uint8_t>(180 + x), 255};
}

// A sprite sheet of 3 frames by 4 directions: a figure on a transparent
// ground, its body in the sheet's colour.
template <uint8_t R, uint8_t G, uint8_t B>
veskel::RGBA Figure(int64_t x, int64_t y) {
  const int64_t cx = x % 16, cy = y % 16;
  if (cx < 4 || cx > 11 || cy < 1) return {0, 0, 0, 0};
  if (cy < 7) return {240, 200, 170, 255};
  return {R, G, B, static_cast<uint8_t>(cy == 15 ? 128 : 255)};
}

template <uint8_t R, uint8_t G, uint8_t B>
veskel::RGBA Board(int64_t x, int64_t y) {
  const bool frame = x < 2 || y < 2 || x > 61 || y > 29;
  return frame ? veskel::RGBA{60, 40, 20, 255} : veskel::RGBA{R, G, static_cast<uint8_t>(B + y * 2), 255};
}

veskel::RGBA Ring(int64_t x, int64_t y) {
  // Frames 0 to 3 have the inner radius 3 to 6 around their centre (8, 8). In frame 0 the pixels
  // with a squared distance from 9 to 15 are white.
  const int64_t cx = x % 16 - 8, cy = y - 8, r = 3 + x / 16 * 1;
  const int64_t d = cx * cx + cy * cy;
  return d >= r * r && d < (r + 1) * (r + 1) ? veskel::RGBA{255, 255, 255, 255} : veskel::RGBA{0, 0, 0, 0};
}

// A fixed sequence, the same in every run.
class Sequence {
 public:
  // The bound must be above 0. The low bits of such a generator repeat after few steps, so the
  // lowest 8 are dropped before the remainder is taken.
  int64_t Next(int64_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int64_t>((state_ >> 8) % static_cast<uint32_t>(bound));
  }

 private:
  uint32_t state_ = 2024;
};

// The id takes the bits below 15, the row starts at bit 15 and the column at bit 23, so an id must
// stay under 32768 and a row under 256.
int64_t Plain(int64_t id, int64_t column, int64_t row) { return id | (row << 15) | (column << 23); }

// A rectangle of 12 by 10 tiles without its lower right part, and a strip 4 wide and 3 high below
// it. The notch and the strip make the inner corners that PondTile encodes.
bool InPond(int64_t x, int64_t y) {
  if (x >= 10 && x < 22 && y >= 8 && y < 18) return !(x >= 18 && y >= 15);
  return x >= 14 && x < 18 && y >= 18 && y < 21;
}

// The auto-tile word of a pond tile from its neighbours: per quarter, an
// outer corner (2), an edge along x (4) or y (5), an inner corner (1) or
// the inside (3).
int64_t PondTile(int64_t x, int64_t y) {
  int64_t word = BusyRoom::PondID;
  const int shifts[4] = {24, 21, 18, 15};
  // The quarters run top left, top right, bottom left, bottom right, with three bits each. Tile
  // (10, 8), the pond's upper left corner, gives 2, 4, 5, 3. The lower right quarter of (17, 14)
  // gives 1, since of its three neighbours only (18, 15) is outside.
  for (int q = 0; q < 4; ++q) {
    const int64_t dx = q % 2 == 0 ? -1 : 1, dy = q < 2 ? -1 : 1;
    const bool vertical = InPond(x, y + dy), horizontal = InPond(x + dx, y), diagonal = InPond(x + dx, y + dy);
    int64_t value = 3;
    if (!vertical && !horizontal) {
      value = 2;
    } else if (!vertical) {
      value = 4;
    } else if (!horizontal) {
      value = 5;
    } else if (!diagonal) {
      value = 1;
    }
    word |= value << shifts[q];
  }
  return word;
}

std::shared_ptr<data::Page> PageOf(std::string_view priority) {
  auto page = std::make_shared<data::Page>();
  page->Priority = priority;
  return page;
}

}  // namespace

// The order matters to the layout: 2 to 4 are the character sheets and 5 to 9 the boards.
const std::vector<BusyImage>& BusyRoom::Images() {
  static const std::vector<BusyImage> images = {
      {"images/tilesets/bench/ground.png", 160, 160, Ground},
      {"images/tilesets/bench/pond.png", 32, 48, Pond},
      {"images/characters/walker_16_16.png", 48, 64, Figure<60, 90, 200>},
      {"images/characters/guard_16_16.png", 48, 64, Figure<160, 40, 40>},
      {"images/characters/child_16_16.png", 48, 64, Figure<60, 170, 70>},
      {"images/pictures/board1.png", 64, 32, Board<200, 180, 40>},
      {"images/pictures/board2.png", 64, 32, Board<180, 60, 160>},
      {"images/pictures/board3.png", 64, 32, Board<70, 160, 190>},
      {"images/pictures/board4.png", 64, 32, Board<220, 120, 50>},
      {"images/pictures/board5.png", 64, 32, Board<120, 200, 90>},
      {"images/system/game/marker.png", 64, 16, Ring},
  };
  return images;
}

const BusyLayout& BusyRoom::Layout() {
  static const BusyLayout layout = [] {
    BusyLayout l;
    Sequence random;
    l.Layers.assign(4, std::vector<int64_t>(static_cast<size_t>(Width * Height), 0));
    for (int64_t y = 0; y < Height; ++y) {
      for (int64_t x = 0; x < Width; ++x) {
        const size_t i = static_cast<size_t>(x + y * Width);
        const bool pond = InPond(x, y);
        // One draw of the sequence per statement, so that every build makes
        // the same room.
        if (pond) {
          l.Layers[0][i] = PondTile(x, y);
        } else {
          // C++ doesn't fix the order in which a call's arguments are evaluated, so the column is
          // drawn on its own before the row.
          const int64_t column = random.Next(5);
          l.Layers[0][i] = Plain(GroundID, column, random.Next(2));
        }
        if (!pond && random.Next(10) < 3) l.Layers[1][i] = Plain(GroundID, random.Next(10), 2);
        if (!pond && random.Next(20) < 3) {
          const int64_t column = random.Next(10);
          l.Layers[2][i] = Plain(GroundID, column, random.Next(4) == 0 ? 4 : 3);
        }
        if (random.Next(10) == 0) l.Layers[3][i] = Plain(GroundID, random.Next(10), 4);
      }
    }
    for (int64_t n = 0; n < Characters; ++n) {
      // Ten characters to a row, each a little shifted: n = 13 gives x = 1 + 3 * 4 plus 0 or 1,
      // and y = 2 + 1 * 9 plus 0 to 2.
      const int64_t x = 1 + n % 10 * 4 + random.Next(2), y = 2 + n / 10 * 9 + random.Next(3);
      const std::string_view priority = n % 10 == 3 ? "bottom" : n % 10 == 7 ? "top" : "middle";
      l.Figures.push_back({n + 1, x, y, static_cast<size_t>(2 + n % 3), priority, random.Next(4)});
    }
    l.Figures.push_back({character::PlayerEventID, 20, 20, 2, "middle", 2});
    for (int64_t p = 0; p < Pictures; ++p) {
      // Image 5 + p is a board up to p = 4, so Pictures must not exceed 5.
      l.Boards.push_back({static_cast<size_t>(5 + p), p < 3 ? "bottom" : "top", 40 + p * 110, 30 + p * 80});
    }
    l.MarkerX = 5;
    l.MarkerY = 5;
    return l;
  }();
  return layout;
}

// Valid for 2, 3 and 4, the indexes of the sheets in Images; others would read outside the array.
std::string_view BusyRoom::SheetName(size_t image) {
  static constexpr std::string_view names[] = {"walker", "guard", "child"};
  return names[image - 2];
}

BusyRoom::BusyRoom() {
  lang::Set(languagetag::Language::MustParse("en"));
  assets::Archive archive;
  for (const BusyImage& image : Images()) {
    archive[image.Path] = assets::EncodeTestPNG(image.Width, image.Height, image.Colour);
  }
  if (!store_.Set(std::move(archive), {})) base::Fatal("gamestate: the busy room's images do not load");

  for (const auto& [id, name] : {std::pair<int64_t, const char*>{GroundID, "tilesets/bench/ground"},
                                 {PondID, "tilesets/bench/pond"}}) {
    auto tileSet = std::make_shared<data::TileSet>();
    tileSet->ID = id;
    tileSet->Name = name;
    tileSets_.push_back(tileSet);
  }
  data::AssetMetadata ground;
  ground.PassageTypes.assign(100, data::PassageTypePassable);
  for (int64_t column = 0; column < 10; ++column) {
    // The index is row * 10 + column, so these are rows 3 and 4 of the sheet, the ones that Layout
    // puts on layer 2.
    ground.PassageTypes[static_cast<size_t>(30 + column)] = data::PassageTypeBlock;
    ground.PassageTypes[static_cast<size_t>(40 + column)] = data::PassageTypeOver;
  }
  metadata_.Entries["tilesets/bench/ground"] = ground;
  data::AssetMetadata pond;
  pond.IsAutoTile = true;
  pond.PassageTypes = {data::PassageTypeBlock};
  metadata_.Entries["tilesets/bench/pond"] = pond;

  const BusyLayout& layout = Layout();
  room_ = std::make_shared<data::Room>();
  room_->Width = Width;
  room_->Height = Height;
  room_->LayoutMode = "fix_center";
  for (const std::vector<int64_t>& layer : layout.Layers) room_->Tiles.emplace_back(layer);

  scene_ = std::make_unique<MapScene>(store_, tileSets_, metadata_);
  scene_->SetRoom(room_);
  for (const BusyLayout::Figure& figure : layout.Figures) {
    const bool player = figure.EventID == character::PlayerEventID;
    character::Character c = player ? character::NewPlayer(store_, figure.X, figure.Y)
                                    : character::NewEvent(store_, figure.EventID, figure.X, figure.Y);
    c.SetImage("character", SheetName(figure.Sheet));
    c.SetStepping(true);
    c.SetDir(static_cast<data::Dir>(figure.Dir));
    if (player) {
      scene_->SetPlayer(c);
    } else {
      scene_->AddEvent(std::move(c), PageOf(figure.Priority));
    }
  }
  for (const BusyLayout::Board& board : layout.Boards) {
    // The store is asked without the leading "images/" that the archive's paths carry.
    const std::string_view path = std::string_view(Images()[board.Image].Path).substr(std::string_view("images/").size());
    scene_->Pictures.push_back({store_.GetImage(path), std::string(board.Layer), board.X, board.Y});
  }
  scene_->TapMarker.SetPosition(layout.MarkerX, layout.MarkerY);
  scene_->MarkerShown = true;
}

}  // namespace gamestate::testutil
