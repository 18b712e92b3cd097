// Tile layers and character passes through the real image layers. Every
// tileset pixel names its place in its image (map_draw_test_util.h), so a
// pixel drawn on the map image tells which cell or auto-tile piece landed
// there.
#include "internal/gamestate/map_layers.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/character/testing/sheets.h"
#include "internal/gamestate/map_draw_test_util.h"
#include "veskel/glframe/glframe.h"

namespace gamestate {
namespace {

using testutil::AutoTile;
using testutil::PlainTile;
using testutil::RoomWithLayers;
using testutil::TilePixel;
using testutil::WallsBlue;
using testutil::WallsID;
using testutil::WaterBlue;
using testutil::WaterID;

// The colour of a pixel in a new image that nothing was drawn on.
constexpr veskel::RGBA Untouched{0, 0, 0, 0};

// Member order matters: frame_ is built first and destroyed last, around the images the tests
// make, and game_ must exist before tiles_ binds to it. tiles_ lives for a whole test, so a word
// resolved in one Draw is remembered in the next, even if the test changes the game's images in
// between. The default image of 96 x 64 pixels shows 6 x 4 tiles.
class TileLayersTest : public ::testing::Test {
 protected:
  // Draws layer `layer` of the game's room in the pass onto a new image.
  std::shared_ptr<veskel::Image> Draw(int64_t layer, TilePass pass, int64_t offsetX = 0, int64_t offsetY = 0,
                                      int64_t width = 96, int64_t height = 64) {
    auto image = veskel::NewImage(width, height);
    tiles_.DrawTileLayer(*image, layer, pass, offsetX, offsetY);
    return image;
  }

  veskel::glframe::Frame frame_;
  testutil::TileGame game_;
  TileLayers tiles_{game_};
};

TEST_F(TileLayersTest, APlainTileIsItsCellAtItsPlacePlusTheOffsetInMapPixels) {
  // Cell (2, 1) starts at pixel (32, 16) of the tileset image. In a room 3 tiles wide, index 1 is
  // tile (1, 0) and index 5 is tile (2, 1), so the two copies land at (26, -2) and (42, 14).
  const int64_t word = PlainTile(WallsID, 2, 1);
  game_.Room = RoomWithLayers(3, 2, {{0, word, 0, 0, 0, word}});
  // Offscreen offsets: 31 / 3 = 10, -8 / 3 = -2 (toward zero).
  auto image = Draw(0, TilePass::Bottom, 31, -8);
  // Row 0 starts 2 pixels above the image.
  for (const auto& [x, y] : {std::pair{0, 2}, std::pair{15, 15}, std::pair{7, 3}}) {
    EXPECT_EQ(image->At(16 + 10 + x, -2 + y), TilePixel(32 + x, 16 + y, WallsBlue)) << x << "," << y;
    EXPECT_EQ(image->At(32 + 10 + x, 16 - 2 + y), TilePixel(32 + x, 16 + y, WallsBlue)) << "row 1";
  }
  EXPECT_EQ(image->At(16 + 10 - 1, 5), Untouched) << "the empty tile beside it";
  // x = 58 is the first pixel right of the room: 3 tiles of 16 plus the offset of 10.
  EXPECT_EQ(image->At(32 + 10 + 16, 16), Untouched);
}

TEST_F(TileLayersTest, AutoTileQuartersShowTheirPiecesInTheirCorners) {
  // Tile v - 1 holds value v in every quarter.
  std::vector<int64_t> layer;
  // Using one value for all four quarters lets five tiles cover each pairing of value and quarter.
  for (int64_t v = 1; v <= 5; ++v) layer.push_back(AutoTile(WaterID, v, v, v, v));
  game_.Room = RoomWithLayers(5, 1, {layer});
  auto image = Draw(0, TilePass::Bottom);
  // [column, row] of the 8 x 8 piece by value (rows) and quarter.
  const int pieces[5][4][2] = {
      {{2, 0}, {3, 0}, {2, 1}, {3, 1}}, {{0, 2}, {3, 2}, {0, 5}, {3, 5}}, {{2, 4}, {1, 4}, {2, 3}, {1, 3}},
      {{2, 2}, {1, 2}, {2, 5}, {1, 5}}, {{0, 4}, {3, 4}, {0, 3}, {3, 3}},
  };
  for (int v = 1; v <= 5; ++v) {
    for (int q = 0; q < 4; ++q) {
      // For value 3 and quarter 1 the corner starts at (2 * 16 + 8, 0) = (40, 0), and its piece
      // {1, 4} at pixel (8, 32) of the water image.
      const int64_t tileX = (v - 1) * 16 + q % 2 * 8, tileY = q / 2 * 8;
      const int64_t pieceX = pieces[v - 1][q][0] * 8, pieceY = pieces[v - 1][q][1] * 8;
      // The first and last pixel of a piece catch a shift by a single pixel; the third, with
      // unequal x and y, catches swapped axes.
      for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{7, 7}, std::pair{3, 6}}) {
        EXPECT_EQ(image->At(tileX + dx, tileY + dy), TilePixel(pieceX + dx, pieceY + dy, WaterBlue))
            << "value " << v << ", quarter " << q;
      }
    }
  }
}

