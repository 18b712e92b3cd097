// Tile passability, mover passability and the path-search view of rooms
// with real tile layers, overrides and tileset metadata.
#include "internal/gamestate/passability.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing.h"
#include "internal/gamestate/map_test_util.h"

namespace gamestate {
namespace {

using testutil::Occupants;

using Fixture = testutil::RoomWithPassability;

// Each character of the row stands for one kind of tile, so its position in the string is the x to
// query, and want lists the answers in the same order.
TEST(PassableTileTest, OverridesAndLayersDecideInARoomWithAnOverrideList) {
  Fixture f({".#wvau"});
  // free, override 2, wall tile, over tile, water auto-tile, a tile of no tileset
  const std::vector<bool> want = {true, false, false, true, false, true};
  for (int64_t x = 0; x < 6; ++x) EXPECT_EQ(f.passability.PassableTile(x, 0), want[x]) << "x " << x;
  // The loop already queried (1, 0), so this call takes the path of a repeated query and must
  // still answer false.
  EXPECT_FALSE(f.passability.PassableTile(1, 0)) << "asked again: the kept answer";
}

// The wall and water tiles that block in the test above must all be free here, where the fixture
// is built without its override list. Tile layers alone therefore block nothing in such a room.
TEST(PassableTileTest, ARoomWithoutOverridesIsFreeWhateverItsTilesetsSay) {
  Fixture f({"ww", "aw"}, false);
  for (int64_t y = 0; y < 2; ++y) {
    for (int64_t x = 0; x < 2; ++x) EXPECT_TRUE(f.passability.PassableTile(x, y)) << x << ", " << y;
  }
  // Characters are checked apart from tiles: the same tiles that were just free now block through
  // Passable, while the empty (0, 0) stays free. The last two arguments are the room's width and
  // height.
  f.occupants.AddEvent(1, 1, 0);
  f.occupants.SetPlayer(0, 1);
  EXPECT_FALSE(f.passability.Passable(false, 1, 0, false, 2, 2)) << "a middle event blocks there";
  EXPECT_FALSE(f.passability.Passable(false, 0, 1, false, 2, 2)) << "and the player";
  EXPECT_TRUE(f.passability.Passable(false, 0, 0, false, 2, 2));
}

// Two kinds of missing metadata are kept apart: no entry for the image is fatal and names it,
// while an entry holding nullopt makes the tile passable.
TEST(PassableTileTest, ATilesetWithoutMetadataStopsTheProgramNamingIt) {
  Fixture f({"w"});
  f.metadata.entries.erase("walls");
  EXPECT_EQ(base::PanicMessage([&] { f.passability.PassableTile(0, 0); }), "assets: image metadata not found: walls");
  // A fresh fixture, so that the second half does not depend on anything the panicking query left
  // behind.
  Fixture bare({"w"});
  bare.metadata.entries["walls"] = std::nullopt;
  EXPECT_TRUE(bare.passability.PassableTile(0, 0)) << "an entry without metadata is passable";
}

// The cases pin which rule wins: the room's edge beats through, through beats a wall, and a wall
// beats ignoreCharacters. The top row is left for the wall, the player and the moving event, the
// bottom row mostly for events that differ in one property.
TEST(PassableTest, RulesInTheirOrder) {
  Fixture f({
      "..w..",
      ".....",
  });
  f.occupants.AddEvent(1, 0, 1);                     // middle: blocks
  f.occupants.AddEvent(2, 1, 1, false);              // another priority: does not
  f.occupants.AddEvent(3, 2, 1).SetThrough(true);    // through: does not
  f.occupants.AddEvent(4, 3, 1).Erase();             // erased: does not
  f.occupants.AddEvent(5, 3, 0).Move(data::DirRight);  // blocks the tile it steps onto
  f.occupants.SetPlayer(1, 0);
  struct Case {
    bool through;
    int64_t x, y;
    bool ignoreCharacters;
    bool want;
    const char* what;
  };
  // Event 5 starts at (3, 0) and moves right, so (4, 0) must block and (3, 0) must be free as soon
  // as the step begins.
  const std::vector<Case> cases = {
      {true, -1, 0, false, false, "outside, even through"},
      {true, 5, 0, false, false, "outside on the right"},
      {false, 0, 2, false, false, "outside below"},
      {true, 2, 0, false, true, "through passes a wall"},
      {false, 2, 0, true, false, "a wall blocks even past characters"},
      {false, 0, 1, false, false, "a middle event"},
      {false, 0, 1, true, true, "ignoring characters"},
      {false, 1, 1, false, true, "an event of another priority"},
      {false, 2, 1, false, true, "a through event"},
      {false, 3, 1, false, true, "an erased event"},
      {false, 4, 0, false, false, "the tile an event steps onto"},
      {false, 3, 0, false, true, "the tile it steps from"},
      {false, 1, 0, false, false, "the player"},
      {false, 0, 0, false, true, "a free tile"},
  };
  for (const Case& c : cases) {
    // Width 5 and height 2 match the drawn rows, which makes x = 5 and y = 2 the first coordinates
    // outside.
    EXPECT_EQ(f.passability.Passable(c.through, c.x, c.y, c.ignoreCharacters, 5, 2), c.want) << c.what;
  }
  // EventExistsAt asks a different question from Passable: erased and through events count
  // although they do not block, and the player does not count although it does.
  EXPECT_TRUE(f.passability.EventExistsAt(3, 1)) << "erased events are there";
  EXPECT_TRUE(f.passability.EventExistsAt(2, 1)) << "and through ones";
  EXPECT_FALSE(f.passability.EventExistsAt(1, 0)) << "the player is no event";
}

// The digits are the tags, with the row as y: (1, 1) is the second character of "23", hence 3.
TEST(TileTagTest, TagsByTileAndZeroWithoutOrOutside) {
  Fixture tagged({"01", "23"});
  EXPECT_EQ(tagged.passability.TileTag(1, 1), 3);
  EXPECT_EQ(tagged.passability.TileTag(1, 0), 1);
  EXPECT_EQ(tagged.passability.TileTag(5, 9), 0);
  EXPECT_EQ(tagged.passability.TileTag(-1, 0), 0);
  // Both coordinates at the maximum would overflow a y * width + x index, so the range must be
  // checked before an index is formed.
  EXPECT_EQ(tagged.passability.TileTag(INT64_MAX, INT64_MAX), 0);
  Fixture plain({".."});
  EXPECT_EQ(plain.passability.TileTag(1, 0), 0);
}

// Zero and a negative size are both tried, one on each axis, and each axis falls back to its own
// default: 10 wide, 22 high.
TEST(RoomSizeTest, SizesBelowOneTakeTheDefaults) {
  data::Room room;
  room.Width = 0;
  room.Height = -1;
  assets::Store store;
  Occupants occupants(store);
  testutil::MetadataTable metadata;
  const auto tileSets = testutil::TestTileSets();
  Passability passability(room, tileSets, metadata, occupants);
  EXPECT_EQ(passability.RoomSize(), (std::pair<int64_t, int64_t>{10, 22}));
}

TEST(MapForPathTest, ThePlayersSearchGoesAroundWallsAndEvents) {
  Fixture f({
      "...",
      ".#.",
      "...",
  });
  // The event closes (1, 0) and the wall (1, 1), which leaves the bottom row as the only way from
  // the left column to the right one.
  f.occupants.AddEvent(1, 1, 0);
  f.occupants.SetPlayer(0, 0);
  MapForPath map(f.passability, false, false);
  const path::Result found = path::Calc(map, 0, 0, 2, 0, false, false);
  // ASSERT ends the test here when there is no route, before the next line dereferences it.
  ASSERT_TRUE(found.Route);
  EXPECT_EQ(found.Route->size(), 6u) << "down the left, along the bottom, up the right";
  // With through set, neither the event nor the wall counts, so the route is two steps straight
  // along the top row.
  MapForPath through(f.passability, true, false);
  EXPECT_EQ(path::Calc(through, 0, 0, 2, 0, false, false).Route->size(), 2u);
}

TEST(DirToCharacterTest, TheGreaterDistanceDecidesAndEqualOnesGoVertical) {
  assets::Store store;
  const character::Character from = character::NewEvent(store, 1, 5, 5);
  struct Case {
    int64_t x, y;
    data::Dir want;
  };
  // From (5, 5), the target (8, 6) is 3 across and 1 down, so right wins; (7, 7) is 2 and 2, and
  // the tie goes to down.
  for (const Case& c : {Case{7, 7, data::DirDown}, Case{8, 6, data::DirRight}, Case{2, 4, data::DirLeft},
                        Case{5, 4, data::DirUp}, Case{3, 3, data::DirUp}, Case{5, 5, data::DirNone}}) {
    const character::Character to = character::NewEvent(store, 2, c.x, c.y);
    EXPECT_EQ(DirToCharacter(&from, &to), c.want) << c.x << ", " << c.y;
  }
  EXPECT_EQ(DirToCharacter(&from, nullptr), data::DirNone);
  const character::Character far = character::NewEvent(store, 3, INT64_MIN, 5);
  // INT64_MIN - 5 wraps round to INT64_MAX - 4, a large positive distance, so the answer is right
  // although the target's x is smaller.
  EXPECT_EQ(DirToCharacter(&from, &far), data::DirRight) << "a wrapped difference";
}

}  // namespace
}  // namespace gamestate
