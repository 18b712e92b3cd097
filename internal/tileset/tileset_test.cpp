/*
 * Builds tile words by arithmetic and checks that decoding gives the parts back, including for
 * negative and oversized words. The passage tests then run the lookups against an in-memory
 * metadata store that can show each state of an image: with a record, with an entry but no record,
 * or unknown.
 */
#include "internal/tileset/tileset.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/fatal.h"
#include "internal/data/project.h"

namespace tileset {
namespace {

// One row and one column step of a plain tile word. Multiples can be added up without disturbing
// each other as long as the image id stays within 0x7fff and the row within 255.
constexpr int64_t Row = int64_t{1} << 15;
constexpr int64_t Column = int64_t{1} << 23;

struct PlainCase {
  int64_t tile;
  int64_t imageID;
  Cell cell;
  int64_t passageIndex;
};

TEST(TileWordTest, PlainTiles) {
  // For the passage index, the second case gives 9 + 255 * 10 = 2559, and the word -1 decodes to
  // column -1, row 255, so -1 + 2550 = 2549.
  const PlainCase cases[] = {
      {3 + 2 * Row + 5 * Column, 3, {5, 2}, 25},
      {0x7fff + 255 * Row + 9 * Column, 0x7fff, {9, 255}, 2559},
      {1, 1, {0, 0}, 0},
      // The column is open-ended.
      {7 + 1000 * Column, 7, {1000, 0}, 1000},
      // Negative words: shifts are arithmetic; the image id stays in 0..0x7fff.
      {-1, 0x7fff, {-1, 255}, 2549},
      {-Column + 4, 4, {-1, 0}, -1},
      {INT64_MIN, 0, {-(int64_t{1} << 40), 0}, -(int64_t{1} << 40)},
  };
  for (const PlainCase& c : cases) {
    EXPECT_EQ(ExtractImageID(c.tile), c.imageID) << c.tile;
    EXPECT_EQ(DecodeTile(c.tile), c.cell) << c.tile;
    EXPECT_EQ(PassageIndex(c.tile, false), c.passageIndex) << c.tile;
    EXPECT_EQ(PassageIndex(c.tile, true), 0) << c.tile;
  }
  EXPECT_EQ(TileIndex(22, 3, 2), 47);
  EXPECT_EQ(TileIndex(INT64_MAX, 1, 1), INT64_MIN);  // wraps instead of overflowing
}

TEST(TileWordTest, AutoTiles) {
  // Quarter 3 sits lowest, directly above the image id, and each further quarter 3 bits higher.
  // The values 4, 3, 2, 1 added here thus come back as 1, 2, 3, 4 from quarter 0 on.
  const int64_t word = 9 + 4 * Row + 3 * (Row << 3) + 2 * (Row << 6) + 1 * (Row << 9);
  EXPECT_EQ(ExtractImageID(word), 9);
  EXPECT_EQ(DecodeAutoTile(word), (std::array<int64_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(GetAutoTilePos(2, 3), (std::array<int, 2>{2, 3}));
  EXPECT_EQ(GetAutoTilePos(0, 1), (std::array<int, 2>{2, 0}));
  EXPECT_EQ(GetAutoTilePos(3, 5), (std::array<int, 2>{3, 3}));
  EXPECT_EQ(GetAutoTilePos(1, 2), (std::array<int, 2>{3, 2}));

  // Quarter 0 is open-ended; a negative word gives a negative quarter 0.
  EXPECT_EQ(DecodeAutoTile(9 + 12 * (Row << 9))[0], 12);
  // All bits are set, so the three masked quarters read 7, while the unmasked quarter 0 keeps the
  // sign and reads -1.
  EXPECT_EQ(DecodeAutoTile(-1), (std::array<int64_t, 4>{-1, 7, 7, 7}));

  // Values without a piece, and quarter indexes outside 0..3, draw nothing.
  for (int64_t value : {int64_t{0}, int64_t{6}, int64_t{7}, int64_t{12}, int64_t{-1}, INT64_MIN}) {
    for (int64_t quarter = 0; quarter < 4; ++quarter) {
      EXPECT_FALSE(GetAutoTilePos(quarter, value)) << quarter << " " << value;
    }
  }
  EXPECT_FALSE(GetAutoTilePos(4, 1));
  EXPECT_FALSE(GetAutoTilePos(-1, 1));
}

// Holds the entries in a map, where an empty optional stands for an entry without a record.
class FakeMetadata : public Metadata {
 public:
  // std::less<> lets find() take the string_view directly, without building a std::string.
  std::map<std::string, std::optional<data::AssetMetadata>, std::less<>> Entries;

  Entry GetMetadata(std::string_view imageName) const override {
    auto it = Entries.find(imageName);
    if (it == Entries.end()) return {};
    // The pointer leads into the map, so it holds only while that entry stays in place.
    return {true, it->second ? &*it->second : nullptr};
  }
};

TEST(PassageTypeTest, ByImageAndIndex) {
  FakeMetadata assets;
  data::AssetMetadata walls;
  // Indexes divisible by 3 block and the others are "over", so 18 and 19, the last two of the
  // list, must give different answers.
  for (int i = 0; i < 20; ++i) walls.PassageTypes.push_back(i % 3 == 0 ? data::PassageTypeBlock : data::PassageTypeOver);
  assets.Entries["walls"] = walls;
  data::AssetMetadata water;
  water.PassageTypes = {data::PassageTypeBlock};
  water.IsAutoTile = true;
  assets.Entries["water"] = water;
  assets.Entries["bare"] = std::nullopt;

  EXPECT_EQ(PassageType(assets, "walls", 0), data::PassageTypeBlock);
  EXPECT_EQ(PassageType(assets, "walls", 19), data::PassageTypeOver);
  EXPECT_EQ(PassageType(assets, "walls", 18), data::PassageTypeBlock);
  // 20 is the first index past the list.
  for (int64_t outside : {int64_t{20}, int64_t{1000}, int64_t{-1}, INT64_MIN}) {
    EXPECT_EQ(PassageType(assets, "walls", outside), data::PassageTypePassable) << outside;
  }
  EXPECT_FALSE(IsAutoTile(assets, "walls"));
  EXPECT_TRUE(IsAutoTile(assets, "water"));
  // Shows that the auto-tile flag matters: read as a plain tile, this word would be column 10, row
  // 0, and index 10 lies outside the one-element list, which would give passable instead of block.
  EXPECT_EQ(PassageType(assets, "water", PassageIndex(9 + 5 * (Row << 9), true)), data::PassageTypeBlock);

  EXPECT_FALSE(IsAutoTile(assets, "bare"));
  EXPECT_EQ(PassageType(assets, "bare", 0), data::PassageTypePassable);
  EXPECT_EQ(PassageType(assets, "bare", 5), data::PassageTypePassable);
}

TEST(PassageTypeTest, ImageWithoutEntryStops) {
  FakeMetadata assets;
  // Both queries must stop in the same way. The stop arrives here as a thrown base::Panic, so the
  // loop can go on to the second one.
  for (bool autoTileQuery : {false, true}) {
    try {
      if (autoTileQuery) {
        (void)IsAutoTile(assets, "lost");
      } else {
        (void)PassageType(assets, "lost", 0);
      }
      FAIL() << "no stop";
    } catch (const base::Panic& panic) {
      EXPECT_EQ(panic.message(), "assets: image metadata not found: lost");
    }
  }
}

}  // namespace
}  // namespace tileset