TEST_F(TileLayersTest, BadWordsDrawNothingAndTheirNeighboursStillDraw) {
  // This tileset is in the project and has metadata but no image, so its word gets past the name
  // lookup and fails at the image.
  game_.AllTileSets.push_back(std::make_shared<data::TileSet>(data::TileSet{7, "ghost"}));
  game_.Metadata.entries["ghost"] = data::AssetMetadata{};
  const int64_t good = PlainTile(WallsID, 1, 0);
  const std::vector<int64_t> bad = {
      PlainTile(WallsID, 5, 0),              // the column past the image's right edge
      PlainTile(WallsID, 0, 2),              // the row below it
      PlainTile(WallsID, 0, 255),            // far below it
      -(int64_t{1} << 40) | WallsID,         // a negative column
      PlainTile(testutil::UnknownTileSetID, 0, 0),  // no such tileset
      PlainTile(7, 0, 0),                    // a tileset without image
      AutoTile(WaterID, 0, 6, 7, 0),         // no piece for these values
      AutoTile(WaterID, 9, 0, 0, 0),         // quarter 0 open-ended
  };
  std::vector<int64_t> layer;
  // Good and bad words alternate: bad word i is tile 2 * i, at x = 32 * i, and the good tile 16
  // pixels further right shows that the loop went on after it.
  for (const int64_t word : bad) {
    layer.push_back(word);
    layer.push_back(good);
  }
  game_.Room = RoomWithLayers(static_cast<int64_t>(layer.size()), 1, {layer});
  // Eight bad words make a layer of 16 tiles, so the image is 256 pixels wide to show them all;
  // the default 96 would cut it off after six.
  auto image = Draw(0, TilePass::Bottom, 0, 0, 16 * static_cast<int64_t>(layer.size()), 16);
  for (size_t i = 0; i < bad.size(); ++i) {
    const int64_t x = 32 * static_cast<int64_t>(i);
    EXPECT_EQ(image->At(x + 8, 8), Untouched) << "bad word " << i;
    EXPECT_EQ(image->At(x + 16 + 8, 8), TilePixel(16 + 8, 8, WallsBlue)) << "after bad word " << i;
  }
}

TEST_F(TileLayersTest, AutoTileQuartersWithoutAPieceLeaveOnlyTheirCornerEmpty) {
  // 9 & 7 is 1, so the quarters hold 3, 0, 3 and 1. The missing piece for quarter 1 is skipped,
  // and the later quarters still keep their own corners because their places come from q, not from
  // the number of pieces added.
  game_.Room = RoomWithLayers(1, 1, {{AutoTile(WaterID, 3, 0, 3, 9 & 7)}});
  auto image = Draw(0, TilePass::Bottom);
  EXPECT_EQ(image->At(2, 2), TilePixel(16 + 2, 32 + 2, WaterBlue)) << "quarter 0, value 3";
  EXPECT_EQ(image->At(10, 2), Untouched) << "quarter 1, value 0";
  EXPECT_EQ(image->At(2, 10), TilePixel(16 + 2, 24 + 2, WaterBlue)) << "quarter 2, value 3";
  EXPECT_EQ(image->At(10, 10), TilePixel(24 + 2, 8 + 2, WaterBlue)) << "quarter 3, value 1";
}

