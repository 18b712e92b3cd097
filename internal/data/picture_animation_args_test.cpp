/*
 * Checks how the argument records of the commands for pictures, text pictures, backgrounds,
 * foregrounds and animations are read from value trees and written back. Builder functions
 * assemble trees with many keys set, CheckRoundTrip turns such a tree into a record, and the tests
 * then compare single fields of it. Other tests cover absent keys, the way the value type key
 * decides what an image may hold, and the exact messages of failed reads. Most reads go straight
 * to a record; ReadAsCommand goes through the command reader instead, because that step fills in a
 * default which the record alone leaves empty. The tests share no state and may run in any order.
 */
#include "internal/data/picture_animation_args.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "internal/data/args_test_util.h"

namespace data::testing {
namespace {

// The record of a command read with the tree as its arguments (normalised
// as the command reader does).
template <class T>
T ReadAsCommand(std::string_view name, const Value& args) {
  // The tree goes under "args" beside the command name, so the command reader itself picks the
  // record type from the name.
  base::Result<Command> command = Read<Command>(Map({{"name", Str(std::string(name))}, {"args", args}}));
  // EXPECT and not ASSERT, because the ASSERT macros of GoogleTest return without a value and so
  // do not compile in a function that returns T.
  EXPECT_TRUE(command) << command.error().Message();
  // A failed read, missing arguments or arguments of another type all end in a default record, so
  // the caller's comparison can still run without following a null pointer.
  if (!command || command->Args == nullptr || command->Args->As<T>() == nullptr) return T{};
  // Returned by value, because the command is a local of this function.
  return *command->Args->As<T>();
}

// A table cell whose row comes from a variable. The id 70000 is above 65535, so an id cut to 16
// bits would come back as 4464 and fail the comparisons.
Value Cell() {
  return Map({{"type", Str("variable")}, {"name", Str("images")}, {"id", Int(70000)}, {"attr", Str("file")}});
}

// The shared keys in the order written.
Value::Map CommonEntries() {
  // The id, position and z value types are three different names, so a mix-up between them shows.
  // The dereferenced map is copied out while the temporary tree still exists.
  return *Map({{"idValueType", Str("variable")},
               {"id", Int(3)},
               {"originX", -1.0},
               {"originY", 0.5},
               {"posValueType", Str("local_variable")},
               {"x", Int(300)},
               {"y", Int(-40)},
               {"zValueType", Str("arg_variable")},
               {"z", Int(2)},
               {"scaleX", Int(150)},
               {"scaleY", Int(100)},
               {"angle", Int(-90)},
               {"opacity", Int(255)},
               {"coordinateType", Str("screen")},
               {"anchorX", 0.25},
               {"anchorY", 1.0},
               {"blendType", Str("add")},
               {"touchable", true}})
              .Get<Value::Map>();
}

// Appends the own entries after the 18 shared ones without looking for duplicates, so a caller
// must not repeat a shared key. Both callers add 10 entries, which gives trees of 28 keys.
Value CommonPlus(std::initializer_list<std::pair<std::string, Value>> own) {
  Value::Map entries = CommonEntries();
  entries.insert(entries.end(), own.begin(), own.end());
  return entries;
}

// The image is given in its table form, the one whose value is itself a map, and width and height
// get different value types so that a swap would be noticed.
Value FullShowPicture() {
  return CommonPlus({{"imageValueType", Str("table")},
                     {"image", Cell()},
                     {"shader", Map({{"name", Str("wave")}})},
                     {"animationSpeed", Int(5)},
                     {"priority", Str("bottom")},
                     {"widthValueType", Str("variable")},
                     {"width", Int(64)},
                     {"heightValueType", Str("constant")},
                     {"height", Int(48)},
                     {"renderMode", Str("nine_patch_scale")}});
}

// Has no image or shader key: the text picture record rejects "image" as an invalid argument, as
// BadInputFails checks. The three id value types differ from one another, and the speaker picture
// id is negative to cover the sign.
Value FullShowTextPicture() {
  return CommonPlus({{"text", Str(kTextID)},
                     {"speakerEventId", Int(4)},
                     {"speakerEventIdValueType", Str("variable")},
                     {"speakerPictureId", Int(-2)},
                     {"speakerPictureIdValueType", Str("arg_variable")},
                     {"messageStyleId", Int(2)},
                     {"messageStyleIdValueType", Str("local_variable")},
                     {"usesMessageStyle", true},
                     {"controlledByInput", true},
                     {"waitForCompletion", true}});
}

// Type and id are parameters so that the two positions of one animation can be told apart although
// their other keys are equal.
Value FullPosition(std::string type, int id) {
  return Map({{"type", Str(std::move(type))},
              {"posValueType", Str("variable")},
              {"x", Int(-8)},
              {"y", Int(1000)},
              {"idValueType", Str("local_variable")},
              {"id", Int(id)},
              {"name", Str("hand")},
              {"attach", true},
              {"anchorX", 0.5},
              {"anchorY", -0.5}});
}

// Origin gets ("picture", 2) and target ("animation_node", 9); if the reader swapped them, the
// checks on Origin.Type and Target.ID would fail.
Value FullPlayAnimation() {
  return Map({{"idValueType", Str("variable")},
              {"id", Int(6)},
              {"animationValueType", Str("constant")},
              {"animation", Str("explosion")},
              {"origin", FullPosition("picture", 2)},
              {"target", FullPosition("animation_node", 9)},
              {"priority", Str("origin")},
              {"playType", Str("freeze")},
              {"wait", true},
              {"speed", Int(150)},
              {"speedValueType", Str("arg_variable")}});
}

TEST(ShowPictureArgsTest, FullMapRoundTrips) {
  // The single fields are compared as well because a round trip alone cannot see a symmetric
  // mistake: two keys bound to each other's fields in both reading and writing would still give
  // back the same tree.
  const CommandArgsShowPicture args = CheckRoundTrip<CommandArgsShowPicture>(FullShowPicture());
  EXPECT_EQ(args.IDValueType, ValueTypeVariable);
  EXPECT_EQ(args.ID, 3);
  EXPECT_EQ(args.OriginX, -1.0);
  EXPECT_EQ(args.PosValueType, ValueTypeLocalVariable);
  EXPECT_EQ(args.Y, -40);
  EXPECT_EQ(args.ZValueType, ValueTypeArgVariable);
  EXPECT_EQ(args.Opacity, 255);
  EXPECT_EQ(args.AnchorX, 0.25);
  EXPECT_TRUE(args.Touchable);
  EXPECT_EQ(args.ImageValueType, FileValueTypeTable);
  // The cell is compared as a typed TableValueArgs, which shows that the nested map was decoded
  // and not just carried along.
  EXPECT_EQ(args.Image, FileValue(TableValueArgs{ValueTypeVariable, "images", 70000, "file"}));
  EXPECT_EQ(args.Shader.Name, "wave");
  EXPECT_EQ(args.AnimationSpeed, Speed5);
  EXPECT_EQ(args.Priority, "bottom");
  EXPECT_EQ(args.WidthValueType, ValueTypeVariable);
  EXPECT_EQ(args.Height, 48);
  EXPECT_EQ(args.RenderMode, "nine_patch_scale");
}

TEST(ShowPictureArgsTest, AbsentKeysTakeTheirDefaults) {
  base::Result<CommandArgsShowPicture> args = Read<CommandArgsShowPicture>(Map({}));
  ASSERT_TRUE(args) << args.error().Message();
  // The defaults are not all empty: the render mode starts as "regular", while the priority stays
  // empty at this level.
  EXPECT_EQ(args->RenderMode, "regular");
  // An absent image becomes a constant empty string and is written as one.
  // CommandArgsChangePictureImage differs here: it keeps no value at all and writes nil.
  EXPECT_EQ(args->Image, FileValue(std::string()));
  EXPECT_EQ(args->Priority, "");
  EXPECT_EQ(*Written(*args).Find("image"), Str(""));

  // The command reader turns an empty priority into "overlay" and keeps any
  // other.
  EXPECT_EQ(ReadAsCommand<CommandArgsShowPicture>("show_picture", Map({})).Priority, "overlay");
  // An explicit empty string is treated like an absent key.
  EXPECT_EQ(ReadAsCommand<CommandArgsShowPicture>("show_picture", Map({{"priority", Str("")}})).Priority, "overlay");
  EXPECT_EQ(ReadAsCommand<CommandArgsShowPicture>("show_picture", Map({{"priority", Str("top")}})).Priority, "top");
}

TEST(ShowPictureArgsTest, ImageBySource) {
  struct Case {
    const char* type;
    Value image;
    FileValue want;
  };
  // Each row gives the value type, the raw image and the typed result. An empty type name counts
  // as "constant". Numbers of any width or kind become int64 for "arg_variable": a uint16 300
  // stays 300, and 3.9 is cut to 3. Nil gives an empty string for a constant and an empty
  // TableValueArgs for a table, yet for "arg_variable" an absent image is an error, as
  // BadInputFails shows.
  const std::vector<Case> cases = {
      {"constant", Str("hero"), std::string("hero")},
      {"", Str("hero"), std::string("hero")},
      {"constant", Nil(), std::string()},
      {"arg_variable", Int(3), int64_t{3}},
      {"arg_variable", uint16_t{300}, int64_t{300}},
      {"arg_variable", int64_t{-5}, int64_t{-5}},
      {"arg_variable", 3.9, int64_t{3}},
      {"table", Cell(), TableValueArgs{ValueTypeVariable, "images", 70000, "file"}},
      {"table", Nil(), TableValueArgs{}},
  };
  for (const Case& c : cases) {
    const Value tree = Map({{"imageValueType", Str(c.type)}, {"image", c.image}});
    base::Result<CommandArgsShowPicture> args = Read<CommandArgsShowPicture>(tree);
    // Stops the whole test at the first row that fails to read, since the next line dereferences
    // the result.
    ASSERT_TRUE(args) << c.type << ": " << args.error().Message();
    EXPECT_EQ(args->Image, c.want) << c.type;
    // The key order does not matter: the image is typed after the last key.
    base::Result<CommandArgsShowPicture> backward = Read<CommandArgsShowPicture>(Reversed(tree));
    ASSERT_TRUE(backward);
    EXPECT_EQ(backward->Image, c.want) << c.type;
  }
}

TEST(ShowPictureArgsTest, OldEditorKeysAreSkipped) {
  const Value plain = Map({{"x", Int(1)}});
  // The old "text" key holds a map with an array inside and stands before "x". The reader has to
  // skip the nested value completely, or it would lose its place and misread "x".
  const Value with_old = Map({{"text", Map({{"a", Array({Int(1)})}})}, {"x", Int(1)}, {"sourceType", Int(7)}});
  base::Result<CommandArgsShowPicture> a = Read<CommandArgsShowPicture>(plain);
  base::Result<CommandArgsShowPicture> b = Read<CommandArgsShowPicture>(with_old);
  ASSERT_TRUE(a && b) << (b ? "" : b.error().Message());
  EXPECT_TRUE(*a == *b);
  // Skipped keys are dropped for good: a record read from an old tree is written without them.
  const std::vector<std::string> keys = Keys(Written(*b));
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "text"), 0);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "sourceType"), 0);
}

