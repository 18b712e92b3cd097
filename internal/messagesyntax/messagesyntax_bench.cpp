// Parsing a 2 KB message with 50 escapes, against copying its bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "internal/data/project.h"
#include "internal/messagesyntax/messagesyntax.h"
#include "internal/world/scripted_test_util.h"

namespace {

// Fifty sentences with one variable escape each; every fifth, from the first on, also switches the
// colour and back.
std::string Message() {
  std::string text;
  for (int i = 0; i < 50; ++i) {
    text += "The gate opens for \\v[" + std::to_string(i) + "] gold";
    text += i % 5 == 0 ? "\\c[#f80] now\\c[0]. " : " and more. ";
  }
  while (text.size() < 2048) text += "Plain words to fill the line. ";
  return text;
}

// The message needs only variables and colours, so an empty game without texts or tables is
// enough. One object plays both the values and the interpreters.
void BM_Parse(benchmark::State& state) {
  world::testutil::ScriptedGame values;
  for (int64_t id = 0; id < 50; ++id) values.Variables[id] = id * 1000;
  const data::Game game;
  const std::string text = Message();
  for (auto _ : state) {
    // The parser is built inside the loop, so its construction is part of the measured time.
    messagesyntax::Parsed parsed = messagesyntax::NewParser(values, values, game, 1).ParseMessageSyntax(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Copy(benchmark::State& state) {
  const std::string text = Message();
  // Allocated before the loop, so that only the copying is timed.
  std::string copy(text.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), text.data(), text.size());
    benchmark::DoNotOptimize(copy);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_Parse);
BENCHMARK(BM_Copy);

}  // namespace

BENCHMARK_MAIN();
