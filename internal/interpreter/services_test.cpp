/*
 * Runs the interpreter's services and its iterator context against a scripted game that plays the
 * roles of values, variables, tables and targets. The tests fill the game's maps, call one service
 * and compare both the result and what the game recorded, such as the interpreters it was asked
 * for. The last test goes further and drives a real command iterator through IteratorContext, to
 * show that a loop's counter lands in the interpreter's own record.
 */
#include "internal/interpreter/services.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "base/fatal.h"
#include "internal/commanditerator/commanditerator.h"
#include "internal/data/command_args_holder.h"
#include "internal/data/flow_args.h"
#include "internal/data/project.h"
#include "internal/data/table.h"
#include "internal/easymsgpack/value.h"
#include "internal/interpreter/iterator_context.h"
#include "internal/world/rules.h"
#include "internal/world/scripted_test_util.h"

namespace interpreter {
namespace {

using world::testutil::ScriptedGame;

// The variant's type is not tied to `type`, so each test has to pass a matching pair.
data::CallEventArg Arg(std::string type, int id, std::variant<int64_t, std::string, data::UUID> value,
                       data::ValueType valueType = data::ValueTypeConstant) {
  data::CallEventArg arg;
  arg.ArgType = std::move(type);
  arg.ArgID = id;
  arg.Value = std::move(value);
  arg.ValueType = valueType;
  return arg;
}

TEST(CallArgsTest, Layout) {
  ScriptedGame game;
  game.Variables[4] = 99;
  game.Args[{8, 5}] = 98;
  base::Result<std::pair<std::unique_ptr<InterpreterVariables>, std::vector<ReturnVariable>>> created =
      CreateCallEventArgs(game, game, 8,
                          {Arg("number", 2, int64_t{4}, data::ValueTypeVariable), Arg("string", 0, std::string("hi")),
                           Arg("number", 1, int64_t{5}, data::ValueTypeArgVariable)},
                          {{"variable", 3}, {"none", 0}});
  ASSERT_TRUE(created) << created.error().String();
  auto& [args, returns] = *created;
  ASSERT_TRUE(args);
  // Index 0 was not passed and stays 0. Index 1 is argument 5 of interpreter 8 (98), and index 2
  // is game variable 4 (99).
  EXPECT_EQ(args->Numbers, (std::vector<int64_t>{0, 98, 99}));  // the argument read in the caller's context
  EXPECT_EQ(args->Strings, std::vector<std::string>{"hi"});
  EXPECT_TRUE(args->LocalizedStrings.empty());
  // One entry: the argument lookup names the caller, while the game variable needs no interpreter.
  EXPECT_EQ(game.InterpretersAskedFor, std::vector<int64_t>{8});
  // The fields change places: the project's {type, id} becomes {id, type}.
  EXPECT_EQ(returns, (std::vector<ReturnVariable>{{3, "variable"}, {0, "none"}}));

  data::UUID::Bytes bytes{};
  bytes[0] = 1;
  // Index 1 is given twice and the later 6 must win. The indexes -1 and 1 << 30 are unusable, so
  // the list of strings stays empty instead of growing to the far index.
  auto later = CreateCallEventArgs(
      game, game, 1,
      {Arg("number", 1, int64_t{5}), Arg("number", 1, int64_t{6}), Arg("localized_string", 1, data::UUID(bytes)),
       Arg("number", -1, int64_t{7}), Arg("string", 1 << 30, std::string("far"))},
      {});
  ASSERT_TRUE(later);
  ASSERT_TRUE(later->first);
  EXPECT_EQ(later->first->Numbers, (std::vector<int64_t>{0, 6}));
  EXPECT_EQ(later->first->LocalizedStrings, (std::vector<data::UUID>{data::UUID(), data::UUID(bytes)}));
  EXPECT_TRUE(later->first->Strings.empty());
  EXPECT_TRUE(later->second.empty());

  auto none = CreateCallEventArgs(game, game, 1, {}, {});
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->first);
  Variables callee;
  callee.Args = std::move(none->first);
  // A callee without arguments reads 0, and the read must not create the argument record.
  EXPECT_EQ(callee.ArgNumberVariableValue(5).value(), 0);
  EXPECT_FALSE(callee.Args);

