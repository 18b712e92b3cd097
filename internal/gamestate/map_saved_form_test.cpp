// The map's saved form: the round trip, old saves' interpreter marks, nil
// and unknown keys, the entries every save holds, the events' order and the
// checks beside the fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/easymsgpack/hex_test_util.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamestate/map.h"
#include "internal/gamestate/project_test_util.h"
#include "internal/gamestate/saved_references_test_util.h"
#include "internal/gamestate/scripted_interpreter_test_util.h"
#include "internal/gamestate/scripted_manager_test_util.h"

namespace gamestate {
namespace {

using testutil::EventValue;
using testutil::List;
using testutil::MapValue;
using testutil::Object;
using testutil::PageValue;
using testutil::RoomValue;
using testutil::V;

class MapSavedFormTest : public ::testing::Test {
 protected:
  MapSavedFormTest() {
    const V route = testutil::RouteValue(1);
    const V room = RoomValue(1, 10, 8, {EventValue(4, 1, 1, {PageValue("parallel")}),
                                        EventValue(2, 5, 5, {PageValue("none", {}, 1, route)})});
    project_ = testutil::ReadTestProject(
        Object({{"system", testutil::SystemValue(1, 2, 3)}, {"maps", List({MapValue(1, {room})})}}));
    map_.SetGameData(project_->Game.get());
  }
  std::string Encode(const Map& map) {
    easymsgpack::Writer writer;
    EXPECT_TRUE(map.EncodeMsgpack(writer));
    return writer.Take();
  }
  base::Result<> Decode(Map& map, std::string_view bytes) {
    easymsgpack::Reader reader(bytes);
    return map.DecodeMsgpack(reader, host_);
  }
  std::unique_ptr<testutil::ScriptedInterpreter> Scripted(int64_t eventID) {
    return std::make_unique<testutil::ScriptedInterpreter>(
        host_.Log, InterpreterStart{1, 1, eventID, -1, nullptr, nullptr, {}}, ++host_.LastID);
  }

  // The saved map's entries as written, each with its value's bytes.
  static std::vector<std::pair<std::string, std::string>> Entries(std::string_view bytes) {
    std::vector<std::pair<std::string, std::string>> entries;
    easymsgpack::Reader reader(bytes);
    base::Result<int64_t> pairs = reader.ReadMapLen();
    EXPECT_TRUE(pairs);
    for (int64_t i = 0; pairs && i < *pairs; ++i) {
      base::Result<std::string_view> key = reader.ReadString();
      base::Result<std::string_view> value = reader.ReadRaw();
      EXPECT_TRUE(key && value);
      if (!key || !value) break;
      entries.emplace_back(*key, *value);
    }
    return entries;
  }
  static std::string MapOf(const std::vector<std::pair<std::string, std::string>>& entries) {
    easymsgpack::Writer writer;
    writer.WriteMapHeader(entries.size());
    for (const auto& [key, value] : entries) {
      writer.WriteString(key);
      writer.WriteRaw(value);
    }
    return writer.Take();
  }