TEST(ShowTextPictureArgsTest, FullMapRoundTrips) {
  const CommandArgsShowTextPicture args = CheckRoundTrip<CommandArgsShowTextPicture>(FullShowTextPicture());
  // The id is parsed on reading, so it is turned back into text to compare it with the constant.
  EXPECT_EQ(args.TextID.String(), kTextID);
  EXPECT_EQ(args.SpeakerEventID, 4);
  EXPECT_EQ(args.SpeakerPictureID, -2);
  EXPECT_EQ(args.SpeakerPictureIDValueType, ValueTypeArgVariable);
  EXPECT_EQ(args.MessageStyleIDValueType, ValueTypeLocalVariable);
  EXPECT_TRUE(args.UsesMessageStyle && args.ControlledByInput && args.WaitForCompletion);
  EXPECT_EQ(args.ScaleX, 150);
  EXPECT_EQ(args.CoordinateType, "screen");
}

// Leaving the key out is allowed and gives the nil id, whereas an empty string under "text" fails
// to parse in BadInputFails. The nil id is written as its full zero text, not as nil or an empty
// string.
TEST(ShowTextPictureArgsTest, WithoutTextKeepsTheNilID) {
  base::Result<CommandArgsShowTextPicture> args = Read<CommandArgsShowTextPicture>(Map({{"z", Int(1)}}));
  ASSERT_TRUE(args) << args.error().Message();
  EXPECT_TRUE(args->TextID.IsNil());
  EXPECT_EQ(args->Z, 1);
  EXPECT_EQ(*Written(*args).Find("text"), Str("00000000-0000-0000-0000-000000000000"));
}

