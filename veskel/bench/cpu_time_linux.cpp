/*
 * Reads CPU clocks by id and turns them into seconds; MarkMainThread stores its caller's clock id,
 * which other threads can then read.
 */
#include <pthread.h>

#include <ctime>

#include "veskel/bench/cpu_time.h"

namespace veskel::bench {
namespace {

// Until MarkMainThread runs, this id means whichever thread is asking.
clockid_t mainThreadClock = CLOCK_THREAD_CPUTIME_ID;

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

void MarkMainThread() { pthread_getcpuclockid(pthread_self(), &mainThreadClock); }
double MainThreadCPUSeconds() { return Seconds(mainThreadClock); }
double CurrentThreadCPUSeconds() { return Seconds(CLOCK_THREAD_CPUTIME_ID); }
double ProcessCPUSeconds() { return Seconds(CLOCK_PROCESS_CPUTIME_ID); }

}  // namespace veskel::bench
