// Reading a large generated project (200 maps of 300 events, about 10^6
// commands, written by our own encoder): the load, which only cuts maps out
// as raw bytes, and the full decode of every map and event; beside them
// msgpack-cxx (libmsgpack-cxx-dev) unpacking the same bytes where installed.
// Counters: "MB" the file size, "held_MB" what the result keeps allocated,
// "peak_MB" the most that operator new held during one iteration (msgpack-cxx
// allocates its zone with malloc, so its figure is held_MB).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "internal/data/command_args_holder.h"
#include "internal/data/flow_args.h"
#include "internal/data/map_args.h"
#include "internal/data/message_args.h"
#include "internal/data/project.h"
#include "internal/data/switch_args.h"
#include "internal/easymsgpack/writer.h"

#if defined(DATA_BENCH_MSGPACK_CXX)
#include <msgpack.hpp>
#endif

namespace {

std::atomic<int64_t> allocated{0};
std::atomic<int64_t> peak{0};

void Track(void* p) {
  const auto size = static_cast<int64_t>(malloc_usable_size(p));
  const int64_t now = allocated.fetch_add(size, std::memory_order_relaxed) + size;
  int64_t seen = peak.load(std::memory_order_relaxed);
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
}

}  // namespace

void* operator new(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  Track(p);
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  allocated.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace data {
namespace {

constexpr int kMaps = 200;
constexpr int kRoomsPerMap = 3;
constexpr int kEventsPerRoom = 100;
constexpr int kPagesPerEvent = 2;
constexpr int kCommandsPerPage = 8;  // one of them an if with two commands
constexpr int kWidth = 20;
constexpr int kHeight = 15;

std::shared_ptr<Command> MakeCommand(CommandName name, std::shared_ptr<const CommandArgs> args) {
  auto command = std::make_shared<Command>();
  command->Name = name;
  command->Args = std::move(args);
  return command;
}

CommandList PageCommands(int seed) {
  CommandList commands;
  for (int c = 0; c + 1 < kCommandsPerPage; ++c) {
    switch ((seed + c) % 4) {
      case 0: {
        CommandArgsShowMessage args;
        UUID::Bytes id{};
        id[15] = static_cast<uint8_t>(seed + c);
        args.ContentID = UUID(id);
        args.Background = "dim";
        args.PositionType = "auto";
        args.TextAlign = "center";
        commands.push_back(MakeCommand(CommandNameShowMessage, MakeCommandArgs(args)));
        break;
      }
      case 1:
        commands.push_back(MakeCommand(CommandNameSetSwitch, MakeCommandArgs(CommandArgsSetSwitch{seed % 50, "", true, false})));
        break;
      case 2:
        commands.push_back(MakeCommand(CommandNameWait, MakeCommandArgs(CommandArgsWait{30 + c, ValueTypeConstant})));
        break;
      default:
        commands.push_back(MakeCommand(
            CommandNameTransfer, MakeCommandArgs(CommandArgsTransfer{ValueTypeConstant, 1 + c % 3, c, c + 1, DirDown, "black"})));
        break;
    }
  }
  Condition condition;
  condition.Type = ConditionTypeSwitch;
  condition.ID = int64_t{seed % 50};
  condition.Value = true;
  auto branch = std::make_shared<Command>(*commands[0]);
  std::shared_ptr<Command> iff = MakeCommand(CommandNameIf, MakeCommandArgs(CommandArgsIf{{condition}, "and"}));
  iff->Branches.push_back(CommandList{branch});
  iff->Branches.push_back(CommandList{MakeCommand(CommandNameWait, MakeCommandArgs(CommandArgsWait{5, ValueTypeConstant}))});
  commands.push_back(std::move(iff));
  return commands;
}

std::string EventBytes(int id, int seed) {
  EventImpl event;
  event.ID = id;
  event.X = id % kWidth;
  event.Y = id / kWidth % kHeight;
  for (int p = 0; p < kPagesPerEvent; ++p) {
    auto page = std::make_shared<Page>();
    page->Image = "characters/npc" + std::to_string(seed % 9);
    page->Dir = DirDown;
    page->Priority = "middle";
    page->Speed = Speed3;
    page->Trigger = p == 0 ? "action" : "auto";
    page->Opacity = 255;
    page->Tint = {0, 0, 0, 0};
    page->Commands = PageCommands(seed + p);
    event.Pages.push_back(std::move(page));
  }
  return *easymsgpack::Marshal(event);
}

std::string MapBytes(int id) {
  MapImpl map;
  map.ID = id;
  map.Name = "map " + std::to_string(id);
  for (int r = 0; r < kRoomsPerMap; ++r) {
    auto room = std::make_shared<Room>();
    room->ID = r + 1;
    room->Width = kWidth;
    room->Height = kHeight;
    room->LayoutMode = "scroll_xy";
    room->Background.Name = "backgrounds/sky";
    for (int layer = 0; layer < 4; ++layer) {
      auto& tiles = room->Tiles.emplace_back();
      for (int i = 0; i < kWidth * kHeight; ++i) tiles.push_back(layer == 0 ? 1 | (i % 10) << 23 : 0);
    }
    for (int e = 0; e < kEventsPerRoom; ++e) {
      room->Events.push_back(std::make_shared<Event>(EventBytes(e + 1, id * 1000 + r * 100 + e)));
    }
    map.Rooms.push_back(std::move(room));
  }
  return *easymsgpack::Marshal(map);
}

const std::string& ProjectBytes() {
  static const std::string bytes = [] {
    easymsgpack::Writer writer;
    writer.WriteMapHeader(2);
    writer.WriteString("version");
    writer.WriteInt(3);
    writer.WriteString("data");
    writer.WriteMapHeader(2);
    writer.WriteString("gameKey");
    writer.WriteString("benchmark");
    writer.WriteString("maps");
    writer.WriteArrayHeader(kMaps);
    for (int m = 0; m < kMaps; ++m) writer.WriteRaw(MapBytes(m + 1));
    return writer.Take();
  }();
  return bytes;
}

int64_t InUse() { return static_cast<int64_t>(mallinfo2().uordblks); }

// Runs `read` once per iteration; the counters come from the last one.
template <class Read>
void Measure(benchmark::State& state, Read read) {
  int64_t held = 0, peak_bytes = 0;
  for (auto _ : state) {
    const int64_t before = InUse();
    peak.store(allocated.load());
    const int64_t base = allocated.load();
    auto result = read();
    held = InUse() - before;
    peak_bytes = peak.load() - base;
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    result = {};
    state.ResumeTiming();
  }
  state.counters["MB"] = static_cast<double>(ProjectBytes().size()) / 1e6;
  state.counters["held_MB"] = static_cast<double>(held) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peak_bytes) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ProjectBytes().size()));
}

