/*
 * Checks the shared rules against a ScriptedGame, which plays whichever roles a rule asks for. The
 * tests set its fields, call a rule, and then look at both the result and what the game recorded,
 * so they also show which role was asked and how often. Errors are compared by their text, which
 * proves that a role's own message arrives unchanged.
 */
#include "internal/world/rules.h"

#include <gtest/gtest.h>

#include "base/testing.h"
#include "internal/data/condition.h"
#include "internal/data/value_types.h"
#include "internal/world/scripted_test_util.h"

namespace world {
namespace {

TEST(RulesTest, ValueByValueType) {
  testutil::ScriptedGame game;
  // The same index 2 holds a different number in each source, so a lookup in the wrong one shows
  // in the result.
  game.Variables[2] = 20;
  game.Args[{7, 2}] = 21;
  game.Locals[{7, 2}] = 22;
  EXPECT_EQ(ValueByValueType(game, game, 7, data::ValueTypeConstant, 2).value(), 2);
  EXPECT_EQ(ValueByValueType(game, game, 7, data::ValueTypeVariable, 2).value(), 20);
  EXPECT_EQ(ValueByValueType(game, game, 7, data::ValueTypeArgVariable, 2).value(), 21);
  EXPECT_EQ(ValueByValueType(game, game, 7, data::ValueTypeLocalVariable, 2).value(), 22);
  EXPECT_EQ(ValueByValueType(game, game, 7, static_cast<data::ValueType>(9), -2).value(), -2);
  // Only the argument and local lookups pass an interpreter id, hence two entries for five calls.
  EXPECT_EQ(game.InterpretersAskedFor, (std::vector<int64_t>{7, 7}));

  // A bad id of a variable source is the source's error.
  for (data::ValueType type : {data::ValueTypeVariable, data::ValueTypeArgVariable, data::ValueTypeLocalVariable}) {
    EXPECT_FALSE(ValueByValueType(game, game, 7, type, -1)) << type;
  }
  EXPECT_EQ(ValueByValueType(game, game, 7, data::ValueTypeConstant, -1).value(), -1);
}

TEST(RulesTest, SetValueByReturnVariableType) {
  testutil::ScriptedGame game;
  ASSERT_TRUE(SetValueByReturnVariableType(game, 7, "none", 2, 5));
  // Looks at the maps before indexing them, since operator[] on a missing key would add an entry.
  EXPECT_TRUE(game.Variables.empty());
  EXPECT_TRUE(game.Locals.empty());
  ASSERT_TRUE(SetValueByReturnVariableType(game, 7, "variable", 2, 5));
  EXPECT_EQ(game.Variables[2], 5);
  ASSERT_TRUE(SetValueByReturnVariableType(game, 7, "local_variable", 2, 6));
  EXPECT_EQ((game.Locals[{7, 2}]), 6);

  // A store that fails is an error for the caller, not a lost write.
  EXPECT_EQ(SetValueByReturnVariableType(game, 7, "variable", -3, 5).error().Message(), "stand-in: variable -3");
  EXPECT_EQ(SetValueByReturnVariableType(game, 7, "local_variable", -3, 5).error().Message(),
            "stand-in: local variable -3");

  // A saved interpreter's return may name any type: an error, not the end.
  EXPECT_EQ(SetValueByReturnVariableType(game, 7, "arg_variable", 2, 6).error().Message(),
            "gamestate: SetValueByReturnVariableType: value cannot be set arg_variable: 2 = 6");
}

TEST(RulesTest, MeetsConditionsByMatchType) {
  struct Case {
    std::string match;
    std::vector<bool> answers;
    bool want;
    // How many conditions must have been asked, which shows where the loop stopped: "or" over
    // true, false asks 1, "and" over true, false asks 2.
    size_t tested;
  };
  const Case cases[] = {
      {"or", {false, true}, true, 2},   {"or", {true, false}, true, 1},   {"or", {false, false}, false, 2},
      {"and", {true, false}, false, 2}, {"and", {false, true}, false, 1}, {"and", {true, true}, true, 2},
      {"", {true, true}, true, 2},      {"", {}, true, 0},                {"xor", {true}, false, 1},
      {"xor", {false}, false, 1},
  };
  const Caller caller{1, 2, 3, 4};
  for (const Case& c : cases) {
    // A new game for each case, so that the callers recorded are those of this case alone.
    testutil::ScriptedGame game;
    for (bool answer : c.answers) game.ConditionAnswers.push_back(answer);
    // Blank conditions are enough: the scripted game answers by position and ignores their
    // content, so only their number matters.
    const std::vector<data::Condition> conditions(c.answers.size());
    base::Result<bool> met = MeetsConditions(game, caller, conditions, c.match);
    ASSERT_TRUE(met) << c.match;
    EXPECT_EQ(*met, c.want) << c.match << " over " << c.answers.size();
    ASSERT_EQ(game.ConditionCallers.size(), c.tested) << c.match;
    for (const Caller& asked : game.ConditionCallers) {
      EXPECT_EQ(asked.InterpreterID, 4);
      EXPECT_EQ(asked.EventID, 3);
    }
  }
  testutil::ScriptedGame game;
  base::Result<bool> none = MeetsConditions(game, caller, {}, "and");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().String(), "gamestate: meetsCondition cannot take zero condition");
  // The first of two conditions fails with an error. Even under "or", where the second could still
  // hold, the rule stops there, so one caller is recorded; the call over no conditions above added
  // none.
  game.ConditionAnswers.push_back(base::Fail("gamestate: no such switch"));
  base::Result<bool> failed = MeetsConditions(game, caller, std::vector<data::Condition>(2), "or");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().String(), "gamestate: no such switch");
  EXPECT_EQ(game.ConditionCallers.size(), 1u);
}

}  // namespace
}  // namespace world
