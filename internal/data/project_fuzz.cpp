// libFuzzer target of the project reader with its lazily decoded maps and
// events (fuzz preset):
//   cmake --preset fuzz && ninja -C build/fuzz data_project_fuzz
//   mkdir -p /tmp/project-corpus && cp build/games/sample/project.msgpack /tmp/project-corpus/
//   build/fuzz/internal/data/data_project_fuzz -max_total_time=60 /tmp/project-corpus
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal/data/project_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure =
      data::fuzzing::CheckProjectDecoding(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!failure.empty()) {
    std::fprintf(stderr, "project fuzz: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
