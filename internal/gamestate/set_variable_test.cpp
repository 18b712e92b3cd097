/*
 * Checks what a set_variable command does to its target, over the sources it can read and the
 * operators that join the source with the old value. A test first scripts the world through Game,
 * Items, Variables or Manager, then passes a command from Command to Result or Error. Both run
 * Rules.SetVariable on variable 0 as the same caller, so the tests keep their inputs in other ids.
 * The last two tests cover other kinds of target and finding a number by its value type.
 */
#include <gtest/gtest.h>

#include "base/fatal.h"
#include "internal/gamestate/stand_in_test_util.h"
#include "internal/world/rules.h"

namespace gamestate {
namespace {

using data::CommandArgsSetVariable;

// Pairs a type with a value without checking that the two fit; the picture test relies on this
// when it sends a plain number as a picture and expects an error.
CommandArgsSetVariable Command(data::SetVariableValueType type, data::SetVariableValue value,
                               std::string op = "=") {
  CommandArgsSetVariable command;
  command.Op = std::move(op);
  command.ValueType = type;
  command.Value = std::move(value);
  return command;
}

std::shared_ptr<data::Item> ItemRecord(int64_t id, int64_t group) {
  auto item = std::make_shared<data::Item>();
  item->ID = id;
  item->Group = group;
  return item;
}

class SetVariableTest : public ::testing::Test, protected testutil::Fixture {
 protected:
  // Event 4 of map 1, room 2, interpreter 7 (the current room).
  const world::Caller caller{1, 2, 4, 7};

  void SetUp() override {
    Game.MapID = 1;
    Game.RoomID = 2;
  }

