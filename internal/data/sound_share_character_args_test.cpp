/*
 * Checks how the argument records are read from and written to MessagePack, using value trees as
 * input and expected output. Good trees go through a round trip, or a read followed by a write,
 * and both the record and the written tree are compared. Bad trees sit in one table that pairs
 * each with its error text. Two tests read a whole command instead, to see that the command's name
 * picks the record its arguments are read into.
 */
#include "internal/data/sound_share_character_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/data/args_test_util.h"

namespace data::testing {
namespace {

using PropertyValue = std::variant<std::monostate, Speed, bool>;

// A table reference in its map form. kCell holds the same four values as the record it must be
// read as, so the two have to change together.
Value SoundCell() {
  return Map({{"type", Str("constant")}, {"name", Str("sounds")}, {"id", Int(4)}, {"attr", Str("se")}});
}
const TableValueArgs kCell{ValueTypeConstant, "sounds", 4, "se"};

TEST(PlaySEArgsTest, RoundTripsByNameSource) {
  const Value constant = Map({{"nameValueType", Str("constant")}, {"name", Str("door")}, {"volume", Int(80)}});
  const CommandArgsPlaySE se = CheckRoundTrip<CommandArgsPlaySE>(constant);
  EXPECT_EQ(se.Name, FileValue(std::string("door")));
  EXPECT_EQ(se.Volume, 80);
  // Both keys have to be swapped: under the constant type a map would fail as not being a string.
  const CommandArgsPlaySE table =
      CheckRoundTrip<CommandArgsPlaySE>(With(With(constant, "nameValueType", Str("table")), "name", SoundCell()));
  EXPECT_EQ(table.Name, FileValue(kCell));
}

TEST(PlaySEArgsTest, AbsentNameIsNoValueAndWritesNil) {
  // With the type key absent too, the default constant type applies, and the missing name must be
  // no value, not an empty string.
  base::Result<CommandArgsPlaySE> se = Read<CommandArgsPlaySE>(Map({{"volume", Int(100)}}));
  ASSERT_TRUE(se) << se.error().Message();
  EXPECT_EQ(se->Name, FileValue());
  // The default type is written out although the input never had it, so the output has more keys
  // than the input.
  EXPECT_EQ(Written(*se), Map({{"nameValueType", Str("constant")}, {"name", Nil()}, {"volume", Int(100)}}));

  // The no-value rule covers constant names only. Under the table type an absent name still yields
  // a TableValueArgs, with its default fields.
  base::Result<CommandArgsPlaySE> table = Read<CommandArgsPlaySE>(Map({{"nameValueType", Str("table")}}));
  ASSERT_TRUE(table) << table.error().Message();
  EXPECT_EQ(table->Name, FileValue(TableValueArgs{}));
}

TEST(PlayBGMArgsTest, PlayTypeIsStartWhenAbsent) {
  // Uses "resume" because a reader that ignored the key would still pass with the preset "start".
  const Value tree = Map({{"nameValueType", Str("constant")},
                          {"volume", Int(100)},
                          {"fadeTime", Int(300)},
                          {"name", Str("theme")},
                          {"playType", Str("resume")}});
  const CommandArgsPlayBGM bgm = CheckRoundTrip<CommandArgsPlayBGM>(tree);
  EXPECT_EQ(bgm.PlayType, "resume");
  EXPECT_EQ(bgm.FadeTime, 300);

  base::Result<CommandArgsPlayBGM> absent = Read<CommandArgsPlayBGM>(Map({{"name", Str("theme")}}));
  ASSERT_TRUE(absent);
  EXPECT_EQ(absent->PlayType, "start");
  // A present but empty play type must replace the preset, so only a missing key means "start".
  base::Result<CommandArgsPlayBGM> empty = Read<CommandArgsPlayBGM>(Map({{"playType", Str("")}}));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->PlayType, "");
  EXPECT_EQ(empty->Name, FileValue());
}

TEST(StopBGMArgsTest, ReadsGenerically) {
  // The unknown key "foo" must be passed over, since this record is generic. The number is given
  // as a 16-bit unsigned integer to show that a narrower encoding also fits the 64-bit field.
  base::Result<Command> command = Read<Command>(
      Map({{"name", Str("stop_bgm")}, {"args", Map({{"foo", Str("x")}, {"fadeTime", uint16_t{600}}})}}));
  ASSERT_TRUE(command) << command.error().Message();
  const auto* stop = command->Args->As<CommandArgsStopBGM>();
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->FadeTime, 600);
  // Only the known key is written back: "foo" was dropped at reading, and 600 is a plain integer
  // again.
  EXPECT_EQ(Written(*stop), Map({{"fadeTime", Int(600)}}));
}