TEST(ChangePictureImageArgsTest, RoundTripsAndAbsentImageIsNoValue) {
  const Value tree = Map({{"id", Int(7)},
                          {"idValueType", Str("variable")},
                          {"imageValueType", Str("arg_variable")},
                          {"image", Int(2)}});
  const CommandArgsChangePictureImage args = CheckRoundTrip<CommandArgsChangePictureImage>(tree);
  EXPECT_EQ(args.ID, 7);
  EXPECT_EQ(args.Image, FileValue(int64_t{2}));
  // The type and the image are replaced together, because the type decides how the image is read:
  // a cell under "arg_variable" would fail as an invalid value.
  CheckRoundTrip<CommandArgsChangePictureImage>(With(With(tree, "imageValueType", Str("table")), "image", Cell()));

  base::Result<CommandArgsChangePictureImage> absent = Read<CommandArgsChangePictureImage>(Map({{"id", Int(1)}}));
  ASSERT_TRUE(absent) << absent.error().Message();
  // No value is a state of its own, different from an empty string, and it has to survive writing
  // as nil.
  EXPECT_EQ(absent->Image, FileValue());
  EXPECT_EQ(*Written(*absent).Find("image"), Nil());
}

// Background and foreground are separate records, so each is read here. The "arg_variable" type,
// which pictures accept, is refused by both; those failures are in BadInputFails.
TEST(ChangeBackgroundArgsTest, ConstantAndTableOnly) {
  const Value tree = Map({{"imageValueType", Str("table")}, {"image", Cell()}});
  EXPECT_EQ(CheckRoundTrip<CommandArgsChangeBackground>(tree).Image,
            FileValue(TableValueArgs{ValueTypeVariable, "images", 70000, "file"}));
  EXPECT_EQ(CheckRoundTrip<CommandArgsChangeForeground>(
                Map({{"imageValueType", Str("constant")}, {"image", Str("fog")}}))
                .Image,
            FileValue(std::string("fog")));
  base::Result<CommandArgsChangeForeground> absent = Read<CommandArgsChangeForeground>(Map({}));
  ASSERT_TRUE(absent);
  EXPECT_EQ(absent->Image, FileValue());
  // Compares the whole tree: both keys are written even when nothing was read, with the type
  // spelled out as "constant".
  EXPECT_EQ(Written(*absent), Map({{"imageValueType", Str("constant")}, {"image", Nil()}}));
}

