// Compile time of each corpus effect, source text to program, with the
// engine's suffix appended as the engine compiles it.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "veskel/internal/shader/shader.h"

namespace {

// Binary mode keeps the bytes as they are on disk, so the size behind the throughput figure
// matches the files.
std::string Read(const std::string& name) {
  std::ifstream in(std::string(SHADER_TESTDATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void BM_Compile(benchmark::State& state, const std::string& name) {
  // Both files are read before the timed loop, so disk access stays out of the result.
  const std::string src = Read(name + ".go") + Read("suffix.go");
  for (auto _ : state) {
    auto program = veskel::shader::CompileSource(src, "__vertex", "Fragment", 4);
    if (!program) {
      state.SkipWithError(program.error().Message().c_str());
      break;
    }
    benchmark::DoNotOptimize(program);
  }
  // The suffix is compiled in every iteration too, so its bytes count towards the throughput.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
}

int Register() {
  for (const char* name : {"tint", "ripple", "blur", "palette", "helpers"}) {
    benchmark::RegisterBenchmark((std::string("BM_Compile/") + name).c_str(), BM_Compile, std::string(name))
        ->Unit(benchmark::kMicrosecond);
  }
  return 0;
}
// Initialising this constant runs the registration before main, which then finds the benchmarks in
// place.
const int registered = Register();

}  // namespace

BENCHMARK_MAIN();
