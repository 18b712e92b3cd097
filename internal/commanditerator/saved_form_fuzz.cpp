// libFuzzer target of the saved iterator's reader (fuzz preset):
//   cmake --preset fuzz && ninja -C build/fuzz commanditerator_saved_form_fuzz
//   build/fuzz/internal/commanditerator/commanditerator_saved_form_fuzz -max_total_time=60 \
//     /tmp/corpus internal/commanditerator/testdata/fuzz
// Keep every crashing input as a file in testdata/fuzz/: the regression test
// replays them all.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal/commanditerator/saved_form_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure =
      commanditerator::fuzzing::CheckSavedForm(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!failure.empty()) {
    std::fprintf(stderr, "commanditerator fuzz: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
