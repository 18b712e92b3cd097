// Test support: the process's resident memory and its peak, to show what
// one call costs.
#pragma once

#include <cstdint>

namespace assets {

// Starts the peak afresh at what is resident now where the system allows
// it (Linux); elsewhere the peak stays the whole process's.
void ResetPeakMemory();
// Bytes resident now, and the most resident since the start or the reset.
int64_t ResidentMemory();
int64_t PeakMemory();

}  // namespace assets