  // A number that cannot be resolved fails the call.
  auto failed = CreateCallEventArgs(game, game, 1, {Arg("number", 0, int64_t{-3}, data::ValueTypeVariable)}, {});
  ASSERT_FALSE(failed);
  // The lookup's error arrives with its text unchanged.
  EXPECT_EQ(failed.error().String(), "stand-in: variable -3");
}

easymsgpack::Value Pair(easymsgpack::Value a, easymsgpack::Value b) {
  return easymsgpack::Value(easymsgpack::Value::Array{std::move(a), std::move(b)});
}

TEST(RemoveEntityTest, Selections) {
  struct Case {
    const char* name;
    easymsgpack::Value selection;
    data::ValueType type;
    std::string selectionType;
    std::vector<int64_t> removed;
  };
  // A reversed range holds no ids. The fraction 1.9 is cut to 1, so the range to 3 removes 1, 2
  // and 3. The single -2.7 becomes -2, which is passed to Remove although it is not in use. The
  // wide ranges finish because the remover is asked for the ids in use instead of being called for
  // every number between the ends.
  const Case cases[] = {
      {"multi reversed", Pair(int8_t{3}, int8_t{1}), data::ValueTypeConstant, "multi", {}},
      {"multi from a fraction", Pair(1.9, int8_t{3}), data::ValueTypeConstant, "multi", {1, 2, 3}},
      {"multi by variables", Pair(int8_t{1}, int8_t{2}), data::ValueTypeVariable, "multi", {5, 6}},
      {"multi over every id in use", Pair(int64_t{-5}, INT64_MAX), data::ValueTypeConstant, "multi",
       {-5, 0, 1, 2, 3, 5, 6, int64_t{1} << 40, INT64_MAX}},
      {"multi over the negative ids", Pair(INT64_MIN, int64_t{-1}), data::ValueTypeConstant, "multi", {-9, -5}},
      {"single", easymsgpack::Value(-2.7), data::ValueTypeConstant, "single", {-2}},
      {"single by variable", easymsgpack::Value(uint16_t{1}), data::ValueTypeVariable, "single", {5}},
      {"other", easymsgpack::Value(int8_t{1}), data::ValueTypeConstant, "some", {}},
  };
  for (const Case& c : cases) {
    // Each case gets a new game and remover, so the removals recorded are its own.
    ScriptedGame game;
    game.Variables = {{1, 5}, {2, 6}};
    world::testutil::ScriptedRemover remover;
    remover.InUse = {-9, -5, 0, 1, 2, 3, 5, 6, int64_t{1} << 40, INT64_MAX};
    ASSERT_TRUE(RemoveEntity(game, game, 3, remover, c.selection, c.type, c.selectionType)) << c.name;
    EXPECT_EQ(remover.Removed, c.removed) << c.name;
    EXPECT_FALSE(remover.All) << c.name;
  }
  ScriptedGame game;
  world::testutil::ScriptedRemover remover;
  // The selection is an empty value here, as "all" does not read it.
  ASSERT_TRUE(RemoveEntity(game, game, 3, remover, {}, data::ValueTypeConstant, "all"));
  EXPECT_TRUE(remover.All);

  // In order: a single id that is text, a bad first id, a bad last id and a range with one end
  // missing.
  const std::pair<easymsgpack::Value, std::string> errors[] = {
      {easymsgpack::Value(std::string("x")), "gamestate: x must be integer but not"},
      {Pair(std::string("a"), int8_t{2}), "gamestate: a must be integer but not"},
      {Pair(int8_t{2}, easymsgpack::Nil{}), "gamestate: <nil> must be integer but not"},
      {easymsgpack::Value(easymsgpack::Value::Array{int8_t{1}}), "gamestate: multi selection needs a first and a last id: [1]"},
  };
  for (const auto& [selection, error] : errors) {
    // The bare string is the one entry that is not an array, so it runs as "single" and the rest
    // as "multi".
    const bool single = selection.Get<std::string>() != nullptr;
    base::Result<> removed =
        RemoveEntity(game, game, 3, remover, selection, data::ValueTypeConstant, single ? "single" : "multi");
    ASSERT_FALSE(removed) << error;
    EXPECT_EQ(removed.error().String(), error);
  }
  // An id read from a variable out of range.
  base::Result<> removed = RemoveEntity(game, game, 3, remover, int8_t{-1}, data::ValueTypeVariable, "single");
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().String(), "stand-in: variable -1");
}

