/*
 * Takes the memory figures from the kernel's text files for this process, read afresh at each
 * call.
 */
#include "internal/assets/testing/peak_memory.h"

#include <fstream>
#include <string>

namespace assets {
namespace {

// A "VmRSS:"-style line of /proc/self/status, in bytes.
int64_t StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  int64_t kilobytes = 0;
  while (status >> name) {
    if (name == field) {
      status >> kilobytes;
      return kilobytes * 1024;
    }
    // Skips the rest of the line, so its value is not read as a name.
    status.ignore(1 << 20, '\n');
  }
  // Not found, or the file did not open.
  return -1;
}

}  // namespace

// Writing 5 sets the peak resident size back to the current one.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

int64_t ResidentMemory() { return StatusBytes("VmRSS:"); }

int64_t PeakMemory() { return StatusBytes("VmHWM:"); }

}  // namespace assets
