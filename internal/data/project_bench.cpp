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

#include "internal/data/project.h"
#include "internal/data/testing/synthetic_project.h"
#include "internal/easymsgpack/reader.h"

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
  state.counters["MB"] = static_cast<double>(SyntheticProjectBytes().size()) / 1e6;
  state.counters["held_MB"] = static_cast<double>(held) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peak_bytes) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(SyntheticProjectBytes().size()));
}

std::shared_ptr<Project> Load(benchmark::State& state) {
  auto project = std::make_shared<Project>();
  if (!ReadProject(SyntheticProjectBytes(), *project)) state.SkipWithError("the project does not read");
  return project;
}

void BM_LoadCutMaps(benchmark::State& state) {
  Measure(state, [&] { return Load(state); });
}
BENCHMARK(BM_LoadCutMaps)->Unit(benchmark::kMillisecond);

// The file's bytes as the loader hands them over (ReadProject's shared
// bytes): the project's maps view them instead of copying each.
const easymsgpack::SharedBytes& HandedOverBytes() {
  static const easymsgpack::SharedBytes bytes(
      std::shared_ptr<const void>(&SyntheticProjectBytes(), [](const void*) {}), SyntheticProjectBytes());
  return bytes;
}

// The load as the loader reads: the file's bytes handed over to the
// project.
void BM_LoadCutMapsHandedOver(benchmark::State& state) {
  Measure(state, [&] {
    auto project = std::make_shared<Project>();
    if (!ReadProject(HandedOverBytes(), *project)) state.SkipWithError("the project does not read");
    return project;
  });
}
BENCHMARK(BM_LoadCutMapsHandedOver)->Unit(benchmark::kMillisecond);

// The bare pass over the same bytes that the load's cutting of maps stands
// against: one skip of the whole file.
void BM_SkipFile(benchmark::State& state) {
  Measure(state, [&] {
    easymsgpack::Reader reader(SyntheticProjectBytes());
    if (!reader.Skip()) state.SkipWithError("the project does not skip");
    return reader.remaining();
  });
}
BENCHMARK(BM_SkipFile)->Unit(benchmark::kMillisecond);

// Every map and event of the project that `load` reads decoded; with the
// yield of the command reader (after every eighth command) or, for range(0)
// == 0, without it.
template <class LoadProject>
void DecodeAll(benchmark::State& state, LoadProject load) {
  const CommandReadYield yield = state.range(0) == 0 ? SetCommandReadYield([] {}) : nullptr;
  int64_t commands = 0;
  Measure(state, [&] {
    std::shared_ptr<Project> project = load();
    commands = 0;
    auto count = [&](const auto& self, const CommandList& list) -> void {
      for (const auto& command : list) {
        ++commands;
        for (const CommandList& branch : command.Branches) self(self, branch);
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

// The whole project decoded as the player's loader reads it: the file's
// bytes handed over, so that the maps view them. This is the figure that
// stands against msgpack-cxx's unpack below. held_MB leaves out the file's
// bytes, which the caller holds.
void BM_LoadAndDecodeAll(benchmark::State& state) {
  DecodeAll(state, [&] {
    auto project = std::make_shared<Project>();
    if (!ReadProject(HandedOverBytes(), *project)) state.SkipWithError("the project does not read");
    return project;
  });
}
BENCHMARK(BM_LoadAndDecodeAll)->ArgName("yield")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same from a view of the bytes: each map copies its bytes, which
// held_MB counts.
void BM_LoadCopyAndDecodeAll(benchmark::State& state) {
  DecodeAll(state, [&] { return Load(state); });
}
BENCHMARK(BM_LoadCopyAndDecodeAll)->ArgName("yield")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

#if defined(DATA_BENCH_MSGPACK_CXX)
// msgpack-cxx's object tree of the whole file (texts copied into its zone).
void BM_MsgpackCxxUnpack(benchmark::State& state) {
  Measure(state, [] {
    return std::make_shared<msgpack::object_handle>(msgpack::unpack(SyntheticProjectBytes().data(), SyntheticProjectBytes().size()));
  });
}
BENCHMARK(BM_MsgpackCxxUnpack)->Unit(benchmark::kMillisecond);
#endif

bool WarmUp() {
  Project project;
  if (!ReadProject(SyntheticProjectBytes(), project)) return false;
  for (const auto& map : project.Game->Maps) {
    if (!map->EnsureDecoded()) return false;
    for (const auto& room : map->Rooms()) {
      for (const auto& event : room->Events) {
        if (!event->EnsureDecoded()) return false;
      }
    }
  }
  return true;
}

}  // namespace
}  // namespace data

int main(int argc, char** argv) {
  // Keep freed memory in the process so that iterations measure the reader,
  // not the kernel handing out fresh pages.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, -1);
  data::SyntheticProjectBytes();  // built once, before any timing
  // One full decode before any timing: the first one in the process pays
  // for faulting in the pages of its records (several times the decode in a
  // virtual machine), which would land on whichever benchmark runs first.
  if (!data::WarmUp()) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
