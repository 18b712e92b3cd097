// libFuzzer target of the message parser (fuzz preset):
//   cmake --preset fuzz && ninja -C build/fuzz messagesyntax_messagesyntax_fuzz
//   build/fuzz/internal/messagesyntax/messagesyntax_messagesyntax_fuzz -max_total_time=60 \
//     /tmp/corpus internal/messagesyntax/testdata/fuzz
// Keep every crashing input as a file in testdata/fuzz/: the regression test
// replays them all.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal/messagesyntax/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure =
      messagesyntax::fuzzing::CheckParse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!failure.empty()) {
    std::fprintf(stderr, "messagesyntax fuzz: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
