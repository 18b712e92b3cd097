// How fast the interpreter executes simple commands: a loop of 10^6 passes
// whose body is a set_variable "+" of a constant and an if on a variable, run
// by one interpreter in one Update (the game's services answered by the
// scripted game of the tests). Beside it, its peer: Lua 5.4 embedded as a
// game embeds it (interpreter_lua_peer.h), running the same loop over the
// same variables, once reaching the game's variable record through a
// userdata as the commands do and once over a Lua table of its own. And the
// floor of the work: a plain C++ loop doing the same arithmetic on a vector
// of variables. They take turns, a run of the interpreter's loop, one of each
// Lua script and ten of the plain loop (which is far quicker) every
// iteration, so that all meet the machine at the same speed, and each is
// timed by the process's processor time (a single thread), which a busy
// machine's preemption leaves out. The counters are each one's commands per
// second of it (the two of the body each pass: interpreter_per_s,
// lua_per_s, lua_table_per_s, plain_loop_per_s) and the interpreter's time
// against each of the others' for the same work (times_lua,
// times_lua_table, times_plain_loop). The same loop of two nop commands
// shows what the interpreter and its iterator cost a command by themselves.
//
//   ninja -C build/linux gamestate_interpreter_bench && build/linux/internal/gamestate/gamestate_interpreter_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <limits>
#include <vector>

#include "internal/data/flow_args.h"
#include "internal/gamestate/interpreter_lua_peer.h"
#include "internal/gamestate/interpreter_test_util.h"
#include "internal/variables/variables.h"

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

// The processor time of `run`, added to `total`.
void Timed(std::clock_t& total, const std::function<void()>& run) {
  const std::clock_t start = std::clock();
  run();
  total += std::clock() - start;
}

void BM_InterpreterAgainstLuaAndPlainLoop(benchmark::State& state) {
  testutil::ScriptedGameServices game(InterpreterPool::Limits{std::numeric_limits<int64_t>::max(), 256});
  const data::CommandList commands = LoopOfSimpleCommands();
  variables::Variables luaVariables;
  base::Result<bench::LuaPeer> lua = bench::LuaPeer::OverVariables(luaVariables, Passes);
  base::Result<bench::LuaPeer> luaTable = bench::LuaPeer::OverTable(8, Passes);
  const auto skip = [&state](const base::Error& error) { state.SkipWithError(error.String().c_str()); };
  if (!lua || !luaTable) {
    skip(lua ? luaTable.error() : lua.error());
    return;
  }
  std::vector<int64_t> variables(8);
  std::clock_t interpreted = 0, luaBound = 0, luaOwn = 0, plain = 0;
  for (auto _ : state) {
    Timed(interpreted, [&] {
      game.Start(commands);
      if (!game.Tick() || !game.Main.empty()) state.SkipWithError("the loop did not run to its end");
    });
    Timed(luaBound, [&] {
      if (base::Result<> ran = lua->Run(); !ran) skip(ran.error());
    });
    Timed(luaOwn, [&] {
      if (base::Result<> ran = luaTable->Run(); !ran) skip(ran.error());
    });
    Timed(plain, [&] {
      for (int64_t run = 0; run < PlainRuns; ++run) PlainLoop(variables);
    });
  }
  const int64_t sum = static_cast<int64_t>(state.iterations()) * Passes * 3;
  if (*game.Vars.VariableValue(2) != sum || *luaVariables.VariableValue(2) != sum ||
      luaTable->TableVariable(2) != sum || variables[2] != sum * PlainRuns) {
    state.SkipWithError("a sum is wrong");
  }
  const auto commandsRun = static_cast<double>(state.iterations() * Passes * 2);
  const auto plainCommandsRun = commandsRun * PlainRuns;
  const auto seconds = [](std::clock_t clock) { return static_cast<double>(clock) / CLOCKS_PER_SEC; };
  state.counters["interpreter_per_s"] = commandsRun / seconds(interpreted);
  state.counters["lua_per_s"] = commandsRun / seconds(luaBound);
  state.counters["lua_table_per_s"] = commandsRun / seconds(luaOwn);
  state.counters["plain_loop_per_s"] = plainCommandsRun / seconds(plain);
  state.counters["times_lua"] = seconds(interpreted) / seconds(luaBound);
  state.counters["times_lua_table"] = seconds(interpreted) / seconds(luaOwn);
  state.counters["times_plain_loop"] = (seconds(interpreted) / commandsRun) / (seconds(plain) / plainCommandsRun);
}
BENCHMARK(BM_InterpreterAgainstLuaAndPlainLoop)->Unit(benchmark::kMillisecond)->MinTime(2);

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