std::shared_ptr<Project> Load(benchmark::State& state) {
  auto project = std::make_shared<Project>();
  if (!ReadProject(ProjectBytes(), *project)) state.SkipWithError("the project does not read");
  return project;
}

void BM_LoadCutMaps(benchmark::State& state) {
  Measure(state, [&] { return Load(state); });
}
BENCHMARK(BM_LoadCutMaps)->Unit(benchmark::kMillisecond);

// Every map and event decoded; with the yield of the command reader (after
// every eighth command) or, for range(0) == 0, without it.
void BM_LoadAndDecodeAll(benchmark::State& state) {
  const CommandReadYield yield = state.range(0) == 0 ? SetCommandReadYield([] {}) : nullptr;
  int64_t commands = 0;
  Measure(state, [&] {
    std::shared_ptr<Project> project = Load(state);
    commands = 0;
    auto count = [&](const auto& self, const CommandList& list) -> void {
      for (const auto& command : list) {
        ++commands;
        for (const CommandList& branch : command->Branches) self(self, branch);
      }
    };
    for (const auto& map : project->Game->Maps) {
      if (!map->EnsureDecoded()) state.SkipWithError("a map does not decode");
      for (const auto& room : map->Rooms()) {
        for (const auto& event : room->Events) {
          if (!event->EnsureDecoded()) state.SkipWithError("an event does not decode");
          for (const auto& page : event->Pages()) count(count, page->Commands);
        }
      }
    }
    return project;
  });
  state.counters["commands"] = static_cast<double>(commands);
  if (yield != nullptr) SetCommandReadYield(yield);
}
BENCHMARK(BM_LoadAndDecodeAll)->ArgName("yield")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

#if defined(DATA_BENCH_MSGPACK_CXX)
// msgpack-cxx's object tree of the whole file (texts copied into its zone).
void BM_MsgpackCxxUnpack(benchmark::State& state) {
  Measure(state, [] {
    return std::make_shared<msgpack::object_handle>(msgpack::unpack(ProjectBytes().data(), ProjectBytes().size()));
  });
}
BENCHMARK(BM_MsgpackCxxUnpack)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace data

int main(int argc, char** argv) {
  // Keep freed memory in the process so that iterations measure the reader,
  // not the kernel handing out fresh pages.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, -1);
  data::ProjectBytes();  // built once, before any timing
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