  testutil::ScriptedManager manager_;
  testutil::ScriptedHost host_;
  std::unique_ptr<data::Project> project_;
  Map map_{false};
};

TEST_F(MapSavedFormTest, RoundTripKeepsCharactersPagesAndSets) {
  ASSERT_TRUE(map_.Update(manager_, host_));  // page route 1 (event 2), parallel 2 (event 4)
  ASSERT_TRUE(map_.StartPlayerMoveProgram(manager_, host_, {}, 4));  // 3, heading for event 4
  ASSERT_TRUE(map_.AddNonPageRouteInterpreter(Scripted(2)));          // 4
  map_.PlayerCharacter()->Get().SetDirFix(true);
  const std::string bytes = Encode(map_);

  Map read(false);
  read.SetGameData(project_->Game.get());
  ASSERT_TRUE(Decode(read, bytes));
  // A tint's empty tween kind reads back as "linear", which it means: the
  // second generation is the first's.
  Map again(false);
  ASSERT_TRUE(Decode(again, Encode(read)));
  EXPECT_EQ(Encode(again), Encode(read));
  EXPECT_EQ(read.PlayerCharacter()->Get().Position(), (character::Point{2, 3}));
  EXPECT_TRUE(read.PlayerCharacter()->Get().DirFix());
  ASSERT_EQ(read.Events().size(), 2u);
  EXPECT_EQ(read.Events()[1]->Get().EventID(), 4);
  EXPECT_EQ(read.Events()[1]->PageIndex(), 0);
  EXPECT_EQ(read.MainSet().begin()->first, 3);
  EXPECT_EQ(read.NonPageRouteSet().begin()->first, 4);
  EXPECT_EQ(read.PageRouteSet().begin()->first, 1);
  EXPECT_EQ(read.ParallelSet().begin()->first, 2);
  EXPECT_EQ(read.PlayerInterpreterID(), 3);
  EXPECT_EQ(read.ExecutingEventIDByUserInput(), 4);
  EXPECT_FALSE(read.UserMoves().IsPlayerMovingByUserInput);

  // The pages are as saved: the next update starts nothing new for them.
  const size_t made = host_.Made.size();
  ASSERT_TRUE(read.Update(manager_, host_));
  EXPECT_EQ(host_.Made.size(), made);
}

TEST_F(MapSavedFormTest, KeyOrder) {
  const std::string bytes = Encode(map_);
  // A map before its first update: no player, no events, empty sets.
  EXPECT_EQ(easymsgpack::testutil::ToHex(bytes),
            "8c a6 70 6c 61 79 65 72 c0 a5 6d 61 70 49 64 01 a6 72 6f 6f 6d 49 64 00 a6 65 76 65 6e 74 73 90 "
            "b0 65 76 65 6e 74 50 61 67 65 49 6e 64 69 63 65 73 80 bb 65 78 65 63 75 74 69 6e 67 45 76 65 6e 74 "
            "49 64 42 79 55 73 65 72 49 6e 70 75 74 00 ac 69 6e 74 65 72 70 72 65 74 65 72 73 80 b8 6e 6f 6e 50 "
            "61 67 65 52 6f 75 74 65 49 6e 74 65 72 70 72 65 74 65 72 73 80 b5 70 61 67 65 52 6f 75 74 65 49 6e "
            "74 65 72 70 72 65 74 65 72 73 80 b4 70 61 72 61 6c 6c 65 6c 49 6e 74 65 72 70 72 65 74 65 72 73 80 "
            "b3 70 6c 61 79 65 72 49 6e 74 65 72 70 72 65 74 65 72 49 64 00 af 69 74 65 6d 49 6e 74 65 72 70 72 "
            "65 74 65 72 c0");
  // Nil keeps a field; a map read with no player sets itself up at its first
  // update.
  Map read(false);
  read.SetGameData(project_->Game.get());
  ASSERT_TRUE(Decode(read, bytes));
  ASSERT_TRUE(read.Update(manager_, host_));
  EXPECT_EQ(read.PlayerCharacter()->Get().Position(), (character::Point{2, 3}));
  EXPECT_EQ(read.Events().size(), 2u);
}

// An older save: the entries every save holds, without the route and
// parallel sets.
TEST_F(MapSavedFormTest, OldSavesMoveMarkedInterpretersToTheirSets) {
  easymsgpack::Writer writer;
  writer.WriteMapHeader(6);
  for (const char* key : {"player", "mapId", "roomId", "events", "eventPageIndices"}) {
    writer.WriteString(key);
    writer.WriteRaw(std::string_view(key) == "player"   ? "\xc0"
                    : std::string_view(key) == "events" ? "\x90"
                    : std::string_view(key) == "eventPageIndices" ? "\x80"
                                                                  : "\x01");
  }
  writer.WriteString("interpreters");
  writer.WriteMapHeader(5);
  const std::vector<std::pair<int64_t, std::vector<std::string>>> marked = {
      {1, {"route"}}, {2, {"route", "pageRoute"}}, {3, {"parallel"}}, {4, {}}, {5, {"pageRoute"}}};
  for (const auto& [id, marks] : marked) {
    writer.WriteInt(id);
    writer.WriteMapHeader(1 + marks.size());
    writer.WriteString("id");
    writer.WriteInt(id);
    for (const std::string& mark : marks) {
      writer.WriteString(mark);
      writer.WriteBool(true);
    }
  }
  ASSERT_TRUE(Decode(map_, writer.bytes()));
  auto ids = [](const Map::InterpreterSet& set) {
    std::vector<int64_t> keys;
    for (const auto& [id, i] : set) keys.push_back(id);
    return keys;
  };
  EXPECT_EQ(ids(map_.MainSet()), (std::vector<int64_t>{4}));
  EXPECT_EQ(ids(map_.NonPageRouteSet()), (std::vector<int64_t>{1}));
  EXPECT_EQ(ids(map_.PageRouteSet()), (std::vector<int64_t>{2, 5}));
  EXPECT_EQ(ids(map_.ParallelSet()), (std::vector<int64_t>{3}));
}

TEST_F(MapSavedFormTest, UnknownKeyAndDamagedValuesFail) {
  easymsgpack::Writer writer;
  writer.WriteMapHeader(2);
  writer.WriteString("mapId");
  writer.WriteInt(1);
  writer.WriteString("isTitle");
  writer.WriteBool(true);
  base::Result<> read = Decode(map_, writer.bytes());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().Message(), "gamestate: Map.DecodeMsgpack failed: unknown key: isTitle");

