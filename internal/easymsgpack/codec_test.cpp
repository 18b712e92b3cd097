/*
 * Tests that Marshal and Unmarshal hold the wire format, the values and the error texts fixed for
 * records, enums, dictionaries and raw captures. Most cases either encode a C++ value and compare
 * its bytes, or feed hand-written MessagePack built by FromHex and MapOf and check the result or
 * the exact failure message. SampleProject supplies the nested value that the round trip, arena
 * model and lazy decoding tests share, and Encoded turns values into bytes for them. Records local
 * to a test show the member hooks the codec accepts: MsgpackFields, DecodeMsgpack, and
 * UnmarshalMsgpack in two signatures.
 */
#include "internal/easymsgpack/codec.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "internal/easymsgpack/fixture_records.h"
#include "internal/easymsgpack/hex_test_util.h"
#include "internal/easymsgpack/model_records.h"

namespace easymsgpack {
namespace {

using fixture::Command;
using fixture::Dir;
using fixture::Event;
using fixture::LazyProject;
using fixture::Map;
using fixture::Page;
using fixture::Project;
using fixture::Room;
using fixture::Sprite;
using fixture::Trigger;
using testutil::FromHex;
using testutil::MapOf;
using testutil::ToHex;

// Uses EXPECT because ASSERT returns without a value and so works only in functions returning
// void. A failed result is not dereferenced: the test is marked failed, the caller gets an empty
// string and carries on.
template <class T>
std::string Encoded(const T& value) {
  base::Result<std::string> bytes = Marshal(value);
  EXPECT_TRUE(bytes) << bytes.error().Message();
  return bytes ? *bytes : std::string();
}

std::shared_ptr<Command> MakeCommand(std::string name, Value args) {
  auto command = std::make_shared<Command>();
  command->name = std::move(name);
  command->args = std::move(args);
  return command;
}

// Builds one project that mixes filled members with the empty forms the codec must tell apart: a
// null command, a branch without a list, an empty tile row and an unset foreground. Tests look
// values up by position, such as the first page of the first event, so adding elements in front of
// these breaks them.
Project SampleProject() {
  Page page;
  page.image = "hero.png";
  page.frame = 2;
  page.dir = Dir::kLeft;
  page.walking = true;
  page.trigger = Trigger::kAction;
  page.anchor_x = 0.25;
  page.tint = {255, 128, 0};
  auto branch = MakeCommand("if", Value::Map{{"matchType", std::string("and")}});
  // The first branch holds a real command followed by a null pointer, which travels as nil and
  // must come back as null without shortening the list.
  branch->branches.push_back(std::vector<std::shared_ptr<Command>>{MakeCommand("wait", Value::Map{{"time", int8_t{30}}}), nullptr});
  // This branch has no list at all, unlike an empty one. The difference is lost in writing, so it
  // reads back as a present but empty list.
  branch->branches.push_back(std::nullopt);
  page.commands = {branch, MakeCommand("save", Value())};

  Room room;
  room.id = 3;
  room.name = "Hall";
  // 1 << 23 is 8388608, too large for a 16-bit integer, so the row mixes one-byte integers with a
  // wide one. The second row is empty and must survive as a row.
  room.tiles = {{0, 1, 1 << 23}, {}};
  room.events.push_back(Event{7, 4, 5, {page}});
  room.background = std::make_shared<Sprite>(Sprite{"sky", -2});
  // seed and checksum get the same number on purpose, since the two fields are written in
  // different forms: seed in a fixed nine bytes, checksum in the shortest form.
  room.seed = 5;
  room.checksum = 5;
  room.thumbnail = {0, 1, 255};

  Project project;
  project.version = 3;
  project.game_key = "game";
  project.maps.push_back(Map{1, "Town", {room}});
  project.volumes = {{"bgm", 80}, {"se", 100}};
  project.names = {{1, "one"}};
  return project;
}

TEST(CodecTest, RecordsRoundTrip) {
  const Project project = SampleProject();
  const std::string bytes = Encoded(project);
  Project read;
  base::Result<> result = Unmarshal(bytes, read);
  ASSERT_TRUE(result) << result.error().Message();
  // The check compares encodings because the value itself changes in the trip: the branch that was
  // nullopt reads back as an empty list. Both encode to an empty array, so the bytes still agree.
  EXPECT_EQ(Encoded(read), bytes);

  const Room& room = read.maps.at(0).rooms.at(0);
  EXPECT_EQ(room.name, "Hall");
  EXPECT_EQ(room.tiles, project.maps[0].rooms[0].tiles);
  ASSERT_TRUE(room.background);
  EXPECT_EQ(room.background->scroll_x, -2);
  EXPECT_FALSE(room.foreground);
  EXPECT_EQ(room.thumbnail, (easymsgpack::Bytes{0, 1, 255}));
  const Page& page = room.events.at(0).pages.at(0);
  EXPECT_EQ(page.dir, Dir::kLeft);
  EXPECT_EQ(page.trigger, Trigger::kAction);
  EXPECT_EQ(page.anchor_x, 0.25);
  ASSERT_EQ(page.commands.size(), 2u);
  const Command& branch = *page.commands[0];
  ASSERT_EQ(branch.branches.size(), 2u);
  ASSERT_TRUE(branch.branches[0]);
  EXPECT_EQ(branch.branches[0]->at(0)->args.Find("time")->data(), Value::Data(int8_t{30}));
  EXPECT_EQ(branch.branches[0]->at(1), nullptr);
  // The writer writes a null branch as an empty array.
  ASSERT_TRUE(branch.branches[1]);
  EXPECT_TRUE(branch.branches[1]->empty());
  EXPECT_EQ(read.names, project.names);
}

// The data model's kinds of members read the same bytes: a branch's nil as
// a null command, the lists and shared records in the read's arena, and
// write them back unchanged.
TEST(CodecTest, ModelRecordsReadAndWriteTheSameBytes) {
  const std::string bytes = Encoded(SampleProject());
  model::Project read;
  base::Result<> result = Unmarshal(bytes, read);
  ASSERT_TRUE(result) << result.error().Message();
  EXPECT_EQ(Encoded(read), bytes);

  EXPECT_EQ(read.game_key, "game");
  const model::Room& room = *read.maps.at(0)->rooms.at(0);
  const model::Page& page = *room.events.at(0)->pages.at(0);
  EXPECT_EQ(page.image, "hero.png");
  ASSERT_EQ(page.commands.size(), 2u);
  // A non-null arena on the list's allocator shows that the list was built in the read's arena and
  // not with a default allocator.
  EXPECT_NE(page.commands.get_allocator().arena(), nullptr);
  const model::Command& branch = page.commands[0];
  EXPECT_EQ(branch.name, "if");
  ASSERT_EQ(branch.branches.size(), 2u);
  ASSERT_EQ(branch.branches[0].size(), 2u);
  EXPECT_EQ(branch.branches[0][0].name, "wait");
  EXPECT_EQ(branch.branches[0][0].args.Find("time")->data(), Value::Data(int8_t{30}));
  // Here commands sit in the list by value, so a nil element cannot be a null pointer. The is_null
  // flag marks it instead, and writing has to turn it back into nil for the bytes to match.
  EXPECT_TRUE(branch.branches[0][1].is_null);
  EXPECT_TRUE(branch.branches[1].empty());
  EXPECT_EQ(page.commands[1].name, "save");
  EXPECT_TRUE(page.commands[1].args.IsNil());
}

TEST(CodecTest, FieldsAreWrittenInDeclaredOrderWithTheirForms) {
  Room room;
  room.seed = 1;
  room.checksum = 1;
  // 89 opens a map of nine keys, so null and empty members are written too: c0 for the unset
  // sprites, 90 for the empty lists, c4 00 for zero raw bytes. The 1 in seed takes d3 and eight
  // bytes, while the same 1 in checksum is the single byte 01. A reordered, added or dropped field
  // changes this text.
  EXPECT_EQ(ToHex(Encoded(room)),
            "89 a2 69 64 00 a4 6e 61 6d 65 a0 a5 74 69 6c 65 73 90 a6 65 76 65 6e 74 73 90 "
            "aa 62 61 63 6b 67 72 6f 75 6e 64 c0 aa 66 6f 72 65 67 72 6f 75 6e 64 c0 "
            "a4 73 65 65 64 d3 00 00 00 00 00 00 00 01 a8 63 68 65 63 6b 73 75 6d 01 "
            "a9 74 68 75 6d 62 6e 61 69 6c c4 00");
}

TEST(CodecTest, KeysInAnyOrderUnknownKeysSkippedMissingKeysKept) {
  // The three numbers arrive in wire widths that differ from one another: cd 01 00 is 256 in 16
  // bits, d0 9c is -100 in 8 bits, and the id 9 uses 64 bits. The unknown key comes first, so if
  // skipping it stopped a byte early or late, the keys after it would be misread.
  const std::string reversed = MapOf({
      {"extra", FromHex("82 a1 61 91 c0 a1 62 d4 01 00")},  // skipped, with an extension inside
      {"y", FromHex("cd 01 00")},
      {"x", FromHex("d0 9c")},
      {"id", FromHex("d3 00 00 00 00 00 00 00 09")},
  });
  Event event;
  // Gives the list one element beforehand, so that a reader clearing members whose key is absent
  // would be noticed.
  event.pages.resize(1);
  base::Result<> result = Unmarshal(reversed, event);
  ASSERT_TRUE(result) << result.error().Message();
  EXPECT_EQ(event.id, 9);
  EXPECT_EQ(event.x, -100);
  EXPECT_EQ(event.y, 256);
  EXPECT_EQ(event.pages.size(), 1u);  // "pages" was missing
  // Writing back does not carry the unknown key.
  EXPECT_EQ(Encoded(event).find("extra"), std::string::npos);
}

TEST(CodecTest, NilRules) {
  // A nil record is left as it is.
  Sprite sprite{"kept", 4};
  ASSERT_TRUE(Unmarshal(FromHex("c0"), sprite));
  EXPECT_EQ(sprite.name, "kept");
  // Nil texts, numbers, lists, enums and nullable fields read as zero or null.
  Page page;
  // The members start with values other than zero, so the checks below can tell a nil that resets
  // a member from one that is ignored.
  page.image = "x";
  page.frame = 9;
  page.trigger = Trigger::kPlayer;
  page.tint = {1};
  page.commands = {std::make_shared<Command>()};
  const std::string nils = MapOf({{"image", FromHex("c0")},
                                  {"frame", FromHex("c0")},
                                  {"trigger", FromHex("c0")},
                                  {"tint", FromHex("c0")},
                                  {"commands", FromHex("91 c0")},
                                  {"walking", FromHex("c0")},
                                  {"anchorX", FromHex("c0")}});
  base::Result<> result = Unmarshal(nils, page);
  ASSERT_TRUE(result) << result.error().Message();
  EXPECT_EQ(page.image, "");
  EXPECT_EQ(page.frame, 0);
  EXPECT_EQ(page.trigger, Trigger::kAuto);
  EXPECT_TRUE(page.tint.empty());
  ASSERT_EQ(page.commands.size(), 1u);
  // The nil applies to the element and not to the list: 91 c0 is a list of one, so the old command
  // is replaced by a null pointer and the size stays 1.
  EXPECT_EQ(page.commands[0], nullptr);
}

TEST(CodecTest, FailuresNameTheRecordAndTheKey) {
  struct Case {
    const char* name;
    std::string input;
    const char* message;
  };
  // Offsets count from the first input byte. For a lone key "x", the map header is byte 0 and the
  // key a1 78 is bytes 1 and 2, so the value is at 3. In the list case the key "pages" ends at 6,
  // the array header is at 7, the empty map at 8, the second map at 9 and its key "frame" at 10 to
  // 15, which puts the bad value at 16. Each level adds its own prefix, outermost first.
  const Case cases[] = {
      {"a float in an int field", MapOf({{"x", FromHex("cb 3f f0 00 00 00 00 00 00")}}),
       "Event.x: msgpack: expected an integer, found float64 (0xcb) at offset 3"},
      {"a map in a text field", MapOf({{"image", FromHex("80")}}),
       "Page.image: msgpack: expected a string, found fixmap (0x80) at offset 7"},
      {"an unknown enum name", MapOf({{"trigger", FromHex("a4 41 75 74 6f")}}),
       "Page.trigger: fixture: unexpected trigger: \"Auto\""},
      {"a nested failure", MapOf({{"pages", MapOf({})}}),
       "Event.pages: msgpack: expected an array, found fixmap (0x80) at offset 7"},
      {"a failure inside a list",
       MapOf({{"pages", FromHex("92 80") + MapOf({{"frame", FromHex("a1 31")}})}}),
       "Event.pages: index 1: Page.frame: msgpack: expected an integer, found fixstr (0xa1) at offset 16"},
      {"an own codec's failure", MapOf({{"commands", FromHex("91") + MapOf({{"foo", FromHex("01")}})}}),
       "Page.commands: index 0: fixture: Command.DecodeMsgpack: invalid command structure: foo"},
      {"not a map", FromHex("93 01 02 03"), "Event: msgpack: expected a map, found fixarray (0x93) at offset 0"},
      {"a value out of range", MapOf({{"x", FromHex("cf 00 00 00 01 00 00 00 00")}}),
       "Event.x: msgpack: 4294967296 at offset 3 overflows int32"},
  };
  for (const Case& c : cases) {
    Event event;
    Page page;
    // The expected message also selects the target: one that begins with "Page" reads into the
    // page, and the others read into the event. A case for a third record type needs its own
    // choice here.
    base::Result<> result =
        std::string_view(c.message).starts_with("Page") ? Unmarshal(c.input, page) : Unmarshal(c.input, event);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().Message(), c.message) << c.name;
  }
}

TEST(CodecTest, NamedEnumsUseTheirFirstNameAndReadAliases) {
  EXPECT_EQ(ToHex(Encoded(Trigger::kParallel)), ToHex(Encoded(std::string("parallel"))));
  Trigger trigger = Trigger::kAction;
  ASSERT_TRUE(Unmarshal(FromHex("a0"), trigger));  // "" is an alias of auto
  EXPECT_EQ(trigger, Trigger::kAuto);
  EXPECT_EQ(ToHex(Encoded(trigger)), ToHex(Encoded(std::string("auto"))));
  // No entry carries 42, so writing fails instead of putting the bare number on the wire.
  base::Result<std::string> unnamed = Marshal(static_cast<Trigger>(42));
  ASSERT_FALSE(unnamed);
  EXPECT_EQ(unnamed.error().Message(), "fixture: unexpected trigger: 42");
  // The enum's own reader (as DecodeInterface uses it) reads nil as "".
  const std::string nil = FromHex("c0");
  Reader nil_reader(nil);
  trigger = Trigger::kAction;
  ASSERT_TRUE(DecodeEnum(nil_reader, trigger));
  EXPECT_EQ(trigger, Trigger::kAuto);
}

// kRedAgain repeats the name "red" and must lose to kRed when read. kUnnamed has no entry, which
// lets the test below use it for texts that should fail.
enum class Shade { kNone, kRed, kRod, kTan, kRose, kCrimson, kScarlet, kSkyBlueOne, kSkyGreyOne, kMist, kDusk, kRedAgain, kUnnamed };
// The argument's value is unused; its type alone selects this table. The first format makes the
// error for a text that no entry carries, with %q putting the text in quotes.
constexpr auto MsgpackEnumNames(Shade) {
  return Names<Shade>({{Shade::kNone, ""},
                       {Shade::kRed, "red"},
                       {Shade::kRod, "rod"},
                       {Shade::kTan, "tan"},
                       {Shade::kRose, "rose"},
                       {Shade::kCrimson, "crimson"},
                       {Shade::kScarlet, "scarlet"},
                       {Shade::kSkyBlueOne, "sky-blue-one"},
                       {Shade::kSkyGreyOne, "sky-grey-one"},
                       {Shade::kMist, "lavender-mist-in-june"},
                       {Shade::kDusk, "lavender-dusk-in-june"},
                       {Shade::kRedAgain, "red"}},
                      "test: unknown shade: %q", "test: shade %d");
}

// Every name reads as the first entry that carries it, names of one length
// apart by their bytes (at their middle byte, inside their first and last
// eight, and between those in a name longer than 16); texts of no name's
// length, longer than every name included, fail with the enum's text.
TEST(CodecTest, NamedEnumsReadTheFirstEntryOfTheirName) {
  // The texts are near misses of the names. "rex" shares its length and middle byte with "red",
  // and "rud" differs from "red" and "rod" in the middle byte alone. The lavender names have 21
  // bytes, so the first eight are 0 to 7 and the last eight 13 to 20; mist and dusk differ only at
  // 9, 10 and 12, between the two. Changing a name's length or spelling can silently drop one of
  // these situations.
  struct Case {
    std::string text;
    Shade want;  // kUnnamed: no entry carries the text
  } cases[] = {
      {"", Shade::kNone},          {"red", Shade::kRed},     {"tan", Shade::kTan},
      {"rose", Shade::kRose},      {"crimson", Shade::kCrimson}, {"scarlet", Shade::kScarlet},
      {"rex", Shade::kUnnamed},    {"ro", Shade::kUnnamed},  {"roses", Shade::kUnnamed},
      {"scarlets", Shade::kUnnamed}, {"crimsonscarlet", Shade::kUnnamed},
      {"rod", Shade::kRod},        {"rud", Shade::kUnnamed},
      {"sky-blue-one", Shade::kSkyBlueOne}, {"sky-grey-one", Shade::kSkyGreyOne}, {"sky-pink-one", Shade::kUnnamed},
      {"lavender-mist-in-june", Shade::kMist}, {"lavender-dusk-in-june", Shade::kDusk},
      {"lavender-haze-in-june", Shade::kUnnamed}, {"lavender-mist-in-july", Shade::kUnnamed},
  };
  for (const Case& c : cases) {
    const std::string bytes = Encoded(c.text);
    Reader reader(bytes);
    // Starts at a value that no successful read may give, so a read that reports success without
    // storing anything fails the comparison.
    Shade shade = Shade::kUnnamed;
    base::Result<> read = DecodeEnum(reader, shade);
    if (c.want == Shade::kUnnamed) {
      ASSERT_FALSE(read) << c.text;
      EXPECT_EQ(read.error().Message(), "test: unknown shade: \"" + c.text + "\"");
    } else {
      ASSERT_TRUE(read) << c.text;
      EXPECT_EQ(shade, c.want) << c.text;
    }
  }
}

TEST(CodecTest, RawBytesAreKeptForLater) {
  const Project project = SampleProject();
  const std::string bytes = Encoded(project);
  LazyProject lazy;
  base::Result<> result = Unmarshal(bytes, lazy);
  ASSERT_TRUE(result) << result.error().Message();
  ASSERT_EQ(lazy.maps.size(), 1u);
  // The kept bytes are exactly the map's, and decode later.
  EXPECT_EQ(lazy.maps[0].raw.bytes, Encoded(project.maps[0]));
  base::Result<Map> map = lazy.maps[0].Decode();
  ASSERT_TRUE(map) << map.error().Message();
  EXPECT_EQ(map->rooms.at(0).name, "Hall");
  // Written back as they are.
  EXPECT_EQ(Encoded(lazy.maps), Encoded(project.maps));
  // Nil gives an empty capture, written back as nil.
  std::vector<fixture::LazyMap> maps;
  ASSERT_TRUE(Unmarshal(FromHex("91 c0"), maps));
  EXPECT_TRUE(maps.at(0).raw.bytes.empty());
  EXPECT_EQ(ToHex(Encoded(maps)), "91 c0");
}

TEST(CodecTest, Dictionaries) {
  // Compared as maps and not as bytes, because the iteration order of an unordered_map is
  // unspecified and two equal maps may encode differently.
  const std::unordered_map<int, std::string> names = {{1, "one"}, {-2, "minus two"}};
  std::unordered_map<int, std::string> read;
  ASSERT_TRUE(Unmarshal(Encoded(names), read));
  EXPECT_EQ(read, names);
  // A repeated key: the later value wins.
  std::map<std::string, int> volumes;
  ASSERT_TRUE(Unmarshal(FromHex("82 a1 61 01 a1 61 02"), volumes));
  EXPECT_EQ(volumes, (std::map<std::string, int>{{"a", 2}}));
  // UUID-like keys read through their own codec.
  struct Key {
    int id = 0;
    base::Result<> DecodeMsgpack(Reader& reader) {
      base::Result<std::string_view> text = reader.ReadString();
      if (!text) return base::Fail(text.error());
      id = static_cast<int>(text->size());
      return {};
    }
    bool operator<(const Key& other) const { return id < other.id; }
  };
  std::map<Key, bool> keyed;
  ASSERT_TRUE(Unmarshal(FromHex("82 a3 61 62 63 c3 a1 78 c2"), keyed));
  ASSERT_EQ(keyed.size(), 2u);
  // "x" was second in the input but sorts first by its id of 1, which shows that the map is
  // ordered by the decoded keys.
  EXPECT_EQ(keyed.begin()->first.id, 1);
}

TEST(CodecTest, FailuresInDictionariesNameTheKey) {
  std::map<std::string, int> volumes;
  // The first entry takes bytes 1 to 3 and the key "b1" bytes 4 to 6, so the bad value is at 7.
  // Text keys appear in quotes in the message and number keys, as in the next case, without.
  base::Result<> text_key = Unmarshal(FromHex("82 a1 61 01 a2 62 31 a1 78"), volumes);
  ASSERT_FALSE(text_key);
  EXPECT_EQ(text_key.error().Message(), "\"b1\": msgpack: expected an integer, found fixstr (0xa1) at offset 7");
  std::unordered_map<int, std::string> names;
  base::Result<> number_key = Unmarshal(FromHex("81 05 01"), names);
  ASSERT_FALSE(number_key);
  EXPECT_EQ(number_key.error().Message(), "5: msgpack: expected a string, found positive fixint (0x01) at offset 2");
  // A key that does not read has only its index.
  base::Result<> bad_key = Unmarshal(FromHex("82 a1 61 01 01 01"), volumes);
  ASSERT_FALSE(bad_key);
  EXPECT_EQ(bad_key.error().Message(), "index 1: msgpack: expected a string, found positive fixint (0x01) at offset 4");
}

// Bytes cut from a file and decoded later name offsets in that file.
TEST(CodecTest, OffsetsCountFromTheOrigin) {
  int value = 0;
  // The third argument is where the first byte lies in the larger source. It is added to reported
  // offsets, so a failure at byte 0 is named as 1000.
  base::Result<> read = Unmarshal(FromHex("a1 31"), value, 1000);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().Message(), "msgpack: expected an integer, found fixstr (0xa1) at offset 1000");