TEST_F(TileLayersTest, ACellCutByTheImagesEdgeDrawsThePartInside) {
  // The image is replaced before the first Draw, since a resolved tile holds on to the image it
  // found. At 72 pixels wide, column 4 covers 64 to 80 and only its left 8 pixels exist.
  game_.Images["walls"] =
      testutil::ImageOf(72, 32, [](int64_t x, int64_t y) { return TilePixel(x, y, WallsBlue); });
  game_.Room = RoomWithLayers(1, 1, {{PlainTile(WallsID, 4, 1)}});
  auto image = Draw(0, TilePass::Bottom);
  EXPECT_EQ(image->At(7, 3), TilePixel(64 + 7, 16 + 3, WallsBlue));
  EXPECT_EQ(image->At(8, 3), Untouched) << "past the image's edge";
}

TEST_F(TileLayersTest, AMissingImageIsLookedUpOncePerWord) {
  game_.AllTileSets.push_back(std::make_shared<data::TileSet>(data::TileSet{7, "ghost"}));
  game_.Metadata.entries["ghost"] = data::AssetMetadata{};
  // Over two draws the ghost word is met four times and the walls word twice, yet each is resolved
  // once. The ghost's empty result has to be remembered as well, or its count would be 4.
  game_.Room = RoomWithLayers(3, 1, {{PlainTile(7, 0, 0), PlainTile(7, 0, 0), PlainTile(WallsID, 0, 0)}});
  (void)Draw(0, TilePass::Bottom);
  (void)Draw(0, TilePass::Bottom);
  EXPECT_EQ(game_.ImageLookups["ghost"], 1);
  EXPECT_EQ(game_.ImageLookups["walls"], 1);
}

TEST_F(TileLayersTest, ShortLayersAndLayersTheRoomDoesNotHaveDrawWhatTheyHold) {
  const int64_t word = PlainTile(WallsID, 0, 0);
  // Row 1 is the last one held, as (5 - 1) / 4 = 1, and it ends after its first tile.
  game_.Room = RoomWithLayers(4, 3, {{word, word, word, word, word}, {}});
  auto image = Draw(0, TilePass::Bottom);
  EXPECT_EQ(image->At(16 * 3 + 1, 1), TilePixel(1, 1, WallsBlue));
  EXPECT_EQ(image->At(1, 16 + 1), TilePixel(1, 1, WallsBlue)) << "the fifth word, on row 1";
  EXPECT_EQ(image->At(16 + 1, 16 + 1), Untouched) << "beyond the layer's end";
  // Layer -1 is below the range, 1 is there but empty, and 2 and 4 are not among the two given to
  // the room.
  for (const int64_t layer : {-1, 1, 2, 4}) {
    auto empty = Draw(layer, TilePass::Bottom);
    EXPECT_EQ(empty->At(1, 1), Untouched) << "layer " << layer;
  }
  // The word is still resolved in tiles_ from the draws above, so a blank image here comes from
  // the check for a null room.
  game_.Room.reset();
  EXPECT_EQ(Draw(0, TilePass::Bottom)->At(1, 1), Untouched) << "no room";
}

TEST_F(TileLayersTest, OverTilesOfTheUpperLayersLieInTheTopPassAndOfTheLowerOnesBeneath) {
  const int64_t over = PlainTile(WallsID, 4, 0);   // passage type "over"
  const int64_t block = PlainTile(WallsID, 3, 0);  // "block"
  // (0, 0): over on layer 1; (1, 0): over on layer 3; (2, 0): block on
  // layer 2.
  game_.Room = RoomWithLayers(3, 1, {{}, {over, 0, 0}, {0, 0, block}, {0, over, 0}});
  struct Case {
    TilePass pass;
    bool first, second, third;
  };
  // Read down the cases, each flag is true once: a tile shows in exactly one of the three passes.
  // The first is an "over" tile but stays in the bottom pass, because the passage type counts from
  // layer 2 on.
  for (const Case& c : {Case{TilePass::Bottom, true, false, false}, Case{TilePass::Middle, false, false, true},
                        Case{TilePass::Top, false, true, false}}) {
    auto image = veskel::NewImage(48, 16);
    tiles_.DrawTiles(*image, c.pass, 0, 0);
    // Comparing with Untouched asks only whether something was drawn; which cell it was is checked
    // by other tests.
    EXPECT_EQ(image->At(8, 8) != Untouched, c.first) << TilePassName(c.pass);
    EXPECT_EQ(image->At(16 + 8, 8) != Untouched, c.second) << TilePassName(c.pass);
    EXPECT_EQ(image->At(32 + 8, 8) != Untouched, c.third) << TilePassName(c.pass);
  }
}

