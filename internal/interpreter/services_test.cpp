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
#include "internal/interpreter/iterator_adapter.h"

namespace interpreter {
namespace {

class FakeGame : public Game {
 public:
  std::map<int64_t, int64_t> variables;
  std::deque<base::Result<bool>> answers;  // of MeetsCondition, in order
  int conditions_tested = 0;
  std::vector<int64_t> contexts;  // interpreter ids seen
  easymsgpack::Value cell;

  int64_t ValueByValueType(int64_t interpreter_id, data::ValueType type, int64_t value) override {
    contexts.push_back(interpreter_id);
    return type == data::ValueTypeVariable ? variables[value] : type == data::ValueTypeConstant ? value : -value;
  }
  void SetVariableValue(int64_t id, int64_t value) override { variables[id] = value; }
  base::Result<bool> MeetsCondition(const data::Condition&, const Context& context) override {
    contexts.push_back(context.interpreter_id);
    ++conditions_tested;
    base::Result<bool> answer = answers.front();
    answers.pop_front();
    return answer;
  }
  easymsgpack::Value InterfaceToTableValue(int64_t interpreter_id, const data::TableValueArgs&) override {
    contexts.push_back(interpreter_id);
    return cell;
  }
  std::string ArgStringVariableValue(int64_t interpreter_id, int64_t index) override {
    return "arg " + std::to_string(interpreter_id) + ":" + std::to_string(index);
  }
};

data::CallEventArg Arg(std::string type, int id, std::variant<int64_t, std::string, data::UUID> value,
                       data::ValueType value_type = data::ValueTypeConstant) {
  data::CallEventArg arg;
  arg.ArgType = std::move(type);
  arg.ArgID = id;
  arg.Value = std::move(value);
  arg.ValueType = value_type;
  return arg;
}

TEST(CallArgsTest, Layout) {
  FakeGame game;
  game.variables[4] = 99;
  auto [args, returns] = CreateCallEventArgs(
      game, 8, {Arg("number", 2, int64_t{4}, data::ValueTypeVariable), Arg("string", 0, std::string("hi"))},
      {{"variable", 3}, {"none", 0}});
  ASSERT_TRUE(args);
  EXPECT_EQ(args->numbers, (std::vector<int64_t>{0, 0, 99}));
  EXPECT_EQ(args->strings, std::vector<std::string>{"hi"});
  EXPECT_TRUE(args->localized_strings.empty());
  EXPECT_EQ(game.contexts, std::vector<int64_t>{8});  // resolved for the caller
  EXPECT_EQ(returns, (std::vector<ReturnVariable>{{3, "variable"}, {0, "none"}}));

  data::UUID::Bytes bytes{};
  bytes[0] = 1;
  auto [later, none] = CreateCallEventArgs(
      game, 1,
      {Arg("number", 1, int64_t{5}), Arg("number", 1, int64_t{6}), Arg("localized_string", 1, data::UUID(bytes)),
       Arg("number", -1, int64_t{7}), Arg("string", 1 << 30, std::string("far"))},
      {});
  ASSERT_TRUE(later);
  EXPECT_EQ(later->numbers, (std::vector<int64_t>{0, 6}));
  EXPECT_EQ(later->localized_strings, (std::vector<data::UUID>{data::UUID(), data::UUID(bytes)}));
  EXPECT_TRUE(later->strings.empty());
  EXPECT_TRUE(none.empty());

  auto [no_args, no_returns] = CreateCallEventArgs(game, 1, {}, {});
  EXPECT_FALSE(no_args);
  Variables callee;
  callee.args = std::move(no_args);
  EXPECT_EQ(callee.ArgNumberVariableValue(5), 0);
  EXPECT_FALSE(callee.args);
}

TEST(MeetsConditionTest, MatchTypes) {
  struct Case {
    std::string match;
    std::vector<bool> answers;
    bool want;
    int tested;
  };
  const Case cases[] = {
      {"or", {false, true}, true, 2},  {"or", {true, false}, true, 1},  {"or", {false, false}, false, 2},
      {"and", {true, false}, false, 2}, {"and", {false, true}, false, 1}, {"and", {true, true}, true, 2},
      {"", {true, true}, true, 2},     {"", {}, true, 0},                {"xor", {true}, false, 1},
      {"xor", {false}, false, 1},
  };
  for (const Case& c : cases) {
    FakeGame game;
    for (bool answer : c.answers) game.answers.push_back(answer);
    const std::vector<data::Condition> conditions(c.answers.size());
    base::Result<bool> met = MeetsCondition(game, Context{1, 2, 3, 4}, conditions, c.match);
    ASSERT_TRUE(met) << c.match;
    EXPECT_EQ(*met, c.want) << c.match << " over " << c.answers.size();
    EXPECT_EQ(game.conditions_tested, c.tested) << c.match;
  }
  FakeGame game;
  base::Result<bool> none = MeetsCondition(game, {}, {}, "and");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().String(), "gamestate: meetsCondition cannot take zero condition");
  game.answers.push_back(base::Fail("gamestate: no such switch"));
  base::Result<bool> failed = MeetsCondition(game, {}, std::vector<data::Condition>(2), "or");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().String(), "gamestate: no such switch");
}

