/*
 * Tests that maps and events stay raw MessagePack until first use, that decoded records are shared
 * afterwards, and that damaged bytes are reported with the id of their map or event. The map tests
 * mostly build a Value tree with the helpers below, turn it into bytes and make a data::Map from
 * them; Rooms decodes the map, and reading an event's fields decodes that event alone.
 * PanicMessage gives the text with which an accessor stops the program. The last tests cover room
 * sizes, sprite keys, directions and speeds.
 */
#include "internal/data/map.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "internal/data/flow_args.h"
#include "internal/data/msgpack_test_util.h"

namespace data::testing {
namespace {

using ::testing::HasSubstr;

// Puts the name before the arguments and adds an empty branch list. Tests that need another key
// order or doubled keys write the map out themselves, since that order is what they check.
Value CommandEntry(std::string name, Value args) {
  return Map({{"name", Str(std::move(name))}, {"args", std::move(args)}, {"branches", Array({})},
              {"isFolded", false}});
}

// Position 3, 4 and speed 3 are what DecodesOnceOnFirstUse expects back. The given commands go
// into the only page, so a broken one spoils this event, not its map.
Value EventTree(int id, Value commands) {
  return Map({{"id", Int(id)}, {"x", Int(3)}, {"y", Int(4)},
              {"pages", Array({Map({{"trigger", Str("action")}, {"speed", Int(3)}, {"commands", commands}})})}});
}

Value MapTree(Value events) {
  return Map({{"id", Int(7)}, {"name", Str("Field")},
              {"rooms", Array({Map({{"id", Int(1)}, {"width", Int(0)}, {"height", Int(5)},
                                    {"background", Map({{"name", Str("sky")}, {"scrollX", Int(2)}})},
                                    {"events", std::move(events)}})})}});
}

TEST(MapTest, DecodesOnceOnFirstUse) {
  data::Map map(Bytes(MapTree(Array({EventTree(1, Array({}))}))));
  EXPECT_FALSE(map.IsDecoded());
  // The test compares addresses, not contents: a second decoding would give an equal vector in
  // another place. The pointer stays valid while the map lives, because the map owns the decoded
  // value.
  const auto* rooms = &map.Rooms();
  ASSERT_TRUE(map.IsDecoded());
  ASSERT_EQ(rooms->size(), 1u);
  const std::shared_ptr<Room> room = (*rooms)[0];
  // A second call hands out the same decoded records.
  EXPECT_EQ(&map.Rooms(), rooms);
  EXPECT_EQ(map.Rooms()[0], room);
  EXPECT_EQ(map.ID(), 7);
  EXPECT_EQ(map.Name(), "Field");
  EXPECT_EQ(room->Background.Name, "sky");

  ASSERT_EQ(room->Events.size(), 1u);
  const Event& event = *room->Events[0];
  EXPECT_FALSE(event.IsDecoded());
  EXPECT_EQ(event.Position(), std::make_pair(int64_t{3}, int64_t{4}));
  const auto* pages = &event.Pages();
  EXPECT_EQ(&event.Pages(), pages);
  EXPECT_EQ(event.ID(), 1);
  ASSERT_EQ(pages->size(), 1u);
  EXPECT_EQ((*pages)[0]->Trigger, "action");
  EXPECT_EQ((*pages)[0]->Speed, Speed3);
}

// The events of a decoded map view the map's bytes instead of copying
// them: an event still decodes after its map and the bytes the map was made
// from are gone. The page's long image name makes the map's bytes a block
// of their own that goes back to the system when freed.
TEST(MapTest, EventsKeepTheMapsBytes) {
  const std::string image(256 * 1024, 'i');
  const Value event = Map({{"id", Int(5)}, {"pages", Array({Map({{"image", Str(image)}, {"commands", Array({})}})})}});
  std::shared_ptr<Event> kept;
  {
    data::Map map(Bytes(MapTree(Array({event}))));
    kept = map.Rooms()[0]->Events[0];
  }
  // Guards the point of the test: had the event been decoded already, ID would no longer need the
  // map's bytes and the checks below would prove nothing.
  ASSERT_FALSE(kept->IsDecoded());
  EXPECT_EQ(kept->ID(), 5);
  ASSERT_EQ(kept->Pages().size(), 1u);
  EXPECT_EQ(kept->Pages()[0]->Image, image);
}

// Argument records are made in the map's arena; a command copied out of
// the map keeps its record, and the arena, alive after the map is gone.
TEST(MapTest, CommandsOutliveTheirMap) {
  const std::string text(200, 't');
  const Value commands =
      Array({CommandEntry("label", Map({{"name", Str(text)}})), CommandEntry("wait", Map({{"time", Int(9)}}))});
  CommandList kept;
  {
    data::Map map(Bytes(MapTree(Array({EventTree(1, commands)}))));
    kept = map.Rooms()[0]->Events[0]->Pages()[0]->Commands;
  }
  ASSERT_EQ(kept.size(), 2u);
  // After the clear only this copy refers to the argument records, so the checks below do not lean
  // on the list it was copied from.
  const CommandList copy = kept;
  kept.clear();
  ASSERT_NE(copy[0].Args, nullptr);
  ASSERT_NE(copy[0].Args->As<CommandArgsLabel>(), nullptr);
  EXPECT_EQ(copy[0].Args->As<CommandArgsLabel>()->Name, text);
  ASSERT_NE(copy[1].Args->As<CommandArgsWait>(), nullptr);
  EXPECT_EQ(copy[1].Args->As<CommandArgsWait>()->Time, 9);
}

// A map read as the project reads it notes which of its events are made as
// our writer makes them, and their commands' arguments are then read where
// their keys stand; a map made from its bytes notes none. Both read every
// event alike: the same commands, or the same failure, offsets included.
TEST(MapTest, EventsNotedInTheShortestFormsReadAsOthers) {
  const Value wait = Map({{"time", Int(3)}, {"timeValueType", Str("variable")}});
  const Value message = Map({{"content", Nil()}, {"textAlign", Str("right")}, {"background", Str("dim")}});
  const Value route = Map({{"eventId", Int(2)}, {"repeat", true},
                           {"commands", Array({CommandEntry("wait", wait), CommandEntry("turn_character", Nil())})}});
  // No case says whether it should decode; the loop asks only that both ways of reading agree. The
  // cases vary key order, doubled keys, the place of a failure (in the arguments, after them, in a
  // route's step) and the width in which a number is stored.
  struct Case {
    std::string name;
    Value commands;
  } cases[] = {
      {"records", Array({CommandEntry("show_message", message), CommandEntry("wait", wait),
                         CommandEntry("set_switch", Map({{"id", Int(4)}, {"value", true}})),
                         CommandEntry("transfer", Map({{"roomId", Int(2)}, {"x", Int(300)}, {"dir", Int(-1)}})),
                         With(CommandEntry("if", Map({{"matchType", Str("or")}})), "branches",
                              Array({Array({CommandEntry("wait", wait)}), Nil()})),
                         CommandEntry("set_route", route), CommandEntry("save", Map({{"ignored", Int(1)}}))})},
      {"a record that fails", Array({CommandEntry("wait", Map({{"time", Str("soon")}}))})},
      {"a normalisation that fails", Array({CommandEntry("show_message", Map({{"textAlign", Str("up")}}))})},
      {"a strict record's unknown key", Array({CommandEntry("set_variable", Map({{"unknown", Int(1)}}))})},
      {"arguments before the name", Array({Map({{"args", wait}, {"name", Str("wait")}})})},
      {"a name after the arguments",
       Array({Map({{"name", Str("wait")}, {"args", wait}, {"name", Str("label")}})})},
      {"arguments twice, the second failing",
       Array({Map({{"name", Str("wait")}, {"args", wait}, {"args", Map({{"time", Str("x")}})}})})},
      {"a key after the arguments that fails", Array({With(CommandEntry("wait", wait), "branches", Str("x"))})},
      {"a route whose step fails", Array({CommandEntry("set_route", With(route, "commands",
                                                                         Array({CommandEntry("nope", Nil())})))})},
      {"a longer form than needed", Array({CommandEntry("wait", Map({{"time", int16_t{3}}}))})},
  };
  for (const Case& c : cases) {
    const std::string bytes = Bytes(MapTree(Array({EventTree(1, c.commands)})));
    data::Map noted;
    // Unmarshal goes through the map's DecodeMsgpack, which notes where the events lie, while the
    // constructor below only stores the bytes. Both start at offset 0 of the same string, so
    // offsets in their messages can be compared.
    ASSERT_TRUE(easymsgpack::Unmarshal(bytes, noted)) << c.name;
    data::Map plain(bytes);
    const Event& a = *noted.Rooms()[0]->Events[0];
    const Event& b = *plain.Rooms()[0]->Events[0];
    const base::Result<> read_a = a.EnsureDecoded();
    const base::Result<> read_b = b.EnsureDecoded();
    ASSERT_EQ(read_a.has_value(), read_b.has_value()) << c.name;
    // A failed case must end here, because Pages below would stop the program.
    if (!read_a) {
      EXPECT_EQ(read_a.error().Message(), read_b.error().Message()) << c.name;
      continue;
    }
    EXPECT_TRUE(SameCommands(a.Pages()[0]->Commands, b.Pages()[0]->Commands)) << c.name;
  }
}

TEST(MapTest, DamagedEventFailsOnlyWhenUsed) {
  const Value bad = EventTree(42, Array({CommandEntry("no_such_command", Nil())}));
  data::Map map(Bytes(MapTree(Array({EventTree(1, Array({})), bad}))));
  const auto& events = map.Rooms()[0]->Events;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]->ID(), 1);

