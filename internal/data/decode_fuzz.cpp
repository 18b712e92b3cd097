// libFuzzer target of the command and condition readers (fuzz preset):
//   cmake --preset fuzz && ninja -C build/fuzz data_decode_fuzz
//   mkdir -p /tmp/corpus && cp internal/data/testdata/commands.msgpack /tmp/corpus/
//   build/fuzz/internal/data/data_decode_fuzz -max_total_time=60 /tmp/corpus internal/data/testdata/fuzz
// Keep every crashing input as a file in testdata/fuzz/: the regression test
// replays them all.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal/data/decode_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure =
      data::fuzzing::CheckDecoding(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!failure.empty()) {
    std::fprintf(stderr, "data fuzz: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
