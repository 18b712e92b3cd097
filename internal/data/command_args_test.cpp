// The generic argument records: value sources, the generic reading rule
// and the records that embed others.
#include <gtest/gtest.h>

#include <string>

#include "internal/data/command.h"
#include "internal/data/flow_args.h"
#include "internal/data/message_args.h"
#include "internal/data/msgpack_test_util.h"
#include "internal/data/switch_permanent_args.h"
#include "internal/data/value_types.h"

namespace data::testing {
namespace {

// Puts `args` into a whole command map under `name` and reads that, so a test covers the choice of
// record type by command name as well as the record's own fields. The record is returned as a
// copy, because the command that holds it ends here.
template <class Args>
base::Result<Args> ReadArgs(const char* name, Value args) {
  base::Result<Command> command = Read<Command>(Map({{"name", Str(name)}, {"args", std::move(args)}}));
  if (!command) return base::Fail(command.error());
  const Args* record = command->Args->As<Args>();
  // As gives null when the command holds another record type; this turns that into a failure that
  // the test can print.
  if (record == nullptr) return base::Fail("not the record of %s", name);
  return *record;
}

// Reading and writing are not mirror images: the empty name reads as constant, but constant is
// written by its full name. That is why each case lists `written` apart from `text`.
TEST(ValueTypeTest, NamesReadAndWrite) {
  const struct {
    const char* text;
    ValueType value;
    const char* written;
  } cases[] = {{"constant", ValueTypeConstant, "constant"},
               {"", ValueTypeConstant, "constant"},
               {"variable", ValueTypeVariable, "variable"},
               {"arg_variable", ValueTypeArgVariable, "arg_variable"},
               {"local_variable", ValueTypeLocalVariable, "local_variable"}};
  for (const auto& c : cases) {
    base::Result<ValueType> read = Read<ValueType>(Str(c.text));
    // ASSERT, because the next lines use the result's value.
    ASSERT_TRUE(read) << c.text;
    EXPECT_EQ(*read, c.value);
    EXPECT_EQ(Written(*read), Str(c.written));
  }
  // Names match by exact case, so a capital letter is enough to refuse one.
  base::Result<ValueType> capital = Read<ValueType>(Str("Variable"));
  ASSERT_FALSE(capital);
  EXPECT_EQ(capital.error().Message(), "data: unexpected value type name: \"Variable\"");
  // The cast makes a value that has no name. Writing it has to fail, and the message then shows
  // the number where the reading failure shows the quoted text.
  base::Result<std::string> written = easymsgpack::Marshal(static_cast<ValueType>(4));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().Message(), "data: unexpected value type name: 4");
}

// This enum has its own set of names: "table" is known here, while "variable", good for a
// ValueType, is refused below. The empty name again stands for constant.
TEST(FileValueTypeTest, NamesReadAndWrite) {
  const struct {
    const char* text;
    FileValueType value;
    const char* written;
  } cases[] = {{"constant", FileValueTypeConstant, "constant"},
               {"", FileValueTypeConstant, "constant"},
               {"table", FileValueTypeTable, "table"},
               {"arg_variable", FileValueTypeArgVariable, "arg_variable"}};
  for (const auto& c : cases) {
    base::Result<FileValueType> read = Read<FileValueType>(Str(c.text));
    ASSERT_TRUE(read) << c.text;
    EXPECT_EQ(*read, c.value);
    EXPECT_EQ(Written(*read), Str(c.written));
  }
  base::Result<FileValueType> unknown = Read<FileValueType>(Str("variable"));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().Message(), "data: unexpected FileValueType: \"variable\"");
  base::Result<std::string> written = easymsgpack::Marshal(static_cast<FileValueType>(3));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().Message(), "data: unexpected FileValueType: 3");
}

// The unknown key comes first and holds a map with an array inside. The whole nested value has to
// be passed over for `time` after it to be read.
TEST(GenericArgsTest, UnknownKeysAreSkippedAndNotWritten) {
  base::Result<CommandArgsWait> wait = ReadArgs<CommandArgsWait>(
      "wait", Map({{"foo", Map({{"deep", Array({Int(1)})}})}, {"time", Int(5)}, {"timeValueType", Str("")}}));
  ASSERT_TRUE(wait) << wait.error().Message();
  // The record equals one with only Time set, so the empty value type reads as the default.
  EXPECT_EQ(*wait, (CommandArgsWait{.Time = 5}));
  // `foo` is gone, and the value type that was read as empty is written out as "constant".
  EXPECT_EQ(Written(*wait), Map({{"time", Int(5)}, {"timeValueType", Str("constant")}}));
}

