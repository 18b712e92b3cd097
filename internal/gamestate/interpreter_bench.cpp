// How fast the interpreter executes simple commands: a loop of 10^6 passes
// whose body is a set_variable "+" of a constant and an if on a variable, run
// by one interpreter in one Update (the game's services answered by the
// scripted game of the tests), against a plain C++ loop doing the same
// arithmetic on a vector of variables. The two take turns, a run of the
// interpreter's loop and ten of the plain one (which is far quicker) every
// iteration, so that both meet the machine at the same speed, and each
// is timed by the process's processor time (a single thread), which a busy
// machine's preemption leaves out; the counters are each one's commands per
// second of it (the two of the body each pass: interpreter_per_s,
// plain_loop_per_s) and the interpreter's time against the plain loop's
// (times_plain_loop). The same loop of two nop
// commands shows what the interpreter and its iterator cost a command by
// themselves.
//
//   ninja -C build/linux gamestate_interpreter_bench && build/linux/internal/gamestate/gamestate_interpreter_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <vector>

#include "internal/data/flow_args.h"
#include "internal/gamestate/interpreter_test_util.h"

namespace gamestate {
namespace {

constexpr int64_t Passes = 1'000'000;
// The plain loop's runs for each of the interpreter's in the paired bench.
constexpr int64_t PlainRuns = 10;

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

// The plain loop: the same arithmetic, the loop variable, the sum and the
// test on it.
void PlainLoop(std::vector<int64_t>& variables) {
  for (int64_t i = 0; i < Passes; ++i) {
    variables[1] = i;
    variables[2] = static_cast<int64_t>(static_cast<uint64_t>(variables[2]) + 3);
    if (variables[2] == -1) ++variables[3];
    benchmark::DoNotOptimize(variables.data());
  }
}

void BM_InterpreterAgainstPlainLoop(benchmark::State& state) {
  testutil::ScriptedGameServices game(InterpreterPool::Limits{std::numeric_limits<int64_t>::max(), 256});
  const data::CommandList commands = LoopOfSimpleCommands();
  std::vector<int64_t> variables(8);
  std::clock_t interpreted = 0, plain = 0;
  for (auto _ : state) {
    const std::clock_t start = std::clock();
    game.Start(commands);
    if (!game.Tick() || !game.Main.empty()) state.SkipWithError("the loop did not run to its end");
    const std::clock_t between = std::clock();
    for (int64_t run = 0; run < PlainRuns; ++run) PlainLoop(variables);
    interpreted += between - start;
    plain += std::clock() - between;
  }
  if (*game.Vars.VariableValue(2) != static_cast<int64_t>(state.iterations()) * Passes * 3 ||
      variables[2] != *game.Vars.VariableValue(2) * PlainRuns) {
    state.SkipWithError("the sum is wrong");
  }
  const auto commandsRun = static_cast<double>(state.iterations() * Passes * 2);
  const auto plainCommandsRun = commandsRun * PlainRuns;
  const double interpretedSeconds = static_cast<double>(interpreted) / CLOCKS_PER_SEC;
  const double plainSeconds = static_cast<double>(plain) / CLOCKS_PER_SEC;
  state.counters["interpreter_per_s"] = commandsRun / interpretedSeconds;
  state.counters["plain_loop_per_s"] = plainCommandsRun / plainSeconds;
  state.counters["times_plain_loop"] = (interpretedSeconds / commandsRun) / (plainSeconds / plainCommandsRun);
}
BENCHMARK(BM_InterpreterAgainstPlainLoop)->Unit(benchmark::kMillisecond)->MinTime(2);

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

}  // namespace
}  // namespace gamestate

BENCHMARK_MAIN();
