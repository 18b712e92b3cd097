// One tick of a busy room, headless: 200 events, each choosing between two
// pages by a switch condition twice a tick (every event's second page
// holds), 50 of them on a parallel page whose interpreter does nothing and
// never ends, the characters' updates and the rest of the game's tick.
// Next to it, the floor of the same work: one empty virtual call per event
// and per interpreter (250).
//
//   ninja -C build/linux gamestate_tick_bench && build/linux/internal/gamestate/gamestate_tick_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/gamestate/game.h"
#include "internal/gamestate/game_test_util.h"
#include "internal/gamestate/map.h"
#include "internal/gamestate/project_test_util.h"
#include "internal/variables/variables.h"

namespace gamestate {
namespace {

constexpr int64_t EventCount = 200;
constexpr int64_t ParallelCount = 50;

// An interpreter that does nothing, ever.
class IdleInterpreter final : public InterpreterInterface {
 public:
  IdleInterpreter(InterpreterID id, InterpreterStart start) : id_(id), start_(std::move(start)) {}
  void Abort(Aborter&) override {}
  base::Result<int64_t> ArgNumberVariableValue(int64_t) override { return 0; }
  base::Result<std::string> ArgStringVariableValue(int64_t) override { return std::string(); }
  base::Result<data::UUID> ArgUUIDVariableValue(int64_t) override { return data::UUID(); }
  base::Result<> DecodeMsgpack(easymsgpack::Reader&) override { return {}; }
  base::Result<> EncodeMsgpack(easymsgpack::Writer&) const override { return {}; }
  // It carries no commands.
  base::Result<> CheckSaved(const world::SavedReferences&) const override { return {}; }
  int64_t EventID() const override { return start_.EventID; }
  InterpreterID ID() const override { return id_; }
  bool IsTerminated() const override { return false; }
  base::Result<int64_t> LocalNumberVariableValue(int64_t) override { return 0; }
  int64_t MapID() const override { return start_.MapID; }
  int64_t PageIndex() const override { return start_.PageIndex; }
  int64_t ReturnValue(int64_t) const override { return 0; }
  const std::vector<interpreter::ReturnVariable>& ReturnVariables() const override { return start_.ReturnVariables; }
  int64_t RoomID() const override { return start_.RoomID; }
  base::Result<> SetLocalNumberVariableValue(int64_t, int64_t) override { return {}; }
  InterpreterInterface* Sub() override { return nullptr; }
  InterpreterInterface* Superior() override { return nullptr; }
  base::Result<> Update(SceneManager&, Services&) override { return {}; }
  LegacySetMarks LegacyMarks() const override { return {}; }

 private:
  InterpreterID id_;
  InterpreterStart start_;
};

class IdleFactory final : public InterpreterFactory {
 public:
  base::Result<std::unique_ptr<InterpreterInterface>> NewInterpreter(SceneManager&, Services& game,
                                                                     InterpreterStart start) override {
    base::Result<InterpreterID> id = game.Map.GenerateInterpreterID();
    if (!id) return base::Fail(id.error());
    return std::make_unique<IdleInterpreter>(*id, std::move(start));
  }
  std::unique_ptr<InterpreterInterface> NewBlank() override {
    return std::make_unique<IdleInterpreter>(0, InterpreterStart{});
  }
  void Recycle(std::unique_ptr<InterpreterInterface>) override {}
};

// The busy room: events on a 40 x 30 grid, event i's second page holds
// while switch i is on (all are), the first 50 of them parallel.
testutil::V BusyRoom() {
  std::vector<testutil::V> events;
  for (int64_t id = 1; id <= EventCount; ++id) {
    const std::string trigger = id <= ParallelCount ? "parallel" : "none";
    events.push_back(testutil::EventValue(
        id, id % 40, id / 40, {testutil::PageValue("none"), testutil::PageValue(trigger, {testutil::SwitchOn(id)})}));
  }
  return testutil::Object(
      {{"system", testutil::SystemValue(1, 0, 29)},
       {"maps", testutil::List({testutil::MapValue(1, {testutil::RoomValue(1, 40, 30, std::move(events))})})}});
}

void BM_BusyRoomTick(benchmark::State& state) {
  testutil::GameFixture fixture;
  IdleFactory interpreters;
  fixture.host.Interpreters = &interpreters;
  std::unique_ptr<data::Project> project = testutil::ReadTestProject(BusyRoom());
  fixture.Manager.Project = project->Game.get();
  std::unique_ptr<Game> game = Game::NewGame(*project->Game, fixture.host);
  for (int64_t id = 1; id <= EventCount; ++id) (void)game->Variables().SetSwitchValue(id, true);
  // The first ticks set the room up and start the parallel pages.
  for (int i = 0; i < 2; ++i) {
    if (!game->Update(fixture.Manager, false, false, 0)) state.SkipWithError("the tick failed");
  }
  if (game->CurrentMap().ParallelSet().size() != ParallelCount) state.SkipWithError("not 50 parallel pages");
  for (auto _ : state) {
    base::Result<> ticked = game->Update(fixture.Manager, false, false, 0);
    benchmark::DoNotOptimize(ticked);
  }
  state.SetLabel("200 events, 50 parallel interpreters");
}
BENCHMARK(BM_BusyRoomTick)->Unit(benchmark::kMicrosecond);

// The floor: one empty virtual call per event and per interpreter.
class Callee {
 public:
  virtual ~Callee() = default;
  virtual void Call() = 0;
};
class EmptyCallee final : public Callee {
 public:
  void Call() override {}
};

void BM_EmptyVirtualCalls(benchmark::State& state) {
  std::vector<std::unique_ptr<Callee>> callees;
  for (int64_t i = 0; i < EventCount + ParallelCount; ++i) callees.push_back(std::make_unique<EmptyCallee>());
  for (auto _ : state) {
    for (const auto& callee : callees) {
      benchmark::DoNotOptimize(callee.get());
      callee->Call();
    }
    benchmark::ClobberMemory();
  }
  state.SetLabel("250 calls");
}
BENCHMARK(BM_EmptyVirtualCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gamestate

BENCHMARK_MAIN();