  // This hook receives the undecoded bytes of one value together with the place they start, which
  // is what a later decode needs to report correct offsets.
  struct Placed {
    std::string bytes;
    size_t origin = 0;
    base::Result<> UnmarshalMsgpack(std::string raw, size_t at) {
      bytes = std::move(raw);
      origin = at;
      return {};
    }
  };
  std::vector<Placed> placed;
  // With the array header at 50, the first value covers 51 to 55 and the second is the single byte
  // at 56.
  ASSERT_TRUE(Unmarshal(FromHex("92 81 a1 61 a1 78 01"), placed, 50));
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].origin, 51u);
  EXPECT_EQ(placed[1].origin, 56u);
  // Passing the stored origin back in keeps the message in terms of the first input; without it
  // the failure would be reported at offset 0.
  base::Result<> later = Unmarshal(placed[0].bytes, value, placed[0].origin);
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error().Message(), "msgpack: expected an integer, found fixmap (0x81) at offset 51");
}

// A raw value cut out of shared bytes views them and shares their owner;
// cut out of plain bytes it is a copy of its own that outlives them.
TEST(CodecTest, RawValuesShareSharedInput) {
  struct Cut {
    SharedBytes bytes;
    size_t origin = 0;
    BlockArena* arena = nullptr;
    base::Result<> UnmarshalMsgpack(RawValue raw) {
      bytes = std::move(raw.bytes);
      origin = raw.origin;
      // Keeps only the address. The handle in raw is released when the hook returns, so the
      // pointer serves for comparison and must not be dereferenced.
      arena = raw.arena.get();
      return {};
    }
  };
  const SharedBytes input = SharedBytes::Own(FromHex("93 81 a1 61 a1 78 c0 01"));
  std::vector<Cut> cuts;
  ASSERT_TRUE(Unmarshal(input, cuts, 50));
  ASSERT_EQ(cuts.size(), 3u);
  EXPECT_EQ(cuts[0].bytes.owner(), input.owner());
  // The view starts one byte into the input, right after the array header 93, so the bytes were
  // not copied.
  EXPECT_EQ(cuts[0].bytes.view().data(), input.view().data() + 1);
  EXPECT_EQ(ToHex(cuts[0].bytes.view()), "81 a1 61 a1 78");
  EXPECT_EQ(cuts[0].origin, 51u);
  EXPECT_TRUE(cuts[1].bytes.empty());  // nil
  EXPECT_EQ(cuts[2].bytes.owner(), input.owner());
  // The first value takes 51 to 55 and the nil 56, which puts the third at 57.
  EXPECT_EQ(cuts[2].origin, 57u);
  // Both cut in the one read's arena.
  EXPECT_NE(cuts[0].arena, nullptr);
  EXPECT_EQ(cuts[2].arena, cuts[0].arena);

  std::vector<Cut> copies;
  {
    // The string is destroyed at the end of this block, so the checks after it read the captured
    // bytes when their source is gone.
    const std::string plain = FromHex("92 81 a1 61 a1 78 01");
    ASSERT_TRUE(Unmarshal(std::string_view(plain), copies));
  }
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_NE(copies[0].bytes.owner(), nullptr);
  // Each value cut from plain bytes has an owner of its own, so keeping one does not keep the
  // other alive.
  EXPECT_NE(copies[0].bytes.owner(), copies[1].bytes.owner());
  EXPECT_EQ(ToHex(copies[0].bytes.view()), "81 a1 61 a1 78");
  EXPECT_EQ(ToHex(copies[1].bytes.view()), "01");
}

