/*
 * Each test runs the same work on a record of outside_records.h and on its twin in the inplace
 * namespace and compares the two. The read tests pass one input through ReadLayer or ReadGrid,
 * which fold the failure's text and the record's bytes after the read into an Outcome, so a
 * difference in either shows. Twins that go wrong alike would still agree, so the tests also hold
 * the results against texts or bytes spelled out by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/hex_test_util.h"
#include "internal/easymsgpack/outside_records.h"

namespace easymsgpack {
namespace {

using testutil::FromHex;
using testutil::MapOf;

// The records of outside_records.h with their tables in place: reading and
// writing either must give the same values, bytes and failure texts.
namespace inplace {

struct Tile {
  int64_t ID = 0;
  std::string Name;

  static constexpr auto MsgpackFields() {
    // The order of the fields is the order of the keys written, which the last test spells out in
    // bytes.
    return Record<Tile>("Tile", Field("id", &Tile::ID), Field("name", &Tile::Name));
  }
};

struct Layer {
  std::string Name;
  std::vector<Tile> Tiles;
  std::shared_ptr<Tile> Cursor;
  bool Hidden = false;

  static constexpr auto MsgpackFields() {
    return Record<Layer>("Layer", Field("name", &Layer::Name), Field("tiles", &Layer::Tiles),
                         Field("cursor", &Layer::Cursor), Field("hidden", &Layer::Hidden));
  }
};

struct Grid {
  int64_t Width = 0;
  std::vector<Layer> Layers;

  // Runs after nil too, so it then judges the width the caller had set before the read: -2 is
  // refused on the input c0.
  base::Result<> CheckWidth() {
    if (Width < 0) return base::Fail("outside: negative grid width %d", Width);
    return {};
  }
  // The first text gets the record's name and the refused key, the second the record's name and
  // the reader's failure. The second replaces the field path: a bad width gives "outside: Grid
  // failed: ...", without "Grid.width". Neither wraps the hook's own text.
  static constexpr auto MsgpackFields() {
    return Record<Grid>("Grid", Field("width", &Grid::Width), Field("layers", &Grid::Layers))
        .StrictKeys("outside: %s: no key %q")
        .ReadFailures("outside: %s failed: %w")
        .AfterRead<&Grid::CheckWidth>();
  }
};

}  // namespace inplace

// What a read gave: the failure's text (empty for none) and the record as
// written back.
struct Outcome {
  std::string failure;
  // Filled after a failed read too, so what such a read leaves in the record is compared as well.
  std::string written;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

template <class T>
std::string Written(const T& value) {
  base::Result<std::string> bytes = Marshal(value);
  EXPECT_TRUE(bytes) << bytes.error().Message();
  return bytes ? *bytes : std::string();
}

// Holds values other than the defaults, so that a key missing from the input shows as kept.
template <class L>
L PresetLayer() {
  L layer;
  layer.Name = "kept";
  layer.Tiles.resize(1);
  layer.Tiles[0].ID = 7;
  layer.Hidden = true;
  return layer;
}

// The reader starts at the given depth, so a case can reach the nesting limit without hundreds of
// nested maps.
template <class L>
Outcome ReadLayer(const std::string& input, int depth) {
  L layer = PresetLayer<L>();
  Reader reader(input, depth);
  base::Result<> read = ReadAny(reader, layer);
  return {read ? std::string() : read.error().Message(), Written(layer)};
}

// The grid is not marshaled as a whole: its width and each layer's bytes, joined in order, stand
// for it.
template <class G>
Outcome ReadGrid(const std::string& input, int64_t width) {
  G grid;
  grid.Width = width;
  Reader reader(input);
  base::Result<> read = ReadAny(reader, grid);
  Writer layers;
  layers.WriteInt(grid.Width);
  for (const auto& layer : grid.Layers) layers.WriteRaw(Written(layer));
  return {read ? std::string() : read.error().Message(), layers.Take()};
}

const std::string kTile = MapOf({{"id", FromHex("05")}, {"name", FromHex("a1 61")}});

TEST(RecordCodecTest, RecordsDeclaredOutsideReadAsTheirTablesInPlace) {
  struct Case {
    const char* name;
    std::string input;
    const char* failure;  // empty: the read succeeds
    int depth = 0;
  };
  // Offsets count from the start of the input. In the list failure the map head and "tiles" take
  // bytes 0 to 6, the list head 7, the first tile 8 to 19, the second tile's head and "name" 20 to
  // 25, so the bad value is at 26. The deep case starts one level below the limit: the layer's map
  // takes the last level and the tile's map is refused.
  const Case cases[] = {
      {"every key", MapOf({{"name", FromHex("a2 6c 31")}, {"tiles", FromHex("92") + kTile + kTile},
                           {"cursor", kTile}, {"hidden", FromHex("c2")}}),
       ""},
      {"unknown keys skipped, missing keys kept", MapOf({{"extra", FromHex("93 01 02 03")}, {"hidden", FromHex("c2")}}),
       ""},
      {"nil leaves the record as it is", FromHex("c0"), ""},
      {"nil members", MapOf({{"name", FromHex("c0")}, {"tiles", FromHex("c0")}, {"cursor", FromHex("c0")}}), ""},
      {"a failure inside a list", MapOf({{"tiles", FromHex("92") + kTile + MapOf({{"name", FromHex("80")}})}}),
       "Layer.tiles: index 1: Tile.name: msgpack: expected a string, found fixmap (0x80) at offset 26"},
      {"a failure behind a pointer", MapOf({{"cursor", MapOf({{"id", FromHex("a1 31")}})}}),
       "Layer.cursor: Tile.id: msgpack: expected an integer, found fixstr (0xa1) at offset 12"},
      {"not a map", FromHex("93 01 02 03"), "Layer: msgpack: expected a map, found fixarray (0x93) at offset 0"},
      {"a key that is not a text", FromHex("81 01 02"),
       "Layer: key: msgpack: expected a string, found positive fixint (0x01) at offset 1"},
      {"nested too deep", MapOf({{"cursor", kTile}}), "Layer.cursor: Tile: msgpack: data nested deeper than 512 levels at offset 8", Reader::kMaxDepth - 1},
  };
  for (const Case& c : cases) {
    // The variable may share the namespace's name: lookup of a name before :: ignores variables.
    const Outcome outside = ReadLayer<outside::Layer>(c.input, c.depth);
    const Outcome inplace = ReadLayer<inplace::Layer>(c.input, c.depth);
    EXPECT_EQ(outside, inplace) << c.name << ": " << outside.failure << " / " << inplace.failure;
    // An empty text is a prefix of every failure, so the next check is what catches a read that
    // fails where none is expected.
    EXPECT_TRUE(outside.failure.starts_with(c.failure)) << c.name << ": " << outside.failure;
    EXPECT_EQ(outside.failure.empty(), std::string_view(c.failure).empty()) << c.name << ": " << outside.failure;
  }
}

TEST(RecordCodecTest, OptionsOfAnOutsideTableApply) {
  struct Case {
    const char* name;
    std::string input;
    int64_t width;  // before the read
    const char* failure;
  };
  const std::string layer = MapOf({{"name", FromHex("a1 6c")}, {"tiles", FromHex("91") + kTile}});
  const Case cases[] = {
      {"every key", MapOf({{"width", FromHex("03")}, {"layers", FromHex("92") + layer + layer}}), 0, ""},
      {"an unknown key refused", MapOf({{"height", FromHex("03")}}), 0, "outside: Grid: no key \"height\""},
      {"a failure named by the record's text", MapOf({{"width", FromHex("a1 33")}}), 0,
       "outside: Grid failed: msgpack: expected an integer, found fixstr (0xa1) at offset 7"},
      {"the hook after the last key", MapOf({{"width", FromHex("ff")}}), 0, "outside: negative grid width -1"},
      {"the hook after nil", FromHex("c0"), -2, "outside: negative grid width -2"},
  };
  for (const Case& c : cases) {
    const Outcome outside = ReadGrid<outside::Grid>(c.input, c.width);
    const Outcome inplace = ReadGrid<inplace::Grid>(c.input, c.width);
    EXPECT_EQ(outside, inplace) << c.name << ": " << outside.failure << " / " << inplace.failure;
    EXPECT_EQ(outside.failure, c.failure) << c.name;
  }
}

TEST(RecordCodecTest, OutsideRecordsWriteTheBytesOfTheirTablesInPlace) {
  outside::Layer outside = PresetLayer<outside::Layer>();
  inplace::Layer inplace = PresetLayer<inplace::Layer>();
  outside.Cursor = std::make_shared<outside::Tile>(outside::Tile{3, "c"});
  inplace.Cursor = std::make_shared<inplace::Tile>(inplace::Tile{3, "c"});
  EXPECT_EQ(testutil::ToHex(Written(outside)), testutil::ToHex(Written(inplace)));
  // MapOf takes the keys in table order here; the preset tile has no name, hence a0, the empty
  // string.
  EXPECT_EQ(Written(outside), MapOf({{"name", FromHex("a4 6b 65 70 74")},
                                     {"tiles", FromHex("91") + MapOf({{"id", FromHex("07")}, {"name", FromHex("a0")}})},
                                     {"cursor", MapOf({{"id", FromHex("03")}, {"name", FromHex("a1 63")}})},
                                     {"hidden", FromHex("c3")}}));
}

}  // namespace
}  // namespace easymsgpack