  writer = {};
  writer.WriteMapHeader(1);
  writer.WriteString("roomId");
  writer.WriteString("one");
  read = Decode(map_, writer.bytes());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().Message().rfind("gamestate: Map.DecodeMsgpack failed: ", 0), 0u)
      << read.error().Message();

  // A count of events far beyond the bytes is refused before anything is
  // made.
  read = Decode(map_, easymsgpack::testutil::FromHex("81 a6 65 76 65 6e 74 73 dd 7f ff ff ff"));
  ASSERT_FALSE(read);
}

// Every save holds the player (nil before the first update: a new game's
// first save), the map and room, the events with their pages and the main
// set: a map that lost one, or holds nil for one but the player, does not
// read (a square without its events has no exits; a map without its player
// starts the game again) and changes nothing. Saves from before the route
// and parallel sets, the player's program and the item program lack those.
TEST_F(MapSavedFormTest, AMapThatLostAnEntryEverySaveHoldsDoesNotRead) {
  ASSERT_TRUE(map_.Update(manager_, host_));
  const std::vector<std::pair<std::string, std::string>> written = Entries(Encode(map_));
  ASSERT_EQ(written.size(), 12u);
  const std::set<std::string> everySaveHolds = {"player", "mapId", "roomId", "events", "eventPageIndices",
                                                "interpreters"};
  for (size_t lost = 0; lost < written.size(); ++lost) {
    const std::string& key = written[lost].first;
    for (const bool nil : {false, true}) {
      SCOPED_TRACE(key + (nil ? " nil" : " missing"));
      std::vector<std::pair<std::string, std::string>> entries = written;
      if (nil) {
        entries[lost].second = "\xc0";
      } else {
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(lost));
      }
      Map read(false);
      read.SetGameData(project_->Game.get());
      base::Result<> decoded = Decode(read, MapOf(entries));
      const bool refused = everySaveHolds.contains(key) && !(nil && key == "player");
      if (!refused) {
        EXPECT_TRUE(decoded) << decoded.error().Message();
        continue;
      }
      ASSERT_FALSE(decoded);
      EXPECT_EQ(decoded.error().Message(), "gamestate: Map.DecodeMsgpack failed: the entry \"" + key +
                                               "\" that every save holds is " + (nil ? "nil" : "missing"));
      EXPECT_EQ(read.PlayerCharacter(), nullptr) << "a failed read changes nothing";
      EXPECT_TRUE(read.Events().empty());
    }
  }
}

