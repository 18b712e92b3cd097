/*
 * Checks how conditions are evaluated against switches, variables, items, input and map state.
 * Each test puts state into the fixture's members, builds a condition with Make and evaluates it
 * through Meets, which expects success, or Error, which expects a failure and returns its text.
 * Both pass the same caller, so the expected texts end in event 4 where they name an event.
 * Several tests set the game's current place apart from the caller's to show which of the two a
 * condition reads.
 */
#include <gtest/gtest.h>

#include "base/fatal.h"
#include "internal/gamestate/stand_in_test_util.h"

namespace gamestate {
namespace {

using data::Condition;

// The defaults, equality with a constant, let tests of switches, items and input leave out the
// comparison and value type, which those conditions do not use.
Condition Make(data::ConditionType type, data::ConditionID id, data::ConditionValue value,
               data::ConditionComp comp = data::ConditionCompEqualTo,
               data::ConditionValueType valueType = data::ConditionValueTypeConstant) {
  Condition c;
  c.Type = type;
  c.ID = std::move(id);
  c.Comp = comp;
  c.ValueType = valueType;
  c.Value = std::move(value);
  return c;
}

// Fills in only the ID and group, which is what the item test tells its records apart by.
std::shared_ptr<data::Item> Record(int64_t id, int64_t group) {
  auto item = std::make_shared<data::Item>();
  item->ID = id;
  item->Group = group;
  return item;
}

class ConditionsTest : public ::testing::Test, protected testutil::Fixture {
 protected:
  // Event 4 of map 1, room 2, interpreter 7.
  const world::Caller caller{1, 2, 4, 7};

