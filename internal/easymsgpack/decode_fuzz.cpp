// libFuzzer target of the MessagePack readers (fuzz preset):
//   cmake --preset fuzz && ninja -C build/fuzz easymsgpack_decode_fuzz
//   build/fuzz/internal/easymsgpack/easymsgpack_decode_fuzz -max_total_time=60 internal/easymsgpack/testdata/fuzz
// Keep every crashing input as a file in testdata/fuzz/: the regression test
// replays them all.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal/easymsgpack/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure =
      easymsgpack::fuzzing::CheckDecoding(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!failure.empty()) {
    std::fprintf(stderr, "easymsgpack fuzz: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