// The same number in four integer types must give the same field, signed or unsigned.
TEST(GenericArgsTest, IntegersOfAnyWidthButNoFloats) {
  for (const Value& time : {Value(uint8_t{200}), Value(int64_t{200}), Value(uint16_t{200}), Value(int16_t{200})}) {
    base::Result<CommandArgsWait> wait = ReadArgs<CommandArgsWait>("wait", Map({{"time", time}}));
    ASSERT_TRUE(wait) << wait.error().Message();
    EXPECT_EQ(wait->Time, 200);
  }
  // Nil is accepted for an integer field and gives 0.
  base::Result<CommandArgsWait> nil_time = ReadArgs<CommandArgsWait>("wait", Map({{"time", Nil()}}));
  ASSERT_TRUE(nil_time);
  EXPECT_EQ(nil_time->Time, 0);
  // A float is refused even when it holds a whole number.
  base::Result<CommandArgsWait> float_time = ReadArgs<CommandArgsWait>("wait", Map({{"time", 200.0}}));
  ASSERT_FALSE(float_time);
  // Offsets count from the start of the command, where its bytes start.
  EXPECT_EQ(float_time.error().Message(),
            "CommandArgsWait.time: msgpack: expected an integer, found float64 (0xcb) at offset 22");
  base::Result<CommandArgsMemo> map_text = ReadArgs<CommandArgsMemo>("memo", Map({{"content", Map({})}}));
  ASSERT_FALSE(map_text);
  // Counted as above, 17 bytes come before the key "content", which takes 8 with its header, so
  // the empty map stands at 25.
  EXPECT_EQ(map_text.error().Message(),
            "CommandArgsMemo.content: msgpack: expected a string, found fixmap (0x80) at offset 25");
}

// The list of conditions need not be as long as the list of choices: two choices with one
// condition read without failure, and no second condition is added.
TEST(GenericArgsTest, ShowChoicesConditionsMayBeShortOrMissing) {
  const Value visible = Map({{"type", Str("switch")}, {"id", Int(3)}, {"value", true}});
  base::Result<CommandArgsShowChoices> choices = ReadArgs<CommandArgsShowChoices>(
      "show_choices", Map({{"choices", Array({Str(std::string(16, 'a')), Nil()})},
                           {"conditions", Array({Map({{"visible", visible}, {"checked", Nil()}})})}}));
  ASSERT_TRUE(choices) << choices.error().Message();
  ASSERT_EQ(choices->ChoiceIDs.size(), 2u);
  // A nil in the list keeps its place as a nil ID, so later choices keep their index.
  EXPECT_TRUE(choices->ChoiceIDs[1].IsNil());
  ASSERT_EQ(choices->Conditions.size(), 1u);
  ASSERT_TRUE(choices->Conditions[0].Visible.has_value());
  EXPECT_EQ(choices->Conditions[0].Visible->ID, ConditionID(int64_t{3}));
  // A condition given as nil reads as no condition at all, unlike the `visible` one beside it.
  EXPECT_FALSE(choices->Conditions[0].Checked.has_value());
  // Null conditions are written as nil and read back null.
  const Value written = Written(*choices);
  EXPECT_EQ(*written.Find("conditions")->Get<Value::Array>()->at(0).Find("checked"), Nil());
  // Read directly as the record, without a command around it, because `written` is the args map
  // alone.
  base::Result<CommandArgsShowChoices> again = Read<CommandArgsShowChoices>(written);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *choices);

  // A missing `conditions` key is no failure and leaves the list empty.
  base::Result<CommandArgsShowChoices> none =
      ReadArgs<CommandArgsShowChoices>("show_choices", Map({{"choices", Array({})}}));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->Conditions.empty());
}

// A failure deep inside the args fails the read of the whole command, so ReadArgs returns before
// it looks for a record.
TEST(GenericArgsTest, AFailingConditionEndsTheCommand) {
  base::Result<CommandArgsIf> read = ReadArgs<CommandArgsIf>(
      "if", Map({{"conditions", Array({Map({{"type", Str("variable")}, {"id", Str("x")}, {"value", Int(1)}})})}}));
  ASSERT_FALSE(read);
  // The text grows from the outside in: record and field, then the index in the array, then the
  // condition's own complaint with the ID it got.
  EXPECT_EQ(read.error().Message(),
            "CommandArgsIf.conditions: index 0: data: Condition.DecodeMsgpack: Variable ID must be an integer; got x");
}

// An ID of 4096 is kept as it is, and the `internal` key does not make the read fail. The record
// equals one built from ID and Value alone.
TEST(GenericArgsTest, SetSwitchTakesReservedIdsWithoutComplaint) {
  base::Result<CommandArgsSetSwitch> set =
      ReadArgs<CommandArgsSetSwitch>("set_switch", Map({{"id", Int(4096)}, {"internal", false}, {"value", true}}));
  ASSERT_TRUE(set) << set.error().Message();
  EXPECT_EQ(*set, (CommandArgsSetSwitch{.ID = 4096, .Value = true}));
}

TEST(GenericArgsTest, WrittenInTheOrderOfTheFields) {
  // PageIndexValueType and the args list are left at their defaults here, to show below that they
  // are still written.
  const CommandArgsCallEvent call{.EventID = 1,
                                  .PageIndex = 2,
                                  .EventIDValueType = ValueTypeVariable,
                                  .Returns = {{.IDType = "none", .ID = 0}},
                                  .CallType = "nonblocking_new"};
  // All seven keys appear. The defaults come out as "constant" and as an empty array rather than
  // being left out, so a new field in the record needs its key added here.
  EXPECT_EQ(Written(call), Map({{"eventId", Int(1)},
                                {"pageIndex", Int(2)},
                                {"eventIdValueType", Str("variable")},
                                {"pageIndexValueType", Str("constant")},
                                {"args", Array({})},
                                {"returns", Array({Map({{"idType", Str("none")}, {"id", Int(0)}})})},
                                {"callType", Str("nonblocking_new")}}));
}

}  // namespace
}  // namespace data::testing
