// Saving and loading a game with 10^4 number variables and 100 running
// interpreters (parallel pages that set local variables, stand in a range
// loop and wait), in milliseconds, next to msgpack-cxx packing and unpacking
// the same values (the saved game's bytes as its generic object tree).
//
//   ninja -C build/linux gamestate_saved_game_bench && build/linux/internal/gamestate/gamestate_saved_game_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "internal/data/command.h"
#include "internal/data/flow_args.h"
#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamestate/game.h"
#include "internal/gamestate/game_test_util.h"
#include "internal/gamestate/interpreter_pool.h"
#include "internal/gamestate/interpreter_test_util.h"
#include "internal/gamestate/map.h"
#include "internal/gamestate/project_test_util.h"
#include "internal/variables/variables.h"

#if defined(GAMESTATE_BENCH_MSGPACK_CXX)
#include <msgpack.hpp>
#endif

namespace gamestate {
namespace {

constexpr int64_t VariableCount = 10'000;
constexpr int64_t InterpreterCount = 100;

// A parallel page's list: five local variables, a range loop over 10^6
// values whose body waits 10^6 ticks.
testutil::V ParallelCommands() {
  data::CommandList commands;
  for (int64_t local = 0; local < 5; ++local) {
    // Locals 0 to 4 get 7, 1007, 2007, 3007 and 4007; the loop counts in local 5 and so overwrites
    // none of them.
    commands.push_back(testutil::SetVariableCommand(local, "=", local * 1000 + 7, "local_val"));
  }
  data::CommandArgsLoop range;
  range.Type = "range";
  range.End = 1'000'000;
  range.Delta = 1;
  range.CurrentValueType = "local_variable";
  range.Current = 5;
  commands.push_back(testutil::Command(data::CommandNameLoop, range,
                                       {{testutil::Command(data::CommandNameWait, data::CommandArgsWait{1'000'000})}}));
  // The project helpers take generic values, so the typed commands go through msgpack bytes and
  // come back as a testutil::V.
  base::Result<std::string> bytes = easymsgpack::Marshal(commands);
  testutil::V value;
  if (!bytes || !easymsgpack::Unmarshal(*bytes, value)) return {};
  return value;
}

testutil::V BusyGame() {
  const testutil::V commands = ParallelCommands();
  std::vector<testutil::V> events;
  for (int64_t id = 1; id <= InterpreterCount; ++id) {
    testutil::V page = testutil::PageValue("parallel", {}, 0);
    for (auto& [key, value] : std::get<testutil::V::Map>(page.data())) {
      if (key == "commands") value = commands;
    }
    // Ids 1 to 100 land on distinct tiles of the 20 by 20 room: id 1 on (1, 0), id 20 on (0, 1),
    // id 100 on (0, 5).
    events.push_back(testutil::EventValue(id, id % 20, id / 20, {page}));
  }
  return testutil::Object(
      {{"system", testutil::SystemValue(1, 0, 0)},
       {"maps", testutil::List({testutil::MapValue(1, {testutil::RoomValue(1, 20, 20, std::move(events))})})}});
}

// The game after its first ticks: the variables set, every parallel page
// running.
struct SavedGame {
  // The host gets its pool before the game is made. Ok gathers the results: after a failed step,
  // && skips the later ticks and the encoding.
  SavedGame() {
    Fixture.host.Interpreters = &Pool;
    Project = testutil::ReadTestProject(BusyGame());
    Fixture.Manager.Project = Project->Game.get();
    Running = Game::NewGame(*Project->Game, Fixture.host);
    for (int64_t id = 0; id < VariableCount; ++id) (void)Running->Variables().SetVariableValue(id, id * 7 - 3);
    // Map::Update starts parallel pages at the end of a tick and runs them from the next, so after
    // a single tick the interpreters would have run no command yet.
    for (int i = 0; i < 3; ++i) Ok = Ok && Running->Update(Fixture.Manager, false, false, 0).has_value();
    Ok = Ok && Running->CurrentMap().ParallelSet().size() == InterpreterCount;
    easymsgpack::Writer writer;
    Ok = Ok && Running->EncodeMsgpack(writer).has_value();
    Bytes = writer.Take();
  }

  // Members are destroyed in reverse order, so the game goes before the project, the pool and the
  // fixture it was built on.
  testutil::GameFixture Fixture;
  InterpreterPool Pool;
  std::unique_ptr<data::Project> Project;
  std::unique_ptr<Game> Running;
  std::string Bytes;
  bool Ok = true;
};

// The busy game is built outside the timed loop. Each pass takes a new Writer, so none gains from
// a buffer that an earlier pass has grown. SkipWithError ahead of the loop keeps it from running.
void BM_SaveGame(benchmark::State& state) {
  const SavedGame busy;
  if (!busy.Ok) state.SkipWithError("the game did not start its interpreters");
  for (auto _ : state) {
    easymsgpack::Writer writer;
    if (!busy.Running->EncodeMsgpack(writer)) state.SkipWithError("the save failed");
    benchmark::DoNotOptimize(writer.Take());
  }
  state.SetLabel(std::to_string(busy.Bytes.size()) + " bytes");
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
  const SavedGame busy;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(busy.Bytes.data()), busy.Bytes.size());
  for (auto _ : state) {
    // The loaded game is destroyed at the end of the pass, inside the timing, so the figure covers
    // loading and teardown.
    base::Result<std::unique_ptr<Game>> loaded = Game::Resume(bytes, busy.Fixture.host);
    if (!loaded) state.SkipWithError("the load failed");
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

#if defined(GAMESTATE_BENCH_MSGPACK_CXX)
void BM_MsgpackCxxPack(benchmark::State& state) {
  const SavedGame busy;
  // Unpacked once, before the timing; the handle owns the tree's memory and must live as long as
  // the loop packs from it.
  const msgpack::object_handle tree = msgpack::unpack(busy.Bytes.data(), busy.Bytes.size());
  for (auto _ : state) {
    msgpack::sbuffer buffer;
    msgpack::pack(buffer, tree.get());
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_MsgpackCxxPack)->Unit(benchmark::kMillisecond);

void BM_MsgpackCxxUnpack(benchmark::State& state) {
  const SavedGame busy;
  for (auto _ : state) {
    // Builds the object tree and frees it within the pass, without making a Game from it, as a
    // baseline for BM_LoadGame.
    msgpack::object_handle tree = msgpack::unpack(busy.Bytes.data(), busy.Bytes.size());
    benchmark::DoNotOptimize(tree.get());
  }
}
BENCHMARK(BM_MsgpackCxxUnpack)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace gamestate

BENCHMARK_MAIN();