  const Event& damaged = *events[1];
  EXPECT_FALSE(damaged.EnsureDecoded());
  // A failed decoding stays raw and is tried again.
  EXPECT_FALSE(damaged.IsDecoded());
  // Position tries the decoding again and, unlike EnsureDecoded, stops the program. The message
  // names event 42 although that event has never decoded.
  const std::string message = PanicMessage([&] { damaged.Position(); });
  EXPECT_THAT(message, HasSubstr("no_such_command"));
  EXPECT_THAT(message, HasSubstr("data: event 42: "));
  EXPECT_FALSE(damaged.IsDecoded());
}

TEST(MapTest, DamagedMapFailsWhenUsedWithItsID) {
  // MapSprite accepts only name, shader, scrollX and scrollY, so offset is refused. A sprite is
  // decoded together with its room and map, so the whole map fails here, not a single event.
  const Value sprite = Map({{"name", Str("sky")}, {"offset", Int(1)}});
  data::Map map(Bytes(Map({{"id", Int(9)}, {"rooms", Array({Map({{"foreground", sprite}})})}})));
  const base::Result<> decoded = map.EnsureDecoded();
  ASSERT_FALSE(decoded);
  EXPECT_THAT(decoded.error().Message(), HasSubstr("data: MapSprite.DecodeMsgpack failed: invalid key: \"offset\""));
  EXPECT_THAT(PanicMessage([&] { map.Rooms(); }), HasSubstr("data: map 9: "));
}

