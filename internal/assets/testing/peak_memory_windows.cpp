#include "internal/assets/testing/peak_memory.h"

#include <windows.h>

#include <psapi.h>

namespace assets {
namespace {

PROCESS_MEMORY_COUNTERS Counters() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters;
}

}  // namespace

// Windows keeps the peak working set for the whole process.
void ResetPeakMemory() {}

int64_t ResidentMemory() { return static_cast<int64_t>(Counters().WorkingSetSize); }

int64_t PeakMemory() { return static_cast<int64_t>(Counters().PeakWorkingSetSize); }

}  // namespace assets