  // An error fails the test through the expectation and then reads as false, so the test goes on.
  // An EXPECT_FALSE around this therefore cannot hide an error. The message is only built when the
  // expectation fails, so error() is not reached on success.
  bool Meets(const Condition& c) {
    base::Result<bool> met = Rules.MeetsCondition(Manager, &c, caller);
    EXPECT_TRUE(met) << met.error().Message();
    return met.value_or(false);
  }
  // A condition that evaluates gives "met: 1" or "met: 0", which matches no expected error text
  // and shows in the failure what came back.
  std::string Error(const Condition& c) {
    base::Result<bool> met = Rules.MeetsCondition(Manager, &c, caller);
    return met ? "met: " + std::to_string(*met) : met.error().Message();
  }
};

// Calls the evaluator directly, since Meets takes a reference and cannot pass a null condition.
TEST_F(ConditionsTest, NoConditionIsMet) { EXPECT_TRUE(Rules.MeetsCondition(Manager, nullptr, caller).value()); }

TEST_F(ConditionsTest, EveryComparison) {
  // Variable 3 holds 5; compared with constants 4, 5, 6.
  ASSERT_TRUE(Variables.SetVariableValue(3, 5));
  struct Case {
    data::ConditionComp comp;
    // Named for where the variable's 5 meets the constant: "below" is the result against the
    // smaller constant 4, "above" against the larger 6.
    bool below, equal, above;  // 5 comp 4, 5 comp 5, 5 comp 6
  };
  const Case cases[] = {
      {data::ConditionCompEqualTo, false, true, false},
      {data::ConditionCompNotEqualTo, true, false, true},
      {data::ConditionCompGreaterThanOrEqualTo, true, true, false},
      {data::ConditionCompGreaterThan, true, false, false},
      {data::ConditionCompLessThanOrEqualTo, false, true, true},
      {data::ConditionCompLessThan, false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Meets(Make(data::ConditionTypeVariable, int64_t{3}, int64_t{4}, c.comp)), c.below) << c.comp;
    EXPECT_EQ(Meets(Make(data::ConditionTypeVariable, int64_t{3}, int64_t{5}, c.comp)), c.equal) << c.comp;
    EXPECT_EQ(Meets(Make(data::ConditionTypeVariable, int64_t{3}, int64_t{6}, c.comp)), c.above) << c.comp;
  }
  // 9 is no comparison. Both sides read well here, so the evaluation gets as far as choosing the
  // comparison and fails there.
  EXPECT_EQ(Error(Make(data::ConditionTypeVariable, int64_t{3}, int64_t{5}, static_cast<data::ConditionComp>(9))),
            "gamestate: invalid comp: 9 eventID 4");
}

TEST_F(ConditionsTest, LeftAndRightValuesBySource) {
  ASSERT_TRUE(Variables.SetVariableValue(1, 10));
  ASSERT_TRUE(Variables.SetVariableValue(2, 20));
  // The keys are pairs of interpreter and variable ID. Interpreter 7 is the caller's, so argument
  // 0 reads 20 and local variable 1 reads 10.
  Game.Args[{7, 0}] = 20;
  Game.Locals[{7, 1}] = 10;
  Game.Locals[{8, 1}] = 99;  // another interpreter's
  struct Case {
    data::ConditionType type;
    int64_t id;
    data::ConditionValueType valueType;
    int64_t value;
    bool want;  // left == right
  };
  // Each source is used on the left and on the right. Argument 5 was not set and reads as 0, so it
  // equals the constant 0. The last row expects false because interpreter 7 holds 10 in local
  // variable 1; it would be true if the 99 of interpreter 8 were read.
  const Case cases[] = {
      {data::ConditionTypeVariable, 1, data::ConditionValueTypeConstant, 10, true},
      {data::ConditionTypeVariable, 2, data::ConditionValueTypeVariable, 2, true},
      {data::ConditionTypeVariable, 1, data::ConditionValueTypeVariable, 2, false},
      {data::ConditionTypeVariable, 2, data::ConditionValueTypeArgVariable, 0, true},
      {data::ConditionTypeVariable, 1, data::ConditionValueTypeLocalVariable, 1, true},
      {data::ConditionTypeArgVariable, 0, data::ConditionValueTypeVariable, 2, true},
      {data::ConditionTypeArgVariable, 5, data::ConditionValueTypeConstant, 0, true},
      {data::ConditionTypeLocalVariable, 1, data::ConditionValueTypeVariable, 1, true},
      {data::ConditionTypeLocalVariable, 1, data::ConditionValueTypeConstant, 99, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Meets(Make(c.type, c.id, c.value, data::ConditionCompEqualTo, c.valueType)), c.want)
        << c.type << " " << c.id << " " << c.valueType << " " << c.value;
  }
  // Value type 4 has no case, so this fails while finding the right side, before the comparison is
  // looked at.
  EXPECT_EQ(Error(Make(data::ConditionTypeVariable, int64_t{1}, int64_t{1}, data::ConditionCompEqualTo,
                       static_cast<data::ConditionValueType>(4))),
            "gamestate: invalid value type: 4 eventID 4");
}

TEST_F(ConditionsTest, SwitchesAndSelfSwitchesOfTheCurrentRoom) {
  ASSERT_TRUE(Variables.SetSwitchValue(2, true));
  EXPECT_TRUE(Meets(Make(data::ConditionTypeSwitch, int64_t{2}, true)));
  EXPECT_FALSE(Meets(Make(data::ConditionTypeSwitch, int64_t{2}, false)));
  // Switch 3 was not set and reads as off, which meets a condition that wants false.
  EXPECT_TRUE(Meets(Make(data::ConditionTypeSwitch, int64_t{3}, false)));
  // The caller says map 1, room 2; the current room is map 5, room 6.
  Game.MapID = 5;
  Game.RoomID = 6;
  ASSERT_TRUE(Variables.SetSelfSwitchValue(5, 6, 4, 9, true));
  EXPECT_TRUE(Meets(Make(data::ConditionTypeSelfSwitch, int64_t{9}, true)));
  // Turns on a self switch in the caller's own map and room. The condition must still see it as
  // off, because the lookup goes by the current map 5, room 6.
  ASSERT_TRUE(Variables.SetSelfSwitchValue(1, 2, 4, 0, true));
  EXPECT_FALSE(Meets(Make(data::ConditionTypeSelfSwitch, int64_t{0}, true)));
}

TEST_F(ConditionsTest, UntrustedIdsAreErrors) {
  EXPECT_EQ(Error(Make(data::ConditionTypeSwitch, int64_t{-1}, true)),
            "variables: the switch ID (-1) must be in [0, 1048576)");
  // 2^40 is 1099511627776, far beyond the limit of 2^20 variables. The full number in the message
  // shows that the ID was not cut to 32 bits on the way.
  EXPECT_EQ(Error(Make(data::ConditionTypeVariable, int64_t{1} << 40, int64_t{0})),
            "variables: the variable ID (1099511627776) must be in [0, 1048576)");
  // The left side, variable 0, reads well; the error comes from the right side, where -3 is used
  // as a variable ID.
  EXPECT_EQ(Error(Make(data::ConditionTypeVariable, int64_t{0}, int64_t{-3}, data::ConditionCompEqualTo,
                       data::ConditionValueTypeVariable)),
            "variables: the variable ID (-3) must be in [0, 1048576)");
  // The first ID past the end: self switches run from 0 to 9.
  EXPECT_EQ(Error(Make(data::ConditionTypeSelfSwitch, int64_t{10}, true)),
            "variables: the self switch ID (10) must be in [0, 10)");
  // A form the type does not take.
  EXPECT_EQ(Error(Make(data::ConditionTypeSwitch, std::string("x"), true)),
            "gamestate: invalid condition: {Type:switch ID:x Comp:== ValueType:constant Value:true} eventID 4");
  // A type outside the enum is written as its number, while the comparison and value type still
  // get their names.
  EXPECT_EQ(Error(Make(static_cast<data::ConditionType>(42), int64_t{1}, int64_t{2})),
            "gamestate: invalid condition: {Type:42 ID:1 Comp:== ValueType:constant Value:2} eventID 4");
}

TEST_F(ConditionsTest, Items) {
  Items.SetDataItems({Record(1, 0), Record(2, 1)});
  Items.Add(2);  // owned, but in group 1 while group 0 shows
  struct Case {
    int64_t id;
    const char* value;
    bool want;
  };
  // Item 2 is owned when asked for by ID, yet ID 0 finds nothing owned: the count behind ID 0
  // covers the shown group alone, while the lookup by ID does not depend on the group.
  const Case before[] = {
      {2, "own", true}, {1, "own", false}, {0, "own", false},  {2, "not_own", false}, {1, "not_own", true},
      {0, "not_own", true}, {0, "active", false}, {2, "active", false},
  };
  for (const Case& c : before) {
    EXPECT_EQ(Meets(Make(data::ConditionTypeItem, c.id, std::string(c.value))), c.want) << c.id << c.value;
  }
  // Item 1 is in the shown group, so the count rises above 0 and the two answers for ID 0 turn
  // round. Activating it also makes "active" true for ID 0 and ID 1 but not for ID 2.
  Items.Add(1);
  Items.Activate(1);
  const Case after[] = {{0, "own", true}, {0, "not_own", false}, {0, "active", true}, {1, "active", true},
                        {2, "active", false}};
  for (const Case& c : after) {
    EXPECT_EQ(Meets(Make(data::ConditionTypeItem, c.id, std::string(c.value))), c.want) << c.id << c.value;
  }
  EXPECT_EQ(Error(Make(data::ConditionTypeItem, int64_t{1}, std::string("has"))),
            "gamestate: invalid item value: has eventID 4");
}

TEST_F(ConditionsTest, TouchAndKeyStates) {
  struct Case {
    int64_t count, prev;
    bool pressed, released, triggered;
  };
  // Each row gives the present and previous press counts, then the states expected. Two presses
  // after one are held but no longer triggered, and 0 after 5 is the only row that counts as
  // released.
  const Case touches[] = {
      {0, 0, false, false, false}, {1, 0, true, false, true}, {2, 1, true, false, false}, {0, 5, false, true, false},
  };
  for (const Case& c : touches) {
    Game.Presses = c.count;
    Game.PrevPresses = c.prev;
    // Asking for both values checks the inversion: the condition is met exactly when the state
    // equals the wanted value.
    for (const bool value : {true, false}) {
      EXPECT_EQ(Meets(Make(data::ConditionTypeTouchState, std::string("pressed"), value)), c.pressed == value);
      EXPECT_EQ(Meets(Make(data::ConditionTypeTouchState, std::string("released"), value)), c.released == value);
      EXPECT_EQ(Meets(Make(data::ConditionTypeTouchState, std::string("triggered"), value)), c.triggered == value);
    }
  }
  EXPECT_EQ(Error(Make(data::ConditionTypeTouchState, std::string("held"), true)),
            "gamestate: invalid touchState condition: held");

  // The three lists are separate, so "action" can be pressed and triggered at once, while "up" is
  // held without being triggered.
  Game.TriggeredKeys = {"action"};
  Game.PressedKeys = {"action", "up"};
  Game.ReleasedKeys = {"cancel"};
  const auto key = [](const char* type, const char* state) { return data::ConditionKeyStateValue{type, state}; };
  EXPECT_TRUE(Meets(Make(data::ConditionTypeKeyState, key("action", "triggered"), true)));
  EXPECT_TRUE(Meets(Make(data::ConditionTypeKeyState, key("action", "pressed"), true)));
  EXPECT_TRUE(Meets(Make(data::ConditionTypeKeyState, key("up", "triggered"), false)));
  EXPECT_TRUE(Meets(Make(data::ConditionTypeKeyState, key("cancel", "released"), true)));
  EXPECT_FALSE(Meets(Make(data::ConditionTypeKeyState, key("up", "released"), true)));
  EXPECT_EQ(Error(Make(data::ConditionTypeKeyState, key("up", "none"), true)),
            "gamestate: invalid keyState condition: {Type:up State:none}");
}

TEST_F(ConditionsTest, SpecialAndCommonEvent) {
  // The ID is left an empty value, as a special condition is chosen by the text in its value.
  const Condition special = Make(data::ConditionTypeSpecial, easymsgpack::Value(), std::string("event_exists_at_player"));
  EXPECT_FALSE(Meets(special));
  Game.EventAtPlayer = true;
  EXPECT_TRUE(Meets(special));
  EXPECT_EQ(Error(Make(data::ConditionTypeSpecial, easymsgpack::Value(), std::string("nothing"))),
            "gamestate: ConditionTypeSpecial: invalid value: nothing eventID 4");
  EXPECT_EQ(Error(Make(data::ConditionTypeCommonEvent, int64_t{1}, int64_t{0})),
            "gameState: data.ConditionTypeCommonEvent not implemented");
}

TEST_F(ConditionsTest, SystemVariableConditionsPassErrorsUp) {
  Manager.Mode = "debug";
  // The play mode "debug" reads as the number 1, which is then compared like a variable.
  EXPECT_TRUE(Meets(Make(data::ConditionTypeSystemVariable, data::SystemVariablePlayMode, int64_t{1})));
  Manager.Mode = "profile";
  // The failure arises while reading the left side and must arrive with its text unchanged.
  EXPECT_EQ(Error(Make(data::ConditionTypeSystemVariable, data::SystemVariablePlayMode, int64_t{1})),
            "gamestate: not implemented playmode profile");
  // room_id is the caller's room, not the current one.
  Game.RoomID = 9;
  EXPECT_TRUE(Meets(Make(data::ConditionTypeSystemVariable, data::SystemVariableRoomID, int64_t{2})));
}

TEST_F(ConditionsTest, ReadsThroughTheProjectReader) {
  // The decoder gives each type its forms; a switch condition read from
  // bytes evaluates like one built by hand.
  const std::string bytes = easymsgpack::testutil::FromHex(
      "85 a4 74 79 70 65 a6 73 77 69 74 63 68 a2 69 64 05 a4 63 6f 6d 70 a0 a9 76 61 6c 75 65 54 79 70 65 a0 "
      "a5 76 61 6c 75 65 c3");
  Condition c;
  easymsgpack::Reader reader(bytes);
  ASSERT_TRUE(c.DecodeMsgpack(reader));
  // The decoded condition holds no state of its own: it is not met while switch 5 is off, and the
  // same object is met once the switch is on.
  EXPECT_FALSE(Meets(c));
  ASSERT_TRUE(Variables.SetSwitchValue(5, true));
  EXPECT_TRUE(Meets(c));
}

}  // namespace
}  // namespace gamestate
