/*
 * Checks three codecs through small value trees: the arguments of set_variable, the names of the
 * system variables and the arguments passed to a called event. The two argument codecs get the
 * same treatment: a table of inputs is read, read again with its keys reversed, written, and read
 * back, and a second table pairs broken inputs with their error messages. Two helpers build a
 * complete valid tree in which only the type and the value vary, so a failing case points at one
 * of those two. The writer's exact output is compared apart from the round trips, which alone
 * would not notice a mistake made alike in both directions.
 */
#include "internal/data/set_variable_args.h"

#include <gtest/gtest.h>

#include <string>

#include "internal/data/args_test_util.h"
#include "internal/data/call_event_arg.h"

namespace data::testing {
namespace {

// Gives all six keys in the order the writer uses, so "valueType" comes before "value" here and
// after it once the tree is reversed. The failure cases change or add single keys with With.
Value SetVariableTree(const char* value_type, Value value) {
  return Map({{"id", Int(1)},
              {"idType", Str("")},
              {"op", Str("=")},
              {"valueType", Str(value_type)},
              {"value", std::move(value)},
              {"internal", false}});
}

// Takes every source by name through read, reversed read, write and second read. A new source
// belongs in this table.
TEST(SetVariableTest, ValueTakesTheFormOfItsSource) {
  // Some rows are there for an edge: 7.9 is cut to 7, 1 << 40 shows that the number is not
  // narrowed to 32 bits, nil for random gives the default record, and an empty "idValueType" reads
  // as constant.
  const struct {
    const char* type;
    Value value;
    SetVariableValue want;
  } cases[] = {
      {"constant", Int(7), int64_t{7}},
      {"constant", 7.9, int64_t{7}},
      {"constant", static_cast<int64_t>(1) << 40, int64_t{1} << 40},
      {"variable", Int(2), int64_t{2}},
      {"variable_ref", Int(3), int64_t{3}},
      {"arg_variable", Int(4), int64_t{4}},
      {"local_variable", Int(5), int64_t{5}},
      {"variable_local_ref", Int(6), int64_t{6}},
      {"switch", Int(7), int64_t{7}},
      {"switch_ref", Int(8), int64_t{8}},
      {"switch_local_ref", Int(9), int64_t{9}},
      {"random", Map({{"begin", Int(1)}, {"end", Int(6)}}), SetVariableValueRandom{.Begin = 1, .End = 6}},
      {"random", Nil(), SetVariableValueRandom{}},
      {"variable_random", Map({{"begin", Int(3)}, {"end", Int(4)}}),
       SetVariableValueVariableRandom{.Begin = 3, .End = 4}},
      {"animation", Map({{"type", Str("play_state")}, {"idValueType", Str("variable")}, {"id", Int(2)}}),
       SetVariableAnimationArgs{.Type = "play_state", .IDValueType = ValueTypeVariable, .ID = 2}},
      {"picture", Map({{"attr", Str("orig_width")}, {"idValueType", Str("")}, {"id", Int(5)}}),
       SetVariablePictureArgs{.Attr = "orig_width", .ID = 5}},
      {"character",
       Map({{"type", Str("room_x")}, {"eventId", Int(0)}, {"eventIdValueType", Str("local_variable")}}),
       SetVariableCharacterArgs{.Type = "room_x", .EventIDValueType = ValueTypeLocalVariable}},
      {"item_group", Map({{"type", Str("owned")}, {"group", Int(2)}}),
       SetVariableItemGroupArgs{.Type = "owned", .Group = 2}},
      {"tile_tag", Map({{"valueType", Str("variable")}, {"x", Int(3)}, {"y", Int(4)}}),
       SetVariableTileTag{.ValueType = ValueTypeVariable, .X = 3, .Y = 4}},
      {"key_state", Map({{"state", Str("pressed")}, {"type", Str("action")}}),
       SetVariableKeyStateArgs{.State = "pressed", .Type = "action"}},
      {"touch_state", Map({{"state", Str("released")}}), SetVariableTouchStateArgs{.State = "released"}},
      {"system", Str("room_id"), SystemVariableRoomID},
      {"system", Str("screen_topleft_y"), SystemScreenTopLeftY},
      {"table", Map({{"type", Str("constant")}, {"name", Str("t")}, {"id", Int(1)}, {"attr", Str("a")}}),
       TableValueArgs{.Name = "t", .ID = 1, .Attr = "a"}},
      {"animation_event", Map({{"id", Int(2)}, {"key", Str("hit")}}), SetVariableAnimationEvent{.ID = 2, .Key = "hit"}},
  };
  for (const auto& c : cases) {
    const Value tree = SetVariableTree(c.type, c.value);
    base::Result<CommandArgsSetVariable> read = Read<CommandArgsSetVariable>(tree);
    ASSERT_TRUE(read) << c.type << ": " << read.error().Message();
    // Comparing variants also compares which alternative is held, so a right number in the wrong
    // form would fail.
    EXPECT_EQ(read->Value, c.want) << c.type;
    // The keys in reverse order read alike.
    base::Result<CommandArgsSetVariable> reversed = Read<CommandArgsSetVariable>(testing::Reversed(tree));
    ASSERT_TRUE(reversed) << c.type;
    // With "value" arriving before "valueType", this passes only if the reader holds the value
    // back until the type is known.
    EXPECT_EQ(*reversed, *read) << c.type;
    // Written with the six keys in order, and read back the same.
    const Value written = Written(*read);
    // An exact comparison of the order, not just of the set of keys.
    EXPECT_EQ(testing::Keys(written),
              (std::vector<std::string>{"id", "idType", "op", "valueType", "value", "internal"}));
    // The written tree can differ from the input: random given as nil comes back as a full map of
    // defaults. That is why the decoded records are compared and not the trees.
    base::Result<CommandArgsSetVariable> again = Read<CommandArgsSetVariable>(written);
    ASSERT_TRUE(again) << c.type << ": " << again.error().Message();
    EXPECT_EQ(*again, *read) << c.type;
  }
}

// One args object is changed step by step, so each check depends on the settings left by the steps
// before it.
TEST(SetVariableTest, WriterForms) {
  CommandArgsSetVariable args{.ID = 300, .IDType = "ref", .Op = "sqrt", .ValueType = SetVariableValueTypeItemGroup,
                              .Value = SetVariableItemGroupArgs{.Type = "total", .Group = 3}, .Internal = true};
  EXPECT_EQ(Written(args), Map({{"id", Int(300)},
                                {"idType", Str("ref")},
                                {"op", Str("sqrt")},
                                {"valueType", Str("item_group")},
                                {"value", Map({{"type", Str("total")}, {"group", Int(3)}})},
                                {"internal", true}}));
  // A source without its record writes nil.
  args.Value = int64_t{4};
  // ValueType is still item_group while Value now holds an integer; the mismatch is written as nil
  // and does not fail.
  EXPECT_EQ(*Written(args).Find("value"), Nil());
  args.ValueType = SetVariableValueTypeSystem;
  args.Value = SystemVariableTouching;
  EXPECT_EQ(*Written(args).Find("value"), Str("touching"));
  args.ValueType = SetVariableValueTypeSwitchRef;
  args.Value = int64_t{-2};
  // A negative number passes unchanged, as the codec does not check the range of ids.
  EXPECT_EQ(*Written(args).Find("value"), Int(-2));

  // 15 is the number the enum leaves out between item_group at 14 and tile_tag at 16.
  args.ValueType = static_cast<SetVariableValueType>(15);
  // Marshals directly, because the error itself is what the next lines look at.
  base::Result<std::string> written = easymsgpack::Marshal(args);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().Message(), "data: CommandArgsSetVariable.EncodeMsgpack: invalid type: 15");
}

TEST(SetVariableTest, Failures) {
  // Lacks both keys on purpose: the type falls back to constant and the value stays nil, so the
  // error is the one for a constant.
  const Value no_type = Map({{"id", Int(1)}});
  // The messages show where reading stopped. "failed:" marks a field that could not be decoded,
  // and "must be an integer" comes from typing the value after the last key. Offsets in record
  // errors count within the value alone: in {"begin": "x"} the map header takes byte 0 and the key
  // bytes 1 to 6, so the bad text is at 7. The id is stricter than the value: 1.5 is refused for
  // it, whereas a float is accepted as a constant.
  const struct {
    const char* what;
    Value tree;
    std::string error;
  } cases[] = {
      {"unknown key", With(SetVariableTree("constant", Int(1)), "extra", Int(1)),
       "data: CommandArgsSetVariable.DecodeMsgpack: invalid argument: \"extra\""},
      {"empty value type", SetVariableTree("", Int(1)),
       "data: CommandArgsSetVariable.DecodeMsgpack failed: data: unexpected SetVariableValueType: \"\""},
      {"unknown value type", SetVariableTree("Constant", Int(1)),
       "data: CommandArgsSetVariable.DecodeMsgpack failed: data: unexpected SetVariableValueType: \"Constant\""},
      {"id not an integer", With(SetVariableTree("constant", Int(1)), "id", 1.5),
       "data: CommandArgsSetVariable.DecodeMsgpack failed: msgpack: expected an integer, found float64 (0xcb) at "
       "offset 4"},
      {"constant", SetVariableTree("constant", Str("7")),
       "data: CommandArgsSetVariable.DecodeMsgpack: constant value must be an integer; got 7"},
      {"missing value type and value", no_type,
       "data: CommandArgsSetVariable.DecodeMsgpack: constant value must be an integer; got <nil>"},
      {"variable", SetVariableTree("variable", true),
       "data: CommandArgsSetVariable.DecodeMsgpack: variable value must be an integer; got true"},
      {"variable_ref", SetVariableTree("variable_ref", Str("a")),
       "data: CommandArgsSetVariable.DecodeMsgpack: variable value must be an integer; got a"},
      {"switch", SetVariableTree("switch", Nil()),
       "data: CommandArgsSetVariable.DecodeMsgpack: variable value must be an integer; got <nil>"},
      {"switch_ref", SetVariableTree("switch_ref", Str("b")),
       "data: CommandArgsSetVariable.DecodeMsgpack: variable value must be an integer; got b"},
      {"arg_variable", SetVariableTree("arg_variable", Str("c")),
       "data: CommandArgsSetVariable.DecodeMsgpack: argvariable value must be an integer; got c"},
      {"local_variable", SetVariableTree("local_variable", Str("d")),
       "data: CommandArgsSetVariable.DecodeMsgpack: localvariable value must be an integer; got d"},
      {"variable_local_ref", SetVariableTree("variable_local_ref", Str("e")),
       "data: CommandArgsSetVariable.DecodeMsgpack: localvariable value must be an integer; got e"},
      {"switch_local_ref", SetVariableTree("switch_local_ref", Str("f")),
       "data: CommandArgsSetVariable.DecodeMsgpack: SetVariableValueTypeSwitchLocalRef: localvariable value must "
       "be an integer; got f"},
      {"system name", SetVariableTree("system", Str("roomid")), "data: unexpected system variable name: \"roomid\""},
      {"system missing", SetVariableTree("system", Nil()), "data: unexpected system variable name: \"\""},
      {"record of the wrong kind", SetVariableTree("random", Int(3)),
       "SetVariableValueRandom: msgpack: expected a map, found positive fixint (0x03) at offset 0"},
      {"record field", SetVariableTree("random", Map({{"begin", Str("x")}})),
       "SetVariableValueRandom.begin: msgpack: expected an integer, found fixstr (0xa1) at offset 7"},
  };
  ExpectReadErrors<CommandArgsSetVariable>(cases);
}

// Tries the numbers 0 to 35, which is 36 in all; the four listed below have no name, which leaves
// 32.
TEST(SystemVariableTest, NamesAndGaps) {
  int names = 0;
  for (int number = 0; number <= 35; ++number) {
    const auto variable = static_cast<SystemVariableType>(number);
    base::Result<std::string> written = easymsgpack::Marshal(variable);
    // Writing a number without a name must fail and not produce an empty or numeric text.
    if (number == 1 || number == 12 || number == 15 || number == 17) {
      ASSERT_FALSE(written) << number;
      EXPECT_EQ(written.error().Message(), "data: unexpected system variable: " + std::to_string(number));
      continue;
    }
    ASSERT_TRUE(written) << number;
    ++names;
    // Zero at the start, so for the other numbers the comparison below shows that the reader
    // really set it.
    SystemVariableType again{};
    ASSERT_TRUE(easymsgpack::Unmarshal(*written, again)) << number;
    EXPECT_EQ(again, variable);
  }
  EXPECT_EQ(names, 32);
  // Fixed texts for two variables, because the round trip above would still pass if a name were
  // misspelled in the table used for both directions.
  EXPECT_EQ(Written(SystemVariableHintCount), Str("active_hint_count"));
  EXPECT_EQ(Written(SystemCurrentInputDevicePointing), Str("current_input_device_pointing"));
}

// Here "value" comes before "argType", so the plain order already needs the value to be held back;
// the reversed tree tests the easier order. The "argId" of 2 is checked by the caller.
Value ArgTree(const char* arg_type, Value value) {
  return Map({{"valueType", Str("constant")}, {"value", std::move(value)}, {"argType", Str(arg_type)}, {"argId", Int(2)}});
}

TEST(CallEventArgTest, ValueTakesTheFormOfItsType) {
  // The bytes run in the order of the text's hex digits: 0x12, 0x34 opens it as "1234", and the
  // last eight bytes, 1 to 8, give "0102-030405060708".
  const UUID id(UUID::Bytes{0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 1, 2, 3, 4, 5, 6, 7, 8});
  // A float is cut to its whole part as in set_variable, 2.7 giving 2. The localized_string row
  // has capital hex digits to show that the reader accepts them.
  const struct {
    const char* type;
    Value value;
    std::variant<int64_t, std::string, UUID> want;
  } cases[] = {
      {"number", Int(-5), int64_t{-5}},
      {"number", 2.7, int64_t{2}},
      {"string", Str("abc"), std::string("abc")},
      {"localized_string", Str("12345678-9ABC-DEF0-0102-030405060708"), id},
  };
  for (const auto& c : cases) {
    const Value tree = ArgTree(c.type, c.value);
    base::Result<CallEventArg> read = Read<CallEventArg>(tree);
    ASSERT_TRUE(read) << c.type << ": " << read.error().Message();
    // The type decides the alternative: a string and a localized_string both arrive as text, but
    // only the second becomes a UUID.
    EXPECT_EQ(read->Value, c.want) << c.type;
    EXPECT_EQ(read->ArgID, 2);
    base::Result<CallEventArg> reversed = Read<CallEventArg>(testing::Reversed(tree));
    ASSERT_TRUE(reversed);
    EXPECT_EQ(*reversed, *read);
    base::Result<CallEventArg> again = Read<CallEventArg>(Written(*read));
    ASSERT_TRUE(again) << c.type;
    EXPECT_EQ(*again, *read) << c.type;
  }
  // The text id is written in its 36-character form.
  CallEventArg localized{.Value = id, .ArgType = "localized_string", .ArgID = 1};
  // The digits come out in lower case whatever case was read; 32 digits and 4 hyphens make the 36
  // characters.
  EXPECT_EQ(Written(localized), Map({{"valueType", Str("constant")},
                                     {"value", Str("12345678-9abc-def0-0102-030405060708")},
                                     {"argType", Str("localized_string")},
                                     {"argId", Int(1)}}));
}

TEST(CallEventArgTest, Failures) {
  // The first row differs from the real key "argId" only in case, so keys must match exactly. The
  // text "1" is refused for a number and not converted, and a missing value is reported as <nil>.
  // In the UUID row the length is what fails: "not-a-uuid" has 10 characters. In the last row
  // "table" names a source of set_variable but is no value type for an argument.
  const struct {
    const char* what;
    Value tree;
    std::string error;
  } cases[] = {
      {"unknown key", With(ArgTree("number", Int(1)), "argID", Int(1)),
       "data: CallEventArg.DecodeMsgpack: invalid argument: \"argID\""},
      {"number", ArgTree("number", Str("1")), "data: CallEventArg.DecodeMsgpack invalid value: 1"},
      {"missing number", Map({{"argType", Str("number")}}), "data: CallEventArg.DecodeMsgpack invalid value: <nil>"},
      {"uuid", ArgTree("localized_string", Str("not-a-uuid")),
       "data: CallEventArg.DecodeMsgpack invalid UUID: data: invalid UUID length: 10"},
      {"string not a text", ArgTree("string", Int(3)),
       "data: CallEventArg.DecodeMsgpack: string value must be a string; got 3"},
      {"localized not a text", ArgTree("localized_string", Nil()),
       "data: CallEventArg.DecodeMsgpack: localized_string value must be a string; got <nil>"},
      {"arg type", ArgTree("bool", true), "data: CallEventArg.DecodeMsgpack: invalid argType: bool"},
      {"value type", With(ArgTree("number", Int(1)), "valueType", Str("table")),
       "data: CallEventArg.DecodeMsgpack failed: data: unexpected value type name: \"table\""},
  };
  ExpectReadErrors<CallEventArg>(cases);
}

}  // namespace
}  // namespace data::testing