TEST(PlayAnimationArgsTest, FullMapRoundTrips) {
  const CommandArgsPlayAnimation args = CheckRoundTrip<CommandArgsPlayAnimation>(FullPlayAnimation());
  EXPECT_EQ(args.ID, 6);
  EXPECT_EQ(args.Animation, FileValue(std::string("explosion")));
  EXPECT_EQ(args.Origin.Type, "picture");
  EXPECT_EQ(args.Origin.Y, 1000);
  EXPECT_EQ(args.Target.ID, 9);
  EXPECT_EQ(args.Target.Name, "hand");
  EXPECT_TRUE(args.Target.Attach);
  EXPECT_EQ(args.Target.AnchorY, -0.5);
  EXPECT_EQ(args.PlayType, "freeze");
  EXPECT_EQ(args.SpeedValueType, ValueTypeArgVariable);
  // The full map already covers a constant animation, so the loop adds the other two sources, each
  // with an image value that fits its type.
  for (const char* type : {"table", "arg_variable"}) {
    const Value tree = With(With(FullPlayAnimation(), "animationValueType", Str(type)), "animation",
                            std::string(type) == "table" ? Cell() : Int(12));
    CheckRoundTrip<CommandArgsPlayAnimation>(tree);
  }
}

TEST(PlayAnimationArgsTest, OriginWithOnlyTypeAndID) {
  // The animation has to be present even though the test is about the origin, because an absent
  // one makes the read fail.
  base::Result<CommandArgsPlayAnimation> args = Read<CommandArgsPlayAnimation>(
      Map({{"animation", Str("a")}, {"origin", Map({{"type", Str("character")}, {"id", Int(0)}})}}));
  ASSERT_TRUE(args) << args.error().Message();
  // Only Type is set: the id 0 in the tree equals the default, and every other field must have
  // stayed at its default for the comparison to hold.
  AnimationPosition want;
  want.Type = "character";
  EXPECT_EQ(args->Origin, want);
  EXPECT_EQ(args->Target, AnimationPosition{});
}