TEST(ShareArgsTest, RoundTripsAndTakesEitherTextKey) {
  // The picture is a constant and the overlay a table cell. If the two type keys were mixed up,
  // the overlay's map would be typed as a constant name and the read would fail.
  const Value tree = Map({{"text", Str(kTextID)},
                          {"imageValueType", Str("constant")},
                          {"image", Str("shot")},
                          {"imageOverlayValueType", Str("table")},
                          {"imageOverlay", SoundCell()}});
  const CommandArgsShare share = CheckRoundTrip<CommandArgsShare>(tree);
  EXPECT_EQ(share.TextID.String(), kTextID);
  EXPECT_EQ(share.Image, FileValue(std::string("shot")));
  EXPECT_EQ(share.ImageOverlay, FileValue(kCell));

  // The same id under the other accepted key must give an equal TextID.
  base::Result<CommandArgsShare> by_text_id = Read<CommandArgsShare>(Map({{"textID", Str(kTextID)}}));
  ASSERT_TRUE(by_text_id) << by_text_id.error().Message();
  EXPECT_EQ(by_text_id->TextID, share.TextID);
}

TEST(ShareArgsTest, AbsentImagesAreEmptyNamesAndTextNil) {
  // With no text key the UUID parser is not run, so the id stays nil. An empty text, by contrast,
  // is among the bad inputs below.
  base::Result<CommandArgsShare> share = Read<CommandArgsShare>(Map({}));
  ASSERT_TRUE(share) << share.error().Message();
  EXPECT_TRUE(share->TextID.IsNil());
  EXPECT_EQ(share->Image, FileValue(std::string()));
  EXPECT_EQ(share->ImageOverlay, FileValue(std::string()));
  // Both images come out as "" where an absent sound name comes out as nil, and the nil id takes
  // its full zero form.
  EXPECT_EQ(Written(*share), Map({{"text", Str("00000000-0000-0000-0000-000000000000")},
                                  {"imageValueType", Str("constant")},
                                  {"image", Str("")},
                                  {"imageOverlayValueType", Str("constant")},
                                  {"imageOverlay", Str("")}}));
}

TEST(SetCharacterPropertyArgsTest, ValueByProperty) {
  struct Case {
    const char* type;
    Value value;
    // Compared as a whole variant, so the alternative held counts as well as the value: a Speed
    // never equals a bool.
    PropertyValue want;
    // Kept apart from the input because writing normalises it: 7.9 goes in, Speed7 is held and the
    // integer 7 comes out.
    Value written;
  };
  // The speeds cover signed and unsigned integers, a whole float, a fraction that is cut, and
  // zero. The flags name each of the five bool properties, and the false ones show that a held
  // false is not mistaken for a missing value.
  const std::vector<Case> cases = {
      {"speed", Int(4), Speed4, Int(4)},
      {"speed", 4.0, Speed4, Int(4)},
      {"speed", 7.9, Speed7, Int(7)},
      {"speed", uint64_t{6}, Speed6, Int(6)},
      {"speed", Int(0), Speed0, Int(0)},
      // Any int is held as read; an unknown speed stops the program only when used.
      {"speed", uint64_t{1} << 40, static_cast<Speed>(int64_t{1} << 40), Int(int64_t{1} << 40)},
      {"visibility", false, false, false},
      {"dir_fix", true, true, true},
      {"through", true, true, true},
      {"walking", false, false, false},
      {"stepping", true, true, true},
  };
  for (const Case& c : cases) {
    const Value tree = Map({{"type", Str(c.type)}, {"value", c.value}});
    base::Result<CommandArgsSetCharacterProperty> args = Read<CommandArgsSetCharacterProperty>(tree);
    ASSERT_TRUE(args) << c.type << ": " << args.error().Message();
    EXPECT_EQ(args->Value, c.want) << c.type;
    // With the keys turned round, "value" arrives before the "type" that governs it. The result
    // must be the same, which holds only if typing waits for the last key.
    base::Result<CommandArgsSetCharacterProperty> backward =
        Read<CommandArgsSetCharacterProperty>(Reversed(tree));
    ASSERT_TRUE(backward);
    EXPECT_TRUE(*backward == *args) << c.type;
    // Type is written as read, and the value by what the record holds, which for the float rows is
    // no longer what was given.
    EXPECT_EQ(Written(*args), Map({{"type", Str(c.type)}, {"value", c.written}})) << c.type;
  }
}

