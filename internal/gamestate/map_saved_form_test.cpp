// The map's saved form: the round trip, old saves' interpreter marks, nil
// and unknown keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/easymsgpack/hex_test_util.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamestate/map.h"
#include "internal/gamestate/project_test_util.h"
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

  testutil::ScriptedManager manager_;
  testutil::ScriptedHost host_;
  std::unique_ptr<data::Project> project_;
  Map map_{false};
};

TEST_F(MapSavedFormTest, RoundTripKeepsCharactersPagesAndSets) {
  ASSERT_TRUE(map_.Update(manager_, host_));  // page route 1 (event 2), parallel 2 (event 4)
  map_.AddInterpreter(Scripted(4));          // 3
  map_.AddNonPageRouteInterpreter(Scripted(2));  // 4
  map_.UserMoves().PlayerInterpreterID = 3;
  map_.UserMoves().ExecutingEventIDByUserInput = 4;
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
  EXPECT_EQ(read.UserMoves().PlayerInterpreterID, 3);
  EXPECT_EQ(read.UserMoves().ExecutingEventIDByUserInput, 4);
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

TEST_F(MapSavedFormTest, OldSavesMoveMarkedInterpretersToTheirSets) {
  easymsgpack::Writer writer;
  writer.WriteMapHeader(1);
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

}  // namespace
}  // namespace gamestate
