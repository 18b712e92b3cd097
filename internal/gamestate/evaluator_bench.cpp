// What page selection and the interpreter do every tick for every event
// page: a page's list of ten conditions evaluated (all met, so every one
// runs), and a chain of ten set_variable commands over the game's variables.
// Reported as conditions and commands per second.
//
//   ninja -C build/linux gamestate_evaluator_bench && build/linux/internal/gamestate/gamestate_evaluator_bench
#include <benchmark/benchmark.h>

#include <vector>

#include "internal/gamestate/stand_in_test_util.h"

namespace gamestate {
namespace {

// The defaults, equality with a constant, suit the switch, item and key conditions, which then
// need only a type, an id and a value.
data::Condition Make(data::ConditionType type, data::ConditionID id, data::ConditionValue value,
                     data::ConditionComp comp = data::ConditionCompEqualTo,
                     data::ConditionValueType valueType = data::ConditionValueTypeConstant) {
  data::Condition c;
  c.Type = type;
  c.ID = std::move(id);
  c.Comp = comp;
  c.ValueType = valueType;
  c.Value = std::move(value);
  return c;
}

// The command's own ID and IDType stay unset, because SetVariable takes the target as an argument
// and does not look at them.
data::CommandArgsSetVariable Command(data::SetVariableValueType type, data::SetVariableValue value, const char* op) {
  data::CommandArgsSetVariable command;
  command.Op = op;
  command.ValueType = type;
  command.Value = std::move(value);
  return command;
}

// A game with 200 switches and variables in use, a few items and hints.
struct BenchGame : testutil::Fixture {
  // Each number variable holds its own id and the odd switches are on, so the expected result of a
  // condition can be read from its ids: variable 50 is 50, switch 11 is on and switch 12 is off.
  // The values set here are what PageConditions needs to be met; change the two together.
  BenchGame() {
    for (int64_t id = 0; id < 200; ++id) {
      (void)Variables.SetVariableValue(id, id);
      (void)Variables.SetSwitchValue(id, id % 2 == 1);
    }
    (void)Variables.SetSelfSwitchValue(1, 1, 4, 0, true);
    auto item = std::make_shared<data::Item>();
    item->ID = 3;
    Items.SetDataItems({item});
    Items.Add(3);
    Hints.Activate(1);
    Game.Locals[{7, 2}] = 9;
    Game.PressedKeys = {"action"};
  }
  // Must agree with the state set above: 1, 1, 4 match the self switch's key, and 7 is the
  // interpreter whose local variable 2 holds 9.
  const world::Caller caller{1, 1, 4, 7};
};

// Every entry has to be true in BenchGame. For example, variable 30 is compared with variable 31,
// so 30 < 31 holds, and local variable 2 meets its bound exactly with 9 >= 9.
std::vector<data::Condition> PageConditions() {
  return {
      Make(data::ConditionTypeSwitch, int64_t{11}, true),
      Make(data::ConditionTypeSwitch, int64_t{12}, false),
      Make(data::ConditionTypeSelfSwitch, int64_t{0}, true),
      Make(data::ConditionTypeVariable, int64_t{50}, int64_t{50}),
      Make(data::ConditionTypeVariable, int64_t{120}, int64_t{100}, data::ConditionCompGreaterThan),
      Make(data::ConditionTypeVariable, int64_t{30}, int64_t{31}, data::ConditionCompLessThan,
           data::ConditionValueTypeVariable),
      Make(data::ConditionTypeLocalVariable, int64_t{2}, int64_t{9}, data::ConditionCompGreaterThanOrEqualTo),
      Make(data::ConditionTypeItem, int64_t{3}, std::string("own")),
      Make(data::ConditionTypeSystemVariable, data::SystemVariableHintCount, int64_t{1}),
      Make(data::ConditionTypeKeyState, data::ConditionKeyStateValue{"action", "pressed"}, true),
  };
}

void BM_PageConditionList(benchmark::State& state) {
  BenchGame game;
  const std::vector<data::Condition> conditions = PageConditions();
  for (auto _ : state) {
    bool met = true;
    // The && stops evaluating at the first condition that is not met. The rest would then cost
    // nothing but still be counted as processed, so an unmet list is reported as an error instead
    // of a speed.
    for (const data::Condition& c : conditions) met = met && game.Rules.MeetsCondition(game.Manager, &c, game.caller).value();
    benchmark::DoNotOptimize(met);
    if (!met) state.SkipWithError("a condition is not met");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(conditions.size()));
}
BENCHMARK(BM_PageConditionList);

// The leading "=" makes each pass start from the same value whatever the last one left. The first
// six commands give 7, 12, 12 * 20 = 240, 240 - 30 = 210, 210 / 3 = 70 and 70 % 9 = 7. From the
// random source on, the result can differ between passes.
std::vector<data::CommandArgsSetVariable> SetVariableChain() {
  return {
      Command(data::SetVariableValueTypeConstant, int64_t{7}, "="),
      Command(data::SetVariableValueTypeConstant, int64_t{5}, "+"),
      Command(data::SetVariableValueTypeVariable, int64_t{20}, "*"),
      Command(data::SetVariableValueTypeVariableRef, int64_t{30}, "-"),
      Command(data::SetVariableValueTypeConstant, int64_t{3}, "/"),
      Command(data::SetVariableValueTypeLocalVariable, int64_t{2}, "%"),
      Command(data::SetVariableValueTypeSwitch, int64_t{11}, "+"),
      Command(data::SetVariableValueTypeRandom,
              data::SetVariableValueRandom{data::ValueTypeConstant, 1, data::ValueTypeVariable, 40}, "+"),
      Command(data::SetVariableValueTypeSystem, data::SystemVariableActiveItemID, "+"),
      Command(data::SetVariableValueTypeVariable, int64_t{199}, "sqrt"),
  };
}

void BM_SetVariableChain(benchmark::State& state) {
  BenchGame game;
  const std::vector<data::CommandArgsSetVariable> chain = SetVariableChain();
  for (auto _ : state) {
    for (const data::CommandArgsSetVariable& command : chain) {
      // Target 300 lies outside the ids 0 to 199 that BenchGame fills, so storing the result never
      // changes a variable that the chain reads.
      if (!game.Rules.SetVariable(game.Manager, 300, command, game.caller)) state.SkipWithError("set_variable failed");
    }
    benchmark::DoNotOptimize(game.Variables.VariableValue(300).value());
  }
  // Counts single commands, ten per pass, so the reported rate is commands per second and not
  // chains per second.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(chain.size()));
}
BENCHMARK(BM_SetVariableChain);

}  // namespace
}  // namespace gamestate

BENCHMARK_MAIN();
