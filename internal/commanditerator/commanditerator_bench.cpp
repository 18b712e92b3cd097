// Iterating a list of 10,000 commands with nested branches, as an
// interpreter does (Choose into branches, Advance otherwise), against a
// plain walk over the same vectors.
#include <benchmark/benchmark.h>

#include "internal/commanditerator/commanditerator.h"
#include "internal/commanditerator/iterator_test_util.h"

namespace commanditerator {
namespace {

using namespace itertest;  // NOLINT

// Every fourth command is an if holding three commands, one of them an if
// of two; 10,000 commands in all.
std::shared_ptr<const CommandList> TenThousand() {
  CommandList list;
  int count = 0;
  while (count < 10000) {
    if (count % 4 == 0 && count + 6 <= 10000) {
      list.push_back(If({{Make(data::CommandNameNop), If({{Make(data::CommandNameNop), Make(data::CommandNameNop)}}),
                          Make(data::CommandNameWait)}}));
      count += 6;
    } else {
      list.push_back(Make(data::CommandNameNop));
      ++count;
    }
  }
  return Tree(std::move(list));
}

void BM_Iterator(benchmark::State& state) {
  const auto tree = TenThousand();
  FakeGame game;
  const Context context = game;  // as an interpreter makes it once for its step
  int64_t commands = 0;
  for (auto _ : state) {
    base::Result<CommandIterator> it = CommandIterator::New(tree, context);
    while (!it->IsTerminated()) {
      const data::Command& command = it->Command();
      ++commands;
      if (command.Branches.empty()) {
        (void)it->Advance(context);
      } else {
        (void)it->Choose(0, context);
      }
    }
  }
  state.counters["commands/s"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
}

int64_t Walk(const CommandList& list) {
  int64_t n = 0;
  for (const auto& command : list) {
    benchmark::DoNotOptimize(command.Name);
    ++n;
    if (!command.Branches.empty()) n += Walk(command.Branches[0]);
  }
  return n;
}

void BM_PlainLoop(benchmark::State& state) {
  const auto tree = TenThousand();
  int64_t commands = 0;
  for (auto _ : state) commands += Walk(*tree);
  state.counters["commands/s"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Iterator);
BENCHMARK(BM_PlainLoop);

}  // namespace
}  // namespace commanditerator

BENCHMARK_MAIN();
