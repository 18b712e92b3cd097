// How fast the interpreter executes simple commands: a loop of 10^6 passes
// whose body is a set_variable "+" of a constant and an if on a variable, run
// by one interpreter in one Update (the game's services answered by the
// scripted game of the tests), next to a plain C++ loop doing the same
// arithmetic on a vector of variables. Reported as commands per second (the
// two of the body each pass). The same loop of two nop commands shows what
// the interpreter and its iterator cost a command by themselves.
//
//   ninja -C build/linux gamestate_interpreter_bench && build/linux/internal/gamestate/gamestate_interpreter_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "internal/data/flow_args.h"
#include "internal/gamestate/interpreter_test_util.h"

namespace gamestate {
namespace {

constexpr int64_t Passes = 1'000'000;

data::CommandList LoopOfSimpleCommands() {
  using testutil::Command;
  data::CommandArgsLoop loop;
  loop.Type = "range";
  loop.Start = 0;
  loop.End = Passes;
  loop.Delta = 1;
  loop.CurrentValueType = "variable";
  loop.Current = 1;
  data::CommandArgsIf test;
  test.Conditions = {testutil::VariableIs(2, -1)};
  test.MatchType = "and";
  return {Command(data::CommandNameLoop, loop,
                  {{testutil::SetVariableCommand(2, "+", 3),
                    Command(data::CommandNameIf, test, {{testutil::SetVariableCommand(3, "+", 1)}})}})};
}

void BM_InterpreterSimpleCommands(benchmark::State& state) {
  testutil::ScriptedGameServices game(InterpreterPool::Limits{std::numeric_limits<int64_t>::max(), 256});
  const data::CommandList commands = LoopOfSimpleCommands();
  for (auto _ : state) {
    game.Start(commands);
    if (!game.Tick() || !game.Main.empty()) state.SkipWithError("the loop did not run to its end");
  }
  if (*game.Vars.VariableValue(2) != static_cast<int64_t>(state.iterations()) * Passes * 3) {
    state.SkipWithError("the sum is wrong");
  }
  state.SetItemsProcessed(state.iterations() * Passes * 2);
}
BENCHMARK(BM_InterpreterSimpleCommands)->Unit(benchmark::kMillisecond);

void BM_InterpreterNopCommands(benchmark::State& state) {
  testutil::ScriptedGameServices game(InterpreterPool::Limits{std::numeric_limits<int64_t>::max(), 256});
  data::CommandList commands = LoopOfSimpleCommands();
  commands[0].Branches[0] = {testutil::Command(data::CommandNameNop), testutil::Command(data::CommandNameNop)};
  for (auto _ : state) {
    game.Start(commands);
    if (!game.Tick() || !game.Main.empty()) state.SkipWithError("the loop did not run to its end");
  }
  state.SetItemsProcessed(state.iterations() * Passes * 2);
}
BENCHMARK(BM_InterpreterNopCommands)->Unit(benchmark::kMillisecond);

// The same arithmetic: the loop variable, the sum and the test on it.
void BM_PlainLoopOnAVector(benchmark::State& state) {
  std::vector<int64_t> variables(8);
  for (auto _ : state) {
    for (int64_t i = 0; i < Passes; ++i) {
      variables[1] = i;
      variables[2] = static_cast<int64_t>(static_cast<uint64_t>(variables[2]) + 3);
      if (variables[2] == -1) ++variables[3];
      benchmark::DoNotOptimize(variables.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * Passes * 2);
}
BENCHMARK(BM_PlainLoopOnAVector)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gamestate

BENCHMARK_MAIN();
