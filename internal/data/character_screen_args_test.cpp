/*
 * Checks that the argument records keep their keys, key order and values through reading and
 * writing, and pins failure texts. The round-trip cases hand a command name and an argument tree
 * to CheckCommandRoundTrip, which reads the command in both key orders and compares the written
 * record with the tree; the tests then look at single members of the record it returns. Inputs
 * that would not come back unchanged are read directly. The route tests build commands nested in
 * commands.
 */
#include "internal/data/character_screen_args.h"

#include <gtest/gtest.h>

#include <string>

#include "internal/data/args_test_util.h"
#include "internal/data/sound_share_character_args.h"

namespace data::testing {
namespace {

// The tree must list every key in the order of the record's table, since the written record is
// compared with it as a whole.
TEST(CharacterScreenArgsTest, TransferRoundTripsAndDirMinusOneKeepsDirection) {
  const CommandArgsTransfer transfer = CheckCommandRoundTrip<CommandArgsTransfer>(
      "transfer", Map({{"valueType", Str("variable")},
                       {"roomId", Int(12)},
                       {"x", Int(5)},
                       {"y", Int(300)},
                       {"dir", Int(-1)},
                       {"transition", Str("white")}}));
  // The round trip alone would not notice two keys tied to each other's members, as reading and
  // writing would swap them alike. These lines tie the keys to the members: Y must be 300, not the
  // 5 given for x.
  EXPECT_EQ(transfer.ValueType, ValueTypeVariable);
  EXPECT_EQ(transfer.RoomID, 12);
  EXPECT_EQ(transfer.Y, 300);
  EXPECT_EQ(transfer.Dir, DirNone);
  EXPECT_EQ(transfer.Transition, "white");
}

TEST(CharacterScreenArgsTest, CharacterRecordsRoundTrip) {
  const auto move = CheckCommandRoundTrip<CommandArgsMoveCharacter>(
      "move_character", Map({{"type", Str("target")},
                             {"dir", Int(2)},
                             {"distance", Int(0)},
                             {"x", Int(9)},
                             {"y", Int(-10)},
                             {"valueType", Str("local_variable")},
                             {"ignoreCharacters", true},
                             {"allowDiagonalMove", true}}));
  EXPECT_EQ(move.Type, "target");
  EXPECT_EQ(move.Dir, DirDown);
  EXPECT_EQ(move.Y, -10);
  EXPECT_EQ(move.ValueType, ValueTypeLocalVariable);
  EXPECT_TRUE(move.IgnoreCharacters && move.AllowDiagonalMove);

  const auto turn = CheckCommandRoundTrip<CommandArgsTurnCharacter>(
      "turn_character", Map({{"type", Str("against")}, {"valueType", Str("variable")}, {"value", Int(4)}}));
  EXPECT_EQ(turn.Value, 4);
  // 270, like the 300 above, does not fit in one byte, so the wider integer forms are read as
  // well.
  EXPECT_EQ(CheckCommandRoundTrip<CommandArgsRotateCharacter>("rotate_character", Map({{"angle", Int(270)}})).Angle,
            270);
  EXPECT_EQ(CheckCommandRoundTrip<CommandArgsSetCharacterOpacity>(
                "set_character_opacity", Map({{"opacity", Int(128)}, {"time", Int(20)}, {"wait", true}}))
                .Opacity,
            128);
  // Negative channels must survive in more than one width: MessagePack can hold -20 in a single
  // byte, while -255 needs 16 bits.
  const auto tint = CheckCommandRoundTrip<CommandArgsSetCharacterTint>(
      "set_character_tint", Map({{"red", Int(10)},
                                 {"green", Int(-20)},
                                 {"blue", Int(30)},
                                 {"gray", Int(-255)},
                                 {"time", Int(15)},
                                 {"wait", false},
                                 {"tweenType", Str("linear")}}));
  EXPECT_EQ(tint.Gray, -255);
  EXPECT_EQ(tint.TweenType, "linear");
}

TEST(CharacterScreenArgsTest, CameraAndScreenRecordsRoundTrip) {
  const auto camera = CheckCommandRoundTrip<CommandArgsMoveCamera>(
      "move_camera", Map({{"targetType", Str("animation_node")},
                          {"targetIdValueType", Str("variable")},
                          {"targetId", Int(3)},
                          {"targetName", Str("head")},
                          {"posValueType", Str("constant")},
                          {"x", Int(40)},
                          {"y", Int(50)},
                          {"centerX", 0.5},
                          {"centerY", 0.25},
                          {"follow", true},
                          {"moveValueType", Str("speed")},
                          {"moveValue", Int(4)},
                          {"tweenType", Str("easeInEaseOut")},
                          {"wait", true}}));
  EXPECT_EQ(camera.TargetName, "head");
  // A double holds 0.25 exactly, so comparing with == is sound.
  EXPECT_EQ(camera.CenterY, 0.25);
  EXPECT_EQ(camera.MoveValueType, "speed");

  const auto fade = CheckCommandRoundTrip<CommandArgsFadeScreen>(
      "fade_screen", Map({{"red", Int(255)},
                          {"green", Int(0)},
                          {"blue", Int(128)},
                          {"opacity", Int(200)},
                          {"time", Int(30)},
                          {"wait", true},
                          {"tweenType", Str("easeIn")}}));
  EXPECT_EQ(fade.Opacity, 200);
  // Zero, false and an empty text all stand in the tree: the writer must write such members and
  // not drop them.
  const auto tint = CheckCommandRoundTrip<CommandArgsTintScreen>(
      "tint_screen", Map({{"red", Int(-255)},
                          {"green", Int(40)},
                          {"blue", Int(0)},
                          {"gray", Int(255)},
                          {"time", Int(0)},
                          {"wait", false},
                          {"tweenType", Str("")}}));
  EXPECT_EQ(tint.Red, -255);
  const auto shake = CheckCommandRoundTrip<CommandArgsShake>(
      "shake", Map({{"power", Int(5)},
                    {"speed", Int(9)},
                    {"time", Int(70000)},
                    {"wait", true},
                    {"direction", Str("vertical")}}));
  EXPECT_EQ(shake.Time, 70000);
  EXPECT_EQ(CheckCommandRoundTrip<CommandArgsWeather>("weather", Map({{"type", Str("rain")}})).Type, "rain");
}

// These inputs are read directly because a round trip could not return them: the writer adds the
// missing keys and leaves out unknown ones.
TEST(CharacterScreenArgsTest, GenericRulesForMissingExtraAndWrongValues) {
  // A float where a float is expected may come as an integer.
  base::Result<CommandArgsMoveCamera> camera = Read<CommandArgsMoveCamera>(Map({{"centerX", Int(1)}}));
  ASSERT_TRUE(camera) << camera.error().Message();
  EXPECT_EQ(camera->CenterX, 1.0);

  // Unknown keys are skipped and not written back; missing keys are zero.
  base::Result<CommandArgsShake> shake =
      Read<CommandArgsShake>(Map({{"foo", Map({{"x", Int(1)}})}, {"power", uint32_t{5}}}));
  // foo comes first and holds a map, so power is found only if the skip gets past the whole nested
  // value. The uint32_t must also land in the int64_t member.
  ASSERT_TRUE(shake) << shake.error().Message();
  // Every other member stays at its default, so the comparison covers the missing keys too.
  CommandArgsShake want;
  want.Power = 5;
  EXPECT_EQ(*shake, want);
  EXPECT_EQ(Written(*shake).Find("foo"), nullptr);

  // nil arguments give an all-zero record.
  base::Result<Command> nil_args = Read<Command>(CommandTree("transfer", Nil()));
  ASSERT_TRUE(nil_args) << nil_args.error().Message();
  // Even with nil arguments the command holds a record of its own type; Args is not left null.
  EXPECT_EQ(*nil_args->Args->As<CommandArgsTransfer>(), CommandArgsTransfer{});

  // A float in an integer field, or an unknown value type, fails the command.
  base::Result<Command> float_time = Read<Command>(CommandTree("shake", Map({{"time", 1.5}})));
  ASSERT_FALSE(float_time);
  // Only the record and the key are compared; the rest of the text is left open.
  EXPECT_TRUE(float_time.error().Message().starts_with("CommandArgsShake.time: ")) << float_time.error().Message();
  base::Result<Command> bad_type = Read<Command>(CommandTree("transfer", Map({{"valueType", Str("Variable")}})));
  ASSERT_FALSE(bad_type);
  // Value type names are case-sensitive: "variable" is read, "Variable" is not.
  EXPECT_EQ(bad_type.error().Message(), "CommandArgsTransfer.valueType: data: unexpected value type name: \"Variable\"");
}

// Builds a step in the full form in which the writer gives a command. Steps are written back as
// part of the route, so branches and isFolded must be present for the trees to match. CommandTree
// can leave them out because only the argument record is written there.
Value RouteStep(std::string name, Value args) {
  return Map({{"name", Str(std::move(name))}, {"args", std::move(args)}, {"branches", Value::Array{}},
              {"isFolded", false}});
}

TEST(SetRouteArgsTest, NestedCommandsAreReadByTheCommandReader) {
  const Value route = Map({{"eventId", Int(2)},
                           {"eventIdValueType", Str("variable")},
                           {"repeat", true},
                           {"skip", true},
                           {"wait", false},
                           {"internal", true},
                           {"commands", Array({RouteStep("move_character", Map({{"type", Str("forward")},
                                                                                 {"dir", Int(0)},
                                                                                 {"distance", Int(2)},
                                                                                 {"x", Int(0)},
                                                                                 {"y", Int(0)},
                                                                                 {"valueType", Str("constant")},
                                                                                 {"ignoreCharacters", false},
                                                                                 {"allowDiagonalMove", false}})),
                                               Nil(),
                                               RouteStep("set_character_property",
                                                         Map({{"type", Str("speed")}, {"value", Int(5)}}))})}});
  const CommandArgsSetRoute args = CheckCommandRoundTrip<CommandArgsSetRoute>("set_route", route);
  EXPECT_EQ(args.EventID, 2);
  EXPECT_TRUE(args.Repeat && args.Skip && args.Internal);
  ASSERT_EQ(args.Commands.size(), 3u);
  ASSERT_FALSE(args.Commands[0].IsNull);
  EXPECT_EQ(args.Commands[0].Name, CommandNameMoveCharacter);
  EXPECT_EQ(args.Commands[0].Args->As<CommandArgsMoveCharacter>()->Distance, 2);
  // A nil step keeps its place in the list, so the step after it is still at index 2.
  EXPECT_TRUE(args.Commands[1].IsNull);
  // The alternative is compared along with the value: under the type "speed" the 5 must be held as
  // the Speed value Speed5.
  EXPECT_EQ(args.Commands[2].Args->As<CommandArgsSetCharacterProperty>()->Value,
            (std::variant<std::monostate, Speed, bool>(Speed5)));

  // Records with other steps are not equal.
  base::Result<CommandArgsSetRoute> other = Read<CommandArgsSetRoute>(
      With(route, "commands",
           Array({RouteStep("set_character_property", Map({{"type", Str("speed")}, {"value", Int(6)}}))})));
  ASSERT_TRUE(other) << other.error().Message();
  EXPECT_FALSE(*other == args);
  // The route above already differs in its number of steps. Here the count, the first two steps
  // and the other members are equal and only the last step's speed differs, 6 against 5, so
  // equality has to look into the arguments.
  CommandArgsSetRoute same_but_last = args;
  same_but_last.Commands.back() = other->Commands[0];
  EXPECT_FALSE(same_but_last == args);
}

TEST(SetRouteArgsTest, ABadStepFailsTheRoute) {
  // The first step is valid, since an absent angle reads as zero, so the failure must name index
  // 1. The reader of play_se refuses unknown keys; a generically read record would skip x.
  const Value steps = Array({RouteStep("rotate_character", Map({})), RouteStep("play_se", Map({{"x", Int(1)}}))});
  base::Result<Command> command = Read<Command>(CommandTree("set_route", Map({{"commands", steps}})));
  ASSERT_FALSE(command);
  // From right to left the text shows the way out: the step's own reader, its index, then the
  // route's record and key.
  EXPECT_EQ(command.error().Message(),
            "CommandArgsSetRoute.commands: index 1: data: CommandArgsPlaySE.DecodeMsgpack: invalid argument: \"x\"");
}

// Each route step's arguments are read again from bytes of their own, so
// the depth limit must hold across those reads too.
TEST(SetRouteArgsTest, DeeplyNestedRoutesFailInsteadOfOverflowing) {
  // The innermost step has no arguments. Each round wraps it in three containers, a commands
  // array, an args map and a command map, so 2000 rounds put 6000 containers around it.
  Value tree = Map({{"name", Str("save")}});
  // Moved in level by level: an initializer list would copy the whole tree
  // at every level.
  for (int i = 0; i < 2000; ++i) {
    Value::Array commands;
    commands.push_back(std::move(tree));
    Value::Map args;
    args.emplace_back("commands", std::move(commands));
    Value::Map command;
    command.emplace_back("name", Str("set_route"));
    command.emplace_back("args", std::move(args));
    // tree was moved from at the top of the round; this assignment gives it a value again for the
    // next one.
    tree = std::move(command);
  }
  base::Result<Command> command = Read<Command>(tree);
  ASSERT_FALSE(command);
  // The limit itself is not pinned, only the wording before it. The output is cut to 300
  // characters because the text may grow with the levels it passes through.
  EXPECT_NE(command.error().Message().find("nested deeper than"), std::string::npos)
      << command.error().Message().substr(0, 300);
}

}  // namespace
}  // namespace data::testing