TEST(SetCharacterImageArgsTest, FrameAndDirKeptWithoutUseFrameAndDir) {
  // Frame 2 and direction 3 differ from the defaults, 0 and DirUp, so a codec that dropped them
  // while the flag is false would be caught.
  const Value tree = Map({{"imageType", Str("icon")},
                          {"imageValueType", Str("constant")},
                          {"frame", Int(2)},
                          {"dir", Int(3)},
                          {"useFrameAndDir", false},
                          {"image", Str("hero")}});
  const CommandArgsSetCharacterImage args = CheckRoundTrip<CommandArgsSetCharacterImage>(tree);
  EXPECT_EQ(args.Frame, 2);
  EXPECT_EQ(args.Dir, DirLeft);
  EXPECT_FALSE(args.UseFrameAndDir);
  EXPECT_EQ(args.Image, FileValue(std::string("hero")));
  EXPECT_EQ(args.ImageType, "icon");
  // Changes the type and the image together, so the same record is also checked with a table cell
  // as its image.
  CheckRoundTrip<CommandArgsSetCharacterImage>(With(With(tree, "imageValueType", Str("table")), "image", SoundCell()));

  // Unlike the share images, a missing image here is no value, not the empty name.
  base::Result<CommandArgsSetCharacterImage> absent = Read<CommandArgsSetCharacterImage>(Map({}));
  ASSERT_TRUE(absent);
  EXPECT_EQ(absent->Image, FileValue());
}