TEST(MessageStyleTest, IdZeroIsTheDefault) {
  data::Game project;
  // Two styles share id 2 to show that the first one is found. The style with id 0 has a delay of
  // 9 so that it can be told apart from the default.
  for (auto [id, delay] : {std::pair{0, 9}, std::pair{2, 5}, std::pair{2, 6}}) {
    auto style = std::make_shared<data::MessageStyle>();
    style->ID = id;
    style->TypingEffectDelay = delay;
    project.MessageStyles.push_back(style);
  }
  EXPECT_EQ(FindMessageStyle(project, 2)->TypingEffectDelay, 5);
  for (int64_t id : {int64_t{0}, int64_t{7}, int64_t{-1}, int64_t{1} << 40}) {
    const auto style = FindMessageStyle(project, id);
    EXPECT_EQ(style->ID, 0) << id;
    // A delay of 1 rather than 9 shows that the default is not the project's own style with id 0.
    EXPECT_EQ(style->TypingEffectDelay, 1) << id;
  }
}

TEST(FileValueTest, BySource) {
  ScriptedGame game;
  game.Cell = std::string("hero.png");
  game.ArgStrings[{4, 2}] = "arg 4:2";
  // Asks on behalf of interpreter 4 and turns an error into both a test failure and a visible
  // text.
  const auto file = [&](data::FileValueType type, const data::FileValue& value) {
    base::Result<std::string> name = FileValue(game, game, 4, type, value);
    EXPECT_TRUE(name) << name.error().String();
    return name.value_or("(error)");
  };
  EXPECT_EQ(file(data::FileValueTypeConstant, std::string("name")), "name");
  EXPECT_EQ(file(data::FileValueTypeTable, data::TableValueArgs{}), "hero.png");
  // The constant read before it asked for no interpreter, so the table read accounts for the
  // single entry.
  EXPECT_EQ(game.InterpretersAskedFor, std::vector<int64_t>{4});
  EXPECT_EQ(file(data::FileValueTypeArgVariable, int64_t{2}), "arg 4:2");
  EXPECT_EQ(file(data::FileValueTypeConstant, std::monostate{}), "");
  // A cell that holds a number gives an empty name rather than an error.
  game.Cell = int8_t{3};
  EXPECT_EQ(file(data::FileValueTypeTable, data::TableValueArgs{}), "");
  EXPECT_EQ(FileValue(game, game, 4, data::FileValueTypeArgVariable, int64_t{-1}).error().String(),
            "stand-in: interpreter variable -1");
  try {
    (void)FileValue(game, game, 4, static_cast<data::FileValueType>(7), std::string("x"));
    FAIL() << "no stop";
  } catch (const base::Panic& panic) {
    EXPECT_EQ(panic.message(), "gamestate: fileValue: undefined valueType: 7");
  }
}

