/*
 * Tests that the erase, tween and text-change argument records survive reading and writing, and
 * that bad input is reported by record and key. Most cases hand a command name and a field map to
 * CheckCommandRoundTrip and then inspect the typed record it returns. The field values are picked
 * to differ from the member defaults or from each other where a mix-up would otherwise go
 * unnoticed. The last two tests read records or whole commands directly, to cover absent keys, the
 * text form of a UUID and the wording of errors.
 */
#include "internal/data/tween_args.h"

#include <gtest/gtest.h>

#include <string>

#include "internal/data/args_test_util.h"

namespace data::testing {
namespace {

// Builds the field map for either erase command. The value type is fixed to "variable" because the
// member defaults to constant: a check for variable then proves that the key was read.
Value Erase(Value id, std::string select) {
  return Map({{"id", std::move(id)}, {"idValueType", Str("variable")}, {"selectType", Str(std::move(select))}});
}

TEST(EraseArgsTest, IdIsKeptAsReadAndWrittenBack) {
  // The id is a list here, which an integer member could not hold; this is why ID is a generic
  // Value.
  const auto multi = CheckCommandRoundTrip<CommandArgsErasePicture>("erase_picture",
                                                                    Erase(Array({Int(3), Int(7)}), "multi"));
  EXPECT_EQ(multi.ID, Array({Int(3), Int(7)}));
  EXPECT_EQ(multi.IDValueType, ValueTypeVariable);
  EXPECT_EQ(multi.SelectType, "multi");

  // Any number width stays as it came.
  const auto single =
      CheckCommandRoundTrip<CommandArgsEraseAnimation>("erase_animation", Erase(uint16_t{300}, "single"));
  // 300 does not fit in one byte, so it comes as a 16-bit number and must still compare equal to
  // one afterwards.
  EXPECT_EQ(single.ID, Value(uint16_t{300}));
  // 2 would fit in a single byte. Passing it as int64_t shows that the width of the input is kept
  // and not shrunk to the shortest form.
  const auto wide = CheckCommandRoundTrip<CommandArgsEraseAnimation>("erase_animation", Erase(int64_t{2}, "single"));
  EXPECT_EQ(wide.ID, Value(int64_t{2}));
  // With "all" the id carries no number, and nil has to stay nil instead of turning into a zero.
  const auto all = CheckCommandRoundTrip<CommandArgsErasePicture>("erase_picture", Erase(testing::Nil(), "all"));
  EXPECT_TRUE(all.ID.IsNil());
}

// Both erase records have the same fields, so only the command name can decide which type is
// built. As gives a null pointer for the type that was not built, even though its layout matches.
TEST(EraseArgsTest, PictureAndAnimationAreDistinctRecords) {
  base::Result<Command> command = Read<Command>(CommandTree("erase_animation", Erase(Int(1), "single")));
  // This has to be an ASSERT, as the lines below dereference the result.
  ASSERT_TRUE(command) << command.error().Message();
  EXPECT_NE(command->Args->As<CommandArgsEraseAnimation>(), nullptr);
  EXPECT_EQ(command->Args->As<CommandArgsErasePicture>(), nullptr);
}

TEST(TweenArgsTest, PictureRecordsRoundTrip) {
  // The negative x shows that offsets keep their sign, and "local_variable" sets posValueType to
  // something other than its default while idValueType stays constant, so the two cannot be
  // confused.
  const auto move = CheckCommandRoundTrip<CommandArgsMovePicture>(
      "move_picture", Map({{"id", Int(3)},
                           {"idValueType", Str("constant")},
                           {"x", Int(-300)},
                           {"y", Int(20)},
                           {"movePosType", Str("relative")},
                           {"posValueType", Str("local_variable")},
                           {"time", Int(45)},
                           {"wait", true},
                           {"tweenType", Str("easeOut")}}));
  EXPECT_EQ(move.X, -300);
  EXPECT_EQ(move.MovePosType, "relative");
  EXPECT_EQ(move.PosValueType, ValueTypeLocalVariable);

  // The factors differ, 200 and 50, so a table that swapped scaleX and scaleY would fail the
  // ScaleX check.
  const auto scale = CheckCommandRoundTrip<CommandArgsScalePicture>(
      "scale_picture", Map({{"id", Int(3)},
                            {"idValueType", Str("arg_variable")},
                            {"scaleX", Int(200)},
                            {"scaleY", Int(50)},
                            {"scaleValueType", Str("variable")},
                            {"time", Int(10)},
                            {"wait", false},
                            {"tweenType", Str("easeIn")}}));
  EXPECT_EQ(scale.ScaleX, 200);
  EXPECT_EQ(scale.ScaleValueType, ValueTypeVariable);

  // An angle of -720 is two full turns backwards. It must be kept as it is, not reduced to the
  // range of one turn, where it would become 0.
  const auto rotate = CheckCommandRoundTrip<CommandArgsRotatePicture>(
      "rotate_picture", Map({{"id", Int(3)},
                             {"idValueType", Str("constant")},
                             {"angle", Int(-720)},
                             {"angleValueType", Str("variable")},
                             {"time", Int(60)},
                             {"wait", true},
                             {"tweenType", Str("linear")}}));
  EXPECT_EQ(rotate.Angle, -720);

  const auto fade = CheckCommandRoundTrip<CommandArgsFadePicture>(
      "fade_picture", Map({{"id", Int(3)},
                           {"idValueType", Str("local_variable")},
                           {"opacity", Int(0)},
                           {"opacityValueType", Str("constant")},
                           {"time", Int(30)},
                           {"wait", true},
                           {"tweenType", Str("")}}));
  // Opacity is 0 here, equal to the member's default, so the check looks at the id's value type,
  // which is not.
  EXPECT_EQ(fade.IDValueType, ValueTypeLocalVariable);

  // Only green is positive, at 128, and gray is at -255, so a channel stored in the wrong member
  // shows up. The negative value also shows that reading does not clamp channels to 0.
  const auto tint = CheckCommandRoundTrip<CommandArgsTintPicture>(
      "tint_picture", Map({{"id", Int(3)},
                           {"idValueType", Str("constant")},
                           {"red", Int(0)},
                           {"green", Int(128)},
                           {"blue", Int(0)},
                           {"gray", Int(-255)},
                           {"time", Int(1)},
                           {"wait", false},
                           {"tweenType", Str("linear")}}));
  EXPECT_EQ(tint.Gray, -255);
  EXPECT_EQ(tint.Green, 128);

  const auto text = CheckCommandRoundTrip<CommandArgsChangePictureText>(
      "change_picture_text",
      Map({{"id", Int(4)}, {"idValueType", Str("variable")}, {"text", easymsgpack::Bytes(16, 0xab)}}));
  // Sixteen bytes of 0xab are taken as the binary form. Each byte prints as the two digits "ab",
  // grouped 8-4-4-4-12 by the hyphens.
  EXPECT_EQ(text.TextID.String(), "abababab-abab-abab-abab-abababababab");
}

TEST(TweenArgsTest, AnimationRecordsRoundTrip) {
  // Unlike the picture map above, this one has no movePosType, because the animation record has no
  // such member.
  const auto move = CheckCommandRoundTrip<CommandArgsMoveAnimation>(
      "move_animation", Map({{"id", Int(1)},
                             {"idValueType", Str("constant")},
                             {"x", Int(10)},
                             {"y", Int(-10)},
                             {"posValueType", Str("variable")},
                             {"time", Int(5)},
                             {"wait", false},
                             {"tweenType", Str("easeOut")}}));
  EXPECT_EQ(move.Y, -10);
  // A time of 0 is accepted by the record and kept as read.
  const auto scale = CheckCommandRoundTrip<CommandArgsScaleAnimation>(
      "scale_animation", Map({{"id", Int(1)},
                              {"idValueType", Str("constant")},
                              {"scaleX", Int(100)},
                              {"scaleY", Int(300)},
                              {"scaleValueType", Str("constant")},
                              {"time", Int(0)},
                              {"wait", false},
                              {"tweenType", Str("")}}));
  EXPECT_EQ(scale.ScaleY, 300);
  const auto rotate = CheckCommandRoundTrip<CommandArgsRotateAnimation>(
      "rotate_animation", Map({{"id", Int(1)},
                               {"idValueType", Str("constant")},
                               {"angle", Int(-45)},
                               {"angleValueType", Str("constant")},
                               {"time", Int(8)},
                               {"wait", true},
                               {"tweenType", Str("easeInEaseOut")}}));
  EXPECT_EQ(rotate.Angle, -45);
  const auto fade = CheckCommandRoundTrip<CommandArgsFadeAnimation>(
      "fade_animation", Map({{"id", Int(1)},
                             {"idValueType", Str("constant")},
                             {"opacity", Int(64)},
                             {"opacityValueType", Str("variable")},
                             {"time", Int(8)},
                             {"wait", true},
                             {"tweenType", Str("linear")}}));
  EXPECT_EQ(fade.OpacityValueType, ValueTypeVariable);
  // Blue is -1, next to two channels at 255, so both the sign and the order of the channels are
  // tested.
  const auto tint = CheckCommandRoundTrip<CommandArgsTintAnimation>(
      "tint_animation", Map({{"id", Int(1)},
                             {"idValueType", Str("constant")},
                             {"red", Int(255)},
                             {"green", Int(255)},
                             {"blue", Int(-1)},
                             {"gray", Int(0)},
                             {"time", Int(12)},
                             {"wait", false},
                             {"tweenType", Str("easeIn")}}));
  EXPECT_EQ(tint.Blue, -1);
  // The speed is marked "arg_variable" while the id stays "constant", which keeps the two value
  // types apart.
  const auto speed = CheckCommandRoundTrip<CommandArgsChangeAnimationSpeed>(
      "change_animation_speed", Map({{"id", Int(1)},
                                     {"idValueType", Str("constant")},
                                     {"speed", Int(50)},
                                     {"speedValueType", Str("arg_variable")},
                                     {"time", Int(30)},
                                     {"wait", true},
                                     {"tweenType", Str("linear")}}));
  EXPECT_EQ(speed.SpeedValueType, ValueTypeArgVariable);
}

TEST(TweenArgsTest, MissingMovePosTypeIsEmptyAndTextAcceptsTheTextForm) {
  // Only x is given. Absent keys are not an error; their members keep the defaults from the
  // struct.
  base::Result<CommandArgsMovePicture> move = Read<CommandArgsMovePicture>(Map({{"x", Int(1)}}));
  ASSERT_TRUE(move) << move.error().Message();
  EXPECT_EQ(move->MovePosType, "");

  // The UUID comes as a 36-character string here, which DecodeMsgpack hands on to UnmarshalText.
  base::Result<CommandArgsChangePictureText> text =
      Read<CommandArgsChangePictureText>(Map({{"text", Str(kTextID)}}));
  ASSERT_TRUE(text) << text.error().Message();
  // String prints lower-case digits, so this comparison needs kTextID to be in lower case.
  EXPECT_EQ(text->TextID.String(), kTextID);
  // The form that was read is not remembered: a UUID read from text is written back as 16 binary
  // bytes.
  EXPECT_EQ(*Written(*text).Find("text"), Value(easymsgpack::Bytes(text->TextID.bytes().begin(),
                                                                   text->TextID.bytes().end())));
}

TEST(TweenArgsTest, WrongValuesFailWithTheRecordAndKey) {
  base::Result<Command> command =
      Read<Command>(CommandTree("fade_animation", Map({{"opacity", Str("half")}})));
  ASSERT_FALSE(command);
  // Only the prefix is compared, so the test does not depend on how the integer reader words its
  // complaint about "half".
  EXPECT_TRUE(command.error().Message().starts_with("CommandArgsFadeAnimation.opacity: "))
      << command.error().Message();
  base::Result<Command> text = Read<Command>(CommandTree("change_picture_text", Map({{"text", Str("short")}})));
  ASSERT_FALSE(text);
  // "short" has 5 characters, which matches none of the lengths 0, 16 and 36 that DecodeMsgpack
  // accepts. Its message follows the record name and key.
  EXPECT_EQ(text.error().Message(), "CommandArgsChangePictureText.text: data: binary length must be 36 or 16; got 5");
}

}  // namespace
}  // namespace data::testing