  // The value that the command gives variable 0 when it holds `old`.
  int64_t Result(const CommandArgsSetVariable& command, int64_t old = 0) {
    // The old value must be in place first, since operators such as + read it from the target.
    // EXPECT is needed here because ASSERT returns without a value, which a function returning
    // int64_t can't do.
    EXPECT_TRUE(Variables.SetVariableValue(0, old));
    base::Result<> set = Rules.SetVariable(Manager, 0, command, caller);
    EXPECT_TRUE(set) << set.error().Message();
    return Variables.VariableValue(0).value();
  }
  std::string Error(const CommandArgsSetVariable& command) {
    base::Result<> set = Rules.SetVariable(Manager, 0, command, caller);
    return set ? "no error" : set.error().Message();
  }
};

TEST_F(SetVariableTest, NumberAndSwitchSources) {
  ASSERT_TRUE(Variables.SetVariableValue(5, 50));
  ASSERT_TRUE(Variables.SetVariableValue(6, 5));     // holds the id 5
  ASSERT_TRUE(Variables.SetVariableValue(8, 3));     // holds the switch id 3
  ASSERT_TRUE(Variables.SetSwitchValue(3, true));
  Game.Args[{7, 1}] = 11;
  Game.Locals[{7, 2}] = 22;
  Game.Locals[{7, 3}] = 5;  // holds the id 5
  Game.Locals[{7, 4}] = 3;  // holds the switch id 3
  struct Case {
    data::SetVariableValueType type;
    int64_t value, want;
  };
  // A Ref type takes one step more than the plain type: variable 6 holds 5 and variable 5 holds
  // 50, so VariableRef with 6 gives 50. VariableLocalRef takes the first step through a local of
  // the interpreter. Switch 4 was not set and counts as off.
  const Case cases[] = {
      {data::SetVariableValueTypeConstant, -17, -17},
      {data::SetVariableValueTypeVariable, 5, 50},
      {data::SetVariableValueTypeVariableRef, 6, 50},
      {data::SetVariableValueTypeArgVariable, 1, 11},
      {data::SetVariableValueTypeLocalVariable, 2, 22},
      {data::SetVariableValueTypeVariableLocalRef, 3, 50},
      {data::SetVariableValueTypeSwitch, 3, 1},
      {data::SetVariableValueTypeSwitch, 4, 0},
      {data::SetVariableValueTypeSwitchRef, 8, 1},
      {data::SetVariableValueTypeSwitchLocalRef, 4, 1},
  };
  // The target starts at 99, which no case wants, so a command that leaves it untouched can't
  // pass.
  for (const Case& c : cases) EXPECT_EQ(Result(Command(c.type, c.value), 99), c.want) << c.type;
  // An unknown source gives 0.
  EXPECT_EQ(Result(Command(static_cast<data::SetVariableValueType>(15), int64_t{1}), 99), 0);
}

TEST_F(SetVariableTest, OperatorsOnTheOldValue) {
  struct Case {
    const char* op;
    int64_t old, rhs, want;
  };
  // Division truncates toward zero, so -7 / 2 is -3 and -7 % 2 is -1, where flooring would give -4
  // and 1. The sqrt operator takes the root of the right side and ignores the old value: the root
  // of 10 is about 3.16, stored as 3. Addition wraps around at the end of the range, so INT64_MAX
  // + 1 becomes INT64_MIN.
  const Case cases[] = {
      {"+", 4, 3, 7},   {"-", 4, 3, 1},     {"*", 4, -3, -12}, {"/", -7, 2, -3},  {"%", -7, 2, -1},
      {"sqrt", 8, 10, 3}, {"=", 8, 10, 10}, {"+", INT64_MAX, 1, INT64_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Result(Command(data::SetVariableValueTypeConstant, c.rhs, c.op), c.old), c.want) << c.op;
  }
  EXPECT_EQ(Error(Command(data::SetVariableValueTypeConstant, int64_t{1}, "**")),
            "gamestate: not implemented yet (set_variable): SetVariableOp **");
}

// A quotient that can't be computed is no error: Result expects success, the target keeps its old
// value and a line goes to the log. INT64_MIN / -1 belongs here too, since 9223372036854775808 is
// one above INT64_MAX.
TEST_F(SetVariableTest, DivisionByZeroKeepsTheTargetAndLogs) {
  EXPECT_EQ(Result(Command(data::SetVariableValueTypeConstant, int64_t{0}, "/"), 9), 9);
  EXPECT_EQ(Result(Command(data::SetVariableValueTypeConstant, int64_t{0}, "%"), -9), -9);
  EXPECT_EQ(Result(Command(data::SetVariableValueTypeConstant, int64_t{-1}, "/"), INT64_MIN), INT64_MIN);
  ASSERT_EQ(Game.LogLines.size(), 3u);
  EXPECT_EQ(Game.LogLines[0], "gamestate: set_variable: 9 / 0: division by zero; the variable keeps its value");
  EXPECT_EQ(Game.LogLines[2],
            "gamestate: set_variable: -9223372036854775808 / -1: quotient out of range; the variable keeps its value");
}

TEST_F(SetVariableTest, RandomSources) {
  // begin 5, end 2: from 2 to 5; the source is asked for [0, 3].
  const data::SetVariableValueRandom random{data::ValueTypeConstant, 5, data::ValueTypeConstant, 2};
  // The draws are handed out in order, and RandomSpans notes the span asked for. The span is the
  // upper end minus the lower, 5 - 2 = 3, with both ends included: a draw of 0 gives 2 + 0 = 2 and
  // a draw of 3 gives 2 + 3 = 5.
  Game.RandomDraws = {0, 3};
  EXPECT_EQ(Result(Command(data::SetVariableValueTypeRandom, random)), 2);
  EXPECT_EQ(Result(Command(data::SetVariableValueTypeRandom, random)), 5);
  EXPECT_EQ(Game.RandomSpans, (std::vector<uint64_t>{3, 3}));

  // Ends by value type: variable 1 holds -4, local 2 of interpreter 7 holds 4.
  ASSERT_TRUE(Variables.SetVariableValue(1, -4));
  Game.Locals[{7, 2}] = 4;
  Game.RandomDraws = {8};
  EXPECT_EQ(Result(Command(data::SetVariableValueTypeRandom,
                           data::SetVariableValueRandom{data::ValueTypeVariable, 1, data::ValueTypeLocalVariable, 2})),
            4);
  EXPECT_EQ(Game.RandomSpans.back(), 8u);

  // variable_random: variables 1 (begin) and 2 (end); 0 when end < begin.
  ASSERT_TRUE(Variables.SetVariableValue(1, 5));
  ASSERT_TRUE(Variables.SetVariableValue(2, 2));
  Game.RandomSpans.clear();
  // Here reversed ends are not put in order as they are for the random source above: 5 to 2 gives
  // 0 in place of the old 7, and no draw is asked for.
  EXPECT_EQ(Result(Command(data::SetVariableValueTypeVariableRandom, data::SetVariableValueVariableRandom{1, 2}), 7), 0);
  EXPECT_TRUE(Game.RandomSpans.empty());
  Game.RandomDraws = {1};
  EXPECT_EQ(Result(Command(data::SetVariableValueTypeVariableRandom, data::SetVariableValueVariableRandom{2, 1})), 3);
  EXPECT_EQ(Game.RandomSpans, (std::vector<uint64_t>{3}));
}

// INT64_MAX - INT64_MIN is 2^64 - 1, too large for int64_t but exactly UINT64_MAX, so the span has
// to be unsigned. Adding that largest draw to INT64_MIN must land on INT64_MAX.
TEST_F(SetVariableTest, TheWidestRandomSpanDoesNotOverflow) {
  ASSERT_TRUE(Variables.SetVariableValue(1, INT64_MIN));
  ASSERT_TRUE(Variables.SetVariableValue(2, INT64_MAX));
  Game.RandomDraws = {UINT64_MAX};
  EXPECT_EQ(Result(Command(data::SetVariableValueTypeVariableRandom, data::SetVariableValueVariableRandom{1, 2})),
            INT64_MAX);
  EXPECT_EQ(Game.RandomSpans, (std::vector<uint64_t>{UINT64_MAX}));
}

TEST_F(SetVariableTest, CharacterSource) {
  // The fields run in the order event id, width, height, room x, room y, screen x, screen y and
  // direction, as the cases below bear out.
  Game.Characters = {
      world::CharacterView{4, 16, 24, 3, 5, 40, 70, 1},
      world::CharacterView{-1, 32, 32, 7, 8, 100, 120, 2},
      world::CharacterView{9, 16, 16, 0, 0, 0, 0, 6},  // facing down-right
  };
  Game.PressedTileAt = {7, 8};
  Game.Locals[{7, 1}] = -1;
  struct Case {
    const char* type;
    int64_t eventID;
    data::ValueType valueType;
    int64_t want;
  };
  const Case cases[] = {
      {"width", 0, data::ValueTypeConstant, 16},  // 0: the calling event
      {"height", 0, data::ValueTypeConstant, 24},
      {"room_x", -1, data::ValueTypeConstant, 7},
      {"room_y", -1, data::ValueTypeConstant, 8},
      {"screen_x", 4, data::ValueTypeConstant, 40},
      {"screen_y", 4, data::ValueTypeConstant, 70},
      {"event_id", 1, data::ValueTypeLocalVariable, -1},  // local 1 holds -1
      {"pressed", -1, data::ValueTypeConstant, 1},
      {"pressed", 4, data::ValueTypeConstant, 0},
      {"direction", -1, data::ValueTypeConstant, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Result(Command(data::SetVariableValueTypeCharacter,
                             data::SetVariableCharacterArgs{c.type, c.eventID, c.valueType}),
                     1000),
              c.want)
        << c.type << " " << c.eventID;
  }
  // An event not in the current room: 0 even with "+".
  EXPECT_EQ(Result(Command(data::SetVariableValueTypeCharacter,
                           data::SetVariableCharacterArgs{"width", 77, data::ValueTypeConstant}, "+"),
                   1000),
            0);
  // The lookup uses the caller's map and room.
  EXPECT_EQ(Game.CharacterLookups.back(), (std::vector<int64_t>{1, 2, 77}));
  EXPECT_EQ(Error(Command(data::SetVariableValueTypeCharacter,
                          data::SetVariableCharacterArgs{"speed", 4, data::ValueTypeConstant})),
            "gamestate: not implemented yet (set_variable)(character): type speed");
  // A saved character may face any number: an error, not the end.
  EXPECT_EQ(Error(Command(data::SetVariableValueTypeCharacter,
                          data::SetVariableCharacterArgs{"direction", 9, data::ValueTypeConstant})),
            "gamestate: invalid dir: 6 at data.SetVariableValueTypeCharacter");
}

TEST_F(SetVariableTest, PictureAnimationTileAndItemSources) {
  // Positions are fractional and lose their fraction toward zero: x 12.9 gives 12 and y -7.5 gives
  // -7, not -8.
  Game.PicturePositions[3] = {12.9, -7.5};
  Game.PlayingAnimations = {6};
  Game.AnimationEvents[{6, "hit"}] = 42;
  ASSERT_TRUE(Variables.SetVariableValue(1, 3));
  // Items 2 and 3 are in group 1 and only item 2 is owned, so that group has 1 owned and 2 in
  // total.
  Items.SetDataItems({ItemRecord(1, 0), ItemRecord(2, 1), ItemRecord(3, 1)});
  Items.Add(2);
  struct Case {
    data::SetVariableValueType type;
    data::SetVariableValue value;
    int64_t want;
  };
  // What the scripted game doesn't hold gives 0 and no error: picture 8, animation 3 and the event
  // "miss". The tile tags carry both coordinates, 4 and 5 in 405, so a swap of the two would show.
  const Case cases[] = {
      {data::SetVariableValueTypePicture, data::SetVariablePictureArgs{"x", data::ValueTypeConstant, 3}, 12},
      {data::SetVariableValueTypePicture, data::SetVariablePictureArgs{"y", data::ValueTypeVariable, 1}, -7},
      {data::SetVariableValueTypePicture, data::SetVariablePictureArgs{"orig_width", data::ValueTypeConstant, 3}, 30},
      {data::SetVariableValueTypePicture, data::SetVariablePictureArgs{"orig_height", data::ValueTypeConstant, 3}, 60},
      {data::SetVariableValueTypePicture, data::SetVariablePictureArgs{"x", data::ValueTypeConstant, 8}, 0},
      {data::SetVariableValueTypeAnimation, data::SetVariableAnimationArgs{"play_state", data::ValueTypeConstant, 6}, 1},
      {data::SetVariableValueTypeAnimation, data::SetVariableAnimationArgs{"play_state", data::ValueTypeVariable, 1}, 0},
      {data::SetVariableValueTypeAnimationEvent, data::SetVariableAnimationEvent{6, "hit"}, 42},
      {data::SetVariableValueTypeAnimationEvent, data::SetVariableAnimationEvent{6, "miss"}, 0},
      {data::SetVariableValueTypeTileTag, data::SetVariableTileTag{data::ValueTypeConstant, 4, 5}, 405},
      {data::SetVariableValueTypeTileTag, data::SetVariableTileTag{data::ValueTypeVariable, 1, 1}, 303},
      {data::SetVariableValueTypeItemGroup, data::SetVariableItemGroupArgs{"owned", 1}, 1},
      {data::SetVariableValueTypeItemGroup, data::SetVariableItemGroupArgs{"total", 1}, 2},
      {data::SetVariableValueTypeSystem, data::SystemVariableRoomID, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(Command(c.type, c.value), 99), c.want) << c.type;

  EXPECT_EQ(Error(Command(data::SetVariableValueTypePicture,
                          data::SetVariablePictureArgs{"z", data::ValueTypeConstant, 3})),
            "gamestate: not implemented yet (set_variable)(picture): attr z");
  EXPECT_EQ(Error(Command(data::SetVariableValueTypeAnimation,
                          data::SetVariableAnimationArgs{"frame", data::ValueTypeConstant, 6})),
            "gamestate: not implemented yet (set_variable)(animation): type frame");
  EXPECT_EQ(Error(Command(data::SetVariableValueTypeItemGroup, data::SetVariableItemGroupArgs{"lost", 1})),
            "gamestate: not implemented yet (set_variable)(item_group): type lost");
  EXPECT_EQ(Error(Command(data::SetVariableValueTypePicture, int64_t{3})),
            "gamestate: set_variable: the value does not fit valueType 12");
}

TEST_F(SetVariableTest, KeyAndTouchStateSources) {
  Game.TriggeredKeys = {"action"};
  // The key "action" is in both lists: a key that is triggered doesn't count as pressed as well,
  // so "pressed" gives 0 for it and 1 for "up".
  Game.PressedKeys = {"action", "up"};
  Game.ReleasedKeys = {"cancel"};
  struct KeyCase {
    const char* key;
    const char* state;
    int64_t want;
  };
  // The state "none" needs a key outside the three lists, as "left" is. The unknown state "held"
  // gives 0 and no error.
  const KeyCase keys[] = {
      {"action", "triggered", 1}, {"action", "pressed", 0}, {"up", "pressed", 1},    {"cancel", "released", 1},
      {"left", "none", 1},        {"up", "none", 0},        {"action", "held", 0},
  };
  for (const KeyCase& c : keys) {
    EXPECT_EQ(Result(Command(data::SetVariableValueTypeKeyState, data::SetVariableKeyStateArgs{c.state, c.key})),
              c.want)
        << c.key << " " << c.state;
  }
  struct TouchCase {
    int64_t count, prev;
    const char* state;
  };
  // The state follows from the count of presses now and before: from 0 to 1 is triggered, from 1
  // to 2 pressed, from 3 to 0 released, and 0 both times none.
  const TouchCase touches[] = {{1, 0, "triggered"}, {2, 1, "pressed"}, {0, 3, "released"}, {0, 0, "none"}};
  for (const TouchCase& c : touches) {
    Game.Presses = c.count;
    Game.PrevPresses = c.prev;
    for (const char* state : {"triggered", "pressed", "released", "none"}) {
      EXPECT_EQ(Result(Command(data::SetVariableValueTypeTouchState, data::SetVariableTouchStateArgs{state})),
                std::string(state) == c.state ? 1 : 0)
          << c.count << " " << c.prev << " " << state;
    }
  }
}

TEST_F(SetVariableTest, TableSource) {
  data::Game project;
  auto table = std::make_shared<data::Table>();
  table->Name = "enemies";
  table->Records.push_back({{"id", easymsgpack::Value(int8_t{1})}, {"hp", easymsgpack::Value(uint16_t{300})}});
  table->Records.push_back({{"id", easymsgpack::Value(int8_t{2})}, {"hp", easymsgpack::Value(2.75)},
                            {"name", easymsgpack::Value(std::string("bat"))}});
  project.Tables.push_back(table);
  // Manager gets only the address of project, which therefore has to outlive the commands below.
  Manager.Project = &project;
  ASSERT_TRUE(Variables.SetVariableValue(1, 2));
  EXPECT_EQ(Result(Command(data::SetVariableValueTypeTable, data::TableValueArgs{data::ValueTypeConstant, "enemies", 1, "hp"})),
            300);
  // Variable 1 holds 2, so this reads record 2, whose hp of 2.75 is cut to 2.
  EXPECT_EQ(Result(Command(data::SetVariableValueTypeTable, data::TableValueArgs{data::ValueTypeVariable, "enemies", 1, "hp"})),
            2);
  EXPECT_EQ(Error(Command(data::SetVariableValueTypeTable, data::TableValueArgs{data::ValueTypeConstant, "enemies", 2, "name"})),
            "gamestate: table value isn't an integer v: bat");
}

TEST_F(SetVariableTest, TargetsAndTheirErrors) {
  const CommandArgsSetVariable add = Command(data::SetVariableValueTypeConstant, int64_t{5}, "+");
  ASSERT_TRUE(Variables.SetVariableValue(3, 10));
  ASSERT_TRUE(Variables.SetVariableValue(4, 3));  // holds the id 3
  Game.Locals[{7, 1}] = 1;
  Game.Locals[{7, 2}] = 3;  // holds the id 3
  // The four kinds of target in turn, each with + 5. Variable 3 goes from 10 to 15, then to 20
  // through variable 4, which holds its id. Local 1 goes from 1 to 6, and local 2, which also
  // holds 3, takes variable 3 to 25.
  ASSERT_TRUE(Rules.SetVariable(Manager, 3, add, caller));
  EXPECT_EQ(Variables.VariableValue(3).value(), 15);
  ASSERT_TRUE(Rules.SetVariableRef(Manager, 4, add, caller));
  EXPECT_EQ(Variables.VariableValue(3).value(), 20);
  ASSERT_TRUE(Rules.SetLocalVariable(Manager, 1, add, caller));
  // The extra parentheses are needed because the preprocessor doesn't treat braces as a group:
  // without them the comma in {7, 1} would split the macro's argument.
  EXPECT_EQ((Game.Locals[{7, 1}]), 6);
  ASSERT_TRUE(Rules.SetLocalVariableRef(Manager, 2, add, caller));
  EXPECT_EQ(Variables.VariableValue(3).value(), 25);

  // A reference to an id out of bounds, or an error of the source: the
  // target keeps its value.
  ASSERT_TRUE(Variables.SetVariableValue(4, -2));
  EXPECT_EQ(Rules.SetVariableRef(Manager, 4, add, caller).error().Message(),
            "variables: the variable ID (-2) must be in [0, 1048576)");
  const CommandArgsSetVariable badSource = Command(data::SetVariableValueTypeVariable, int64_t{-7});
  EXPECT_FALSE(Rules.SetVariable(Manager, 3, badSource, caller));
  EXPECT_FALSE(Rules.SetLocalVariable(Manager, 1, badSource, caller));
  EXPECT_EQ(Variables.VariableValue(3).value(), 25);
  EXPECT_EQ((Game.Locals[{7, 1}]), 6);
  EXPECT_FALSE(Rules.SetVariable(Manager, variables::MaxID, add, caller));
}

TEST_F(SetVariableTest, Resolvers) {
  // The rules over roles read the game's variables through the Evaluator.
  ASSERT_TRUE(Variables.SetVariableValue(2, 20));
  Game.Args[{7, 2}] = 21;
  Game.Locals[{7, 2}] = 22;
  // The same number 2 gives 2, 20, 21 or 22 by its value type, so a source mixed up with another
  // would show. Args and locals are looked up under interpreter 7.
  EXPECT_EQ(world::ValueByValueType(Rules, Game, 7, data::ValueTypeConstant, 2).value(), 2);
  EXPECT_EQ(world::ValueByValueType(Rules, Game, 7, data::ValueTypeVariable, 2).value(), 20);
  EXPECT_EQ(world::ValueByValueType(Rules, Game, 7, data::ValueTypeArgVariable, 2).value(), 21);
  EXPECT_EQ(world::ValueByValueType(Rules, Game, 7, data::ValueTypeLocalVariable, 2).value(), 22);
  // An unknown value type takes the number as a constant.
  EXPECT_EQ(world::ValueByValueType(Rules, Game, 7, static_cast<data::ValueType>(9), 2).value(), 2);
  EXPECT_EQ(world::ValueByValueType(Rules, Game, 7, data::ValueTypeVariable, -1).error().Message(),
            "variables: the variable ID (-1) must be in [0, 1048576)");
  // The bound is exclusive: MaxID is 1048576 and the last valid id is 1048575.
  EXPECT_EQ(Rules.VariableValue(variables::MaxID).error().Message(),
            "variables: the variable ID (1048576) must be in [0, 1048576)");

  auto item = ItemRecord(4, 0);
  item->Name = data::UUIDFromString("00000000-0000-0000-0000-00000000000a").value();
  Items.SetDataItems({item});
  EXPECT_EQ(Rules.ItemValueString(4)->String(), "00000000-0000-0000-0000-00000000000a");
  EXPECT_EQ(Rules.ItemValueString(5).error().Message(), "gamestate: ItemValueString: invalid itemID 5");
}

}  // namespace
}  // namespace gamestate