TEST(IteratorContextTest, LoopsThroughTheInterpreter) {
  ScriptedGame game;
  game.TableRecords["t"] = {40, 41};
  Variables variables;
  variables.Args = std::make_unique<InterpreterVariables>();
  variables.Args->Numbers = {0, 3};
  // The last number of the caller, 9, is the interpreter whose variables are answered from
  // `variables`.
  const commanditerator::Context gameContext{game, game, game, game, game, world::Caller{1, 2, 3, 9}};
  IteratorContext own(gameContext, variables);
  const commanditerator::Context context = own.Context();

  // Its own variables from its record, other interpreters' from the game.
  game.Args[{9, 1}] = 77;
  game.Args[{8, 1}] = 55;
  game.Locals[{8, 2}] = 56;
  const auto resolve = [&](int64_t interpreter, data::ValueType type, int64_t value) {
    return world::ValueByValueType(context.Values, context.Interpreters, interpreter, type, value).value();
  };
  EXPECT_EQ(resolve(9, data::ValueTypeArgVariable, 1), 3);
  EXPECT_EQ(resolve(9, data::ValueTypeLocalVariable, 2), 0);
  EXPECT_EQ(resolve(8, data::ValueTypeArgVariable, 1), 55);
  EXPECT_EQ(context.Interpreters.LocalNumberVariableValue(8, 2).value(), 56);
  game.Variables[6] = 12;
  EXPECT_EQ(resolve(9, data::ValueTypeVariable, 6), 12);
  EXPECT_EQ(context.Tables.TableRecordsCount("t"), 2);
  EXPECT_EQ(*context.Tables.TableRecordID("t", 1), 41);

  ASSERT_TRUE(world::SetValueByReturnVariableType(context.Targets, 9, "variable", 2, 20));
  EXPECT_EQ(game.Variables[2], 20);
  ASSERT_TRUE(world::SetValueByReturnVariableType(context.Targets, 8, "local_variable", 1, 21));
  EXPECT_EQ((game.Locals[{8, 1}]), 21);
  // Writing a local of interpreter 8 must not create locals in the record of interpreter 9.
  EXPECT_FALSE(variables.Locals);
  EXPECT_EQ(world::SetValueByReturnVariableType(context.Targets, 9, "local_variable", -1, 1).error().String(),
            "gamestate: the interpreter variable index (-1) must be in [0, 1048576)");

  // A range loop over the argument's value counts into a local.
  data::CommandArgsLoop loop;
  loop.Type = "range";
  // Start is an argument index here, not a number: argument 1 holds 3, so the loop counts from 3
  // and stops before 5.
  loop.StartValueType = data::ValueTypeArgVariable;
  loop.Start = 1;
  loop.End = 5;
  loop.Delta = 1;
  loop.CurrentValueType = "local_variable";
  // The counter is written to local 2, which the checks below read.
  loop.Current = 2;
  data::Command command;
  command.Name = data::CommandNameLoop;
  command.Args = data::MakeCommandArgs(loop);
  data::Command body;
  body.Name = data::CommandNameWait;
  command.Branches = {{body}};
  auto list = std::make_shared<const data::CommandList>(data::CommandList{command});
  base::Result<commanditerator::CommandIterator> it = commanditerator::CommandIterator::New(list, context);
  ASSERT_TRUE(it);
  std::vector<int64_t> seen;
  while (!it->IsTerminated()) {
    // Read before each Advance: the counter is already 3 once the iterator is made, so the passes
    // see 3 and 4.
    seen.push_back(variables.LocalNumberVariableValue(2).value());
    ASSERT_TRUE(it->Advance(context));
  }
  EXPECT_EQ(seen, (std::vector<int64_t>{3, 4}));
  // The step that ends the loop still stores its counter, which leaves 5 in local 2; locals 0 and
  // 1 are filled with 0.
  EXPECT_EQ(variables.Locals->Numbers, (std::vector<int64_t>{0, 0, 5}));
  EXPECT_FALSE(game.Locals.contains({9, 2}));  // its own locals stay in its record
}

}  // namespace
}  // namespace interpreter