TEST_F(TileLayersTest, OnlyTheTilesOnTheImageAreLookedAtEvenInAHugeRoom) {
  // Every word distinct, so each one looked at is one image lookup.
  const int64_t width = 200, height = 100;
  std::vector<int64_t> layer;
  for (int64_t j = 0; j < height; ++j) {
    // Column and row go into the word, which makes it unique. A repeated word would be answered
    // from tiles_ and missed by the count.
    for (int64_t i = 0; i < width; ++i) layer.push_back(PlainTile(WallsID, i, j));
  }
  game_.Room = RoomWithLayers(width, height, {layer});
  game_.Images.erase("walls");
  // 48 x 32 pixels show 4 x 3 tiles when the room is 8 pixels off the grid.
  (void)Draw(0, TilePass::Bottom, -3 * (16 * 50 + 8), -3 * (16 * 40 + 8), 48, 32);
  // The room's corner is at (-808, -648) in map pixels. Columns run from floor(50.5) = 50 up to
  // ceil(53.5) = 54, rows from floor(40.5) = 40 up to ceil(42.5) = 43, both ends exclusive: 4 x 3
  // tiles.
  EXPECT_EQ(game_.ImageLookups["walls"], 4 * 3);

  // A room of 2^40 x 2^40 tiles with a short layer draws what it holds.
  game_.Images["walls"] = testutil::ImageOf(80, 32, [](int64_t x, int64_t y) { return TilePixel(x, y, 1); });
  // The tile count, 2^80, does not fit in 64 bits. The loop has to be bounded by the one word
  // held, which gives row 0 as the last row.
  game_.Room = RoomWithLayers(int64_t{1} << 40, int64_t{1} << 40, {{PlainTile(WallsID, 1, 1)}});
  EXPECT_EQ(Draw(0, TilePass::Bottom)->At(0, 0), TilePixel(16, 16, 1));
  // The origin of -2^50 map pixels puts the first visible cell at 2^46, beyond the room's 2^40.
  // Both ends are clamped to 2^40, so the range is empty.
  EXPECT_EQ(Draw(0, TilePass::Bottom, -3 * (int64_t{1} << 50), -3 * (int64_t{1} << 50))->At(0, 0), Untouched);
}

// Characters of a room, recording the order in which they are drawn (each
// one's attached animations come right after it).
class Cast : public CharacterPassGame {
 public:
  explicit Cast(assets::Store& store) : store_(store) {}

  // events_ and pages_ grow together, because a pass reads both with the same index. A null
  // priority stands for an event with no current page.
  void Add(int64_t id, int64_t x, int64_t y, const char* priority) {
    events_.push_back(character::NewEvent(store_, id, x, y));
    if (priority == nullptr) {
      pages_.push_back(nullptr);
      return;
    }
    auto page = std::make_shared<data::Page>();
    page->Priority = priority;
    pages_.push_back(page);
  }

  size_t EventCount() const override { return events_.size(); }
  character::Character& EventCharacter(size_t index) override { return events_[index]; }
  const data::Page* EventPage(size_t index) const override { return pages_[index].get(); }
  character::Character* Player() override { return PlayerCharacter ? &*PlayerCharacter : nullptr; }
  void DrawCharacterOriginAnimations(veskel::Image&, int64_t eventID, int64_t offsetX, int64_t offsetY) override {
    // The pass calls this straight after drawing the character, so the order of the calls is the
    // drawing order.
    Drawn.push_back(eventID);
    Offsets.push_back({offsetX, offsetY});
  }

  // Empty until a test fills it, which makes Player() return null.
  std::optional<character::Character> PlayerCharacter;
  std::vector<int64_t> Drawn;
  std::vector<character::Point> Offsets;

 private:
  assets::Store& store_;
  // A deque leaves its elements in place when more are appended, so references to earlier
  // characters stay good.
  std::deque<character::Character> events_;
  std::vector<std::shared_ptr<data::Page>> pages_;
};

