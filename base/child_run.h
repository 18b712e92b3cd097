// Test support (library base_testing): a part of a test run in a process
// of its own, for code that may run once per process (a window system, a
// run loop) or must end the process cleanly.
//
//   TEST(RunTest, EndsCleanly) {
//     base::ExpectChildRun([] { std::exit(RunTheLoopOnce() ? 0 : 1); }, __FILE__, __LINE__);
//   }
#pragma once

#include <chrono>
#include <functional>

namespace base {

// A run takes seconds, under Wine on a busy machine too; one that hangs is
// stopped well before CTest's limit would stop the whole test program, and
// its report with it.
inline constexpr std::chrono::milliseconds ChildRunLimit = std::chrono::seconds(90);

// Runs `run` in a process of its own: this test program started again
// with only the running test selected and, in PLAYER_CHILD_RUN, the
// number of this call among the test's calls. There the test runs again
// up to that call, which runs `run` and then ends the process through
// std::exit(0), so that the whole exit path runs too (`run` may end it
// sooner, with a status of its own); the test's other calls do nothing
// there, and a test that ends without reaching the call ends that process
// with status 1. Here the call waits for the process and passes when it
// ended with status 0. Otherwise, or when the process cannot be started
// or has not ended within `limit` (it is then stopped), the test fails at
// `file`:`line` with how the process ended and all it printed.
void ExpectChildRun(const std::function<void()>& run, const char* file, int line,
                    std::chrono::milliseconds limit = ChildRunLimit);

}  // namespace base