// The events are read in id order, as the lookups by id need them (two
// events of one id, which a project may list, keep theirs); events out of
// order are no list the map keeps, and do not read.
TEST_F(MapSavedFormTest, EventsOutOfIdOrderDoNotRead) {
  ASSERT_TRUE(map_.Update(manager_, host_));  // events 2 and 4
  std::vector<std::pair<std::string, std::string>> entries = Entries(Encode(map_));
  auto events = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.first == "events"; });
  ASSERT_NE(events, entries.end());
  easymsgpack::Reader reader(events->second);
  ASSERT_EQ(reader.ReadArrayLen(), 2);
  const std::string second = std::string(*reader.ReadRaw());
  const std::string fourth = std::string(*reader.ReadRaw());

  events->second = "\x92" + fourth + second;
  Map swapped(false);
  base::Result<> read = Decode(swapped, MapOf(entries));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().Message(),
            "gamestate: Map.DecodeMsgpack failed: events: event 2 after event 4, out of id order");

  events->second = "\x93" + second + fourth + fourth;
  Map repeated(false);
  ASSERT_TRUE(Decode(repeated, MapOf(entries)));
  EXPECT_EQ(repeated.Events().size(), 3u);
}

// The checks beside the map's fields: the project has its map and room (a
// map saved before its first update has no room yet), each event's page is
// one its event has, and every interpreter passes its own check.
TEST_F(MapSavedFormTest, TheChecksBesideTheFieldsNameWhatDoesNotResolve) {
  ASSERT_TRUE(map_.Update(manager_, host_));  // event 2 on page 0, event 4 on page 0
  const std::string bytes = Encode(map_);
  testutil::ScriptedReferences refs;
  refs.Rooms = {{1, 1}};
  refs.PagesOfEvents = {{2, 1}, {4, 1}};
  auto checked = [&](const std::string& saved, const testutil::ScriptedReferences& with) {
    Map read(false);
    base::Result<> decoded = Decode(read, saved);
    EXPECT_TRUE(decoded) << decoded.error().Message();
    return read.CheckSaved(with);
  };
  EXPECT_TRUE(checked(bytes, refs));

  const struct {
    const char* name;
    std::string key;
    std::string value;
    bool roomLacksEvent4;
    std::string error;  // empty: it passes
  } cases[] = {
      {"a map the game does not have", "mapId", "\x09", false, "Map.mapId: the game has no map 9"},
      {"a room the map does not have", "roomId", "\x09", false, "Map.roomId: map 1 of the game has no room 9"},
      {"a page the event does not have", "eventPageIndices", std::string("\x82\x02\x00\x04\x05", 5), false,
       "Map.eventPageIndices: event 4 shows the page 5, which it does not have"},
      {"a page of an event the room does not have", "eventPageIndices", std::string("\x82\x02\x00\x04\x00", 5),
       true, "Map.eventPageIndices: event 4 shows a page but room 1 has no such event"},
      {"no page, of an event the room does not have", "eventPageIndices", "\x82\x02\xff\x04\xff", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, std::string>> entries = Entries(bytes);
    for (auto& [key, value] : entries) {
      if (key == c.key) value = c.value;
    }
    testutil::ScriptedReferences with;
    with.Rooms = refs.Rooms;
    with.PagesOfEvents = refs.PagesOfEvents;
    if (c.roomLacksEvent4) with.PagesOfEvents.erase(4);
    base::Result<> result = checked(MapOf(entries), with);
    if (c.error.empty()) {
      EXPECT_TRUE(result) << result.error().Message();
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().Message(), c.error);
    }
  }

  // Before the first update the room is not chosen yet.
  Map fresh(false);
  std::vector<std::pair<std::string, std::string>> unplaced = Entries(Encode(fresh));
  for (auto& [key, value] : unplaced) {
    if (key == "roomId") value = "\x09";
  }
  EXPECT_TRUE(checked(MapOf(unplaced), refs));
}

}  // namespace
}  // namespace gamestate