class CharacterPassesTest : public ::testing::Test {
 protected:
  // Only Drawn is cleared, so it holds this pass alone, while Offsets grows over the whole test.
  // The result is a copy and survives the next call.
  std::vector<int64_t> Pass(TilePass pass) {
    cast_.Drawn.clear();
    auto image = veskel::NewImage(64, 64);
    // The two offsets differ so that swapping them would show.
    passes_.Draw(cast_, *image, pass, 5, 7);
    return cast_.Drawn;
  }

  veskel::glframe::Frame frame_;
  character::testing::Sheets sheets_;
  // Borrows the store of sheets_, which therefore has to be declared before it.
  Cast cast_{sheets_.store};
  CharacterPasses passes_;
};

TEST_F(CharacterPassesTest, EachPassDrawsItsPrioritySortedByFootWithThePlayerOverItsRow) {
  cast_.Add(1, 0, 3, "middle");
  cast_.Add(2, 1, 1, "middle");
  cast_.Add(3, 2, 3, "middle");
  cast_.Add(4, 0, 0, "bottom");
  cast_.Add(5, 3, 2, "top");
  cast_.Add(6, 0, 0, nullptr);  // no page: never drawn
  cast_.Add(7, 4, 1, "bottom");
  // The player stands on row 3 with events 1 and 3, which gives a tie of three to settle by id.
  cast_.PlayerCharacter.emplace(character::NewPlayer(sheets_.store, 4, 3));
  EXPECT_EQ(Pass(TilePass::Bottom), (std::vector<int64_t>{4, 7}));
  // Foot y: event 2 at row 1, then row 3: the higher id first, the player
  // (-1) last.
  EXPECT_EQ(Pass(TilePass::Middle), (std::vector<int64_t>{2, 3, 1, -1}));
  EXPECT_EQ(Pass(TilePass::Top), (std::vector<int64_t>{5}));
  // The last entry comes from event 5 in the top pass. The offsets arrive unchanged, as they are
  // already in map pixels and must not be divided again.
  EXPECT_EQ(cast_.Offsets.back(), (character::Point{5, 7}));
  cast_.PlayerCharacter.reset();
  EXPECT_EQ(Pass(TilePass::Middle), (std::vector<int64_t>{2, 3, 1})) << "before the player exists";
}

TEST_F(CharacterPassesTest, AStepInProgressSortsByWhereTheFeetAreNow) {
  cast_.Add(1, 0, 2, "middle");
  cast_.Add(2, 1, 3, "middle");
  cast_.EventCharacter(1).Move(data::DirUp);  // onto row 2, its feet still on row 3
  // Sorting by tile row would put both events on row 2 and give {2, 1} by the tie rule; {1, 2}
  // shows that the feet decide.
  EXPECT_EQ(Pass(TilePass::Middle), (std::vector<int64_t>{1, 2}));
  // The bound of 64 updates ends the loop even if the step never finishes; the test then fails at
  // the next check instead of hanging.
  for (int i = 0; i < 64 && cast_.EventCharacter(1).IsMoving(); ++i) cast_.EventCharacter(1).Update();
  EXPECT_EQ(Pass(TilePass::Middle), (std::vector<int64_t>{2, 1})) << "the same row: the higher id first";
}

TEST_F(CharacterPassesTest, TheCharactersThemselvesAreDrawnAtTheOffsets) {
  cast_.Add(1, 1, 1, "middle");
  cast_.EventCharacter(0).SetImage("character", "hero");
  auto image = veskel::NewImage(64, 64);
  passes_.Draw(cast_, *image, TilePass::Middle, 5, 7);
  const character::Point at = cast_.EventCharacter(0).DrawPosition();
  // DrawPosition is in room coordinates, so the offsets are added to find the character on the
  // image. A point 8 pixels in from its corner is opaque, and the pixel just left of its edge is
  // still blank, which pins the horizontal place.
  EXPECT_EQ(image->At(at.X + 5 + 8, at.Y + 7 + 8).A, 255);
  EXPECT_EQ(image->At(at.X + 5 - 1, at.Y + 7 + 8), Untouched);
}

}  // namespace
}  // namespace gamestate