// The texts are compared whole, spacing included: the event's has two spaces before "at", the
// map's has one.
TEST(MapTest, WithoutBytesStops) {
  EXPECT_EQ(PanicMessage([] { data::Map().ID(); }),
            "data: the data format was not either Msgpack at (*Map).ensureDecoded");
  EXPECT_EQ(PanicMessage([] { data::Event().ID(); }),
            "data: the data format was not either Msgpack  at (*Event).ensureDecoded");
}

TEST(MapTest, NilElementsStayNullAndRawBytesWriteBack) {
  std::vector<std::shared_ptr<data::Map>> maps;
  const std::string one = Bytes(MapTree(Array({})));
  // A nil element becomes a null pointer, not a map without bytes, so a user of such a list must
  // check an element before calling it.
  ASSERT_TRUE(easymsgpack::Unmarshal(Bytes(Array({Nil(), MapTree(Array({}))})), maps));
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0], nullptr);
  EXPECT_EQ(maps[1]->ID(), 7);

  data::Map map(one);
  EXPECT_EQ(*easymsgpack::Marshal(map), one);
  // Decoding between the two writes must change nothing: a map is written from its kept bytes, not
  // from its decoded rooms.
  map.Rooms();
  EXPECT_EQ(*easymsgpack::Marshal(map), one);
}