class FakeRemover : public Remover {
 public:
  std::vector<int64_t> removed;
  bool all = false;
  int64_t limit = 100;
  void Remove(int64_t id) override { removed.push_back(id); }
  void RemoveAll() override { all = true; }
  int64_t IDLimit() const override { return limit; }
};

easymsgpack::Value Pair(easymsgpack::Value a, easymsgpack::Value b) {
  return easymsgpack::Value(easymsgpack::Value::Array{std::move(a), std::move(b)});
}

TEST(RemoveEntityTest, Selections) {
  struct Case {
    const char* name;
    easymsgpack::Value selection;
    data::ValueType type;
    std::string selection_type;
    std::vector<int64_t> removed;
  };
  const Case cases[] = {
      {"multi reversed", Pair(int8_t{3}, int8_t{1}), data::ValueTypeConstant, "multi", {}},
      {"multi from a fraction", Pair(1.9, int8_t{3}), data::ValueTypeConstant, "multi", {1, 2, 3}},
      {"multi by variables", Pair(int8_t{1}, int8_t{2}), data::ValueTypeVariable, "multi", {5, 6}},
      {"multi beyond the ids", Pair(int64_t{-5}, INT64_MAX), data::ValueTypeConstant, "multi",
       {0, 1, 2, 3, 4, 5, 6}},
      {"single", easymsgpack::Value(-2.7), data::ValueTypeConstant, "single", {-2}},
      {"single by variable", easymsgpack::Value(uint16_t{1}), data::ValueTypeVariable, "single", {5}},
      {"other", easymsgpack::Value(int8_t{1}), data::ValueTypeConstant, "some", {}},
  };
  for (const Case& c : cases) {
    FakeGame game;
    game.variables = {{1, 5}, {2, 6}};
    FakeRemover remover;
    remover.limit = 7;
    ASSERT_TRUE(RemoveEntity(game, 3, remover, c.selection, c.type, c.selection_type)) << c.name;
    EXPECT_EQ(remover.removed, c.removed) << c.name;
    EXPECT_FALSE(remover.all) << c.name;
  }
  FakeGame game;
  FakeRemover remover;
  ASSERT_TRUE(RemoveEntity(game, 3, remover, {}, data::ValueTypeConstant, "all"));
  EXPECT_TRUE(remover.all);

  const std::pair<easymsgpack::Value, std::string> errors[] = {
      {easymsgpack::Value(std::string("x")), "gamestate: x must be integer but not"},
      {Pair(std::string("a"), int8_t{2}), "gamestate: a must be integer but not"},
      {Pair(int8_t{2}, easymsgpack::Nil{}), "gamestate: <nil> must be integer but not"},
      {easymsgpack::Value(easymsgpack::Value::Array{int8_t{1}}), "gamestate: multi selection needs a first and a last id: [1]"},
  };
  for (const auto& [selection, error] : errors) {
    const bool single = selection.Get<std::string>() != nullptr;
    base::Result<> removed = RemoveEntity(game, 3, remover, selection, data::ValueTypeConstant, single ? "single" : "multi");
    ASSERT_FALSE(removed) << error;
    EXPECT_EQ(removed.error().String(), error);
  }
}

