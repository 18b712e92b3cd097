/*
 * Reads small projects, built as trees of Value or put together byte by byte, and compares the
 * maps, events and errors that come out with what is expected. Maps and events decode on first
 * use, so tests first read and then call EnsureDecoded: a damaged value inside a map surfaces at
 * that second step, while damage elsewhere, or bytes that cannot be passed over, fails the read
 * itself. Several tests take two routes over the same bytes, such as copied against handed over,
 * and require equal results. The rest look things up on Game: volumes, message styles, tables and
 * combines.
 */
#include "internal/data/project.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/data/msgpack_test_util.h"
#include "internal/data/project_fuzz_checks.h"

namespace data::testing {
namespace {

using ::testing::HasSubstr;

// Reads from a plain string, so each map copies its bytes and the returned project outlives the
// local `bytes`. A failed read comes back as the error, for tests that look at its message.
base::Result<Project> ReadTree(const Value& tree) {
  const std::string bytes = *easymsgpack::Marshal(tree);
  Project project;
  if (base::Result<> read = ReadProject(bytes, project); !read) return base::Fail(read.error());
  return project;
}

TEST(ProjectTest, UnknownGameKeysAreIgnoredAndDamagedMapsWaitForUse) {
  // The unknown key sits inside the map's background, so only decoding the map meets it. The id 2
  // is still available for the panic message below.
  const Value badMap = Map({{"id", Int(2)}, {"rooms", Array({Map({{"background", Map({{"bad", Int(1)}})}})})}});
  base::Result<Project> project = ReadTree(Map(
      {{"version", Int(3)},
       {"data", Map({{"gameKey", Str("k")},
                     {"somethingNew", Map({{"deep", Array({Int(1), Str("x")})}})},
                     {"maps", Array({Map({{"id", Int(1)}}), badMap, Nil()})},
                     {"system", Map({{"defaultLanguage", Str("ja")}, {"player", Map({{"roomId", Int(4)}})}})},
                     {"audios", Map({{"bgms", Map({{"quiet", Map({{"volume", Int(0)}})}})}})}})}}));
  ASSERT_TRUE(project) << project.error().Message();
  EXPECT_EQ(project->Version, 3);
  const Game& game = *project->Game;
  EXPECT_EQ(game.GameKey, "k");
  EXPECT_EQ(game.Credits, nullptr);
  ASSERT_EQ(game.Maps.size(), 3u);
  // A nil map keeps its place as a null entry, so code that walks Maps must check for null before
  // using one.
  EXPECT_EQ(game.Maps[2], nullptr);
  EXPECT_EQ(game.Maps[0]->ID(), 1);
  EXPECT_FALSE(game.Maps[1]->IsDecoded());
  // Rooms() decodes on demand and has no way to return an error, so a map that cannot decode
  // panics; callers that want the error call EnsureDecoded first.
  EXPECT_THAT(PanicMessage([&] { game.Maps[1]->Rooms(); }), HasSubstr("data: map 2: "));
  EXPECT_EQ(game.System->DefaultLanguage.String(), "ja");
  EXPECT_EQ(game.System->InitialPlayerState->RoomID, 4);
  EXPECT_EQ(game.System->Title, nullptr);

  // A stored volume of 0 must not be taken for a missing one: only names without an entry give
  // MaxVolume. "quiet" is an entry of the BGMs, so the lookup among sound effects does not find
  // it.
  EXPECT_EQ(game.BGMMasterVolume("quiet"), 0);
  EXPECT_EQ(game.BGMMasterVolume("loud"), MaxVolume);
  EXPECT_EQ(game.SEMasterVolume("quiet"), MaxVolume);
}

TEST(ProjectTest, DamagedMapsAndEventsPassTheFuzzChecks) {
  // The damage sits at two levels: this event has an integer as a command's name, so its map
  // decodes and the event does not, while the second map below has an integer for its rooms and
  // fails as a whole. Nil rooms and nil events are there for the checks to step over.
  const Value badEvent = Map({{"id", Int(5)}, {"pages", Array({Map({{"commands", Array({Map({{"name", Int(3)}})})}})})}});
  const Value room = Map({{"events", Array({badEvent, Map({{"id", Int(6)}}), Nil()})}});
  const Value maps = Array({Map({{"id", Int(1)}, {"rooms", Array({room, Nil()})}}), Map({{"rooms", Int(1)}})});
  EXPECT_EQ(fuzzing::CheckProjectDecoding(Bytes(Map({{"data", Map({{"maps", maps}})}}))), "");
}

// A damaged value deep inside a map, an event or a command's arguments,
// decoded on first use, is named by its offset in the project file.
TEST(ProjectTest, ErrorsOfMapsAndEventsNameOffsetsInTheFile) {
  const Value damaged = Str("DAMAGED!");
  auto event = [](int id, Value x, Value time) {
    return Map({{"id", Int(id)}, {"x", std::move(x)},
                {"pages", Array({Map({{"commands", Array({Map({{"name", Str("wait")},
                                                               {"args", Map({{"time", std::move(time)}})}})})}})})}});
  };
  // Puts a damaged value at one of three depths. The good map and event 4 come first, so that the
  // damaged value's offset in the file differs from its offset within the bytes of its own map or
  // event, and an error counted from the wrong start shows.
  auto project = [&](Value width, Value x, Value time) {
    const Value room = Map({{"id", Int(1)}, {"width", std::move(width)},
                            {"events", Array({event(4, Int(0), Int(1)), event(5, std::move(x), std::move(time))})}});
    const Value good = Map({{"id", Int(1)}, {"rooms", Array({})}});
    return Map({{"data", Map({{"maps", Array({good, Map({{"id", Int(2)}, {"rooms", Array({room})}})})}})}});
  };
  struct Case {
    const char* name;
    Value tree;
    std::string prefix;  // before the reader's message
  } cases[] = {
      {"map", project(damaged, Int(0), Int(1)), "data: map 2: "},
      {"event", project(Int(3), damaged, Int(1)), "data: event 5: "},
      {"command arguments", project(Int(3), Int(0), damaged), "data: event 5: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = *easymsgpack::Marshal(c.tree);
    // 0xa8 is the msgpack header of a text of 8 bytes (0xa0 + 8), the byte the error must point
    // at. The literal is split because D and A are hex digits and would otherwise be read as part
    // of the escape.
    const size_t at = bytes.find("\xa8" "DAMAGED!");
    ASSERT_NE(at, std::string::npos);
    for (const bool handedOver : {false, true}) {
      SCOPED_TRACE(handedOver ? "bytes handed over" : "bytes copied");
      Project read;
      ASSERT_TRUE(handedOver ? ReadProject(easymsgpack::SharedBytes::Own(bytes), read) : ReadProject(bytes, read));
      const data::Map& map = *read.Game->Maps[1];
      base::Result<> decoded = map.EnsureDecoded();
      // Reached only when the map decodes: in the "map" case the error is already there, in the
      // other two it comes from event 5, the second in the room.
      if (decoded) decoded = map.Rooms()[0]->Events[1]->EnsureDecoded();
      ASSERT_FALSE(decoded);
      const std::string message = decoded.error().Message();
      // Searching backwards from position 0 can match only at the start, so 0 means that the
      // message begins with the prefix.
      EXPECT_EQ(message.rfind(c.prefix, 0), 0u) << message;
      EXPECT_THAT(message, HasSubstr(base::Sprintf("expected an integer, found fixstr (0xa8) at offset %d", at)));
    }
  }
}

// Bytes handed over to the read are viewed by the maps, which keep them
// alive after the caller lets go of them, and decode as copied maps do.
TEST(ProjectTest, MapsViewBytesHandedOverAndKeepThemAlive) {
  const Value wait = Map({{"name", Str("wait")}, {"args", Map({{"time", Int(9)}})}});
  const Value event = Map({{"id", Int(7)}, {"x", Int(2)}, {"pages", Array({Map({{"commands", Array({wait})}})})}});
  const Value map = Map({{"id", Int(3)}, {"rooms", Array({Map({{"id", Int(1)}, {"events", Array({event})}})})}});
  // The same map twice, so the second must be found at its own place in the file and not at the
  // start of the bytes.
  const std::string bytes = Bytes(Map({{"data", Map({{"maps", Array({map, map})}})}}));
  Project copied;
  ASSERT_TRUE(ReadProject(bytes, copied));
  Project viewing;
  // Watches the bytes without keeping them alive, so expired() tells whether anyone still holds
  // them.
  std::weak_ptr<const void> file;
  {
    // `handed` ends with this block; from then on only the project can hold the bytes.
    const easymsgpack::SharedBytes handed = easymsgpack::SharedBytes::Own(bytes);
    file = handed.owner();
    ASSERT_TRUE(ReadProject(handed, viewing));
  }
  EXPECT_FALSE(file.expired());
  ASSERT_EQ(viewing.Game->Maps.size(), 2u);
  for (size_t m = 0; m < 2; ++m) {
    const data::Map& got = *viewing.Game->Maps[m];
    const data::Map& want = *copied.Game->Maps[m];
    // Compared before this test asks for a decode, so the bytes as cut out of the file are checked
    // first.
    EXPECT_EQ(*easymsgpack::Marshal(got), *easymsgpack::Marshal(want));
    ASSERT_TRUE(got.EnsureDecoded());
    EXPECT_EQ(got.ID(), want.ID());
    const Event& gotEvent = *got.Rooms()[0]->Events[0];
    EXPECT_EQ(gotEvent.Position(), want.Rooms()[0]->Events[0]->Position());
    EXPECT_EQ(*easymsgpack::Marshal(gotEvent.Pages()), *easymsgpack::Marshal(want.Rooms()[0]->Events[0]->Pages()));
  }
  // Dropping the project must release the bytes as well: a holder left over elsewhere would keep
  // the whole file in memory.
  viewing = Project{};
  EXPECT_TRUE(file.expired());
}

// The project's read notes where a map's events lie, and the map's decoding
// takes their bytes from the notes: every shape of map must give the events
// that the map's bytes read alone, without notes, give.
TEST(ProjectTest, MapsDecodeTheSameEventsAsTheirBytesAlone) {
  // The id doubles as x, so an event taken from another event's bytes shows up in its Position.
  auto event = [](int id, Value commands) {
    return Map({{"id", Int(id)}, {"x", Int(id)}, {"pages", Array({Map({{"commands", std::move(commands)}})})}});
  };
  const Value wait = Map({{"name", Str("wait")}, {"args", Map({{"time", Int(9)}})}});
  const Value damaged = Map({{"name", Str("wait")}, {"args", Map({{"time", Str("soon")}})}});
  // The entries differ in length and kind: one command, no pages, nil, arguments that fail to
  // decode, two commands. A noted range that is off by one entry therefore gives different bytes.
  const Value events = Array({event(1, Array({wait})), Map({{"id", Int(2)}}), Nil(), event(3, Array({damaged})),
                              event(4, Array({wait, wait}))});
  struct Case {
    const char* name;
    // Bytes rather than a tree, since `alone` is made from them directly. The last case is spelled
    // out: \x82 opens a map of two pairs, \x01\x02 is the integer key 1 with value 2, and \xa5
    // starts the five-byte key "rooms".
    std::string mapBytes;
  } cases[] = {
      {"rooms last", Bytes(Map({{"id", Int(1)}, {"rooms", Array({Map({{"id", Int(1)}, {"events", events}})})}}))},
      {"rooms first, events before other keys",
       Bytes(Map({{"rooms", Array({Map({{"events", events}, {"tiles", Array({Array({Int(1), Int(2)})})}})})},
                  {"id", Int(1)}}))},
      {"several rooms, one nil, one without events",
       Bytes(Map(
           {{"rooms", Array({Map({{"events", events}}), Nil(), Map({{"id", Int(2)}}), Map({{"events", events}})})}}))},
      {"rooms twice",
       Bytes(Map({{"rooms", Array({Map({{"events", events}})})}, {"rooms", Array({Map({{"events", events}})})}}))},
      {"events twice in a room",
       Bytes(Map({{"rooms", Array({Map({{"events", events}, {"events", Array({event(5, Array({wait}))})}})})}}))},
      {"events nil", Bytes(Map({{"rooms", Array({Map({{"events", Nil()}})})}}))},
      {"an integer room", Bytes(Map({{"rooms", Array({Map({{"events", events}}), Int(3)})}}))},
      {"integer events", Bytes(Map({{"rooms", Array({Map({{"events", Int(3)}})})}}))},
      {"an integer key", "\x82\x01\x02\xa5" "rooms\x91\x81\xa6" "events" + Bytes(events)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project read;
    // The prefix is a one-pair map "data" holding a one-pair map "maps" holding an array of one
    // (\x91), so the case's bytes follow unchanged as the only map.
    ASSERT_TRUE(ReadProject("\x81\xa4" "data\x81\xa4" "maps\x91" + c.mapBytes, read));
    const data::Map& noted = *read.Game->Maps[0];
    const data::Map alone(c.mapBytes);
    base::Result<> notedDecoded = noted.EnsureDecoded();
    base::Result<> aloneDecoded = alone.EnsureDecoded();
    ASSERT_EQ(notedDecoded.has_value(), aloneDecoded.has_value());
    // Checked before leaving a map that does not decode: such a map must still write back the
    // bytes it was read from.
    EXPECT_EQ(*easymsgpack::Marshal(noted), c.mapBytes);
    // Rooms() panics on a map that does not decode, so there is nothing further to compare.
    if (!aloneDecoded) continue;
    ASSERT_EQ(noted.Rooms().size(), alone.Rooms().size());
    for (size_t r = 0; r < alone.Rooms().size(); ++r) {
      if (alone.Rooms()[r] == nullptr) {
        EXPECT_EQ(noted.Rooms()[r], nullptr);
        continue;
      }
      const auto& want = alone.Rooms()[r]->Events;
      const auto& got = noted.Rooms()[r]->Events;
      // Fatal, because the loop below indexes `got` by the size of `want`.
      ASSERT_EQ(got.size(), want.size()) << "room " << r;
      for (size_t e = 0; e < want.size(); ++e) {
        ASSERT_EQ(got[e] == nullptr, want[e] == nullptr) << "room " << r << " event " << e;
        if (want[e] == nullptr) continue;
        EXPECT_EQ(*easymsgpack::Marshal(*got[e]), *easymsgpack::Marshal(*want[e])) << "room " << r << " event " << e;
        // Event 3 fails on both sides, since its time is a text; what counts is that the two
        // agree.
        EXPECT_EQ(got[e]->EnsureDecoded().has_value(), want[e]->EnsureDecoded().has_value());
        // Position is asked only of a decoded event, as the one with damaged arguments has none to
        // give.
        if (want[e]->IsDecoded()) {
          EXPECT_EQ(got[e]->Position(), want[e]->Position());
        }
      }
    }
  }
}

// A map that its project's read cannot pass over fails the read as passing
// over its bytes fails, where the map is made as a map is and where not.
TEST(ProjectTest, MapsThatDoNotPassOverFailTheReadWhereSkipFails) {
  const std::string event = Bytes(Map({{"id", Int(1)}, {"x", Int(2)}, {"y", Int(3)}, {"pages", Array({})}}));
  // Written by hand so that the two events are the last bytes of the map; the cases below damage
  // the second by changing or cutting the end.
  const std::string room = "\x81\xa6" "events" "\x92" + event + event;
  const std::string map = "\x82\xa2" "id\x01\xa5" "rooms\x91" + room;
  const std::string head = "\x81\xa4" "data\x81\xa4" "maps\x91";
  struct Case {
    const char* name;
    std::string mapBytes;
  } cases[] = {
      {"reserved code in an event", map.substr(0, map.size() - 1) + "\xc1"},
      {"truncated event", map.substr(0, map.size() - 3)},
      {"reserved code where a room is", "\x81\xa5" "rooms\x92\xc1\xc0"},
      {"reserved code as a key", "\x81\xc1\xc0"},
      {"array longer than its bytes", "\x81\xa5" "rooms\xdc\x00\x09\xc0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = head + c.mapBytes;
    easymsgpack::Reader skip(bytes);
    // Skip runs over the whole file, prefix included, so the read has to repeat the message for
    // the file and not one for the map's bytes alone.
    base::Result<> skipped = skip.Skip();
    ASSERT_FALSE(skipped);
    Project read;
    base::Result<> project = ReadProject(bytes, read);
    ASSERT_FALSE(project);
    EXPECT_THAT(project.error().Message(), HasSubstr(skipped.error().Message()));
  }
}

TEST(ProjectTest, ErrorsOutsideMapsFailTheRead) {
  // Texts are read at once, unlike maps. The key "short" has 5 characters, neither the 36 of a
  // written UUID nor the 16 of a binary one.
  base::Result<Project> badTexts =
      ReadTree(Map({{"data", Map({{"texts", Map({{"short", Map({{"data", Map({})}})}})}})}}));
  ASSERT_FALSE(badTexts);
  EXPECT_THAT(badTexts.error().Message(), HasSubstr("data: binary length must be 36 or 16; got 5"));

  // Commands of items are not put off until use either, so an unknown command name fails the read,
  // and the message names the field it was under.
  base::Result<Project> badItem = ReadTree(Map(
      {{"data", Map({{"items", Array({Map({{"commands", Array({Map({{"name", Str("nope")}})})}})})}})}}));
  ASSERT_FALSE(badItem);
  EXPECT_THAT(badItem.error().Message(), HasSubstr("Game.items"));
}

TEST(GameTest, MessageStyles) {
  Game game;
  auto style = std::make_shared<MessageStyle>();
  style->ID = 2;
  style->TypingEffectDelay = 5;
  // The empty slot ahead of the style must not upset the lookup.
  game.MessageStyles = {nullptr, style};
  EXPECT_EQ(game.MessageStyleOrDefault(2)->TypingEffectDelay, 5);
  // Ids past the end, zero and negative all give a usable default instead of null: ID 0, a delay
  // of 1 and no animation. The style for choices differs from it by its delay of 0.
  for (int id : {3, 0, -2}) {
    const auto fallback = game.MessageStyleOrDefault(id);
    EXPECT_EQ(fallback->TypingEffectDelay, 1) << id;
    EXPECT_EQ(fallback->ID, 0);
    EXPECT_EQ(fallback->CharacterAnim, nullptr);
  }
  EXPECT_EQ(game.CreateChoicesMessageStyle()->TypingEffectDelay, 0);
}

// Two tables share the name "enemies": the first has the schema and records 1 and 7, the second
// has no schema and records 10 to 13 and "x". The lookups differ in how they treat the second one.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Result<Project> project = ReadTree(Map(
        {{"data",
          Map({{"tables",
                Array({Map({{"name", Str("enemies")},
                            {"schema", Map({{"hp", Str("int")}, {"label", Str("uuid")}})},
                            {"records", Array({Map({{"id", Int(1)}, {"hp", Int(30)}}),
                                               Map({{"id", 7.0}, {"hp", Int(50)}})})}}),
                       Map({{"name", Str("enemies")},
                            {"records", Array({Map({{"id", Int(10)}}), Map({{"id", Int(11)}}), Map({{"id", Int(12)}}),
                                               Map({{"id", Int(13)}, {"hp", Str("many")}}),
                                               Map({{"id", Str("x")}})})}}),
                       Map({{"name", Str("broken")}, {"records", Array({Map({{"id", Str("one")}})})}})})}})}}));
    // A fatal failure in SetUp keeps the test body from running, so the tests can use game_
    // without checking it.
    ASSERT_TRUE(project) << project.error().Message();
    game_ = project->Game;
  }
  std::shared_ptr<Game> game_;
};

TEST_F(TableTest, CountsAndIDs) {
  // Counts the first table of the name only, not the seven records of both.
  EXPECT_EQ(game_->TableRecordsCount("enemies"), 2);
  EXPECT_EQ(game_->TableRecordsCount("missing"), 0);
  EXPECT_EQ(game_->TableRecordID("enemies", 1), 7);  // stored as the float 7.0
  // The first table has no index 3, so the second is tried with the same index, not one reduced by
  // 2: its index 3 is record 13, whereas counting on through both tables would give 11. Index 4
  // below meets "x" in the same way, and 5 is past the end of both.
  EXPECT_EQ(game_->TableRecordID("enemies", 3), 13);

  struct Failure {
    std::string table;
    int index;
    std::string message;
  };
  for (const Failure& f : {Failure{"enemies", 4, "TableRecordID: failed to convert ID x"},
                           Failure{"enemies", 5, "TableRecordID: invalid tablName or index enemies:5"},
                           Failure{"enemies", -1, "TableRecordID: invalid tablName or index enemies:-1"},
                           Failure{"missing", 0, "TableRecordID: invalid tablName or index missing:0"}}) {
    base::Result<int64_t> id = game_->TableRecordID(f.table, f.index);
    ASSERT_FALSE(id) << f.index;
    EXPECT_EQ(id.error().Message(), f.message);
  }
}

TEST_F(TableTest, ValuesAndTypes) {
  EXPECT_EQ(*game_->GetTableValueType("enemies", "hp"), "int");
  // An unknown column in a known table gives an empty type, while an unknown table is an error.
  EXPECT_EQ(*game_->GetTableValueType("enemies", "speed"), "");
  EXPECT_EQ(game_->GetTableValueType("missing", "hp").error().Message(),
            "GetTableValueType: could not find a schema type missing:hp");

  // The 7 is a record's id, not an index, and matches the id stored as 7.0.
  EXPECT_EQ(InterfaceToInt(*game_->GetTableValue("enemies", 7, "hp")).first, 50);
  // Records of later tables of the same name are found too.
  EXPECT_EQ(*game_->GetTableValue("enemies", 13, "hp"), Value(std::string("many")));
  // Record 1 exists but has no label: that is a nil value, not an error.
  EXPECT_TRUE(game_->GetTableValue("enemies", 1, "label")->IsNil());
  // The record id may come from a saved variable: an error, not the end.
  EXPECT_EQ(game_->GetTableValue("enemies", 99, "hp").error().Message(), "GetTableValue: failed to convert ID x");
  // The search converts ids as it goes, so an unreadable id met before a match ends it with an
  // error. "missing" has no records to convert and gets the other message.
  EXPECT_EQ(game_->GetTableValue("broken", 1, "hp").error().Message(), "GetTableValue: failed to convert ID one");
  EXPECT_EQ(game_->GetTableValue("missing", 3, "hp").error().Message(),
            "GetTableValue: could not find a value missing:3:hp");
}

TEST(CombineTest, Lookups) {
  Game game;
  EXPECT_FALSE(game.IsCombineAvailable());
  EXPECT_EQ(game.CreateCombine(3, 5), nullptr);

  // Stored as 5 then 3. A "combine" matches in either order, while the "use" below matches only as
  // stored, 8 then 9.
  auto both = std::make_shared<Combine>(Combine{1, 5, 3, "combine", {}});
  auto oneWay = std::make_shared<Combine>(Combine{2, 8, 9, "use", {}});
  game.Combines = {both, oneWay};
  EXPECT_TRUE(game.IsCombineAvailable());
  EXPECT_EQ(game.CreateCombine(3, 5), both);
  EXPECT_EQ(game.CreateCombine(5, 3), both);
  EXPECT_EQ(game.CreateCombine(8, 9), oneWay);
  EXPECT_EQ(game.CreateCombine(9, 8), nullptr);
}

}  // namespace
}  // namespace data::testing