TEST(CodecTest, IntegerMembersOfEveryWidth) {
  // The wire width need not match the member's width; what counts is whether the value fits. A
  // 64-bit -128 is accepted for the int8 member, while an 8-bit 128 is refused.
  struct Widths {
    int8_t i8 = 0;
    uint16_t u16 = 0;
    uint64_t u64 = 0;
    static constexpr auto MsgpackFields() {
      return Record<Widths>("Widths", Field("i8", &Widths::i8), Field("u16", &Widths::u16),
                            Field("u64", &Widths::u64));
    }
  };
  Widths widths;
  ASSERT_TRUE(Unmarshal(MapOf({{"i8", FromHex("d3 ff ff ff ff ff ff ff 80")},
                                {"u16", FromHex("cc ff")},
                                {"u64", FromHex("cf ff ff ff ff ff ff ff ff")}}),
                        widths));
  EXPECT_EQ(widths.i8, -128);
  EXPECT_EQ(widths.u16, 255);
  EXPECT_EQ(widths.u64, UINT64_MAX);
  // ff is the one-byte form of -1, so the failure comes from the sign and not from the size.
  base::Result<> result = Unmarshal(MapOf({{"u16", FromHex("ff")}}), widths);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().Message(), "Widths.u16: msgpack: -1 at offset 5 overflows uint16");
  // A uint 8 that an int8 cannot hold.
  result = Unmarshal(MapOf({{"i8", FromHex("cc 80")}}), widths);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().Message(), "Widths.i8: msgpack: 128 at offset 4 overflows int8");
  // The two failed reads left the members alone, so the values of the first read are written. Each
  // takes its shortest form: d0 80 for -128, cc ff for 255 despite the 16-bit member, and cf with
  // eight bytes for the largest uint64.
  EXPECT_EQ(ToHex(Encoded(widths)), "83 a2 69 38 d0 80 a3 75 31 36 cc ff a3 75 36 34 cf ff ff ff ff ff ff ff ff");
}

}  // namespace
}  // namespace easymsgpack