TEST(MessageStyleTest, IdZeroIsTheDefault) {
  data::Game project;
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
    EXPECT_EQ(style->TypingEffectDelay, 1) << id;
  }
}

TEST(FileValueTest, BySource) {
  FakeGame game;
  game.cell = std::string("hero.png");
  EXPECT_EQ(FileValue(4, game, data::FileValueTypeConstant, std::string("name")), "name");
  EXPECT_EQ(FileValue(4, game, data::FileValueTypeTable, data::TableValueArgs{}), "hero.png");
  EXPECT_EQ(FileValue(4, game, data::FileValueTypeArgVariable, int64_t{2}), "arg 4:2");
  EXPECT_EQ(FileValue(4, game, data::FileValueTypeConstant, std::monostate{}), "");
  game.cell = int8_t{3};
  EXPECT_EQ(FileValue(4, game, data::FileValueTypeTable, data::TableValueArgs{}), "");
  try {
    (void)FileValue(4, game, static_cast<data::FileValueType>(7), std::string("x"));
    FAIL() << "no stop";
  } catch (const base::Panic& panic) {
    EXPECT_EQ(panic.message(), "gamestate: fileValue: undefined valueType: 7");
  }
}

TEST(IteratorGameStateTest, LoopsThroughTheInterpreter) {
  FakeGame game;
  data::Game project;
  auto table = std::make_shared<data::Table>();
  table->Name = "t";
  table->Records = {{{"id", int8_t{40}}}, {{"id", int8_t{41}}}};
  project.Tables.push_back(table);
  Variables variables;
  variables.args = std::make_unique<InterpreterVariables>();
  variables.args->numbers = {0, 3};
  IteratorGameState adapter(game, project, variables, Context{1, 2, 3, 9});

  EXPECT_EQ(adapter.ValueByValueType(data::ValueTypeArgVariable, 1), 3);
  EXPECT_EQ(adapter.ValueByValueType(data::ValueTypeLocalVariable, 2), 0);
  EXPECT_EQ(adapter.ValueByValueType(data::ValueTypeConstant, -8), -8);
  game.variables[6] = 12;
  EXPECT_EQ(adapter.ValueByValueType(data::ValueTypeVariable, 6), 12);
  EXPECT_EQ(adapter.TableRecordsCount("t"), 2);
  EXPECT_EQ(adapter.TableRecordsCount("none"), 0);
  EXPECT_EQ(*adapter.TableRecordID("t", 1), 41);
  EXPECT_FALSE(adapter.TableRecordID("t", int64_t{1} << 40));

  adapter.SetValueByReturnVariableType("none", 1, 1);
  adapter.SetValueByReturnVariableType("variable", 2, 20);
  EXPECT_EQ(game.variables[2], 20);
  try {
    adapter.SetValueByReturnVariableType("field", 2, 5);
    FAIL() << "no stop";
  } catch (const base::Panic& panic) {
    EXPECT_EQ(panic.message(), "gamestate: SetValueByReturnVariableType: value cannot be set field: 2 = 5");
  }

  // A range loop over the argument's value counts into a local.
  data::CommandArgsLoop loop;
  loop.Type = "range";
  loop.StartValueType = data::ValueTypeArgVariable;
  loop.Start = 1;
  loop.End = 5;
  loop.Delta = 1;
  loop.CurrentValueType = "local_variable";
  loop.Current = 2;
  data::Command command;
  command.Name = data::CommandNameLoop;
  command.Args = data::MakeCommandArgs(loop);
  data::Command body;
  body.Name = data::CommandNameWait;
  command.Branches = {{body}};
  auto list = std::make_shared<const data::CommandList>(data::CommandList{command});
  base::Result<commanditerator::CommandIterator> it = commanditerator::CommandIterator::New(list, adapter);
  ASSERT_TRUE(it);
  std::vector<int64_t> seen;
  while (!it->IsTerminated()) {
    seen.push_back(variables.LocalNumberVariableValue(2));
    ASSERT_TRUE(it->Advance(adapter));
  }
  EXPECT_EQ(seen, (std::vector<int64_t>{3, 4}));
  EXPECT_EQ(variables.locals->numbers, (std::vector<int64_t>{0, 0, 5}));
}

}  // namespace
}  // namespace interpreter
