// What the staging records of the argument readers keep: a text id is
// checked at its key, before later keys are looked at; held values are
// typed after the last key, after the reader's and the unknown-key checks;
// value types are read by their own codec, nil included; defaults of absent
// keys and the records read from nil.
#include "internal/data/args_reading.h"

#include <gtest/gtest.h>

#include <string>

#include "internal/data/args_test_util.h"
#include "internal/data/call_event_arg.h"
#include "internal/data/condition.h"
#include "internal/data/picture_animation_args.h"
#include "internal/data/set_variable_args.h"
#include "internal/data/sound_share_character_args.h"

namespace data::testing {
namespace {

// A second well-formed id, unlike kTextID, so that a test can tell which of two keys filled the
// field.
constexpr char kOtherTextID[] = "00000000-1111-2222-3333-444444444444";

// Where an input breaks two rules, the expected text shows which check runs first. A text id is
// checked as its key is met, so it fails ahead of whatever follows it. A held value is typed only
// after the last key, so an unknown key or a wrong form further on is reported in its place.
TEST(ArgsReadingTest, TheOrderOfTheChecks) {
  const auto se = &ReadFailure<CommandArgsPlaySE>;
  const auto share = &ReadFailure<CommandArgsShare>;
  const auto text_picture = &ReadFailure<CommandArgsShowTextPicture>;
  const auto set_variable = &ReadFailure<CommandArgsSetVariable>;
  const auto call_arg = &ReadFailure<CallEventArg>;
  const auto condition = &ReadFailure<Condition>;
  // The offsets follow from the bytes. In {"text": 3} the map header takes one byte and the key
  // five, so the number stands at offset 6. In {"name": 5, "volume": 0.5} the 5 is that byte at 6,
  // the key "volume" takes the seven bytes from 7 on, and the float stands at 14. The first case
  // ends with "..." and so leaves the wording of the UUID failure open.
  ExpectFailures({
      {"a bad text id before an unknown key", share, Map({{"text", Str("x")}, {"extra", Int(1)}}),
       "data: CommandArgsShare.DecodeMsgpack invalid UUID: ..."},
      {"a bad text id is not mended by a good one after it", share,
       Map({{"text", Str("")}, {"textID", Str(kTextID)}}),
       "data: CommandArgsShare.DecodeMsgpack invalid UUID: data: invalid UUID length: 0"},
      {"a bad text id before a value of the wrong form", share, Map({{"textID", Str("")}, {"imageValueType", Int(1)}}),
       "data: CommandArgsShare.DecodeMsgpack invalid UUID: data: invalid UUID length: 0"},
      {"an unknown key before a bad text id", text_picture, Map({{"image", Str("a")}, {"text", Str("")}}),
       "data: CommandArgsShowTextPicture.DecodeMsgpack: invalid argument: \"image\""},
      {"a text id that is no text", text_picture, Map({{"text", Int(3)}}),
       "data: CommandArgsShowTextPicture.DecodeMsgpack failed: msgpack: expected a string, found positive fixint "
       "(0x03) at offset 6"},
      {"a held name that cannot be typed, then an unknown key", se, Map({{"name", Int(5)}, {"extra", Int(1)}}),
       "data: CommandArgsPlaySE.DecodeMsgpack: invalid argument: \"extra\""},
      {"a held name that cannot be typed, then a value of the wrong form", se,
       Map({{"name", Int(5)}, {"volume", 0.5}}),
       "data: CommandArgsPlaySE.DecodeMsgpack failed: msgpack: expected an integer, found float64 (0xcb) at offset "
       "14"},
      {"a nil value type is read by the type's names", set_variable,
       Map({{"valueType", Nil()}, {"value", Int(1)}}),
       "data: CommandArgsSetVariable.DecodeMsgpack failed: data: unexpected SetVariableValueType: \"\""},
      {"a nil condition type too", condition, Map({{"type", Nil()}}),
       "data: Condition.DecodeMsgpack failed: data: unexpected condition name: \"\""},
      {"an unknown key after a value that cannot be typed", call_arg,
       Map({{"argType", Str("number")}, {"value", Str("x")}, {"argID", Int(1)}}),
       "data: CallEventArg.DecodeMsgpack: invalid argument: \"argID\""},
      {"not a map", call_arg, Array({}),
       "data: CallEventArg.DecodeMsgpack failed: msgpack: expected a map, found fixarray (0x90) at offset 0"},
  });
}

// Both keys fill the one member TextID. Reading them in either order shows that position decides,
// not the key's name.
TEST(ArgsReadingTest, TextIDsTheLastKeyWins) {
  base::Result<CommandArgsShare> share = Read<CommandArgsShare>(Map({{"textID", Str(kTextID)}, {"text", Str(kOtherTextID)}}));
  ASSERT_TRUE(share) << share.error().Message();
  EXPECT_EQ(share->TextID.String(), kOtherTextID);
  share = Read<CommandArgsShare>(Map({{"text", Str(kOtherTextID)}, {"textID", Str(kTextID)}}));
  ASSERT_TRUE(share) << share.error().Message();
  EXPECT_EQ(share->TextID.String(), kTextID);
}

// A skipped value must be consumed whole, nested containers included, or the next key would be
// read from the middle of it.
TEST(ArgsReadingTest, KeysOfOlderEditorsArePassedOverWhateverTheyHold) {
  base::Result<CommandArgsShowPicture> args = Read<CommandArgsShowPicture>(
      Map({{"text", Map({{"a", Array({Int(1), Nil()})}})}, {"sourceType", Int(7)}, {"x", Int(4)}}));
  ASSERT_TRUE(args) << args.error().Message();
  // x comes last, so a 4 here means the reader stood at the right byte after the nested map and
  // the integer.
  EXPECT_EQ(args->X, 4);
  // The input has no such key, so this is the reader's default.
  EXPECT_EQ(args->RenderMode, "regular");
}

TEST(ArgsReadingTest, DefaultsOfAbsentKeysAndRecordsFromNil) {
  // An empty map still goes through the reader, which supplies the defaults of absent keys; nil
  // below does not.
  base::Result<CommandArgsPlayBGM> empty = Read<CommandArgsPlayBGM>(Map({}));
  ASSERT_TRUE(empty) << empty.error().Message();
  EXPECT_EQ(empty->PlayType, "start");
  EXPECT_EQ(empty->Name, FileValue());

  // A record read from nil is the empty record, without the defaults of its
  // reader: its play type stays empty and is written back so.
  base::Result<CommandArgsPlayBGM> nil = Read<CommandArgsPlayBGM>(Nil());
  ASSERT_TRUE(nil) << nil.error().Message();
  EXPECT_EQ(nil->PlayType, "");
  // The order of the keys is compared too. The unset name goes out as nil, while its value type is
  // written as "constant" though nothing was read for it.
  EXPECT_EQ(*Written(*nil).Get<Value::Map>(),
            (Value::Map{{"nameValueType", Str("constant")},
                        {"volume", Int(0)},
                        {"fadeTime", Int(0)},
                        {"name", Nil()},
                        {"playType", Str("")}}));
}

}  // namespace
}  // namespace data::testing