TEST(RoomTest, SizeDefaults) {
  struct Case {
    int64_t width, height, want_width, want_height;
  };
  // Each side falls back by itself: 0x5 becomes 10x5, and -3x0 becomes 10x22. The width 3000000000
  // does not fit in a signed 32-bit integer and must come through whole.
  for (const Case& c : {Case{0, 5, 10, 5}, Case{-3, 0, 10, 22}, Case{12, 30, 12, 30}, Case{3000000000, -1, 3000000000, 22}}) {
    Room room;
    room.Width = c.width;
    room.Height = c.height;
    EXPECT_EQ(room.Size(), std::make_pair(c.want_width, c.want_height)) << c.width << "x" << c.height;
  }
}

TEST(MapSpriteTest, Keys) {
  // The unknown key inside the shader is accepted, unlike an unknown key of the sprite itself.
  // Writing gives back the name alone, so the shader and scroll values do not survive a round
  // trip.
  base::Result<MapSprite> sprite =
      Read<MapSprite>(Map({{"name", Str("bg")}, {"shader", Map({{"name", Str("wave")}, {"extra", Int(1)}})},
                           {"scrollX", Int(3)}, {"scrollY", Int(-1)}}));
  ASSERT_TRUE(sprite) << sprite.error().Message();
  EXPECT_EQ(sprite->Name, "bg");
  EXPECT_EQ(sprite->Shader.Name, "wave");
  EXPECT_EQ(Written(*sprite), Map({{"name", Str("bg")}}));

  // The value of scrollX is dropped after reading, yet a text in its place still fails the sprite.
  base::Result<MapSprite> bad = Read<MapSprite>(Map({{"name", Str("bg")}, {"scrollX", Str("far")}}));
  ASSERT_FALSE(bad);
  EXPECT_THAT(bad.error().Message(), HasSubstr("data: MapSprite.DecodeMsgpack failed: "));
}

TEST(MotionTest, ReverseFramesStepping) {
  EXPECT_EQ(Reverse(DirUpLeft), DirDownRight);
  EXPECT_EQ(Reverse(DirDownRight), DirUpLeft);
  EXPECT_EQ(Reverse(DirUpRight), DirDownLeft);
  EXPECT_EQ(Reverse(DirUp), DirDown);
  EXPECT_EQ(Reverse(DirLeft), DirRight);
  EXPECT_EQ(Reverse(DirNone), DirNone);
  // Reverse answers DirNone for the value 8, whereas Frames below stops the program for speed 9.
  EXPECT_EQ(Reverse(static_cast<Dir>(8)), DirNone);

  EXPECT_EQ(Frames(Speed4), 8);
  // Speed0 gives the largest int64_t, so adding to this count would overflow.
  EXPECT_EQ(Frames(Speed0), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(Frames(Speed7), 1);
  EXPECT_EQ(PanicMessage([] { Frames(static_cast<Speed>(9)); }), "data: invalid speed: 9");
  EXPECT_EQ(SteppingIncrementFrames(Speed0), 0);
  EXPECT_EQ(SteppingIncrementFrames(Speed5), 6);
  EXPECT_EQ(SteppingIncrementFrames(Speed7), 24);
}

}  // namespace
}  // namespace data::testing
