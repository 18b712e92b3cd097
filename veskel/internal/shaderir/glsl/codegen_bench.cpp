// Source to GLSL and to HLSL for each corpus effect (front end and
// generator together, as the drivers pay it when a shader is created), next
// to glslangValidator checking the same vertex and fragment GLSL: the
// external compiler as a yardstick, its process start included. The
// validator runs as a process of its own, whose CPU time the benchmark's
// process never sees: it is timed as a whole process, by the wall clock
// from its start to its end (the machine's other load included, so compare
// medians).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "veskel/internal/shader/shader.h"
#include "veskel/internal/shaderir/glsl/glsl.h"
#include "veskel/internal/shaderir/hlsl/hlsl.h"

namespace {

using veskel::shaderir::Program;

std::string Read(const std::string& name) {
  std::ifstream in(std::string(SHADER_TESTDATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder of its own under TMPDIR for one benchmark's sources, removed at
// its end: two runs at once never write each other's files.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "codegen_bench.XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  // Empty when the folder could not be made.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

template <class Generate>
void BM_Generate(benchmark::State& state, const std::string& name, Generate generate) {
  const std::string src = Read(name + ".go") + Read("suffix.go");
  for (auto _ : state) {
    auto program = veskel::shader::CompileSource(src, "__vertex", "Fragment", 4);
    if (!program) {
      state.SkipWithError(program.error().Message().c_str());
      break;
    }
    auto out = generate(*program);
    benchmark::DoNotOptimize(out);
  }
}

void BM_Glslang(benchmark::State& state, const std::string& name) {
  auto program = veskel::shader::CompileSource(Read(name + ".go") + Read("suffix.go"), "__vertex", "Fragment", 4);
  if (!program) {
    state.SkipWithError(program.error().Message().c_str());
    return;
  }
  const auto out = veskel::shaderir::glsl::Compile(*program, veskel::shaderir::glsl::GLSLVersion::GLSLVersionDefault);
  const ScratchFolder folder;
  if (folder.Path().empty()) {
    state.SkipWithError("no temporary folder for the sources");
    return;
  }
  const std::string dir = folder.Path() + "/" + name;
  std::ofstream(dir + ".vert", std::ios::binary) << out.Vertex;
  std::ofstream(dir + ".frag", std::ios::binary) << out.Fragment;
  const std::string command = "glslangValidator -d " + dir + ".vert " + dir + ".frag >/dev/null 2>&1";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (status != 0) {
      state.SkipWithError("glslangValidator refused the sources");
      break;
    }
  }
}

int Register() {
  for (const char* n : {"tint", "ripple", "blur", "palette", "helpers"}) {
    const std::string name = n;
    benchmark::RegisterBenchmark(("BM_SourceToGLSL/" + name).c_str(), [name](benchmark::State& s) {
      BM_Generate(s, name, [](const Program& p) {
        return veskel::shaderir::glsl::Compile(p, veskel::shaderir::glsl::GLSLVersion::GLSLVersionDefault);
      });
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_SourceToHLSL/" + name).c_str(), [name](benchmark::State& s) {
      BM_Generate(s, name, [](const Program& p) { return veskel::shaderir::hlsl::Compile(p); });
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_GlslangValidatesGLSL/" + name).c_str(), BM_Glslang, name)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  return 0;
}
const int registered = Register();

}  // namespace

BENCHMARK_MAIN();
