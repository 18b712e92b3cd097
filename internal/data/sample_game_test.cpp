// The sample game (games/sample, built into the build tree) read and
// decoded whole: every map, room, event, page and command.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "base/testing.h"
#include "internal/data/character_screen_args.h"
#include "internal/data/project.h"
#include "internal/data/project_fuzz_checks.h"

namespace data {
namespace {

#if defined(DATA_SAMPLE_GAME_DIR)

// Joins the name to the directory that the build passes in as DATA_SAMPLE_GAME_DIR. SetUp takes an
// empty result as a missing file.
std::string ReadFile(const std::string& name) {
  return base::ReadTestFile(std::string(DATA_SAMPLE_GAME_DIR) + "/" + name);
}

// Counts depth first: one for the command itself, then whatever its branches hold. A command with
// two branches of one and two plain commands gives 1 + 1 + 2 = 4.
int CountCommands(const CommandList& commands) {
  int count = 0;
  for (const auto& command : commands) {
    // A null command adds nothing, and its branches are not entered.
    if (command.IsNull) continue;
    ++count;
    for (const CommandList& branch : command.Branches) count += CountCommands(branch);
  }
  return count;
}

// gtest builds a fresh fixture for each test, so the project is read anew and maps decoded by one
// test do not carry over to the next.
class SampleGameTest : public ::testing::Test {
 protected:
  // The checks here are ASSERTs because a fatal failure in SetUp keeps the test body from running,
  // and the bodies use game_ without checking it.
  void SetUp() override {
    const std::string bytes = ReadFile("project.msgpack");
    ASSERT_FALSE(bytes.empty()) << "no project.msgpack in " << DATA_SAMPLE_GAME_DIR;
    base::Result<> read = ReadProject(bytes, project_);
    ASSERT_TRUE(read) << read.error().Message();
    ASSERT_NE(project_.Game, nullptr);
    game_ = project_.Game.get();
  }
  Project project_;
  // Borrowed from project_, which owns the game; it must not outlive the fixture or a change of
  // project_.Game.
  const Game* game_ = nullptr;
};

// Walks maps, rooms, events and pages once, gathering three things on the way: the events decoded,
// the commands found and the rooms that transfers lead to. The totals are compared after the walk,
// so a change to the sample game's events or doors has to be matched here.
TEST_F(SampleGameTest, DecodesEveryMapRoomEventAndCommand) {
  int events = 0, commands = 0;
  std::map<int, std::vector<int>> transfers;  // room id -> target rooms
  for (const auto& map : game_->Maps) {
    ASSERT_NE(map, nullptr);
    base::Result<> decoded = map->EnsureDecoded();
    ASSERT_TRUE(decoded) << "map: " << decoded.error().Message();
    for (const auto& room : map->Rooms()) {
      const auto [width, height] = room->Size();
      for (const auto& layer : room->Tiles) {
        // A layer may be left empty; one that has tiles must cover the whole room, for example 10
        // x 12 = 120 entries.
        if (!layer.empty()) {
          EXPECT_EQ(layer.size(), static_cast<size_t>(width * height)) << "room " << room->ID;
        }
      }
      for (const auto& event : room->Events) {
        base::Result<> event_decoded = event->EnsureDecoded();
        // EXPECT and continue, not ASSERT, so that one broken event is reported with its room and
        // the walk goes on. The broken event is left out of the count, which makes the total below
        // fail too.
        EXPECT_TRUE(event_decoded) << "room " << room->ID << ": " << event_decoded.error().Message();
        if (!event_decoded) continue;
        ++events;
        for (const auto& page : event->Pages()) {
          commands += CountCommands(page->Commands);
          // A page need not have a route of its own, hence the null check.
          if (page->Route) commands += CountCommands(page->Route->Commands);
          for (const auto& command : page->Commands) {
            // Looks at the page's top-level commands alone: a transfer inside a branch is counted
            // as a command but does not enter the transfer lists.
            if (const auto* transfer = command.Args ? command.Args->As<CommandArgsTransfer>() : nullptr) {
              transfers[room->ID].push_back(transfer->RoomID);
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(events, 14);
  EXPECT_GT(commands, 120) << "the map pages (the routes of set_route not counted)";
  // The square, the garden and the shrine, each joined both ways to the
  // next; the grove off the square, joined both ways to it.
  EXPECT_EQ(transfers[1], (std::vector<int>{2, 4}));
  // The vectors are compared in order, so the targets must come in the order of the room's events
  // and commands. A room without transfers would give an empty list here, since operator[] creates
  // the entry.
  EXPECT_EQ(transfers[2], (std::vector<int>{1, 3}));
  EXPECT_EQ(transfers[3], std::vector<int>{2});
  EXPECT_EQ(transfers[4], std::vector<int>{1});
}

// The checker takes the raw bytes, not the fixture's project, and reports by text: empty means it
// found nothing, and anything else is shown by the failed comparison.
TEST_F(SampleGameTest, PassesTheFuzzChecks) {
  EXPECT_EQ(fuzzing::CheckProjectDecoding(ReadFile("project.msgpack")), "");
}

// Every room carries passage overrides: without them its walls, water and
// trees would let the player through.
TEST_F(SampleGameTest, EveryRoomHasPassageData) {
  ASSERT_EQ(game_->Maps.size(), 1u);
  ASSERT_TRUE(game_->Maps[0]->EnsureDecoded());
  for (const auto& room : game_->Maps[0]->Rooms()) {
    const auto [width, height] = room->Size();
    // One entry for each tile, so a room of 12 x 9 needs 108.
    EXPECT_EQ(room->PassageTypeOverrides.size(), static_cast<size_t>(width * height)) << "room " << room->ID;
  }
}

// The title's room fills the landscape screen of 960 x 540 logical pixels
// (tiles of 48) and has open grass where the title menu stands: its
// buttons, 240 x 32, start 288 pixels left of the right edge, the first at
// y 300 and the last at 444; in a right-to-left language the menu is
// mirrored, 48 pixels from the left edge.
TEST_F(SampleGameTest, TitleRoomFillsTheScreen) {
  ASSERT_NE(game_->System->Title, nullptr);
  ASSERT_EQ(game_->System->Title->MapID, 1);
  ASSERT_TRUE(game_->Maps[0]->EnsureDecoded());
  const Room* title = nullptr;
  for (const auto& room : game_->Maps[0]->Rooms()) {
    if (room->ID == game_->System->Title->RoomID) title = room.get();
  }
  ASSERT_NE(title, nullptr);
  const auto [width, height] = title->Size();
  // 960 / 48 is exactly 20 columns; 540 / 48 is 11.25, so 12 rows are needed to cover the screen.
  EXPECT_GE(width, 20);
  EXPECT_GE(height, 12);
  constexpr int64_t TileSize = 48;
  // Pixels become tiles by whole division, and the - 1 takes the last pixel covered, not the one
  // after it. Columns: 672 / 48 = 14 to 911 / 48 = 18.
  const int64_t firstColumn = (960 - 288) / TileSize, lastColumn = (960 - 288 + 240 - 1) / TileSize;
  // Rows: 300 / 48 = 6 to 475 / 48 = 9, the last button's height of 32 included.
  const int64_t firstRow = 300 / TileSize, lastRow = (444 + 32 - 1) / TileSize;
  const auto& ground = title->Tiles.at(0);
  // Must stop the test on failure, as the loops below index the layer without a bounds check.
  ASSERT_EQ(ground.size(), static_cast<size_t>(width * height));
  // The grass of the square's open ground, at (2, 2).
  const Room& square = *game_->Maps[0]->Rooms().at(0);
  // Tiles lie row by row, so (x, y) is at x + y * width. The grass tile is taken from the square
  // instead of being written here as a number.
  const int64_t grass = square.Tiles.at(0)[static_cast<size_t>(2 + 2 * square.Size().first)];
  for (int64_t y = firstRow; y <= lastRow; ++y) {
    for (int64_t x = firstColumn; x <= lastColumn; ++x) {
      EXPECT_EQ(ground[static_cast<size_t>(x + y * width)], grass) << "the ground under the menu at " << x << ", " << y;
      // In a room 20 tiles wide, columns 14 to 18 become 5 to 1, which is pixels 48 to 287, the
      // place of the mirrored menu.
      const int64_t mirrored = width - 1 - x;
      EXPECT_EQ(ground[static_cast<size_t>(mirrored + y * width)], grass)
          << "the ground under the right-to-left menu at " << mirrored << ", " << y;
    }
  }
}

// Spot checks of records across the whole game. Rooms, items and common events are picked by their
// place in the lists, not by id, so reordering them in the sample game breaks this test.
TEST_F(SampleGameTest, GameRecords) {
  ASSERT_EQ(game_->Maps.size(), 1u);
  ASSERT_EQ(game_->Maps[0]->Rooms().size(), 5u);
  const Room& garden = *game_->Maps[0]->Rooms().at(1);
  EXPECT_EQ(garden.Size(), std::make_pair(int64_t{10}, int64_t{12}));
  EXPECT_EQ(garden.Foreground.Name, "leaves");
  const Room& shrine = *game_->Maps[0]->Rooms().at(2);
  EXPECT_EQ(shrine.Size(), std::make_pair(int64_t{12}, int64_t{9}));
  EXPECT_EQ(shrine.Background.Name, "night");
  EXPECT_EQ(shrine.Background.Shader.Name, "shimmer");
  const Room& grove = *game_->Maps[0]->Rooms().at(3);
  EXPECT_EQ(grove.Size(), std::make_pair(int64_t{10}, int64_t{9}));
  EXPECT_EQ(grove.Foreground.Name, "fireflies") << "a ground animation's name";

  ASSERT_NE(game_->System, nullptr);
  ASSERT_NE(game_->Texts, nullptr);
  // The game's name is stored as a text id, so it is looked up in the texts by language.
  EXPECT_EQ(game_->Texts->Get(Language::MustParse("en"), game_->System->GameName), "Lantern Path");
  ASSERT_EQ(game_->Texts->Languages().size(), 3u);
  EXPECT_EQ(game_->Texts->Languages()[0].String(), "en");
  EXPECT_EQ(game_->System->InitialPlayerState->RoomID, 1);
  EXPECT_EQ(game_->System->DefaultInputMode, "tap");

  EXPECT_EQ(game_->SEMasterVolume("silent"), 0);
  EXPECT_EQ(game_->BGMMasterVolume("village"), 60);
  EXPECT_EQ(game_->MessageStyleOrDefault(1)->TypingEffectDelay, 2);
  EXPECT_EQ(game_->TableRecordsCount("seasons"), 3);
  EXPECT_EQ(*game_->GetTableValue("seasons", 2, "label"), easymsgpack::Value(std::string("summer")));
  // A "uuid" cell holds a text id in its text form.
  const easymsgpack::Value summer = *game_->GetTableValue("seasons", 2, "name");
  // Get gives a pointer, null when the cell is of another kind; it is checked before being
  // dereferenced.
  ASSERT_NE(summer.Get<std::string>(), nullptr);
  base::Result<UUID> summerID = UUIDFromString(*summer.Get<std::string>());
  ASSERT_TRUE(summerID) << summerID.error().Message();
  EXPECT_EQ(game_->Texts->Get(Language::MustParse("ja"), *summerID), "夏");
  ASSERT_NE(game_->CreateCombine(2, 1), nullptr);
  // Commands inside branches are part of the 7.
  EXPECT_EQ(CountCommands(game_->CreateCombine(2, 1)->Commands), 7);
  ASSERT_EQ(game_->Items.size(), 3u);
  EXPECT_EQ(game_->Texts->Get(Language::MustParse("ja"), game_->Items[0]->Name), "マッチ");
  EXPECT_EQ(game_->Texts->Get(Language::MustParse("ar"), game_->Items[0]->Name), "ثقاب");
  ASSERT_NE(game_->Credits, nullptr);
  EXPECT_EQ(game_->Credits->Sections.at(0).Body.at(0), "The player team");
  EXPECT_EQ(game_->Credits->Sections.size(), 4u);
  ASSERT_EQ(game_->CommonEvents.size(), 2u);
  EXPECT_EQ(game_->CommonEvents[1]->Name, "tally");
}

// A plain TEST, since the asset archive is read by itself and needs no project. The archive is one
// map from path to file bytes.
TEST(SampleAssetsTest, ArchiveHoldsTheTileSetAndMarker) {
  std::map<std::string, easymsgpack::Bytes> files;
  base::Result<> read = easymsgpack::Unmarshal(ReadFile("assets.msgpack"), files);
  ASSERT_TRUE(read) << read.error().Message();
  for (const char* name : {"images/tilesets/base/base.png", "images/tilesets/base/base_metadata.json",
                           "images/system/game/marker.png", "images/characters/hero_16_16.png",
                           "audio/bgm/village.ogg", "audio/se/system/start.wav", "animations/flame.json",
                           "meta/icons/icon_64x64.png", "meta/icons/icon_32x32.png", "meta/icons/icon_16x16.png"}) {
    // Checked before operator[], which would otherwise insert an empty entry for a missing name.
    ASSERT_TRUE(files.contains(name)) << name;
    EXPECT_FALSE(files[name].empty()) << name;
  }
  const easymsgpack::Bytes& png = files["images/system/game/marker.png"];
  // A PNG file starts with one non-text byte followed by the letters PNG, so bytes 1 to 3 are
  // compared.
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
}

#else

// Without the sample game one skipped test stands in for the suite, so the run shows the gap and
// its reason. It can share the fixture's name because the fixture is not declared in this branch.
TEST(SampleGameTest, NotBuilt) { GTEST_SKIP() << "the sample game is not built (no /usr/bin/python3)"; }

#endif

}  // namespace
}  // namespace data
