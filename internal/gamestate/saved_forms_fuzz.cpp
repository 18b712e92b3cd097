// libFuzzer target of the saved-form readers of switches and variables,
// items and hints (fuzz preset):
//   scripts/fuzz gamestate_saved_forms_fuzz 60
// Keep every crashing input as a file in testdata/fuzz/: the regression test
// replays them all.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal/gamestate/saved_forms_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure =
      gamestate::fuzzing::CheckSavedForms(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!failure.empty()) {
    std::fprintf(stderr, "saved forms fuzz: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
