/*
 * Builds msgpack trees by hand, reads them as Condition records and checks the typed result, the
 * bytes' way back and the error texts. ConditionTree gives a complete record and With puts another
 * value under one key, so a case differs from a good record only in the part under test. Most
 * tests go from tree to record and then through Written to a tree again, which covers the reader
 * and the writer together. Reversed turns the key order round, to reach the reader with the type
 * arriving after the id and value that depend on it.
 */
#include "internal/data/condition.h"

#include <gtest/gtest.h>

#include <string>

#include "internal/data/args_test_util.h"

namespace data::testing {
namespace {

// The keys stand in the order in which the writer gives them, type first and value last.
// WrittenFormsReadAsInAnyKeyOrder depends on this order to look like written data, so keep it when
// changing the helper.
Value ConditionTree(const char* type, Value id, Value value) {
  return Map({{"type", Str(type)}, {"id", std::move(id)}, {"comp", Str("==")}, {"valueType", Str("constant")},
              {"value", std::move(value)}});
}

// Covers every condition type at least once, with the number rows also varying the wire type of
// the id or the value.
TEST(ConditionTest, IdentifierAndValueAreTypedByType) {
  const Value key = Map({{"type", Str("action")}, {"state", Str("pressed")}});
  // Integers are accepted from any numeric wire type and end as int64_t: an int8_t 5, a uint64_t 7
  // and a float 2.0 read as 5, 7 and 2. Fractions are cut toward zero, so 3.9 gives 3 and -3.9
  // gives -3, not -4. The id of a special condition is kept untyped, which is why an array and nil
  // both come back as they went in.
  const struct {
    const char* type;
    Value id;
    Value value;
    // Held as the record's own variant types, so that a comparison checks which alternative was
    // chosen as well as what it holds.
    ConditionID want_id;
    ConditionValue want_value;
  } cases[] = {
      {"switch", static_cast<int8_t>(5), true, int64_t{5}, true},
      {"self_switch", Int(3), false, int64_t{3}, false},
      {"variable", Int(300), 3.9, int64_t{300}, int64_t{3}},
      {"variable", static_cast<uint64_t>(7), -3.9, int64_t{7}, int64_t{-3}},
      {"arg_variable", Int(1), Int(-70000), int64_t{1}, int64_t{-70000}},
      {"local_variable", 2.0f, Int(4), int64_t{2}, int64_t{4}},
      {"system_variable", Str("room_id"), Int(12), SystemVariableRoomID, int64_t{12}},
      {"common_event", Int(8), Int(1), int64_t{8}, int64_t{1}},
      {"item", Int(4), Str("not_own"), int64_t{4}, std::string("not_own")},
      {"touch_state", Str("released"), true, std::string("released"), true},
      {"key_state", key, true, ConditionKeyStateValue{"action", "pressed"}, true},
      {"special", Array({Int(1), Str("x")}), Str("demo"), Value(Array({Int(1), Str("x")})), std::string("demo")},
      {"special", Nil(), Str(""), Value(), std::string("")},
  };
  for (const auto& c : cases) {
    // The id and value are copied into the tree, since the rows are const and want_id is still
    // compared afterwards.
    base::Result<Condition> read = Read<Condition>(ConditionTree(c.type, c.id, c.value));
    // The streamed error() is evaluated only when the assertion fails, so it is not called on a
    // successful read. A failure here also ends the whole test, and the later rows do not run.
    ASSERT_TRUE(read) << c.type << ": " << read.error().Message();
    EXPECT_EQ(read->ID, c.want_id) << c.type;
    EXPECT_EQ(read->Value, c.want_value) << c.type;

    // Written back with the same type, id, comparison, value type and value.
    base::Result<Condition> again = Read<Condition>(Written(*read));
    ASSERT_TRUE(again) << c.type << ": " << again.error().Message();
    // Compares the whole record, Args included. That holds only because no row has arguments: they
    // are not written, so a record with some would come back unequal.
    EXPECT_EQ(*again, *read) << c.type;
  }
}

// A special condition's id lies behind a pointer that copies share; ids
// compare by the values they hold.
TEST(ConditionTest, SpecialIDsCompareByTheirValues) {
  const ConditionSpecialID id(Value(Array({Int(1), Str("x")})));
  const ConditionSpecialID copy = id;
  // Equal addresses show that the copy points at the same value and did not clone it.
  EXPECT_EQ(&copy.value(), &id.value());
  // This id is built separately and has its own allocation, so comparing the pointers instead of
  // the values would fail here.
  EXPECT_TRUE(ConditionSpecialID(Value(Array({Int(1), Str("x")}))) == id);
  EXPECT_FALSE(ConditionSpecialID(Value(Array({Int(1), Str("y")}))) == id);
  // A nil value is still a held value behind the pointer, so it can be compared and simply differs
  // from the array.
  EXPECT_FALSE(ConditionSpecialID(Value()) == id);
}

// The loop index serves as the enumerator's number, so the texts must stand in the order of the
// enum: index 2 is ">=" and must read as ConditionCompGreaterThanOrEqualTo, which is 2. A new
// enumerator needs its text added at the same place and the loop bound raised.
TEST(ConditionTest, EnumerationsReadByName) {
  const char* const comps[] = {"==", "!=", ">=", ">", "<=", "<"};
  for (int i = 0; i < 6; ++i) {
    base::Result<Condition> read = Read<Condition>(With(ConditionTree("variable", Int(1), Int(2)), "comp", Str(comps[i])));
    ASSERT_TRUE(read) << comps[i];
    EXPECT_EQ(read->Comp, static_cast<ConditionComp>(i));
    // Find gives a pointer into the written tree, and the text found must be the very one that was
    // read.
    EXPECT_EQ(*Written(*read).Find("comp"), Str(comps[i]));
  }
  const char* const value_types[] = {"constant", "variable", "arg_variable", "local_variable"};
  // The same pairing by position: index 3 is "local_variable" and must read as
  // ConditionValueTypeLocalVariable.
  for (int i = 0; i < 4; ++i) {
    base::Result<Condition> read =
        Read<Condition>(With(ConditionTree("variable", Int(1), Int(2)), "valueType", Str(value_types[i])));
    ASSERT_TRUE(read) << value_types[i];
    EXPECT_EQ(read->ValueType, static_cast<ConditionValueType>(i));
  }
  // The empty texts are "==" and "constant", written back by name.
  const Value empty = With(With(ConditionTree("variable", Int(1), Int(2)), "comp", Str("")), "valueType", Str(""));
  base::Result<Condition> read = Read<Condition>(empty);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Comp, ConditionCompEqualTo);
  EXPECT_EQ(read->ValueType, ConditionValueTypeConstant);
  // ConditionCompEqualTo has two rows in its name table, "==" and the empty text. This pins down
  // that the writer takes the first, as the next line does for "constant".
  EXPECT_EQ(*Written(*read).Find("comp"), Str("=="));
  EXPECT_EQ(*Written(*read).Find("valueType"), Str("constant"));
}

// Reading and writing are deliberately unequal here: the arguments reach the record but are
// dropped from its written form.
TEST(ConditionTest, ArgumentsAreReadButNotWritten) {
  const Value arg = Map({{"valueType", Str("constant")}, {"value", Int(3)}, {"argType", Str("number")}, {"argId", Int(1)}});
  base::Result<Condition> read = Read<Condition>(With(ConditionTree("common_event", Int(2), Int(0)), "args", Array({arg})));
  ASSERT_TRUE(read) << read.error().Message();
  ASSERT_EQ(read->Args.size(), 1u);
  // The variant is spelled out so that the argument's value must be the integer alternative, not a
  // text or a UUID.
  EXPECT_EQ(read->Args[0].Value, (std::variant<int64_t, std::string, UUID>(int64_t{3})));
  // Keys are compared as an ordered list, so this fixes the order of the written keys as well as
  // the absence of "args".
  EXPECT_EQ(testing::Keys(Written(*read)), (std::vector<std::string>{"type", "id", "comp", "valueType", "value"}));

  // A nil list reads as an empty one and is not a failure.
  base::Result<Condition> nil_args = Read<Condition>(With(ConditionTree("switch", Int(2), true), "args", Nil()));
  ASSERT_TRUE(nil_args);
  EXPECT_TRUE(nil_args->Args.empty());
}

// Backwards, the value and the id come before the type that says how to read them, so the reader
// has to hold both until the last key. A system variable shows this well, as its id is a name that
// must become an enumerator.
TEST(ConditionTest, KeyOrderDoesNotMatter) {
  const Value tree = ConditionTree("system_variable", Str("touching"), Int(1));
  base::Result<Condition> forward = Read<Condition>(tree);
  base::Result<Condition> backward = Read<Condition>(testing::Reversed(tree));
  ASSERT_TRUE(forward && backward);
  EXPECT_EQ(*forward, *backward);
}

// The conditions that our writer gives, read at once, and their near
// misses, read by the staging record: each must read as the same tree with
// its keys reversed does (which the staging record always reads), to the
// same record or to a failure.
TEST(ConditionTest, WrittenFormsReadAsInAnyKeyOrder) {
  // The numbers sit around the limits of msgpack's one-byte integers: 0 and 127 fit in one byte,
  // 128 and 200 need a uint 8, and -1 and -5 take the negative form. Other rows keep the five keys
  // but give one a type or text that does not belong there. The last row also has five keys, but
  // the fifth is "extra" instead of "value", so counting keys is not enough to recognise the
  // written form.
  const struct {
    const char* what;
    Value tree;
  } cases[] = {
      {"switch", ConditionTree("switch", Int(0), true)},
      {"self switch", ConditionTree("self_switch", Int(127), false)},
      {"variable", ConditionTree("variable", Int(5), Int(0))},
      {"arg variable", ConditionTree("arg_variable", Int(1), Int(127))},
      {"local variable", ConditionTree("local_variable", Int(2), Int(3))},
      {"common event", ConditionTree("common_event", Int(3), Int(4))},
      {"other comp and value type", With(With(ConditionTree("variable", Int(5), Int(9)), "comp", Str(">=")),
                                         "valueType", Str("variable"))},
      {"empty comp", With(ConditionTree("switch", Int(1), true), "comp", Str(""))},
      {"id of a uint 8", ConditionTree("switch", Int(200), true)},
      {"negative id", ConditionTree("variable", Int(-1), Int(1))},
      {"value of a uint 8", ConditionTree("variable", Int(1), Int(128))},
      {"negative value", ConditionTree("variable", Int(1), Int(-5))},
      {"nil value of a switch", ConditionTree("switch", Int(1), Nil())},
      {"integer value of a switch", ConditionTree("switch", Int(1), Int(1))},
      {"boolean value of a variable", ConditionTree("variable", Int(1), true)},
      {"text id", ConditionTree("switch", Str("a"), true)},
      {"item", ConditionTree("item", Int(4), Str("own"))},
      {"system variable", ConditionTree("system_variable", Str("room_id"), Int(2))},
      {"touch state", ConditionTree("touch_state", Str("released"), true)},
      {"unknown type", ConditionTree("switches", Int(1), true)},
      {"unknown comp", With(ConditionTree("switch", Int(1), true), "comp", Str("=~"))},
      {"arguments too", With(ConditionTree("switch", Int(1), true), "args", Array({}))},
      {"no value", Map({{"type", Str("switch")}, {"id", Int(1)}, {"comp", Str("==")}, {"valueType", Str("constant")},
                        {"extra", true}})},
  };
  for (const auto& c : cases) {
    base::Result<Condition> written = Read<Condition>(c.tree);
    base::Result<Condition> reversed = Read<Condition>(testing::Reversed(c.tree));
    // Both orders must agree on whether the tree reads at all. The rows do not say which outcome
    // is right, and the error texts are not compared; Failures does that.
    ASSERT_EQ(written.has_value(), reversed.has_value()) << c.what;
    // When both reads fail there is no record to compare, and the agreement above is the whole
    // check.
    if (written) {
      EXPECT_EQ(*written, *reversed) << c.what;
    }
  }
}

TEST(ConditionTest, Failures) {
  // An absent value is reported like nil, as <nil>. Held values are printed without quotes, so the
  // text "true" shows as true, and maps are printed with sorted keys: b and a given in that order
  // show as map[a:1 b:2]. An unknown system variable name comes back without the
  // Condition.DecodeMsgpack prefix, and a nil id there counts as the empty name. The key_state row
  // with an empty map fails on its value, so an id without its two keys is accepted.
  const struct {
    const char* what;
    Value tree;
    std::string error;
  } cases[] = {
      {"unlisted key", With(ConditionTree("switch", Int(1), true), "extra", Int(0)),
       "data: Condition.DecodeMsgpack: invalid argument: \"extra\""},
      {"capital type", ConditionTree("Switch", Int(1), true),
       "data: Condition.DecodeMsgpack failed: data: unexpected condition name: \"Switch\""},
      {"empty type", ConditionTree("", Int(1), true),
       "data: Condition.DecodeMsgpack failed: data: unexpected condition name: \"\""},
      {"bad comp", With(ConditionTree("switch", Int(1), true), "comp", Str("=")),
       "data: Condition.DecodeMsgpack failed: data: unexpected ConditionComp: \"=\""},
      {"bad value type", With(ConditionTree("switch", Int(1), true), "valueType", Str("table")),
       "data: Condition.DecodeMsgpack failed: data: unexpected ConditionValueType: \"table\""},
      {"switch id", ConditionTree("switch", Str("a"), true),
       "data: Condition.DecodeMsgpack: Switch ID must be an integer; got a"},
      {"self switch id", ConditionTree("self_switch", true, true),
       "data: Condition.DecodeMsgpack: SelfSwitch ID must be an integer; got true"},
      {"variable id", ConditionTree("variable", Str("v1"), Int(1)),
       "data: Condition.DecodeMsgpack: Variable ID must be an integer; got v1"},
      {"arg variable id", ConditionTree("arg_variable", Array({Int(1)}), Int(1)),
       "data: Condition.DecodeMsgpack: Arg Variable ID must be an integer; got [1]"},
      {"local variable id", ConditionTree("local_variable", Map({{"b", Int(2)}, {"a", Int(1)}}), Int(1)),
       "data: Condition.DecodeMsgpack: Local Variable ID must be an integer; got map[a:1 b:2]"},
      {"common event id", ConditionTree("common_event", Nil(), Int(1)),
       "data: Condition.DecodeMsgpack: CommonEvent ID must be an integer; got <nil>"},
      {"item id", ConditionTree("item", Str("x"), Str("own")),
       "data: Condition.DecodeMsgpack: Item ID must be an integer; got x"},
      {"variable value", ConditionTree("variable", Int(1), Str("3")),
       "data: Condition.DecodeMsgpack: Variable value must be an integer; got 3"},
      {"arg variable value", ConditionTree("arg_variable", Int(1), true),
       "data: Condition.DecodeMsgpack: Arg Variable value must be an integer; got true"},
      {"local variable value", ConditionTree("local_variable", Int(1), Nil()),
       "data: Condition.DecodeMsgpack: Local Variable value must be an integer; got <nil>"},
      {"system variable value", ConditionTree("system_variable", Str("room_id"), Str("x")),
       "data: Condition.DecodeMsgpack: SystemVariable value must be an integer; got x"},
      {"common event value", ConditionTree("common_event", Int(1), Str("y")),
       "data: Condition.DecodeMsgpack: CommonEvent value must be an integer; got y"},
      {"system variable name", ConditionTree("system_variable", Str("room"), Int(1)),
       "data: unexpected system variable name: \"room\""},
      {"system variable missing", ConditionTree("system_variable", Nil(), Int(1)),
       "data: unexpected system variable name: \"\""},
      {"touch state id", ConditionTree("touch_state", Int(1), true),
       "data: Condition.DecodeMsgpack: TouchState ID must be a string; got 1"},
      {"key state id", ConditionTree("key_state", Int(1), true),
       "ConditionKeyStateValue: msgpack: expected a map, found positive fixint (0x01) at offset 0"},
      {"switch value", ConditionTree("switch", Int(1), Int(1)),
       "data: Condition.DecodeMsgpack: Switch value must be a boolean; got 1"},
      {"key state value", ConditionTree("key_state", Map({}), Str("true")),
       "data: Condition.DecodeMsgpack: KeyState value must be a boolean; got true"},
      {"item value", ConditionTree("item", Int(1), true),
       "data: Condition.DecodeMsgpack: Item value must be a string; got true"},
      {"special value", ConditionTree("special", Int(1), Int(2)),
       "data: Condition.DecodeMsgpack: Special value must be a string; got 2"},
      {"missing value", Map({{"type", Str("switch")}, {"id", Int(1)}}),
       "data: Condition.DecodeMsgpack: Switch value must be a boolean; got <nil>"},
      {"bad argument", With(ConditionTree("switch", Int(1), true), "args", Array({Map({{"x", Int(1)}})})),
       "data: Condition.DecodeMsgpack failed: index 0: data: CallEventArg.DecodeMsgpack: invalid argument: \"x\""},
  };
  ExpectReadErrors<Condition>(cases);
}

TEST(ConditionTest, WritingAnUnknownEnumerationValueFails) {
  Condition condition;
  // 11 is one past ConditionTypeSpecial. The enum has int as its fixed underlying type, so the
  // cast is well defined for any int.
  condition.Type = static_cast<ConditionType>(11);
  base::Result<std::string> written = easymsgpack::Marshal(condition);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().Message(), "data: unexpected condition name: 11");
  // Each field is put back to a valid value before the next is spoiled, so the message can only
  // come from the field under test.
  condition.Type = ConditionTypeSwitch;
  condition.Comp = static_cast<ConditionComp>(6);
  written = easymsgpack::Marshal(condition);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().Message(), "data: unexpected ConditionComp: 6");
  condition.Comp = ConditionCompEqualTo;
  // A number below the range must fail as well, not only one past the end.
  condition.ValueType = static_cast<ConditionValueType>(-1);
  written = easymsgpack::Marshal(condition);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().Message(), "data: unexpected ConditionValueType: -1");
}

}  // namespace
}  // namespace data::testing