TEST(SoundShareCharacterArgsTest, BadInputFails) {
  // Each pointer fixes the record type that a row's input is read as, so rows for five different
  // records can share one table.
  const auto se = &ReadFailure<CommandArgsPlaySE>;
  const auto bgm = &ReadFailure<CommandArgsPlayBGM>;
  const auto share = &ReadFailure<CommandArgsShare>;
  const auto property = &ReadFailure<CommandArgsSetCharacterProperty>;
  const auto image = &ReadFailure<CommandArgsSetCharacterImage>;
  // A value type that these file values refuse. The messages print it as 2 and then show the raw
  // value: in "invalid type: 2 for image: 9" the 9 is the image given.
  const Value arg = Str("arg_variable");
  // Texts that end in "..." leave open the part that comes from the MessagePack reader or the UUID
  // parser. Some rows pin an order. In "both by argument" the overlay's type key stands first, yet
  // the error names the image, because TypeImages types that one first. In "speed text" the value
  // precedes its type and still fails as a speed. The sound rows say "image" in the invalid type
  // text but "name" in the not-a-string text, as their rules set it.
  ExpectFailures({
      {"argument id", se, Map({{"nameValueType", arg}, {"name", Int(2)}}),
       "data: CommandArgsPlaySE.DecodeMsgpack: invalid type: 2 for image: 2"},
      {"constant name not a string", se, Map({{"name", Int(5)}}),
       "data: CommandArgsPlaySE.DecodeMsgpack name must be a string but 5"},
      {"unknown key", se, Map({{"fadeTime", Int(1)}}),
       "data: CommandArgsPlaySE.DecodeMsgpack: invalid argument: \"fadeTime\""},
      {"float volume", se, Map({{"volume", 0.5}}), "data: CommandArgsPlaySE.DecodeMsgpack failed: ..."},
      {"argument id", bgm, Map({{"nameValueType", arg}}),
       "data: CommandArgsPlayBGM.DecodeMsgpack: invalid type: 2 for image: <nil>"},
      {"constant name not a string", bgm, Map({{"name", true}}),
       "data: CommandArgsPlayBGM.DecodeMsgpack name must be a string but true"},
      {"unknown key", bgm, Map({{"wait", true}}), "data: CommandArgsPlayBGM.DecodeMsgpack: invalid argument: \"wait\""},
      {"play type not a string", bgm, Map({{"playType", Int(1)}}),
       "data: CommandArgsPlayBGM.DecodeMsgpack failed: ..."},
      {"empty text", share, Map({{"text", Str("")}}),
       "data: CommandArgsShare.DecodeMsgpack invalid UUID: data: invalid UUID length: 0"},
      {"malformed textID", share, Map({{"textID", Str("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1fg")}}),
       "data: CommandArgsShare.DecodeMsgpack invalid UUID: ..."},
      {"image by argument", share, Map({{"imageValueType", arg}, {"image", Int(1)}}),
       "data: CommandArgsShare.DecodeMsgpack: invalid type: 2 for image: 1"},
      {"overlay by argument", share, Map({{"imageOverlayValueType", arg}, {"imageOverlay", Int(1)}}),
       "data: CommandArgsShare.DecodeMsgpack: invalid type: 2 for imageOverlay: 1"},
      {"both by argument: image first", share,
       Map({{"imageOverlayValueType", arg}, {"imageValueType", arg}, {"image", Str("i")}}),
       "data: CommandArgsShare.DecodeMsgpack: invalid type: 2 for image: i"},
      {"constant overlay not a string", share, Map({{"imageOverlay", Int(3)}}),
       "data: CommandArgsShare.DecodeMsgpack imageOverlay must be a string but 3"},
      {"unknown key", share, Map({{"textId", Str(kTextID)}}),
       "data: CommandArgsShare.DecodeMsgpack: invalid argument: \"textId\""},
      {"speed true", property, Map({{"type", Str("speed")}, {"value", true}}),
       "data: CommandArgsSetCharacterProperty.DecodeMsgpack: speed must be an integer; got true"},
      {"speed absent", property, Map({{"type", Str("speed")}}),
       "data: CommandArgsSetCharacterProperty.DecodeMsgpack: speed must be an integer; got <nil>"},
      {"speed text", property, Map({{"value", Str("4")}, {"type", Str("speed")}}),
       "data: CommandArgsSetCharacterProperty.DecodeMsgpack: speed must be an integer; got 4"},
      {"flag not a bool", property, Map({{"type", Str("through")}, {"value", Int(1)}}),
       "data: CommandArgsSetCharacterProperty.DecodeMsgpack: through must be a bool; got 1"},
      {"unknown property", property, Map({{"type", Str("opacity")}, {"value", Int(1)}}),
       "data: CommandArgsSetCharacterProperty.DecodeMsgpack: invalid type: \"opacity\""},
      {"no property", property, Map({}), "data: CommandArgsSetCharacterProperty.DecodeMsgpack: invalid type: \"\""},
      {"unknown key", property, Map({{"id", Int(1)}}),
       "data: CommandArgsSetCharacterProperty.DecodeMsgpack: invalid argument: \"id\""},
      {"type not a string", property, Map({{"type", Array({})}}),
       "data: CommandArgsSetCharacterProperty.DecodeMsgpack failed: ..."},
      {"argument id", image, Map({{"imageValueType", arg}, {"image", Int(9)}}),
       "data: CommandArgsSetCharacterImage.DecodeMsgpack: invalid type: 2 for image: 9"},
      {"constant image not a string", image, Map({{"image", Map({})}}),
       "data: CommandArgsSetCharacterImage.DecodeMsgpack image must be a string but map[]"},
      {"unknown key", image, Map({{"speed", Int(1)}}),
       "data: CommandArgsSetCharacterImage.DecodeMsgpack: invalid argument: \"speed\""},
      {"float frame", image, Map({{"frame", 1.0}}), "data: CommandArgsSetCharacterImage.DecodeMsgpack failed: ..."},
  });
}

TEST(SoundShareCharacterArgsTest, CommandsPickTheirRecords) {
  // Reads through the command, so the record type comes from "set_character_property" and not from
  // a template argument, as it does in the tests of single records.
  base::Result<Command> command = Read<Command>(
      Map({{"name", Str("set_character_property")}, {"args", Map({{"type", Str("speed")}, {"value", Int(3)}})}}));
  ASSERT_TRUE(command) << command.error().Message();
  // Stops the test here if another record type was picked, since the next line dereferences the
  // pointer.
  ASSERT_NE(command->Args->As<CommandArgsSetCharacterProperty>(), nullptr);
  EXPECT_EQ(command->Args->As<CommandArgsSetCharacterProperty>()->Value, PropertyValue(Speed3));

  // A failing record fails the command with the record's own text.
  base::Result<Command> bad = Read<Command>(Map({{"name", Str("play_se")}, {"args", Map({{"x", Int(1)}})}}));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "data: CommandArgsPlaySE.DecodeMsgpack: invalid argument: \"x\"");
}

}  // namespace
}  // namespace data::testing
