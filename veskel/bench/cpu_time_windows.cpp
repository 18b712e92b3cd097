/*
 * Sums the kernel and user times Windows keeps per thread and process; a failed query gives 0, as
 * does the main thread's time before MarkMainThread.
 */
#include <windows.h>

#include "veskel/bench/cpu_time.h"

namespace veskel::bench {
namespace {

HANDLE mainThread = nullptr;

double Seconds(const FILETIME& kernel, const FILETIME& user) {
  // FILETIME counts 100 ns ticks in two 32-bit halves: high 0, low 10,000,000 is 1 second.
  const auto ticks = [](const FILETIME& f) {
    return static_cast<double>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
  };
  return (ticks(kernel) + ticks(user)) * 1e-7;
}

}  // namespace

void MarkMainThread() {
  // GetCurrentThread's pseudo handle means whichever thread uses it, so other threads need this
  // real duplicate.
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
}

double MainThreadCPUSeconds() {
  FILETIME created, exited, kernel, user;
  if (mainThread == nullptr || !GetThreadTimes(mainThread, &created, &exited, &kernel, &user)) return 0;
  return Seconds(kernel, user);
}

double CurrentThreadCPUSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  return Seconds(kernel, user);
}

double ProcessCPUSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  return Seconds(kernel, user);
}

}  // namespace veskel::bench