TEST(PictureAnimationArgsTest, BadInputFails) {
  // The function pointers share one type, so rows for different records fit into the same table.
  const auto show = &ReadFailure<CommandArgsShowPicture>;
  const auto text = &ReadFailure<CommandArgsShowTextPicture>;
  const auto change = &ReadFailure<CommandArgsChangePictureImage>;
  const auto background = &ReadFailure<CommandArgsChangeBackground>;
  const auto foreground = &ReadFailure<CommandArgsChangeForeground>;
  const auto animation = &ReadFailure<CommandArgsPlayAnimation>;
  const Value arg = Str("arg_variable");
  // Some rows fix an order or a format. With a bad "x" and a bad image together, the failure of
  // "x" is reported, since the image is typed only after the last key. "Variable" fails because
  // names are matched by case. The refused "arg_variable" appears in the message as its number, 2.
  // A map with keys b and a is printed sorted, as map[a:1 b:2], so the text does not depend on the
  // order of the input.
  ExpectFailures({
      {"unknown key", show, Map({{"foo", Int(1)}}),
       "data: CommandArgsShowPicture.DecodeMsgpack: invalid argument: \"foo\""},
      {"text picture key", show, Map({{"speakerEventId", Int(1)}}),
       "data: CommandArgsShowPicture.DecodeMsgpack: invalid argument: \"speakerEventId\""},
      {"constant image not a string", show, Map({{"image", Int(5)}}),
       "data: CommandArgsShowPicture.DecodeMsgpack image must be a string but 5"},
      {"argument id not a number", show, Map({{"imageValueType", arg}, {"image", Str("x")}}),
       "data: CommandArgsShowPicture.DecodeMsgpack invalid value: x"},
      {"argument id absent", show, Map({{"imageValueType", arg}}),
       "data: CommandArgsShowPicture.DecodeMsgpack invalid value: <nil>"},
      {"table cell not a map", show, Map({{"imageValueType", Str("table")}, {"image", Str("x")}}),
       "TableValueArgs: ..."},
      {"float in an int", show, Map({{"x", 1.5}}), "data: CommandArgsShowPicture.DecodeMsgpack failed: ..."},
      {"failure before a bad image", show, Map({{"x", Str("a")}, {"image", Int(5)}}),
       "data: CommandArgsShowPicture.DecodeMsgpack failed: ..."},
      {"value type with a capital", show, Map({{"idValueType", Str("Variable")}}),
       "data: CommandArgsShowPicture.DecodeMsgpack failed: data: unexpected value type name: \"Variable\""},
      {"unknown file value type", show, Map({{"imageValueType", Str("file")}}),
       "data: CommandArgsShowPicture.DecodeMsgpack failed: data: unexpected FileValueType: \"file\""},
      {"shader not a map", show, Map({{"shader", Str("wave")}}),
       "data: CommandArgsShowPicture.DecodeMsgpack failed: ..."},
      {"not a map", show, Array({}), "data: CommandArgsShowPicture.DecodeMsgpack failed: ..."},
      {"empty text", text, Map({{"text", Str("")}}),
       "data: CommandArgsShowTextPicture.DecodeMsgpack invalid UUID: data: invalid UUID length: 0"},
      {"text not a string", text, Map({{"text", Int(1)}}),
       "data: CommandArgsShowTextPicture.DecodeMsgpack failed: ..."},
      {"image of a text picture", text, Map({{"image", Str("a")}}),
       "data: CommandArgsShowTextPicture.DecodeMsgpack: invalid argument: \"image\""},
      {"constant image not a string", change, Map({{"image", Int(1)}}),
       "data: CommandArgsChangePictureImage.DecodeMsgpack image must be a string but 1"},
      {"argument id not a number", change, Map({{"imageValueType", arg}, {"image", true}}),
       "data: CommandArgsChangePictureImage.DecodeMsgpack invalid value: true"},
      {"unknown key", change, Map({{"x", Int(1)}}),
       "data: CommandArgsChangePictureImage.DecodeMsgpack: invalid argument: \"x\""},
      {"argument id", background, Map({{"imageValueType", arg}, {"image", Int(3)}}),
       "data: CommandArgsChangeBackground.DecodeMsgpack: invalid type: 2 for image: 3"},
      {"argument id", foreground, Map({{"imageValueType", arg}}),
       "data: CommandArgsChangeForeground.DecodeMsgpack: invalid type: 2 for image: <nil>"},
      {"constant image not a string", background, Map({{"image", Array({Str("a")})}}),
       "data: CommandArgsChangeBackground.DecodeMsgpack image must be a string but [a]"},
      {"unknown key", foreground, Map({{"id", Int(1)}}),
       "data: CommandArgsChangeForeground.DecodeMsgpack: invalid argument: \"id\""},
      {"bad value", background, Map({{"imageValueType", Int(1)}}),
       "data: CommandArgsChangeBackground.DecodeMsgpack failed: ..."},
      {"absent animation", animation, Map({}),
       "data: CommandArgsPlayAnimation.DecodeMsgpack animation must be a string but <nil>"},
      {"argument id not a number", animation,
       Map({{"animationValueType", arg}, {"animation", Map({{"b", Int(2)}, {"a", Int(1)}})}}),
       "data: CommandArgsPlayAnimation.DecodeMsgpack invalid value: map[a:1 b:2]"},
      {"origin not a map", animation, Map({{"origin", Str("x")}}),
       "data: CommandArgsPlayAnimation.DecodeMsgpack failed: ..."},
      {"position key of the top map", animation, Map({{"name", Str("x")}}),
       "data: CommandArgsPlayAnimation.DecodeMsgpack: invalid argument: \"name\""},
  });
}

TEST(PictureAnimationArgsTest, WritersFailOnlyThroughTheValueTypeNames) {
  CommandArgsShowPicture picture;
  // The cast makes a value that has no name, which the tree readers cannot produce because they
  // reject unknown names.
  picture.ImageValueType = static_cast<FileValueType>(5);
  base::Result<std::string> written = easymsgpack::Marshal(picture);
  // Must hold before error() is read on the next line.
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().Message(), "data: unexpected FileValueType: 5");

  CommandArgsPlayAnimation animation;
  animation.Origin.PosValueType = static_cast<ValueType>(9);
  written = easymsgpack::Marshal(animation);
  ASSERT_FALSE(written);
  // This failure arises in the nested origin record, so the text is searched for within the
  // message instead of being compared with the whole of it.
  EXPECT_NE(written.error().Message().find("data: unexpected value type name: 9"), std::string::npos)
      << written.error().Message();
}

}  // namespace
}  // namespace data::testing
